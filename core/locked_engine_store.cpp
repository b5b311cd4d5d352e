/*
 * Opens the store's mutex, waits on it, and reads the engine's view of the store while the local
 * FileLock holds it; that lock's destructor releases it on every return.
 */
#include "core/locked_engine_store.h"

#include <cerrno>
#include <new>

#include "core/file_lock.h"

namespace orlavo {

ce::Result<EngineStore> loadEngineStoreLocked(const StoreIdentity& store,
                                              std::uint32_t lockTimeoutMs) {
    FileLock lock;
    if (!lock.create(store)) {
        // A mutex that cannot be opened is reported as a failed wait.
        return lockWaitError(LockWait::kFailed, store.hostPath(), lockTimeoutMs);
    }
    if (const LockWait wait = lock.wait(lockTimeoutMs); wait != LockWait::kAcquired) {
        return lockWaitError(wait, store.hostPath(), lockTimeoutMs);
    }
    try {
        return loadEngineStore(store.hostPath());
    } catch (const std::bad_alloc&) {
        return ce::Error::io(store.hostPath().string(), ENOMEM, "no memory left to read it");
    }
}

}  // namespace orlavo
