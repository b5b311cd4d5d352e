// The conversion of an older-format (0x0103) store on arbitrary bytes, through the real locked
// load of a store file on a throw-away device. A conversion either fails and leaves the file as it
// was, or rewrites the file in the current format with every record the old layout holds. It may
// fail only for a damaged record, a store without records, or records the current format cannot
// hold.
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/byte_io.h"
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

std::optional<StoreHeader> headerOf(std::span<const std::uint8_t> bytes) {
    MemoryReader in(bytes);
    return StorageList::readHeader(in);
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
        device_.device().clock().setFake(kConversionTime);
        store_.emplace(*identity, device_.device(), 1000);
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
    const bool converted = device.store().lockedLoad(list).ok();
    const Bytes after = fuzz::readWholeFile(file);
    const auto old = readOldRecords(bytes);

    if (!converted) {
        // A failed conversion leaves the file as it was.
        FUZZ_CHECK(after == Bytes(bytes.begin(), bytes.end()));
        // It may fail only for a damaged record, a store without records, or records that cannot
        // be written in the current format.
        if (old && !old->empty()) {
            ORVList writable;
            for (const auto& record : *old) {
                FUZZ_CHECK(writable.append(std::make_unique<ORVItem>(record)) != nullptr);
            }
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

}  // namespace
}  // namespace orlavo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orlavo::checkConversion({data, size});
    return 0;
}
