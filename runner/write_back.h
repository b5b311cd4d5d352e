// The runner's side of the run-state write-back: WriteRecalcNotify writes one event's run-state
// block into the store in place and, when an editor runs, hands the change over (see
// core/change_handshake.h); the skip-next dismissal clears the block first.
//
// The store's file mutex is held from before the write until the editor has answered or the
// answer time-out has passed, so the editor reads a store that nobody changes under it.
#pragma once

#include <cstdint>
#include <string>

#include "core/change_handshake.h"
#include "core/file_lock.h"
#include "core/loaded_store_file.h"
#include "core/locked_store.h"
#include "core/orv_item.h"

namespace orlavo::runner {

class RunStateWriteBack {
  public:
    // `moduleFolder` is the runner's folder (device path with its trailing "\"), where "sync.tmp"
    // goes. In a test run nothing is written and nobody is told. The lock time-out is the store's;
    // without a store (null) every write-back outside a test run fails. With `loaded` (the file of
    // the load the events come from, outliving this object), a store that is still that file is
    // written at the events' own offsets instead of being read again for each event.
    RunStateWriteBack(const LockedStore* store, std::u16string_view moduleFolder, bool testRun,
                      std::uint32_t answerTimeoutMs = kEditorAnswerTimeoutMs,
                      const LoadedStoreFile* loaded = nullptr);

    // WriteRecalcNotify. False when the file mutex was not obtained, the write failed, or
    // "sync.tmp" could not be written; true also when the editor did not answer in time.
    [[nodiscard]] bool writeRecalcNotify(const ORVItem& event) const;

    // Clears skipNext, snoozeTime, snoozeSpare and snoozeCount of the runner's copy, then
    // WriteRecalcNotify.
    [[nodiscard]] bool dismissSkipNext(ORVItem& event) const;

  private:
    [[nodiscard]] bool handOver(std::uint32_t uid) const;

    const LockedStore* store_;
    const LoadedStoreFile* loaded_;
    // One handle on the store's file mutex for the whole pass, opened at the first write-back:
    // each write-back still takes the mutex and gives it back, but opening the named mutex anew
    // for every event cost more than the write itself.
    mutable FileLock lock_;
    std::u16string syncFile_;
    bool testRun_;
    std::uint32_t answerTimeoutMs_;
};

}  // namespace orlavo::runner
