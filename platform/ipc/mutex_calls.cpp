/*
 * Wraps the pthread mutex calls for the mapped robust mutexes, and reports each lock result
 * unchanged. In ordinary builds each call forwards to the C library. Under ThreadSanitizer the
 * library's own functions are looked up once in the loaded libc.so.6, and the sanitizer is told of
 * each acquisition and release by hand. Where that lookup fails, the linked names are kept.
 */
#include "platform/ipc/mutex_calls.h"

#include <cerrno>
#include <type_traits>

#if defined(__SANITIZE_THREAD__)
#define ORLAVO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORLAVO_THREAD_SANITIZER 1
#endif
#endif

#ifdef ORLAVO_THREAD_SANITIZER
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>
#endif

namespace ce::detail {

#ifdef ORLAVO_THREAD_SANITIZER
namespace {

// The C library's own functions: looked up in it rather than by name, which finds the
// sanitizer's interceptors first.
struct LibraryCalls {
    decltype(&pthread_mutex_lock) lock = &pthread_mutex_lock;
    decltype(&pthread_mutex_trylock) tryLock = &pthread_mutex_trylock;
    decltype(&pthread_mutex_clocklock) lockUntil = &pthread_mutex_clocklock;
    decltype(&pthread_mutex_unlock) unlock = &pthread_mutex_unlock;

    LibraryCalls() {
        // RTLD_NOLOAD returns a handle only to a library that is already loaded. It never loads
        // another copy.
        void* library = ::dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr) return;
        const auto find = [library](auto& call, const char* name) {
            if (void* found = ::dlsym(library, name)) {
                // The found address is cast to the member's exact function-pointer type.
                call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(found);
            }
        };
        find(lock, "pthread_mutex_lock");
        find(tryLock, "pthread_mutex_trylock");
        find(lockUntil, "pthread_mutex_clocklock");
        find(unlock, "pthread_mutex_unlock");
    }
};

const LibraryCalls& calls() {
    // The lookup runs once, on first use, and C++ makes the static's initialization thread-safe.
    static const LibraryCalls instance;
    return instance;
}

// A lock that succeeded, the owner dead or not, makes the mutex the caller's.
int acquired(pthread_mutex_t* mutex, int rc) {
    // EOWNERDEAD means the lock was taken but the previous owner died holding it. The caller then
    // owns the mutex just as after a plain success.
    if (rc == 0 || rc == EOWNERDEAD) __tsan_acquire(mutex);
    return rc;
}

}  // namespace

int lockMutex(pthread_mutex_t* mutex) {
    return acquired(mutex, calls().lock(mutex));
}

int tryLockMutex(pthread_mutex_t* mutex) {
    return acquired(mutex, calls().tryLock(mutex));
}

int lockMutexUntil(pthread_mutex_t* mutex, const timespec& deadline) {
    // The deadline is absolute and measured on CLOCK_MONOTONIC, not a relative timeout.
    return acquired(mutex, calls().lockUntil(mutex, CLOCK_MONOTONIC, &deadline));
}

int unlockMutex(pthread_mutex_t* mutex) {
    // Told before the unlock: the next owner may run at once.
    __tsan_release(mutex);
    return calls().unlock(mutex);
}

#else

int lockMutex(pthread_mutex_t* mutex) {
    return pthread_mutex_lock(mutex);
}

int tryLockMutex(pthread_mutex_t* mutex) {
    return pthread_mutex_trylock(mutex);
}

int lockMutexUntil(pthread_mutex_t* mutex, const timespec& deadline) {
    return pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
}

int unlockMutex(pthread_mutex_t* mutex) {
    return pthread_mutex_unlock(mutex);
}

#endif

}  // namespace ce::detail
