#include "core/storage_list.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/file_io.h"
#include "core/file_replace.h"

namespace orlavo {

std::optional<std::uint32_t> lowestFreeUid(const StorageList& list, std::uint32_t maxUid) {
    // Every identifier of 1..4294967295 held would take as many records, far more memory than a
    // process gets, so the search below finding none is a case that only a lowered maxUid reaches
    // in practice; it is still the answer the full list gets.
    if (maxUid == 0) return std::nullopt;
    std::vector<std::uint32_t> held;
    held.reserve(list.count());
    for (const StorageItem& record : list) {
        if (record.uid != 0 && record.uid <= maxUid) held.push_back(record.uid);
    }
    std::sort(held.begin(), held.end());
    std::uint32_t candidate = 1;
    for (const std::uint32_t uid : held) {
        if (uid > candidate) break;
        if (uid == candidate) {
            if (candidate == maxUid) return std::nullopt;
            ++candidate;
        }
    }
    return candidate;
}

bool isOutdated(const StorageItem& record, ce::FileTime now) {
    if (record.occurrenceType != kOnce && record.occurrenceType != kNext24Hours) return false;
    return now > (record.snoozeTime != 0 ? record.snoozeTime : record.eventTime);
}

std::unique_ptr<StorageItem> StorageList::createRecord() const {
    auto record = std::make_unique<StorageItem>();
    record->occurrenceType = kOnce;
    return record;
}

int StorageList::compare(const StorageItem& a, const StorageItem& b) const {
    if (const int byRank =
            compareValues(occurrenceRank(a.occurrenceType), occurrenceRank(b.occurrenceType))) {
        return byRank;
    }
    // Hour, then minute: the same order as the minute of the day.
    return compareValues(ce::timeOfDay(a.eventTime) / ce::kTicksPerMinute,
                         ce::timeOfDay(b.eventTime) / ce::kTicksPerMinute);
}

bool StorageList::acceptForDisplay(const StorageItem&) const {
    return true;
}

bool StorageList::holdsRecordClass(const StorageItem&) const {
    return true;
}

bool StorageList::renumber(StorageItem* record) {
    const bool held = std::any_of(records_.begin(), records_.end(),
                                  [record](const auto& own) { return own.get() == record; });
    if (record == nullptr || !held) return false;
    std::optional<std::uint32_t> uid;
    try {
        uid = freeUid();
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!uid) return false;
    record->uid = *uid;
    ++nextUid_;
    highestUid_ = std::max(highestUid_, *uid);
    return true;
}

std::optional<std::uint32_t> StorageList::freeUid() const {
    // The counter past the largest identifier has wrapped to 0; the next uid after loading a
    // record with 0xFFFFFFFF is 1 again, which another record may hold.
    const bool counterUsable = nextUid_ != 0 && nextUid_ <= uidLimit_;
    if (counterUsable && (nextUid_ > highestUid_ || find(nextUid_) == nullptr)) return nextUid_;
    return lowestFreeUid(*this, uidLimit_);
}

StorageItem* StorageList::append(std::unique_ptr<StorageItem> record) {
    if (!record || !holdsRecordClass(*record)) return nullptr;
    if (record->uid == 0) {
        std::optional<std::uint32_t> uid;
        try {
            uid = freeUid();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        if (!uid) return nullptr;
        record->uid = *uid;
    }
    ++nextUid_;
    highestUid_ = std::max(highestUid_, record->uid);
    records_.push_back(std::move(record));
    return records_.back().get();
}

bool StorageList::remove(const StorageItem* record) {
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [record](const auto& owned) { return owned.get() == record; });
    if (it == records_.end()) return false;
    records_.erase(it);
    return true;
}

void StorageList::clear() {
    records_.clear();
    highestUid_ = 0;
}

StorageItem* StorageList::find(std::uint32_t uid) const {
    for (const auto& record : records_) {
        if (record->uid == uid) return record.get();
    }
    return nullptr;
}

ce::Result<StoreRead> StorageList::load() {
    const std::string what = storeName(path_);
    if (path_.empty()) return ce::Error::of(ce::Errc::Invalid, what, "no file is named");
    if (!empty()) return ce::Error::of(ce::Errc::Invalid, what, "the list already holds records");
    auto in = FileReader::open(path_);
    if (!in) return in.error();
    return load(*in);
}

ce::Result<StoreRead> StorageList::load(ByteReader& in) {
    if (!empty()) {
        return ce::Error::of(ce::Errc::Invalid, storeName(path_), "the list already holds records");
    }
    const auto header = readCheckedHeader(in);
    if (!header) return header.error();
    StoreRead read = readRecords(in, RecordLayout::kCurrent);
    read.header = *header;
    return read;
}

ce::Result<StoreRead> StorageList::readEach(ByteReader& in, const RecordVisit& visit) const {
    const auto header = readCheckedHeader(in);
    if (!header) return header.error();
    StoreRead read;
    readRecordsInto(in, storeName(path_), read, [&](ByteReader& from) -> ce::Status {
        const auto record = createRecord();
        if (!record) return recordRefused("no record can be made for it");
        if (ce::Status status = record->read(from, RecordLayout::kCurrent); !status) return status;
        visit(*record);
        return {};
    });
    read.header = *header;
    return read;
}

ce::Result<StoreHeader> StorageList::readCheckedHeader(ByteReader& in) const {
    const std::string what = storeName(path_);
    const auto header = readHeader(in);
    if (!header) {
        if (in.readError() != 0) return ce::Error::io(what, in.readError(), "reading failed");
        return shortStoreHeader(what);
    }
    if (ce::Status checked = checkHeader(*header); !checked) return checked.error();
    return *header;
}

std::optional<StoreHeader> StorageList::readHeader(ByteReader& in) {
    StoreHeader header;
    if (!in.readLe(header.magic) || !in.readLe(header.formatVersion) ||
        !in.readLe(header.storeVersion)) {
        return std::nullopt;
    }
    return header;
}

ce::Status StorageList::checkHeader(const StoreHeader& header) const {
    // The lists' format version is always the current one, which the check takes.
    return checkStoreHeader(storeName(path_), header, magic_, storeVersion_);
}

StoreRead StorageList::readRecords(ByteReader& in, RecordLayout layout) {
    StoreRead read;
    readRecordsInto(in, storeName(path_), read, [&](ByteReader& from) -> ce::Status {
        auto record = createRecord();
        if (!record) return recordRefused("no record can be made for it");
        if (ce::Status status = record->read(from, layout); !status) return status;
        // Append counts on as well, so the next uid ends above every loaded one.
        if (nextUid_ <= record->uid) nextUid_ = record->uid + 1;
        // Refused only for a record without a uid when every identifier is held.
        if (append(std::move(record)) == nullptr) {
            return recordRefused("it has no uid and every identifier is held");
        }
        return {};
    });
    return read;
}

ce::Status StorageList::save() {
    if (path_.empty()) {
        return ce::Error::of(ce::Errc::Invalid, storeName(path_), "no file is named");
    }
    return replaceFile(
        path_, [this](ByteWriter& out) { return save(out); }, writeFault_);
}

ce::Status StorageList::save(ByteWriter& out) const {
    // A record's write fails by itself only when the record does not fit its length field.
    const auto failed = [&](std::size_t number, const StorageItem* record) -> ce::Status {
        if (record == nullptr || out.failed()) {
            return ce::Error::io(storeName(path_), 0, "writing failed");
        }
        return ce::Error::of(ce::Errc::Refused, storeName(path_),
                             "record " + std::to_string(number) + " (uid " +
                                 std::to_string(record->uid) + ") is too long to be written");
    };
    if (!out.writeLe(magic_) || !out.writeLe(formatVersion_) || !out.writeLe(storeVersion_)) {
        return failed(0, nullptr);
    }
    // The records lie scattered over the heap, and a large store is far bigger than the caches.
    // Walking the list is one chain of loads that each wait for the one before; walked from both
    // ends at once it is two chains, which halves the wait. With the records in order in an array,
    // each is then asked for well ahead of its write.
    std::vector<const StorageItem*> order;
    try {
        order.resize(records_.size());
    } catch (const std::bad_alloc&) {
        std::size_t number = 0;
        for (const auto& record : records_) {
            ++number;
            if (!record->write(out)) return failed(number, record.get());
        }
        return {};
    }
    auto front = records_.begin();
    auto back = records_.end();
    for (std::size_t low = 0, high = order.size(); low < high;) {
        order[low++] = (front++)->get();
        if (low < high) order[--high] = (--back)->get();
    }
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + kAhead < order.size()) __builtin_prefetch(order[i + kAhead]);
        if (!order[i]->write(out)) return failed(i + 1, order[i]);
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> StorageList::serialize() const {
    MemoryWriter out;
    if (!save(out)) return std::nullopt;
    return out.take();
}

}  // namespace orlavo
