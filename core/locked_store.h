// Locked access to a device's event store, shared by the editor and the runner.
//
// Invariants:
// - Every whole-store read or write (lockedLoad, lockedSave) runs while this thread holds the
//   store's file mutex, and holds it for that operation only. The mutex is recursive, so a caller
//   that already holds it (the runner across its write-back) may call them too.
// - A wait on the mutex that does not end in ownership runs nothing: the list is untouched and the
//   store file is untouched.
// - The store on disk is only ever replaced whole (StorageList::save): readers see the old file or
//   the new one. The one in-place change is the run-state write-back (run_state_write.h).
// - A store of the older format 0x0103 is converted on load: it is read completely or not at all,
//   and only a complete read is written back, in the current format, under the file mutex. A
//   failed conversion leaves the file as it was.
//
// Every operation that loads or saves a list points the list at this store's file first.
#pragma once

#include <cstdint>

#include "core/file_lock.h"
#include "core/orv_list.h"
#include "core/storage_list.h"
#include "core/store_identity.h"
#include "core/store_read.h"
#include "platform/base/result.h"
#include "platform/base/time.h"
#include "platform/device/device.h"

namespace orlavo {

class LockedStore {
  public:
    // `device` is the store's device; the time of a conversion is its local time. It must outlive
    // the LockedStore.
    LockedStore(StoreIdentity store, ce::Device& device,
                std::uint32_t lockTimeoutMs = kFileLockTimeoutMs);

    const StoreIdentity& store() const { return store_; }
    std::uint32_t lockTimeoutMs() const { return lockTimeoutMs_; }

    // A wrapper over this store's file mutex, created but not yet waited on (created() tells).
    FileLock createLock() const;

    // Takes the file mutex, loads with conversion, releases. Fails when the mutex was not obtained
    // in time (timed out; the list is then untouched) or the load failed (the list keeps what was
    // read), with the cause; a load that stopped at a damaged record succeeds and says where.
    [[nodiscard]] ce::Result<StoreRead> lockedLoad(ORVList& list) const;

    // Takes the file mutex, saves the whole list, drops the journal entries of events it no longer
    // holds or holds with another schedule (performed_journal.h), releases. Fails with the cause
    // when the mutex was not obtained in time or the save failed; either way the store keeps its
    // previous content.
    [[nodiscard]] ce::Status lockedSave(StorageList& list) const;

    // A load that also accepts the older format 0x0103 and converts the file to the current one
    // (saving with lockedSave). Takes no lock of its own for the reading. The list must be empty.
    [[nodiscard]] ce::Result<StoreRead> loadWithConversion(ORVList& list) const;

  private:
    [[nodiscard]] ce::Status convert(ORVList& list) const;
    ce::FileTime now() const;

    StoreIdentity store_;
    ce::Device* device_;
    std::uint32_t lockTimeoutMs_;
};

}  // namespace orlavo
