#include "core/performed_journal.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/file_replace.h"

namespace orlavo {

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

void mix(std::uint64_t& hash, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= kFnvPrime;
    }
}

}  // namespace

std::uint64_t scheduleFingerprint(const StorageItem& event) {
    // The fields as the store keeps them for the record's type, so that a record read back from
    // the store and the one an editor saves from memory give the same fingerprint.
    std::uint64_t hash = kFnvOffset;
    mix(hash, event.occurrenceType);
    mix(hash, event.eventTime);
    mix(hash, event.weekDays & 0xFF);
    if (event.hasMonthlyBlock()) {
        mix(hash, event.months);
        mix(hash, event.monthlyType);
        mix(hash, static_cast<std::uint32_t>(event.monthlyDay));
        mix(hash, static_cast<std::uint32_t>(event.weekOrdinal));
        mix(hash, event.weekDay);
    } else if (event.hasRepeatBlock()) {
        mix(hash, event.occurrenceType == kWeekly ? event.repeatWeeks : event.repeatDays);
        mix(hash, event.startDate);
    }
    return hash;
}

std::filesystem::path journalPathFor(const std::filesystem::path& storeFile) {
    return storeFile.parent_path() / kJournalFileName;
}

ce::Result<Journal> readJournal(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (ec) return ce::Error::io(file.string(), ec.value());
        return Journal{};
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
        return ce::Error::of(ce::Errc::Damaged, file.string(), "is not a file");
    }
    std::ifstream in(file);
    if (!in) return ce::Error::io(file.string(), errno, "cannot be read");
    Journal journal;
    // The stream library throws on some read errors whatever its exception mask.
    try {
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::uint32_t uid = 0;
            JournalEntry entry;
            if (fields >> uid >> entry.occurrence >> entry.schedule) journal[uid] = entry;
        }
    } catch (const std::exception& e) {
        return ce::Error::of(ce::Errc::Io, file.string(), e.what());
    }
    if (in.bad()) return ce::Error::of(ce::Errc::Io, file.string(), "cannot be read");
    return journal;
}

ce::Status writeJournal(const std::filesystem::path& file, const Journal& journal) {
    std::string text;
    for (const auto& [uid, entry] : journal) {
        text += std::to_string(uid) + ' ' + std::to_string(entry.occurrence) + ' ' +
                std::to_string(entry.schedule) + '\n';
    }
    // Atomic, not flushed: a killed runner, another program and the device's reboot see the old
    // journal or the new one; a flush would add milliseconds to the runner's start-up for a host
    // power loss, which the store's in-place write-back does not survive either.
    return replaceFile(
        file,
        [&text, &file](ByteWriter& out) -> ce::Status {
            if (!out.write(text.data(), text.size())) {
                return ce::Error::io(file.string(), 0, "writing failed");
            }
            return {};
        },
        0, ReplaceDurability::kAtomicOnly);
}

bool alreadyTaken(const Journal& journal, const StorageItem& event, ce::FileTime occurrence) {
    const auto found = journal.find(event.uid);
    return found != journal.end() && found->second.schedule == scheduleFingerprint(event) &&
           occurrence <= found->second.occurrence;
}

void markTaken(Journal& journal, const StorageItem& event, ce::FileTime occurrence) {
    journal[event.uid] = JournalEntry{occurrence, scheduleFingerprint(event)};
}

ce::Status pruneJournal(const std::filesystem::path& file, const StorageList& list) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    auto journal = readJournal(file);
    if (!journal) return journal.error();
    bool changed = false;
    for (auto it = journal->begin(); it != journal->end();) {
        const StorageItem* event = list.find(it->first);
        if (event == nullptr || scheduleFingerprint(*event) != it->second.schedule) {
            it = journal->erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    return changed ? writeJournal(file, *journal) : ce::Status{};
}

}  // namespace orlavo
