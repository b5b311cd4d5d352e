// Named mutexes of a device, shared by every process of it: recursive, owned by a thread, and
// handed on as abandoned when their owner dies. A handle is move-only; the object lives as long as
// some live process has a handle to it (or owns it).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files/device_root.h"
#include "platform/ipc/ipc_object.h"
#include "platform/base/wait_timeout.h"

namespace ce {

enum class MutexWait {
    Acquired,
    Abandoned,  // the previous owner died holding it; the caller owns it now
    TimedOut,
    Failed,
};

// Abandoned counts as acquired: the caller owns the mutex and must release it.
constexpr bool isAcquired(MutexWait result) {
    return result == MutexWait::Acquired || result == MutexWait::Abandoned;
}

class NamedMutex {
  public:
    // Opens the mutex of that name, creating it (not owned) when no live process has it.
    static std::optional<NamedMutex> create(const DeviceRoot& root, std::u16string_view name);
    // Fails when no live process has a mutex of that name.
    static std::optional<NamedMutex> open(const DeviceRoot& root, std::u16string_view name);

    NamedMutex(NamedMutex&&) noexcept = default;
    NamedMutex& operator=(NamedMutex&&) noexcept = default;

    // Whether create() found the mutex already there (always true after open()).
    bool alreadyExisted() const { return existed_; }

    // Takes ownership for the calling thread; 0 only tries, kInfinite waits without limit. A thread
    // that owns it takes it again at once and must release it as many times.
    [[nodiscard]] MutexWait wait(std::uint32_t timeoutMs = kInfinite);
    // Gives up one level of ownership; fails when the calling thread does not own the mutex.
    [[nodiscard]] bool release();

  private:
    friend class MutexLock;
    NamedMutex(detail::ObjectRef ref, bool existed) : ref_(std::move(ref)), existed_(existed) {}
    NamedMutex duplicate() const { return NamedMutex(ref_.clone(), existed_); }

    detail::ObjectRef ref_;
    bool existed_ = false;
};

}  // namespace ce
