// The editor's event list as its two threads share it: the main thread draws, edits and saves it;
// the change listener copies run states the runner wrote into it.
//
// Invariants:
// - The list is only touched under its lock: the main thread through an Access, the listener
//   through deliver(), whose copy never overlaps an Access.
// - deliver() never waits for the main thread. A run state that arrives while the main thread
//   holds the list is kept as pending and copied in when the main thread next takes the list, or
//   when it calls Access::applyPending(). So the listener can always answer the runner at once,
//   even while the main thread is busy or itself waits for the store's file mutex.
// - lockedSave() copies pending run states in after it holds the file mutex: a save that waited
//   for a runner's write-back never writes the old run state back over the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "core/locked_store.h"
#include "core/orv_list.h"
#include "platform/base/result.h"
#include "platform/base/time.h"

namespace orlavo {

// One event's run-state block with the uid it belongs to.
struct RunState {
    std::uint32_t uid = 0;
    std::uint16_t skipNext = 0;
    ce::FileTime snoozeTime = 0;
    std::uint32_t snoozeSpare = 0;
    std::uint32_t snoozeCount = 0;

    static RunState of(const StorageItem& record);
    void copyTo(StorageItem& record) const;
    friend bool operator==(const RunState&, const RunState&) = default;
};

// The run state of the event with that uid as the store holds it now; reads without any lock and
// never converts the file. nullopt when the store cannot be read or lacks the uid.
std::optional<RunState> readStoredRunState(const StoreIdentity& store, std::uint32_t uid);

class SharedEventList {
  public:
    // Exclusive use of the list by one thread; run states pending when it is taken are copied in
    // first.
    class Access {
      public:
        Access(Access&&) noexcept = default;
        Access& operator=(Access&&) noexcept = default;

        ORVList& list() const { return owner_->list_; }
        ORVList* operator->() const { return &owner_->list_; }

        // Copies in the run states that arrived since this access was taken; returns how many
        // found their event.
        std::size_t applyPending() const { return owner_->applyPending(); }

      private:
        friend class SharedEventList;
        Access(SharedEventList& owner, std::unique_lock<std::mutex> lock)
            : owner_(&owner), lock_(std::move(lock)) {}

        SharedEventList* owner_;
        std::unique_lock<std::mutex> lock_;
    };

    SharedEventList() = default;
    SharedEventList(const SharedEventList&) = delete;
    SharedEventList& operator=(const SharedEventList&) = delete;

    // Waits until the list is free.
    Access access();
    // nullopt when another thread holds the list.
    std::optional<Access> tryAccess();

    // The listener's side: keeps the run state and copies it in at once when the list is free.
    // Never waits for the list.
    void deliver(const RunState& state);

    // How many delivered run states wait for the list.
    std::size_t pendingCount() const;

    // Saves the list under the store's file mutex, with the run states that arrived while the
    // save waited for the mutex copied in first. Fails with the cause when the mutex was not
    // obtained in time or the save failed.
    [[nodiscard]] static ce::Status lockedSave(const LockedStore& store, const Access& access);

  private:
    std::size_t applyPending();

    std::mutex listMutex_;
    ORVList list_;

    mutable std::mutex pendingMutex_;  // held only to move run states in or out, never longer
    std::vector<RunState> pending_;
};

}  // namespace orlavo
