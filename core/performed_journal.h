// The journal of performed occurrences: "performed.jnl" beside "storage.dat", whose bytes stay as
// they are. It keeps, for each event, the last occurrence the runner took on (its local time) with
// a fingerprint of the event's schedule fields at that moment; at most one entry per uid.
//
// - The runner marks an occurrence before it performs it, so that a runner stopped in between
//   loses that occurrence rather than performing it twice (at most once).
// - An occurrence at or before the one marked for an unchanged schedule has been taken on: a clock
//   moved back, an early start and a repeated hour never perform it again.
// - An entry goes when its event is removed or its schedule changes (pruneJournal after each save
//   of the store), so an edited event, or an identifier given out again, starts clean.
// - Every change replaces the whole file (temporary file and rename) while the caller holds the
//   store's file mutex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

#include "core/storage_item.h"
#include "core/storage_list.h"
#include "platform/base/result.h"
#include "platform/base/time.h"

namespace orlavo {

inline constexpr const char* kJournalFileName = "performed.jnl";

// A fingerprint of the fields that decide when an event occurs.
std::uint64_t scheduleFingerprint(const StorageItem& event);

struct JournalEntry {
    ce::FileTime occurrence = 0;  // local time of the occurrence taken on
    std::uint64_t schedule = 0;   // scheduleFingerprint at that moment
    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

using Journal = std::map<std::uint32_t, JournalEntry>;

// The journal beside the store file `storeFile`.
std::filesystem::path journalPathFor(const std::filesystem::path& storeFile);

// A missing file is an empty journal; lines that do not read as entries are passed over. Fails
// when the file exists but cannot be read (Io), or something other than a file is in its place
// (Damaged).
ce::Result<Journal> readJournal(const std::filesystem::path& file);
ce::Status writeJournal(const std::filesystem::path& file, const Journal& journal);

// Whether the occurrence at `occurrence` of `event` has been taken on already.
bool alreadyTaken(const Journal& journal, const StorageItem& event, ce::FileTime occurrence);
// Records the occurrence as taken on (replacing the event's entry).
void markTaken(Journal& journal, const StorageItem& event, ce::FileTime occurrence);

// Drops the entries of events that `list` (the store as just saved) no longer holds or holds with
// another schedule. Writes only when something went.
ce::Status pruneJournal(const std::filesystem::path& file, const StorageList& list);

}  // namespace orlavo
