// Scoped ownership of a named mutex: waits in the constructor, releases in the destructor. Callers
// take and give up several mutexes in nested orders (wait mutex, calculation mutex, file mutex), so
// a lock may also be released early. The lock keeps its own handle to the mutex, so it may outlive
// the handle it was made from; like the mutex, it belongs to the thread that took it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ipc/named_mutex.h"

namespace ce {

class MutexLock {
  public:
    MutexLock(const NamedMutex& mutex, std::uint32_t timeoutMs);
    MutexLock(MutexLock&& other) noexcept;
    MutexLock& operator=(MutexLock&& other) noexcept;
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    ~MutexLock();

    // Acquired or Abandoned: the lock owns the mutex until released.
    bool owns() const { return owns_; }
    MutexWait result() const { return result_; }

    // Gives the mutex up before the end of the scope; false when the lock did not own it.
    [[nodiscard]] bool release();

  private:
    std::optional<NamedMutex> mutex_;
    MutexWait result_ = MutexWait::Failed;
    bool owns_ = false;
};

}  // namespace ce
