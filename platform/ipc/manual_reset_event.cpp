/*
 * set_ is a flag guarded by mutex_. set() wakes every waiter, reset() only clears the flag, and
 * wait() tests the flag before and after each wakeup.
 */
#include "platform/ipc/manual_reset_event.h"

#include <chrono>

namespace ce {

void ManualResetEvent::set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    // The waiters are notified after the lock is released, so a woken waiter does not block on the
    // mutex straight away.
    changed_.notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool ManualResetEvent::isSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool ManualResetEvent::wait(std::uint32_t timeoutMs) const {
    std::unique_lock lock(mutex_);
    if (timeoutMs == kInfinite) {
        changed_.wait(lock, [this] { return set_; });
        return true;
    }
    // The steady clock keeps the limit from moving with wall-clock changes. With timeoutMs 0, the
    // wait returns the current state at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return changed_.wait_until(lock, deadline, [this] { return set_; });
}

}  // namespace ce
