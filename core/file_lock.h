// The store's file mutex as editor, runner and engine use it: create (open or create the named
// mutex, not owned), wait, release, destroy.
//
// A mutex whose previous owner died holding it is handed on as acquired: every whole-store write
// replaces the file atomically, so a dead owner cannot have left a half-written store behind (at
// most part of one 18-byte run-state write-back, which the next write-back repeats).
//
// The mutex is recursive: a thread that holds it may wait again and must release as often. Like
// the mutex, a FileLock belongs to the thread that waited on it; whatever it still holds when it is
// destroyed is released then, so an early return never leaves the store locked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/store_identity.h"
#include "platform/base/result.h"
#include "platform/files/device_root.h"
#include "platform/ipc/named_mutex.h"

namespace orlavo {

enum class LockWait {
    kAcquired,
    kTimedOut,
    kFailed,  // no handle, or the wait itself failed
};

// Why a wait on the file mutex of the store at `file` did not end in ownership: timed out (busy for
// a wait of 0 ms, which only tries), or I/O for a lock without a handle or a failed wait.
ce::Error lockWaitError(LockWait wait, const std::filesystem::path& file, std::uint32_t timeoutMs);

class FileLock {
  public:
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { destroy(); }

    // Opens or creates the named mutex without taking it; a handle held before is destroyed first.
    [[nodiscard]] bool create(const ce::DeviceRoot& root, std::u16string_view name);
    [[nodiscard]] bool create(const StoreIdentity& store) {
        return create(store.root(), store.mutexName());
    }

    [[nodiscard]] LockWait wait(std::uint32_t timeoutMs = kFileLockTimeoutMs);

    // Gives up one level of ownership; false when this lock holds none.
    [[nodiscard]] bool release();

    // Releases whatever this lock still holds and closes the handle.
    void destroy();

    bool created() const { return mutex_.has_value(); }
    // Levels of ownership taken through this lock and not yet released.
    std::uint32_t heldCount() const { return held_; }

  private:
    std::optional<ce::NamedMutex> mutex_;
    std::uint32_t held_ = 0;
};

}  // namespace orlavo
