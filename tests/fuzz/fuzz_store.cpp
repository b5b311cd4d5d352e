// The store readers on arbitrary bytes: the lists' reader of the current format 0x0104, the
// conversion of the older format 0x0103 (through a real store file on a throw-away device), and the
// engine's own reader.
//
// Besides not crashing, every reader must hand back what it read faithfully:
// - whatever a list loaded it can save again, and loading that save gives the same records;
// - the run-state offset of each loaded record points at the 18 bytes that hold its run state in
//   the input, since the runner's write-back overwrites exactly those;
// - a conversion either fails and leaves the file as it was, or rewrites it in the current format
//   with the records the old layout holds;
// - the engine sees the same schedules, at the same offsets, as the editor's list does.
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/byte_io.h"
#include "core/engine_store.h"
#include "core/locked_store.h"
#include "core/orv_list.h"
#include "core/storage_list.h"
#include "core/store_format.h"
#include "core/store_identity.h"
#include "fuzz_records.h"
#include "fuzz_scratch_device.h"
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
    const bool loaded = list.load(in);
    const auto header = headerOf(bytes);
    FUZZ_CHECK(loaded == (header && list.acceptsHeader(*header)));
    if (!loaded) return;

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
    FUZZ_CHECK(again.load(savedIn));
    FUZZ_CHECK(savedIn.position() == saved->size());
    FUZZ_CHECK(sameRecords(list, again));
    FUZZ_CHECK(again.serialize() == saved);
}

// The old layout read in memory from the input, with the start date a conversion gives the
// records whose type has a repeat block in the current layout; nullopt unless every byte after the
// header belongs to a record.
std::optional<std::vector<ORVItem>> readOldRecords(std::span<const std::uint8_t> bytes) {
    MemoryReader in(bytes);
    if (!StorageList::readHeader(in)) return std::nullopt;
    std::vector<ORVItem> records;
    while (in.position() < bytes.size()) {
        ORVItem record;
        if (!record.read(in, RecordLayout::kFormat0103)) return std::nullopt;
        if (record.hasRepeatBlock()) record.startDate = kConversionTime;
        records.push_back(std::move(record));
    }
    return records;
}

// The store of a throw-away device, converted with a fixed clock.
class ScratchStore {
  public:
    ScratchStore() {
        const auto identity =
            StoreIdentity::at(device_.root(), u"\\Program Files\\Orlavo\\storage.dat");
        if (!identity) std::abort();
        store_.emplace(*identity, 1000, [] { return kConversionTime; });
    }
    const LockedStore& store() const { return *store_; }

  private:
    fuzz::ScratchDevice device_;
    std::optional<LockedStore> store_;
};

void checkConversion(std::span<const std::uint8_t> bytes) {
    const auto header = headerOf(bytes);
    if (!header || header->magic != kOrvListMagic || header->formatVersion != kOldFormatVersion)
        return;

    static ScratchStore device;
    const auto& file = device.store().store().hostPath();
    fuzz::writeWholeFile(file, bytes);

    ORVList list;
    const bool converted = device.store().lockedLoad(list);
    const Bytes after = fuzz::readWholeFile(file);
    const auto old = readOldRecords(bytes);

    if (!converted) {
        // A failed conversion leaves the file as it was.
        FUZZ_CHECK(after == Bytes(bytes.begin(), bytes.end()));
        // It may fail only for a damaged record, a store without records, or records that cannot
        // be written in the current format.
        if (old && !old->empty()) {
            ORVList writable;
            for (const auto& record : *old) writable.append(std::make_unique<ORVItem>(record));
            FUZZ_CHECK(!writable.serialize().has_value());
        }
        return;
    }

    FUZZ_CHECK(old.has_value() && !old->empty());
    FUZZ_CHECK(list.convertedStoreVersion == header->storeVersion);
    const auto rewritten = headerOf(after);
    FUZZ_CHECK(rewritten && rewritten->magic == kOrvListMagic &&
               rewritten->formatVersion == kFormatVersion &&
               rewritten->storeVersion == kOrvListStoreVersion);
    FUZZ_CHECK(list.count() == old->size());
    auto it = old->begin();
    for (const auto& record : list) {
        // A record stored with uid 0 receives one when it joins the list.
        ORVItem expected = *it++;
        if (expected.uid == 0) expected.uid = record.uid;
        FUZZ_CHECK(fuzz::sameRecord(record, expected));
        FUZZ_CHECK(fuzz::runStateMatches(record, after));
    }
}

void checkEngineReader(std::span<const std::uint8_t> bytes) {
    MemoryReader in(bytes);
    const auto records = readEngineStore(in);
    const auto header = headerOf(bytes);
    FUZZ_CHECK(records.has_value() ==
               (header && header->formatVersion == kFormatVersion &&
                (header->storeVersion >> 16) == 0));
    if (!records) return;

    // Written back, the records read the same.
    MemoryWriter out;
    FUZZ_CHECK(out.writeLe(header->magic) && out.writeLe(header->formatVersion) &&
               out.writeLe(header->storeVersion));
    for (const auto& record : *records) {
        FUZZ_CHECK(fuzz::runStateMatches(record, bytes));
        FUZZ_CHECK(record.write(out));
    }
    MemoryReader savedIn(out.bytes());
    const auto again = readEngineStore(savedIn);
    FUZZ_CHECK(again && again->size() == records->size());
    for (std::size_t i = 0; i < records->size(); ++i) {
        FUZZ_CHECK(fuzz::sameSchedule((*records)[i], (*again)[i]));
        FUZZ_CHECK((*records)[i].actionBlock == (*again)[i].actionBlock);
    }

    // Where the editor's list accepts the store, the engine reads at least its records, with the
    // same schedules at the same offsets: both walk the records by their action lengths.
    ORVList list;
    MemoryReader listIn(bytes);
    if (!list.load(listIn)) return;
    FUZZ_CHECK(records->size() >= list.count());
    auto it = records->begin();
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
    orlavo::checkConversion(bytes);
    orlavo::checkEngineReader(bytes);
    return 0;
}
