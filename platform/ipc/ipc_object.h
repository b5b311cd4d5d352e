// The files behind a device's named kernel objects: one small file each in <root>/.ipc, mapped
// shared by every process that has a handle. Used by NamedMutex and NamedEvent only.
//
// Invariants:
// - A process keeps at most one mapping per object file, shared by all of its handles (glibc links
//   an owned robust mutex into its owner thread's list by address). The registry of mappings is
//   keyed by the file's device and inode, so differently spelt roots still meet.
// - While a process has a handle it holds flock(LOCK_SH) on the file. The kernel drops a dead
//   process's locks, so an object lives exactly as long as some live process has a handle, and a
//   killed process leaves nothing that a later create could mistake for a live object.
// - Create and open run under flock(LOCK_EX) on <root>/.ipc/guard. Create rebuilds a file that
//   nobody holds; open refuses it. Nobody ever sees a half-built object.
// - Nothing is mapped before fstat and pread under the file's lock show a whole object of the
//   type, so a file that was cut short or overwritten is rebuilt (nobody holds it) or refused (a
//   live object), never read through a mapping past its end (SIGBUS). Our programs only ever
//   resize a file that nobody holds; the files are private to the device's owner. A live object
//   whose file is cut short from outside faults in every holder: its state (the mutex's owner)
//   is gone, and a process that carried on without it would lose the exclusion it counts on.
// - A mapping stays while a thread of this process owns the mutex in it, even after the last
//   handle was closed, and is never unmapped at exit: the kernel marks an owned robust mutex
//   abandoned only after the process is gone, and needs the memory for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files/device_root.h"

namespace ce::detail {

// Start of every object file. `size` is the size of the whole object struct: it differs between
// ABIs, so a process built for another ABI refuses the object instead of corrupting it.
struct ObjectHeader {
    std::uint32_t magic;
    std::uint16_t version;
    std::uint16_t kind;
    std::uint32_t size;
    std::uint32_t reserved;
};

struct ObjectType {
    char prefix;         // file name "<prefix>.<encoded name>"; each kind has its own names
    std::uint16_t kind;  // stored in the header
    std::uint32_t size;  // of the object struct, header included
    // Builds the object in a zero-filled mapping of `size` bytes; the header is written after it.
    bool (*build)(void* object);
};

enum class AttachMode { CreateOrOpen, OpenExisting };

class SharedObject;

// One counted reference to a process-wide object mapping. Move-only; clone() adds a reference.
class ObjectRef {
  public:
    ObjectRef() = default;
    explicit ObjectRef(SharedObject* object) : object_(object) {}
    ObjectRef(ObjectRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ObjectRef& operator=(ObjectRef&& other) noexcept;
    ObjectRef(const ObjectRef&) = delete;
    ObjectRef& operator=(const ObjectRef&) = delete;
    ~ObjectRef() { reset(); }

    explicit operator bool() const { return object_ != nullptr; }
    ObjectRef clone() const;
    void reset();

    // The mapped object struct (header first).
    void* object() const;
    // Mutex acquisitions in this process not yet released; while above 0 the mapping is kept.
    std::atomic<long>& ownedCount() const;

  private:
    SharedObject* object_ = nullptr;  // owned by the process-wide registry
};

struct Attached {
    ObjectRef ref;
    bool existed = false;
};

// Create-or-open or open-only by name. Open-only fails when the file is missing or no live
// process holds the object. Fails for an empty name or a file of another layout.
std::optional<Attached> attachObject(const DeviceRoot& root, const ObjectType& type,
                                     std::u16string_view name, AttachMode mode);

}  // namespace ce::detail
