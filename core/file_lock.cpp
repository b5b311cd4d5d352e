/*
 * Wraps a named mutex as a counted lock: create makes the mutex, each successful wait takes one
 * more level, and release gives one back. destroy releases the levels still held before dropping
 * the handle. Moves hand over both the handle and the count, and leave the source with no mutex
 * and nothing held.
 */
#include "core/file_lock.h"

#include <string>
#include <utility>

namespace orlavo {

ce::Error lockWaitError(LockWait wait, const std::filesystem::path& file, std::uint32_t timeoutMs) {
    const std::string what = file.string();
    // A timeout of 0 is a single try, so a failed try reads as busy rather than timed out.
    if (wait == LockWait::kTimedOut && timeoutMs == 0) {
        return ce::Error::of(ce::Errc::Busy, what, "locked by another program");
    }
    if (wait == LockWait::kTimedOut) {
        // 5000 ms reads "5 s"; 2500 ms stays "2500 ms".
        const std::string span = timeoutMs % 1000 == 0 ? std::to_string(timeoutMs / 1000) + " s"
                                                       : std::to_string(timeoutMs) + " ms";
        return ce::Error::of(ce::Errc::TimedOut, what,
                             "locked by another program for longer than " + span);
    }
    return ce::Error::io(what, 0, "its file mutex cannot be taken");
}

FileLock::FileLock(FileLock&& other) noexcept
    : mutex_(std::move(other.mutex_)), held_(std::exchange(other.held_, 0)) {
    // The moved-from handle is reset, so the source no longer counts as having a mutex.
    other.mutex_.reset();
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        destroy();
        mutex_ = std::move(other.mutex_);
        other.mutex_.reset();
        held_ = std::exchange(other.held_, 0);
    }
    return *this;
}

bool FileLock::create(const ce::DeviceRoot& root, std::u16string_view name) {
    destroy();
    mutex_ = ce::NamedMutex::create(root, name);
    return mutex_.has_value();
}

LockWait FileLock::wait(std::uint32_t timeoutMs) {
    if (!mutex_) return LockWait::kFailed;
    const ce::MutexWait result = mutex_->wait(timeoutMs);
    if (ce::isAcquired(result)) {
        ++held_;
        return LockWait::kAcquired;
    }
    return result == ce::MutexWait::TimedOut ? LockWait::kTimedOut : LockWait::kFailed;
}

bool FileLock::release() {
    // Releasing more levels than were taken is refused, and the count drops only when the platform
    // release succeeds.
    if (!mutex_ || held_ == 0 || !mutex_->release()) return false;
    --held_;
    return true;
}

void FileLock::destroy() {
    while (held_ > 0 && release()) {
    }
    // A level that could not be released (another thread destroying the lock) is not ours to
    // count any more; the handle goes anyway, and the platform keeps the mapping while it is owned.
    held_ = 0;
    mutex_.reset();
}

}  // namespace orlavo
