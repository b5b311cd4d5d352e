// The runner's in-place write-back of one event's run-state block (the store's WriteUtilData) and
// the editor's refresh of that block from the store.
//
// Invariants:
// - The write-back changes at most the 18 bytes of one record's run-state block (skipNext,
//   snoozeTime, snoozeSpare, snoozeCount) and nothing else of the file, so changes the editor saved
//   meanwhile to other fields or records survive.
// - Where the block lies is taken from a fresh load of the store made just before the write, or
//   from an earlier load whose file is still the store, unchanged in size (loaded_store_file.h):
//   saves replace the file (new offsets, new inode), so an offset from the file of another load is
//   never used.
// - The caller of writeRunState holds the store's file mutex, so no save can replace the file
//   between that fresh load and the write. refreshRunState takes no lock: the editor runs it while
//   the runner holds the mutex and waits for the editor's answer.
#pragma once

#include <cstdint>

#include "core/loaded_store_file.h"
#include "core/locked_store.h"
#include "core/orv_list.h"
#include "core/storage_item.h"

namespace orlavo {

// Where a write-back stopped; the value is the point of failure (0 = written).
enum class WriteBackResult : int {
    kWritten = 0,
    kNoList = 1,         // the fresh list could not be made
    kNotFound = 2,       // no record with the event's uid in the store
    kOpenFailed = 3,     // the store could not be opened for writing
    kSkipNextFailed = 4,  // moving to the block, or writing skipNext
    kSnoozeTimeFailed = 5,
    kSnoozeSpareFailed = 6,
    kSnoozeCountFailed = 7,
};

// Writes the event's run-state block over the block of the store's record with the same uid. A
// failure at points 4 to 7 leaves the fields written before it in the file. failAtWrite (test hook,
// 0 = off) makes the nth of the four field writes fail.
[[nodiscard]] WriteBackResult writeRunState(const LockedStore& store, const StorageItem& event,
                                            std::uint64_t failAtWrite = 0);

// The same without reading the store again when the store is still the file `loaded` was taken
// of: the block is written at the event's runStateOffset, which that load recorded. Otherwise the
// same as the write above.
[[nodiscard]] WriteBackResult writeRunState(const LockedStore& store, const StorageItem& event,
                                            const LoadedStoreFile& loaded,
                                            std::uint64_t failAtWrite = 0);

// Copies the run-state block of the event with that uid from the store into the list's record;
// false (and nothing copied) when either side lacks the uid.
[[nodiscard]] bool refreshRunState(const LockedStore& store, ORVList& list, std::uint32_t uid);

}  // namespace orlavo
