#include "core/locked_engine_store.h"

#include <new>

#include "core/file_lock.h"

namespace orlavo {

std::vector<EngineItem> loadEngineStoreLocked(const StoreIdentity& store,
                                              std::uint32_t lockTimeoutMs) {
    FileLock lock;
    if (!lock.create(store) || lock.wait(lockTimeoutMs) != LockWait::kAcquired) return {};
    try {
        return loadEngineStore(store.hostPath()).value_or(std::vector<EngineItem>{});
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace orlavo
