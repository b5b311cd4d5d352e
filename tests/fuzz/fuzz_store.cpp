// The store readers on arbitrary bytes, in memory: the lists' reader of the current format 0x0104,
// the record reader of the older layout 0x0103, and the engine's own reader. (The conversion of a
// 0x0103 store file as a whole is fuzz_store_conversion.cpp.)
//
// Besides not crashing, every reader must hand back what it read faithfully:
// - whatever a list loaded it can save again, and loading that save gives the same records;
// - the run-state offset of each loaded record points at the 18 bytes that hold its run state in
//   the input, since the runner's write-back overwrites exactly those;
// - records of the old layout can be written in the current one;
// - the engine sees the same schedules, at the same offsets, as the editor's list does.
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/byte_io.h"
#include "core/engine_store.h"
#include "core/orv_list.h"
#include "core/storage_list.h"
#include "core/store_format.h"
#include "fuzz_records.h"
#include "fuzz_support.h"

namespace orlavo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The clock of every conversion, so that converted start dates are known: 2024-03-01 12:34:56.
constexpr ce::FileTime kConversionTime = 133'537'724'960'000'000ULL;

template <class List>
bool sameRecords(const List& a, const List& b) {
    if (a.count() != b.count()) return false;
    auto itB = b.begin();
    for (const auto& record : a) {
        if (!fuzz::sameRecord(record, *itB++)) return false;
    }
    return true;
}

std::optional<StoreHeader> headerOf(std::span<const std::uint8_t> bytes) {
    MemoryReader in(bytes);
    return StorageList::readHeader(in);
}

// Loads the bytes into a fresh list of the class and checks what it loaded.
template <class List>
void checkListReader(std::span<const std::uint8_t> bytes) {
    List list;
    MemoryReader in(bytes);
    const auto read = list.load(in);
    const auto header = headerOf(bytes);
    FUZZ_CHECK(read.ok() == (header && list.acceptsHeader(*header)));
    if (!read) return;
    // The stop lies just past the last record kept, and only a stop leaves bytes unread.
    FUZZ_CHECK(read->records == list.count());
    FUZZ_CHECK(read->end <= bytes.size());
    FUZZ_CHECK(read->complete() == (read->end == bytes.size()));
    FUZZ_CHECK(read->complete() || read->stop->offset == read->end);

    std::uint64_t previousOffset = 0;
    for (const auto& record : list) {
        FUZZ_CHECK(record.uid != 0);
        FUZZ_CHECK(record.runStateOffset > previousOffset);
        FUZZ_CHECK(fuzz::runStateMatches(record, bytes));
        previousOffset = record.runStateOffset;
    }

    const auto saved = list.serialize();
    FUZZ_CHECK(saved.has_value());
    List again;
    MemoryReader savedIn(*saved);
    const auto readAgain = again.load(savedIn);
    FUZZ_CHECK(readAgain && readAgain->complete());
    FUZZ_CHECK(savedIn.position() == saved->size());
    FUZZ_CHECK(sameRecords(list, again));
    FUZZ_CHECK(again.serialize() == saved);
}

// Records of the older layout 0x0103, read in memory up to the first that fails: each must be
// writable in the current layout with the values a conversion gives the fields the old layout
// lacks, and read back the same from there.
void checkOldLayout(std::span<const std::uint8_t> bytes) {
    const auto header = headerOf(bytes);
    if (!header || header->formatVersion != kOldFormatVersion) return;
    MemoryReader in(bytes);
    (void)StorageList::readHeader(in);

    ORVList converted;
    std::uint64_t previousOffset = 0;
    for (;;) {
        auto record = converted.createItem();
        if (!record->read(in, RecordLayout::kFormat0103)) break;
        FUZZ_CHECK(record->runStateOffset > previousOffset);
        FUZZ_CHECK(fuzz::runStateMatches(*record, bytes));
        previousOffset = record->runStateOffset;
        record->repeatWeeks = 1;
        record->repeatDays = 1;
        record->startDate = kConversionTime;
        FUZZ_CHECK(converted.append(std::move(record)) != nullptr);
    }
    const auto saved = converted.serialize();
    FUZZ_CHECK(saved.has_value());
    ORVList again;
    MemoryReader savedIn(*saved);
    FUZZ_CHECK(again.load(savedIn));
    FUZZ_CHECK(again.count() == converted.count());
    auto it = again.begin();
    for (ORVItem& record : converted) {
        // Only the block of the record's own type is written.
        if (!record.hasRepeatBlock()) record.startDate = 0;
        FUZZ_CHECK(fuzz::sameRecord(record, *it++));
    }
}

void checkEngineReader(std::span<const std::uint8_t> bytes) {
    MemoryReader in(bytes);
    const auto read = readEngineStore(in);
    const auto header = headerOf(bytes);
    FUZZ_CHECK(read.ok() == (header && header->formatVersion == kFormatVersion &&
                             (header->storeVersion >> 16) == 0));
    if (!read) return;
    const std::vector<EngineItem>& records = read->events;

    // Written back, the records read the same.
    MemoryWriter out;
    FUZZ_CHECK(out.writeLe(header->magic) && out.writeLe(header->formatVersion) &&
               out.writeLe(header->storeVersion));
    for (const auto& record : records) {
        FUZZ_CHECK(fuzz::runStateMatches(record, bytes));
        FUZZ_CHECK(record.write(out));
    }
    MemoryReader savedIn(out.bytes());
    const auto again = readEngineStore(savedIn);
    FUZZ_CHECK(again && again->events.size() == records.size() && again->read.complete());
    for (std::size_t i = 0; i < records.size(); ++i) {
        FUZZ_CHECK(fuzz::sameSchedule(records[i], again->events[i]));
        FUZZ_CHECK(records[i].actionBlock == again->events[i].actionBlock);
    }

    // Where the editor's list accepts the store, the engine reads at least its records, with the
    // same schedules at the same offsets: both walk the records by their action lengths.
    ORVList list;
    MemoryReader listIn(bytes);
    if (!list.load(listIn)) return;
    FUZZ_CHECK(records.size() >= list.count());
    auto it = records.begin();
    for (const auto& record : list) {
        // A record stored with uid 0 receives one when it joins the list.
        StorageItem seenByEngine = *it++;
        if (seenByEngine.uid == 0) seenByEngine.uid = record.uid;
        FUZZ_CHECK(seenByEngine.runStateOffset == record.runStateOffset);
        FUZZ_CHECK(fuzz::sameSchedule(seenByEngine, record));
    }
}

}  // namespace
}  // namespace orlavo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    orlavo::checkListReader<orlavo::ORVList>(bytes);
    orlavo::checkListReader<orlavo::StorageList>(bytes);
    orlavo::checkOldLayout(bytes);
    orlavo::checkEngineReader(bytes);
    return 0;
}
