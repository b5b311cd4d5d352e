// Event lists: the uid rules, list operations, loading and the header checks.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/file_io.h"
#include "core/orv_list.h"
#include "store_test_support.h"

namespace orlavo {
namespace {

using test::ByteBuilder;
using test::Bytes;

// Builds a record for appending. A uid of 0 brings none, so append assigns one, as the uid tests
// below show. RESTART is the default action.
std::unique_ptr<ORVItem> event(std::uint32_t uid, std::uint16_t action = RESTART) {
    auto item = std::make_unique<ORVItem>();
    item->uid = uid;
    item->actionType = action;
    return item;
}

// Collects the uids in the list's iteration order. The expected vectors in the tests follow the
// order of the appends, not the order of the uids.
std::vector<std::uint32_t> uids(const StorageList& list) {
    std::vector<std::uint32_t> out;
    for (const StorageItem& record : list) out.push_back(record.uid);
    return out;
}

// Builds a list from the given uids and returns its serialized bytes. With no uids it gives the
// 8-byte header alone. EXPECT rather than ASSERT is used because gtest's ASSERT macros only work
// in functions that return void.
Bytes storeOf(std::initializer_list<std::uint32_t> recordUids) {
    ORVList list;
    for (std::uint32_t uid : recordUids) EXPECT_NE(list.append(event(uid)), nullptr);
    return *list.serialize();
}

// The expected counters match this rule: a load raises the counter to one past each loaded uid if
// it is below that, and the append then moves it on by one. For {9, 2}, 9 takes the counter from 1
// to 10 and then 11, and 2 leaves 11 and then 12. For {} the counter stays at 1.
TEST(StorageListUid, LoadKeepsTheCounterAboveEveryUid) {
    struct Case {
        std::initializer_list<std::uint32_t> loaded;
        std::uint32_t next;
    };
    for (const Case& c : {Case{{1, 2, 3}, 5}, Case{{1, 4}, 6}, Case{{9, 2}, 12}, Case{{}, 1}}) {
        const Bytes bytes = storeOf(c.loaded);
        MemoryReader in(bytes);
        ORVList list;
        ASSERT_TRUE(list.load(in));
        // The counter is checked, and then the next append without a uid must receive exactly that
        // value.
        EXPECT_EQ(list.nextUid(), c.next);
        EXPECT_EQ(list.append(event(0))->uid, c.next);
    }
}

// Each append moves the counter by one whether it assigns a uid or keeps one. So two appends take
// it from 1 to 3, even though one of them kept 7.
TEST(StorageListUid, AppendAssignsOrKeepsAndAlwaysCounts) {
    ORVList list;
    EXPECT_EQ(list.append(event(0))->uid, 1u);
    EXPECT_EQ(list.append(event(7))->uid, 7u);  // brings its own: kept, counter still moves
    EXPECT_EQ(list.nextUid(), 3u);

    // A duplicate: copy, clear the uid, append.
    auto copy = list.find(7)->clone();
    // The clone keeps uid 7. Clearing it to 0 makes append assign the counter's 3 instead of
    // keeping a second 7.
    copy->uid = 0;
    EXPECT_EQ(list.append(std::move(copy))->uid, 3u);
    // The list keeps append order, so 3 follows 7.
    EXPECT_EQ(uids(list), (std::vector<std::uint32_t>{1, 7, 3}));
}

// Past the largest identifier the counter wraps to 0 and then names uids from the start again:
// an append must still give an identifier that no record holds.
TEST(StorageListUid, AppendNeverGivesAHeldUid) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> loaded;
        std::vector<std::uint32_t> given;  // by appends of records without a uid, in turn
    };
    const std::vector<Case> cases = {
        {"the counter at the top, then wrapped", {1, 2, 3, 0xFFFFFFFD}, {0xFFFFFFFF, 4, 5, 6}},
        {"the largest uid loaded", {1, 2, 3, 0xFFFFFFFF}, {4, 5, 6}},
        {"the largest uid loaded, a gap below", {2, 3, 0xFFFFFFFF}, {1, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The uids go through a save and a load, so the appends below start from the counter a
        // load leaves, not from the one the appends here left.
        ORVList saved;
        for (std::uint32_t uid : c.loaded) ASSERT_NE(saved.append(event(uid)), nullptr);
        const Bytes bytes = *saved.serialize();
        MemoryReader in(bytes);
        ORVList list;
        ASSERT_TRUE(list.load(in));
        std::vector<std::uint32_t> given;
        // Appends one record without a uid for each expected value. In the gap case, the counter
        // lands on the free 1 first; then 2 and 3 are held, so the lowest free, 4 and then 5, are
        // given.
        for (std::size_t i = 0; i < c.given.size(); ++i) {
            const StorageItem* added = list.append(event(0));
            ASSERT_NE(added, nullptr);
            given.push_back(added->uid);
        }
        EXPECT_EQ(given, c.given);
    }
}

// Appending uid 3 keeps it and moves the counter from 1 to 2. The uid-less append then takes 2 and
// moves the counter to 3, which the first record holds.
TEST(StorageListUid, ACounterOnAHeldUidTakesTheLowestFree) {
    ORVList list;
    ASSERT_NE(list.append(event(3)), nullptr);  // brings its own: the counter moves to 2 only
    ASSERT_NE(list.append(event(0)), nullptr);  // 2
    EXPECT_EQ(list.nextUid(), 3u);
    // Because 3 is held, the lowest free uid is given instead, and the counter still moves on to
    // 4.
    EXPECT_EQ(list.append(event(0))->uid, 1u) << "3 is held";
    EXPECT_EQ(list.append(event(0))->uid, 4u);
    EXPECT_EQ(uids(list), (std::vector<std::uint32_t>{3, 2, 1, 4}));
}

// lowestFreeUid searches 1 up to the bound and gives nullopt when every one is held. With a bound
// of 0 nothing can be free, and the empty case with the full bound gives 1, so 0 is never handed
// out.
TEST(StorageListUid, LowestFreeUidUpToABound) {
    struct Case {
        std::vector<std::uint32_t> held;
        std::uint32_t maxUid;
        std::optional<std::uint32_t> free;
    };
    const std::vector<Case> cases = {
        {{}, kMaxUid, 1},
        {{2, 3}, kMaxUid, 1},
        {{3, 1, 2, 2, 5}, kMaxUid, 4},  // order and duplicates do not matter
        {{1, 2, 3}, 3, std::nullopt},
        {{1, 2, 3, 9}, 3, std::nullopt},  // uids above the bound do not free anything
        {{1, 3}, 3, 2},
        {{}, 0, std::nullopt},
        {{kMaxUid}, kMaxUid, 1},
    };
    for (const Case& c : cases) {
        ORVList list;
        // The appends accept a duplicate uid they are given, as the passing ASSERT on the repeated
        // 2 shows, so the held set can repeat values.
        for (std::uint32_t uid : c.held) ASSERT_NE(list.append(event(uid)), nullptr);
        EXPECT_EQ(lowestFreeUid(list, c.maxUid), c.free) << c.held.size() << " held";
    }
}

// Every identifier held: with the bound lowered, a full list is a few records.
TEST(StorageListUid, AFullListRefusesARecordWithoutUid) {
    ORVList list;
    // Lowering the bound to 3 lets three uid-less appends fill every identifier.
    list.setUidLimitForTesting(3);
    for (std::uint32_t uid : {0, 0, 0}) ASSERT_NE(list.append(event(uid)), nullptr);
    EXPECT_EQ(uids(list), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(list.freeUid(), std::nullopt);
    // A refused append returns nullptr and leaves the count unchanged.
    EXPECT_EQ(list.append(event(0)), nullptr);
    EXPECT_EQ(list.count(), 3u);
    // The record brings uid 7, above the bound, and is still taken, because only assigning needs a
    // free identifier.
    EXPECT_NE(list.append(event(7)), nullptr) << "a record that brings its uid needs none";

    ASSERT_TRUE(list.remove(list.find(2)));
    // Within the bound of 3, only 2 is free after the removal, so it is the one given.
    EXPECT_EQ(list.append(event(0))->uid, 2u) << "a removed uid is free again";
}

TEST(StorageListOps, RemoveFindClear) {
    ORVList list;
    for (std::uint32_t uid : {1, 2, 3}) ASSERT_NE(list.append(event(uid)), nullptr);

    EXPECT_EQ(list.find(2)->uid, 2u);
    EXPECT_EQ(list.find(4), nullptr);

    // Removing the head makes the next record the head.
    ASSERT_TRUE(list.remove(list.head()));
    EXPECT_EQ(list.head()->uid, 2u);
    ASSERT_TRUE(list.remove(list.find(3)));
    EXPECT_EQ(uids(list), (std::vector<std::uint32_t>{2}));

    ORVItem stranger;
    // A record that is not in the list cannot be removed, and remove reports false.
    EXPECT_FALSE(list.remove(&stranger));
    ASSERT_TRUE(list.remove(list.head()));  // the only record
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.count(), 0u);

    for (std::uint32_t uid : {5, 6}) ASSERT_NE(list.append(event(uid)), nullptr);
    list.clear();
    EXPECT_TRUE(list.empty());
    // Five appends from 1 make 6. Neither the removals nor the clear change it.
    EXPECT_EQ(list.nextUid(), 6u);  // clearing does not reset the counter
}

TEST(StorageListOps, ListsHoldOnlyTheirRecordClass) {
    ORVList list;
    // An ORVList refuses a plain StorageItem and a null pointer by returning nullptr. The refusals
    // leave the counter at 1.
    EXPECT_EQ(list.append(std::make_unique<StorageItem>()), nullptr);
    EXPECT_EQ(list.append(std::unique_ptr<ORVItem>()), nullptr);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.nextUid(), 1u);

    StorageList plain;
    // A StorageList takes both the base record and an ORVItem.
    EXPECT_NE(plain.append(std::make_unique<StorageItem>()), nullptr);
    EXPECT_NE(plain.append(std::make_unique<ORVItem>()), nullptr);
}

TEST(StorageListLoad, HeaderAloneIsAnEmptyStore) {
    // The 8-byte header: a 2-byte magic, a 2-byte format and a 4-byte store version. An empty list
    // serializes to exactly this, and loading it succeeds with no records.
    const Bytes header = ByteBuilder().u16(0xDE01).u16(0x0104).u32(2);
    EXPECT_EQ(storeOf({}), header);
    MemoryReader in(header);
    ORVList list;
    EXPECT_TRUE(list.load(in));
    EXPECT_TRUE(list.empty());
}

// The cases show that an ORVList wants magic 0xDE01 and a StorageList 0xDE00. Both want format
// exactly 0x0104, since 0x0103 and 0x0105 both fail. Store versions 2 and 7 pass, while 0x00010002
// fails. The refusal offsets 0, 2 and 4 are where magic, format and version begin.
TEST(StorageListLoad, HeaderChecks) {
    struct Case {
        const char* name;
        std::uint16_t magic;
        std::uint16_t format;
        std::uint32_t version;
        bool orvAccepts;
        bool storageAccepts;
        std::optional<std::uint64_t> orvRefusedAt;  // the field the product list names
    };
    const Case cases[] = {
        {"product store", 0xDE01, 0x0104, 2, true, false, {}},
        {"schedule-only store", 0xDE00, 0x0104, 1, false, true, 0},
        {"store version 7", 0xDE01, 0x0104, 0x00000007, true, false, {}},
        {"store version 7 (schedule-only)", 0xDE00, 0x0104, 0x00000007, false, true, 0},
        {"store version high bits", 0xDE01, 0x0104, 0x00010002, false, false, 4},
        {"store version high bits (schedule-only)", 0xDE00, 0x0104, 0x00010002, false, false, 0},
        {"old format", 0xDE01, 0x0103, 2, false, false, 2},
        {"newer format", 0xDE01, 0x0105, 2, false, false, 2},
        {"wrong magic", 0x01DE, 0x0104, 2, false, false, 0},
    };
    for (const Case& c : cases) {
        // The header is followed by one record: the 36 schedule bytes (4+8+1+1+4+2+8+4+4), an
        // action length of 2, and a two-byte action code.
        const Bytes bytes =
            ByteBuilder().u16(c.magic).u16(c.format).u32(c.version).append(ByteBuilder()
                                                                               .u32(kOnce)
                                                                               .u64(0)
                                                                               .u8(0)
                                                                               .u8(1)
                                                                               .u32(4)
                                                                               .u16(0)
                                                                               .u64(0)
                                                                               .u32(0)
                                                                               .u32(0)
                                                                               .u16(2)
                                                                               .u16(6));
        ORVList orv;
        MemoryReader orvIn(bytes);
        const auto orvRead = orv.load(orvIn);
        EXPECT_EQ(orvRead.ok(), c.orvAccepts) << c.name;
        // A refused header names the first field that differs, at its offset.
        if (!orvRead) {
            EXPECT_EQ(orvRead.code(), ce::Errc::Damaged) << c.name;
            EXPECT_EQ(orvRead.error().offset, c.orvRefusedAt) << c.name;
        }
        // A refused header keeps no record, and an accepted one keeps the single record.
        EXPECT_EQ(orv.count(), c.orvAccepts ? 1u : 0u) << c.name;

        StorageList storage;
        MemoryReader storageIn(bytes);
        EXPECT_EQ(storage.load(storageIn).ok(), c.storageAccepts) << c.name;
    }
    const Bytes header = storeOf({});
    // Every prefix shorter than the 8-byte header is refused.
    for (std::size_t size = 0; size < header.size(); ++size) {  // a short header
        const Bytes bytes(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(size));
        MemoryReader in(bytes);
        ORVList list;
        EXPECT_FALSE(list.load(in)) << size;
    }
}

// The load keeps the records before the damaged one and says where it stopped and why: the
// record's number, the byte where it begins, and the cause.
TEST(StorageListLoad, DamagedRecordEndsTheLoadKeepsTheRecordsBeforeAndNamesIt) {
    const Bytes good = storeOf({1, 2, 3});
    // Each RESTART record is 40 bytes: 36 schedule bytes, a 2-byte length and a 2-byte code. So
    // the third record begins at 8 + 2 × 40 = 88.
    const std::size_t recordSize = (good.size() - 8) / 3;
    const std::uint64_t third = 8 + 2 * recordSize;

    Bytes shortLength = good;
    // Byte 36 of a record is the low byte of its action length. Setting it to 1 turns the length 2
    // into 1, below the minimum.
    shortLength[third + 36] = 1;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"action length 1", shortLength,
         "record 3 at byte 88: action length 1 is below the minimum of 2"},
        {"cut inside the length", Bytes(good.begin(), good.end() - 3),
         "record 3 at byte 88: the data ends inside its action length"},
        {"cut inside the schedule", Bytes(good.begin(), good.end() - 20),
         "record 3 at byte 88: the data ends inside its run state"},
    };
    // The case messages hard-code byte 88, so this guards the arithmetic they rely on.
    ASSERT_EQ(third, 88u) << "the messages above count on it";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader in(c.bytes);
        ORVList list;
        list.setPath("storage.dat");
        const auto read = list.load(in);
        // A damaged record does not fail the load. The damage is reported in stop while the result
        // stays ok.
        ASSERT_TRUE(read);
        EXPECT_EQ(uids(list), (std::vector<std::uint32_t>{1, 2}));
        // Loading uids 1 and 2 takes the counter from 1 to 3 and then to 4. The third record is
        // never counted.
        EXPECT_EQ(list.nextUid(), 4u);  // as far as the load got
        EXPECT_EQ(read->records, 2u);
        // end is where reading stopped, which is the start of the damaged record, not the end of
        // the data.
        EXPECT_EQ(read->end, third);
        ASSERT_TRUE(read->stop);
        EXPECT_EQ(read->stop->code, ce::Errc::Damaged);
        EXPECT_EQ(read->stop->offset, third);
        // The message is prefixed with the path given by setPath.
        EXPECT_EQ(read->stop->message(), std::string("storage.dat: ") + c.message);
    }
}

// A length longer than its code needs is valid: the surplus bytes are passed over and read, so the
// load reaches the end of the data and reports nothing left out.
TEST(StorageListLoad, SurplusActionBytesAreReadToTheEnd) {
    // The same 36 schedule bytes as above, without the length and code, so it can be reused for
    // both records.
    const Bytes schedule =
        ByteBuilder().u32(kOnce).u64(0).u8(0).u8(1).u32(4).u16(0).u64(0).u32(0).u32(0);
    const Bytes bytes = ByteBuilder()
                            .u16(0xDE01)
                            .u16(0x0104)
                            .u32(2)
                            .append(schedule)
                            .u16(8)  // RESTART needs 2
                            .u16(RESTART)
                            .raw({1, 2, 3, 4, 5, 6})
                            .append(schedule)
                            .u16(2)
                            .u16(POWER_OFF);
    MemoryReader in(bytes);
    ORVList list;
    const auto read = list.load(in);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->complete());
    EXPECT_EQ(read->records, 2u);
    // The six surplus bytes are consumed, so end reaches the last byte.
    EXPECT_EQ(read->end, bytes.size());
    EXPECT_LT(list.serialize()->size(), bytes.size()) << "a save writes the record without them";
}

TEST(StorageListLoad, RefusesANonEmptyListAndMissingFiles) {
    const Bytes bytes = storeOf({1});
    MemoryReader in(bytes);
    ORVList list;
    // load refuses a list that already holds records and leaves that list as it was.
    ASSERT_NE(list.append(event(8)), nullptr);
    EXPECT_FALSE(list.load(in));
    EXPECT_EQ(uids(list), (std::vector<std::uint32_t>{8}));

    test::TempFolder dir;
    ORVList fromFile;
    EXPECT_FALSE(fromFile.load());  // no path
    fromFile.setPath(dir / "storage.dat");
    // A path whose file is absent fails with NotFound, not Damaged.
    const auto missing = fromFile.load();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.code(), ce::Errc::NotFound);
}

// Uses EXPECT for the same reason as storeOf: this helper returns a value.
Bytes recordBytes(const StorageItem& record) {
    MemoryWriter out;
    EXPECT_TRUE(record.write(out));
    return out.take();
}

// What a reading saw of each record: its bytes as a save writes them and where its run state lies.
struct SeenRecord {
    Bytes bytes;
    std::uint64_t runStateOffset;
    // The defaulted equality compares both the written bytes and the run-state offset.
    friend bool operator==(const SeenRecord&, const SeenRecord&) = default;
};

SeenRecord seen(const StorageItem& record) {
    return {recordBytes(record), record.runStateOffset};
}

// Checks the stop's presence with ASSERT before comparing its fields, so neither side is
// dereferenced when empty.
void expectSameRead(const StoreRead& streamed, const StoreRead& loaded) {
    EXPECT_EQ(streamed.header.magic, loaded.header.magic);
    EXPECT_EQ(streamed.header.formatVersion, loaded.header.formatVersion);
    EXPECT_EQ(streamed.header.storeVersion, loaded.header.storeVersion);
    EXPECT_EQ(streamed.records, loaded.records);
    EXPECT_EQ(streamed.end, loaded.end);
    ASSERT_EQ(streamed.stop.has_value(), loaded.stop.has_value());
    if (streamed.stop) {
        EXPECT_EQ(streamed.stop->code, loaded.stop->code);
        EXPECT_EQ(streamed.stop->offset, loaded.stop->offset);
        EXPECT_EQ(streamed.stop->message(), loaded.stop->message());
    }
}

// Going through a store record by record sees what a load of it keeps, in the same order, and
// stops where the load stops and for the same reason; only the uid that a load gives a record
// stored without one is left at 0.
TEST(StorageListReadEach, VisitsTheRecordsALoadKeepsAndStopsWhereItStops) {
    // The three records differ in length: a monthly SMS with text, a program path, and a bare
    // switch.
    ORVList source;
    auto sms = event(7, SEND_SMS);
    sms->occurrenceType = kMonthly;
    sms->phone = u"+49 170";
    sms->smsText = u"Grüße";
    ASSERT_NE(source.append(std::move(sms)), nullptr);
    auto program = event(3, RUN_PROGRAM);
    program->program = u"\\Windows\\app.exe";
    program->parameters = u"";
    ASSERT_NE(source.append(std::move(program)), nullptr);
    ASSERT_NE(source.append(event(12, SWITCH_WIFI)), nullptr);
    const Bytes good = *source.serialize();
    // The third record's offset is computed from the real record sizes, because these records are
    // not of one fixed length.
    const std::uint64_t third =
        8 + recordBytes(*source.begin()).size() + recordBytes(*std::next(source.begin())).size();

    Bytes withoutUid = good;  // the second record stored with uid 0, which a load makes 9
    // The uid is the four bytes at offset 14 of a record, just before the run state at 18. After
    // the record with uid 7 the load's counter stands at 9, so the zeroed record is given 9.
    const std::size_t secondUid = 8 + recordBytes(*source.begin()).size() + 14;
    for (std::size_t i = 0; i < 4; ++i) withoutUid[secondUid + i] = 0;
    Bytes shortLength = good;
    shortLength[third + 36] = 1;
    Bytes surplus = storeOf({1});  // an action length longer than RESTART needs
    // Sets the first record's action length to 8. The six bytes appended at the end are the
    // surplus after its two-byte code.
    surplus[8 + 36] = 8;
    surplus.insert(surplus.end(), {1, 2, 3, 4, 5, 6});

    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t records;
        bool complete;
    };
    // 20 bytes are the header plus 12 bytes of the first record, so no record is complete.
    const std::vector<Case> cases = {
        {"three records", good, 3, true},
        {"header alone", storeOf({}), 0, true},
        {"a record without a uid", withoutUid, 3, true},
        {"surplus action bytes", surplus, 1, true},
        {"an action length below the minimum", shortLength, 2, false},
        {"cut inside the last record", Bytes(good.begin(), good.end() - 3), 2, false},
        {"cut inside the first record", Bytes(good.begin(), good.begin() + 20), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ORVList loaded;
        loaded.setPath("storage.dat");
        MemoryReader loadIn(c.bytes);
        const auto loadRead = loaded.load(loadIn);
        ASSERT_TRUE(loadRead);
        std::vector<SeenRecord> kept;
        for (const ORVItem& record : loaded) kept.push_back(seen(record));

        ORVList reader;
        reader.setPath("storage.dat");
        MemoryReader in(c.bytes);
        std::vector<SeenRecord> visited;
        std::vector<std::uint32_t> visitedUids;
        // readEach hands each record to the callback without keeping it in the list.
        const auto read = reader.readEach(in, [&](const ORVItem& record) {
            visitedUids.push_back(record.uid);
            ORVItem withLoadedUid = record;
            if (withLoadedUid.uid == 0) {
                // readEach passes uid 0 unchanged. The copy takes the uid the load gave the record
                // at the same position, so the byte comparison only tests what else differs.
                withLoadedUid.uid = std::next(loaded.begin(), visited.size())->uid;
            }
            visited.push_back(seen(withLoadedUid));
        });
        ASSERT_TRUE(read);
        EXPECT_TRUE(reader.empty()) << "the reading keeps no record";
        EXPECT_EQ(visited, kept);
        EXPECT_EQ(visited.size(), c.records);
        EXPECT_EQ(read->complete(), c.complete);
        expectSameRead(*read, *loadRead);
        if (c.bytes == withoutUid) {
            EXPECT_EQ(visitedUids, (std::vector<std::uint32_t>{7, 0, 12}));
            EXPECT_EQ(uids(loaded), (std::vector<std::uint32_t>{7, 9, 12}));
        }
    }
}

// A header that a load refuses is refused with the same error, and no record is visited.
TEST(StorageListReadEach, RefusesTheHeadersALoadRefusesWithItsError) {
    const Bytes one = storeOf({1});
    // The record bytes come after the 8-byte header.
    const Bytes record(one.begin() + 8, one.end());
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"wrong magic", ByteBuilder().u16(0x01DE).u16(0x0104).u32(2).append(record)},
        {"old format", ByteBuilder().u16(0xDE01).u16(0x0103).u32(2).append(record)},
        {"newer format", ByteBuilder().u16(0xDE01).u16(0x0105).u32(2).append(record)},
        {"store version high bits", ByteBuilder().u16(0xDE01).u16(0x0104).u32(0x00010002)},
    };
    const Bytes header = storeOf({});
    for (std::size_t size = 0; size < header.size(); ++size) {
        cases.emplace_back(
            "a header of " + std::to_string(size) + " bytes",
            Bytes(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(size)));
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ORVList loaded;
        loaded.setPath("storage.dat");
        MemoryReader loadIn(bytes);
        const auto loadRead = loaded.load(loadIn);
        ASSERT_FALSE(loadRead);

        ORVList reader;
        reader.setPath("storage.dat");
        MemoryReader in(bytes);
        bool visited = false;
        const auto read = reader.readEach(in, [&](const ORVItem&) { visited = true; });
        ASSERT_FALSE(read);
        EXPECT_FALSE(visited);
        // The code, offset and message must all match the load's refusal, including the path
        // prefix.
        EXPECT_EQ(read.code(), loadRead.code());
        EXPECT_EQ(read.error().offset, loadRead.error().offset);
        EXPECT_EQ(read.error().message(), loadRead.error().message());
    }
}

TEST(StorageListFile, SaveAndLoadRoundTripWithRunStateOffsets) {
    test::TempFolder dir;
    ORVList list;
    list.setPath(dir / "storage.dat");
    auto monthly = event(0, SEND_SMS);
    monthly->occurrenceType = kMonthly;
    monthly->phone = u"+49 170";
    monthly->smsText = u"Hallo";
    ASSERT_NE(list.append(std::move(monthly)), nullptr);
    ASSERT_NE(list.append(event(0, SWITCH_WIFI)), nullptr);
    ASSERT_TRUE(list.save());
    // The file on disk holds exactly what serialize gives.
    EXPECT_EQ(test::readFile(dir / "storage.dat"), *list.serialize());
    // After the save only storage.dat is left in the folder.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"storage.dat"}));

    ORVList loaded;
    loaded.setPath(dir / "storage.dat");
    ASSERT_TRUE(loaded.load());
    ASSERT_EQ(loaded.count(), 2u);
    EXPECT_EQ(loaded.serialize(), list.serialize());
    const ORVItem& first = *loaded.begin();
    const ORVItem& second = *std::next(loaded.begin());
    EXPECT_EQ(first.smsText, u"Hallo");
    // The header plus the 18 schedule bytes before the run state.
    EXPECT_EQ(first.runStateOffset, 8u + 18);
    // The header, then the first record's 36 schedule bytes, the 18 more its monthly type carries,
    // its 2-byte length and its action bytes, then 18 into the second record.
    EXPECT_EQ(second.runStateOffset, 8u + 36 + 18 + 2 + first.actionLength() + 18);
}

// The test-run file puts a 16-byte time before its records; a reader started there reports the
// file's own offsets.
TEST(StorageListFile, ReaderOffsetsCountFromTheFileStart) {
    test::TempFolder dir;
    ORVItem item;
    item.actionType = POWER_OFF;
    MemoryWriter record;
    ASSERT_TRUE(item.write(record));
    // The record is written with no store header, behind 16 zero bytes.
    test::writeFile(dir / "orv1.tmp", ByteBuilder().append(Bytes(16, 0)).append(record.bytes()));

    UniqueFd fd(::open((dir / "orv1.tmp").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    unsigned char time[16];
    // Reading the 16 bytes moves the descriptor past them, so the FileReader starts at the record.
    ASSERT_EQ(::read(fd.get(), time, sizeof time), 16);
    FileReader in(std::move(fd));
    ORVList due;
    // readRecords reads records without a header and returns how many it read.
    EXPECT_EQ(due.readRecords(in).records, 1u);
    // The offset counts the 16 bytes that were read before the FileReader took over.
    EXPECT_EQ(due.head()->runStateOffset, 16u + 18);
    EXPECT_EQ(due.head()->actionType, POWER_OFF);
}

TEST(StorageListFile, LargeStoreRoundTripsThroughTheBufferedFileIo) {
    test::TempFolder dir;
    ORVList list;
    list.setPath(dir / "storage.dat");
    // The record lengths vary with i, so the records fall at many different positions against the
    // file buffer's boundaries.
    for (int i = 0; i < 5000; ++i) {
        auto item = event(0, i % 2 == 0 ? SEND_SMS : RUN_PROGRAM);
        item->smsText = std::u16string(static_cast<std::size_t>(i % 97), u'a');
        item->program = std::u16string(static_cast<std::size_t>(i % 31), u'p');
        ASSERT_NE(list.append(std::move(item)), nullptr);
    }
    list.append(event(0, SEND_SMS))->smsText = std::u16string(32000, u'z');  // most of one buffer
    ASSERT_TRUE(list.save());
    ORVList loaded;
    loaded.setPath(list.path());
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(loaded.count(), list.count());
    // Equal serializations show that every record came back intact and in order.
    EXPECT_EQ(loaded.serialize(), list.serialize());
}

}  // namespace
}  // namespace orlavo
