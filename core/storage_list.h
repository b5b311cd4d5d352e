// An event list: the events of one store in memory, in file order, loaded from and saved to the
// store file as a whole.
//
// Invariants: the list owns its records (removing one or destroying the list destroys them), and a
// record appended with uid 0 never takes an identifier that a record of the list holds: it takes
// the counter `nextUid`, which a load keeps above every loaded uid, unless the counter has wrapped
// past 0xFFFFFFFF or names a held uid, and then the lowest free uid. The uid of a record is not
// changed in place while the list holds it, except by renumber(). Addresses of records stay valid
// until the record is removed.
//
// Save replaces the store as a whole (file_replace.h): a save that fails at any point leaves the
// previous store as it was. Neither load nor save takes the store's file lock; the locked access
// wraps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "core/byte_io.h"
#include "core/storage_item.h"
#include "core/store_format.h"
#include "core/store_read.h"
#include "platform/base/result.h"

namespace orlavo {

// -1, 0 or 1 as a is less than, equal to or greater than b: one step of a record comparison.
template <class T>
constexpr int compareValues(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The largest identifier; 0 means "no uid yet" and is never given.
inline constexpr std::uint32_t kMaxUid = 0xFFFFFFFF;

class StorageList;

// The lowest identifier in 1..maxUid that no record of the list holds; nullopt when every one of
// them is held. Appending uses it once the counter has run out, and it is the rule for giving a
// record a uid of its own when two records share one.
std::optional<std::uint32_t> lowestFreeUid(const StorageList& list, std::uint32_t maxUid = kMaxUid);

// True only for once and next-24-hours events whose time has passed at `now` (local time): the
// pending snooze time when there is one, else the event time.
bool isOutdated(const StorageItem& record, ce::FileTime now);

// Walks the owned records in list order, handing out references of the record class T.
template <class T, class Iterator>
class RecordIterator {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::remove_const_t<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    RecordIterator() = default;
    explicit RecordIterator(Iterator it) : it_(it) {}

    T& operator*() const { return static_cast<T&>(**it_); }
    T* operator->() const { return &**this; }
    RecordIterator& operator++() {
        ++it_;
        return *this;
    }
    RecordIterator operator++(int) {
        auto old = *this;
        ++it_;
        return old;
    }
    RecordIterator& operator--() {
        --it_;
        return *this;
    }
    RecordIterator operator--(int) {
        auto old = *this;
        --it_;
        return old;
    }
    friend bool operator==(const RecordIterator&, const RecordIterator&) = default;

  private:
    Iterator it_{};
};

class StorageList {
  public:
    using Records = std::list<std::unique_ptr<StorageItem>>;
    using iterator = RecordIterator<StorageItem, Records::const_iterator>;
    using const_iterator = RecordIterator<const StorageItem, Records::const_iterator>;

    StorageList() : StorageList(kStorageListMagic, kStorageListStoreVersion) {}
    StorageList(const StorageList&) = delete;
    StorageList& operator=(const StorageList&) = delete;
    virtual ~StorageList() = default;

    // The three virtual operations: a new empty record of the list's class; the order of two
    // records (-1, 0, 1); whether a record is shown.
    [[nodiscard]] virtual std::unique_ptr<StorageItem> createRecord() const;
    virtual int compare(const StorageItem& a, const StorageItem& b) const;
    virtual bool acceptForDisplay(const StorageItem& record) const;

    // Links the record at the tail. A uid of 0 becomes freeUid(); the next uid then counts on by
    // one, also for a record that brought its own. Returns the record, or nullptr (and the record
    // is destroyed) when it is null, not of the list's record class, or needs a uid and no
    // identifier is free.
    [[nodiscard]] StorageItem* append(std::unique_ptr<StorageItem> record);

    // The uid that an append gives a record without one: the next uid when no record holds it,
    // else (or once the counter has wrapped to 0) the lowest free identifier; nullopt when the list
    // holds every identifier.
    std::optional<std::uint32_t> freeUid() const;

    // Gives a record of the list the uid that an append gives a record without one (freeUid()) and
    // counts the next uid on past it, as append does. For a record that shares its uid with an
    // earlier one. False, and the record keeps its uid, when it is not in this list or no
    // identifier is free.
    [[nodiscard]] bool renumber(StorageItem* record);

    // Unlinks and destroys the record; false when it is not in this list.
    bool remove(const StorageItem* record);
    void clear();

    // The first record with that uid, or nullptr.
    StorageItem* find(std::uint32_t uid) const;

    std::size_t count() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    StorageItem* head() const { return records_.empty() ? nullptr : records_.front().get(); }

    iterator begin() { return iterator(records_.cbegin()); }
    iterator end() { return iterator(records_.cend()); }
    const_iterator begin() const { return const_iterator(records_.cbegin()); }
    const_iterator end() const { return const_iterator(records_.cend()); }

    std::uint16_t fileMagic() const { return magic_; }
    std::uint16_t formatVersion() const { return formatVersion_; }
    std::uint32_t storeVersion() const { return storeVersion_; }
    std::uint32_t nextUid() const { return nextUid_; }

    // The store file, set by the owner (the folder of the running program + "storage.dat").
    const std::filesystem::path& path() const { return path_; }
    void setPath(std::filesystem::path path) { path_ = std::move(path); }

    // Loads the store at path(). Fails with the cause when nothing can be read: the file missing
    // (not found) or unreadable, a refused header (damaged, at the field), and refuses to mix into
    // a list that is not empty. Reading stops at the first damaged record, and the load still
    // succeeds with the records before it: the result says where it stopped and why.
    [[nodiscard]] ce::Result<StoreRead> load();

    // The same from a reader standing at the start of a store's header.
    [[nodiscard]] ce::Result<StoreRead> load(ByteReader& in);

    // Reads a store from a reader standing at the start of its header as load() reads it, with the
    // same errors and the same stop, but hands each record to `visit` and keeps none of them: a
    // large store is gone through without all of it in memory at once. A record stored without a
    // uid is handed over with uid 0: a load gives it one that depends on the records before it (or
    // stops there when every identifier is held, which only the list can tell).
    using RecordVisit = std::function<void(const StorageItem&)>;
    [[nodiscard]] ce::Result<StoreRead> readEach(ByteReader& in, const RecordVisit& visit) const;

    // The header fields of a store, or nullopt when the data is too short for them.
    static std::optional<StoreHeader> readHeader(ByteReader& in);

    // Magic and format version equal to the list's, store version equal in its high 16 bits; the
    // error names the field that differs.
    ce::Status checkHeader(const StoreHeader& header) const;
    bool acceptsHeader(const StoreHeader& header) const { return checkHeader(header).ok(); }

    // Reads records in the given layout until the data ends or one fails, appending each; the
    // result counts them and says where and why reading stopped (its header is left empty).
    StoreRead readRecords(ByteReader& in, RecordLayout layout = RecordLayout::kCurrent);

    // Replaces the store at path() with the list's header and records; fails with the cause (a
    // record that cannot be written, the system's error of the step that failed).
    [[nodiscard]] ce::Status save();

    // Writes the header and every record in list order; fails at the first failed write or at a
    // record that cannot be written (too long for its length field), naming it.
    [[nodiscard]] ce::Status save(ByteWriter& out) const;

    // The bytes that save() would write; nullopt when a record cannot be written.
    std::optional<std::vector<std::uint8_t>> serialize() const;

    // Test hook: the nth write of the next saves fails (0 = off).
    void setWriteFaultForTesting(std::uint64_t nthWrite) { writeFault_ = nthWrite; }

    // Test hook: identifiers above `maxUid` count as taken, so that a full list can be built.
    void setUidLimitForTesting(std::uint32_t maxUid) { uidLimit_ = maxUid; }

  protected:
    StorageList(std::uint16_t magic, std::uint32_t storeVersion)
        : magic_(magic), storeVersion_(storeVersion) {}

    // Whether a record may join this list; lists of a derived record class refuse others.
    virtual bool holdsRecordClass(const StorageItem& record) const;

    const Records& records() const { return records_; }

  private:
    // The header read and checked, as both ways of reading a store start.
    ce::Result<StoreHeader> readCheckedHeader(ByteReader& in) const;

    std::uint16_t magic_;
    std::uint16_t formatVersion_ = kFormatVersion;
    std::uint32_t storeVersion_;
    std::uint32_t nextUid_ = 1;
    // No record of the list holds a uid above this: a counter beyond it is free without a walk.
    std::uint32_t highestUid_ = 0;
    std::uint32_t uidLimit_ = kMaxUid;
    Records records_;
    std::filesystem::path path_;
    std::uint64_t writeFault_ = 0;
};

}  // namespace orlavo
