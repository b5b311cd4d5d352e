/*
 * Writes event outcomes to the device log and claims each due occurrence in the performed journal
 * under the store's file lock. takeOccurrences waits for the lock, reads the journal, keeps only
 * the events not taken before while marking them, and writes the journal back before any of them
 * runs. A failure at any of these steps logs every event still in the list as failed, with the
 * cause, and empties the list.
 */
#include "runner/event_outcome.h"

#include <nlohmann/json.hpp>

#include "core/performed_journal.h"
#include "platform/store/device_log.h"

namespace orlavo::runner {

void logEventOutcome(ce::Device& device, const ORVItem& event, ce::FileTime due,
                     std::string_view outcome, const std::optional<std::string>& error) {
    auto db = device.db();
    // Without a database the outcome is not logged, and nothing reports it.
    if (!db) return;
    (void)ce::appendLog(**db, "event",
                        {{"uid", event.uid},
                         {"due", due},
                         {"outcome", outcome},
                         {"error", error ? nlohmann::json(*error) : nlohmann::json(nullptr)}});
}

namespace {

void failAll(ce::Device& device, ce::FileTime occurrence, std::vector<ORVItem>& due,
             const ce::Error& cause) {
    for (const ORVItem& event : due) {
        logEventOutcome(device, event, occurrence, kOutcomeFailed,
                        "not recorded as performed, so not performed: " + cause.message());
    }
    due.clear();
}

}  // namespace

void takeOccurrences(ce::Device& device, const LockedStore& store, ce::FileTime occurrence,
                     std::vector<ORVItem>& due) {
    FileLock lock = store.createLock();
    if (const LockWait wait = lock.wait(store.lockTimeoutMs()); wait != LockWait::kAcquired) {
        return failAll(device, occurrence, due,
                       lockWaitError(wait, store.store().hostPath(), store.lockTimeoutMs()));
    }
    const auto file = journalPathFor(store.store().hostPath());
    auto journal = readJournal(file);
    if (!journal) return failAll(device, occurrence, due, journal.error());

    std::vector<ORVItem> fresh;
    for (ORVItem& event : due) {
        if (alreadyTaken(*journal, event, occurrence)) {
            logEventOutcome(device, event, occurrence, kOutcomeAlreadyPerformed);
            continue;
        }
        markTaken(*journal, event, occurrence);
        fresh.push_back(std::move(event));
    }
    due = std::move(fresh);
    // Nothing was newly marked, so the journal is left unwritten.
    if (due.empty()) return;
    // A failed write fails all the fresh events even though they were marked in memory, so none
    // runs unrecorded.
    if (ce::Status written = writeJournal(file, *journal); !written) {
        return failAll(device, occurrence, due, written.error());
    }
}

}  // namespace orlavo::runner
