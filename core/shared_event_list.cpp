/*
 * Keeps an event list behind listMutex_ and a queue of run states, pending_, behind pendingMutex_.
 * deliver queues a state, and each taking of the list by access or tryAccess copies the queued
 * states into matching records, so a holder sees every state delivered before it took the list.
 * lockedSave applies the queue once more after the store's file lock is held.
 */
#include "core/shared_event_list.h"

#include <utility>

#include "core/file_lock.h"
#include "core/stored_run_states.h"

namespace orlavo {

RunState RunState::of(const StorageItem& record) {
    return RunState{record.uid, record.skipNext, record.snoozeTime, record.snoozeSpare,
                    record.snoozeCount};
}

void RunState::copyTo(StorageItem& record) const {
    record.skipNext = skipNext;
    record.snoozeTime = snoozeTime;
    record.snoozeSpare = snoozeSpare;
    record.snoozeCount = snoozeCount;
}

std::optional<RunState> readStoredRunState(const StoreIdentity& store, std::uint32_t uid) {
    return StoredRunStates(store).read(uid);
}

SharedEventList::Access SharedEventList::access() {
    Access access(*this, std::unique_lock(listMutex_));
    applyPending();
    return access;
}

std::optional<SharedEventList::Access> SharedEventList::tryAccess() {
    std::unique_lock lock(listMutex_, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    Access access(*this, std::move(lock));
    applyPending();
    return access;
}

// The queue is filled under its own mutex, so a delivering thread never waits for the list;
// tryAccess applies the state at once only when the list is free.
void SharedEventList::deliver(const RunState& state) {
    {
        std::lock_guard lock(pendingMutex_);
        pending_.push_back(state);
    }
    // If the main thread has the list, it copies the state in when it next takes the list.
    (void)tryAccess();
}

std::size_t SharedEventList::pendingCount() const {
    std::lock_guard lock(pendingMutex_);
    return pending_.size();
}

std::size_t SharedEventList::applyPending() {
    std::vector<RunState> states;
    {
        std::lock_guard lock(pendingMutex_);
        // Swapping the queue out under pendingMutex_ keeps that lock released while records
        // change; a uid missing from the list is dropped, not queued again.
        states.swap(pending_);
    }
    std::size_t applied = 0;
    for (const RunState& state : states) {
        if (ORVItem* record = list_.find(state.uid)) {
            state.copyTo(*record);
            ++applied;
        }
    }
    return applied;
}

ce::Status SharedEventList::lockedSave(const LockedStore& store, const Access& access) {
    FileLock lock = store.createLock();
    const LockWait wait = lock.created() ? lock.wait(store.lockTimeoutMs()) : LockWait::kFailed;
    if (wait != LockWait::kAcquired) {
        return lockWaitError(wait, store.store().hostPath(), store.lockTimeoutMs());
    }
    // States delivered while this thread waited for the file lock are included in this save.
    access.applyPending();
    // The file mutex is recursive, so the locked save takes it once more on this thread.
    return store.lockedSave(access.list());
}

}  // namespace orlavo
