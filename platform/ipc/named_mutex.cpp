/*
 * Each named mutex is a process-shared, robust, recursive pthread mutex, built once inside the
 * shared object. wait() maps the timeout to a blocking lock, a try or a deadline lock through the
 * detail calls, then turns the pthread result into MutexWait. Each acquisition, abandoned ones
 * included, adds one to the object's owned count, and each successful release takes one off.
 */
#include "platform/ipc/named_mutex.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>

#include "platform/base/monotonic_deadline.h"
#include "platform/ipc/mutex_calls.h"

namespace ce {
namespace {

struct MutexObject {
    detail::ObjectHeader header;
    pthread_mutex_t mutex;
};

// Process-shared so other processes can lock it, robust so a dead owner yields EOWNERDEAD,
// recursive so the owner's repeated waits succeed. The && chain stops at the first failing call,
// and the attributes are destroyed either way.
bool buildMutex(void* object) {
    auto* target = &static_cast<MutexObject*>(object)->mutex;
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    const bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                    pthread_mutex_init(target, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

constexpr detail::ObjectType kMutexType{'m', 1, sizeof(MutexObject), &buildMutex};

}  // namespace

std::optional<NamedMutex> NamedMutex::create(const DeviceRoot& root, std::u16string_view name) {
    auto attached = detail::attachObject(root, kMutexType, name, detail::AttachMode::CreateOrOpen);
    if (!attached) return std::nullopt;
    return NamedMutex(std::move(attached->ref), attached->existed);
}

std::optional<NamedMutex> NamedMutex::open(const DeviceRoot& root, std::u16string_view name) {
    auto attached = detail::attachObject(root, kMutexType, name, detail::AttachMode::OpenExisting);
    if (!attached) return std::nullopt;
    return NamedMutex(std::move(attached->ref), true);
}

MutexWait NamedMutex::wait(std::uint32_t timeoutMs) {
    if (!ref_) return MutexWait::Failed;
    auto* mutex = &static_cast<MutexObject*>(ref_.object())->mutex;
    int rc;
    // kInfinite blocks, 0 only tries (EBUSY when held), and anything else waits until a monotonic
    // deadline.
    if (timeoutMs == kInfinite) {
        rc = detail::lockMutex(mutex);
    } else if (timeoutMs == 0) {
        rc = detail::tryLockMutex(mutex);
    } else {
        const auto deadline = detail::monotonicDeadline(timeoutMs);
        rc = detail::lockMutexUntil(mutex, *deadline);
    }
    switch (rc) {
        case 0:
            // One count per level of ownership, matched by the fetch_sub in release().
            ref_.ownedCount().fetch_add(1);
            return MutexWait::Acquired;
        case EOWNERDEAD:
            // Whatever the dead owner guarded may be half-done; the caller is told so. The mutex
            // itself is made usable again, or it would stay unusable for everyone.
            pthread_mutex_consistent(mutex);
            ref_.ownedCount().fetch_add(1);
            return MutexWait::Abandoned;
        // EBUSY comes from the try, ETIMEDOUT from the deadline lock; both mean someone else holds
        // the mutex.
        case EBUSY:
        case ETIMEDOUT:
            return MutexWait::TimedOut;
        default:
            return MutexWait::Failed;
    }
}

bool NamedMutex::release() {
    if (!ref_) return false;
    auto* mutex = &static_cast<MutexObject*>(ref_.object())->mutex;
    // A thread that does not own the mutex gets EPERM here and changes nothing.
    if (detail::unlockMutex(mutex) != 0) return false;
    // Only after a successful unlock, so a failed release leaves the count as it was.
    ref_.ownedCount().fetch_sub(1);
    return true;
}

}  // namespace ce
