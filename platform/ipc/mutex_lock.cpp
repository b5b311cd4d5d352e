/*
 * MutexLock works on its own duplicate of the named mutex's handle. The constructor waits once and
 * keeps the result, and owns_ then gates release(), move assignment and the destructor, so each
 * lock gives the mutex up at most once.
 */
#include "platform/ipc/mutex_lock.h"

#include <utility>

namespace ce {

MutexLock::MutexLock(const NamedMutex& mutex, std::uint32_t timeoutMs) : mutex_(mutex.duplicate()) {
    result_ = mutex_->wait(timeoutMs);
    owns_ = isAcquired(result_);
}

MutexLock::MutexLock(MutexLock&& other) noexcept
    : mutex_(std::move(other.mutex_)),
      result_(other.result_),
      owns_(std::exchange(other.owns_, false)) {
    // Empties the source's optional so that it holds no moved-from handle.
    other.mutex_.reset();
}

MutexLock& MutexLock::operator=(MutexLock&& other) noexcept {
    if (this != &other) {
        if (owns_) (void)mutex_->release();
        mutex_ = std::move(other.mutex_);
        other.mutex_.reset();
        result_ = other.result_;
        owns_ = std::exchange(other.owns_, false);
    }
    return *this;
}

MutexLock::~MutexLock() {
    if (owns_) (void)mutex_->release();
}

bool MutexLock::release() {
    if (!owns_) return false;
    owns_ = false;
    return mutex_->release();
}

}  // namespace ce
