// The calls on the pthread mutex inside a named mutex. Elsewhere they are the plain calls; in a
// ThreadSanitizer build they reach the C library past the sanitizer's interceptors, and the
// sanitizer is told only the order they make (each unlock before the next lock). Its model of a
// mutex does not fit these: another process made the mutex, a dead owner hands it on as
// abandoned, a thread that does not own it is told so by the unlock, and pthread_mutex_clocklock
// is not intercepted at all, so that it saw a timed wait as no lock and its unlock as a fault.
#pragma once

#include <pthread.h>
#include <time.h>

namespace ce::detail {

int lockMutex(pthread_mutex_t* mutex);
int tryLockMutex(pthread_mutex_t* mutex);
// Waits until the CLOCK_MONOTONIC time `deadline`.
int lockMutexUntil(pthread_mutex_t* mutex, const timespec& deadline);
int unlockMutex(pthread_mutex_t* mutex);

}  // namespace ce::detail
