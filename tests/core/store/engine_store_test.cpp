// The engine's reading of the store: its own header rules and the action layer as opaque bytes.
#include "core/engine_store.h"

#include <gtest/gtest.h>

#include "core/orv_list.h"
#include "store_test_support.h"

namespace orlavo {
namespace {

using test::ByteBuilder;
using test::Bytes;

// Builds a store the way the editor writes it: a monthly SMS record, then an every-N-days Wi-Fi
// record with skipNext set. The read test expects the first record to get uid 1, and it copies the
// first 8 serialized bytes as the store header.
Bytes productStore() {
    ORVList list;
    auto sms = std::make_unique<ORVItem>();
    sms->occurrenceType = kMonthly;
    sms->monthlyDay = -2;
    sms->phone = u"1";
    sms->smsText = u"t";
    EXPECT_NE(list.append(std::move(sms)), nullptr);
    auto wifi = std::make_unique<ORVItem>();
    wifi->occurrenceType = kEveryNDays;
    wifi->repeatDays = 4;
    wifi->actionType = SWITCH_WIFI;
    wifi->actionParam = 1;
    wifi->skipNext = 1;
    EXPECT_NE(list.append(std::move(wifi)), nullptr);
    return *list.serialize();
}

TEST(EngineStore, ReadsTheScheduleLayerAndKeepsTheActionBytes) {
    const Bytes bytes = productStore();
    MemoryReader in(bytes);
    const auto records = readEngineStore(in);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->events.size(), 2u);

    const EngineItem& sms = records->events[0];
    EXPECT_EQ(sms.uid, 1u);
    EXPECT_EQ(sms.monthlyDay, -2);
    // The offset is counted from the start of the store. 8 header bytes plus the 18 bytes of type
    // (4), event time (8), weekDays (1), enabled (1) and uid (4) give 26.
    EXPECT_EQ(sms.runStateOffset, 8u + 18);
    // The kept action block begins at the action type code and excludes the length field in front
    // of it: code 1, then smsConfirm 0, then both strings with their terminators.
    EXPECT_EQ(sms.actionBlock, Bytes(ByteBuilder().u16(1).u16(0).str(u"1").str(u"t")));

    const EngineItem& wifi = records->events[1];
    EXPECT_EQ(wifi.repeatDays, 4);
    EXPECT_EQ(wifi.skipNext, 1);
    EXPECT_EQ(wifi.actionBlock, Bytes(ByteBuilder().u16(11).u16(1)));

    // Written back, the records give the same bytes as the product wrote.
    MemoryWriter out;
    // Each record's write emits only its own bytes, so the 8 header bytes are copied across first
    // for the output to match the whole store.
    ASSERT_TRUE(out.write(bytes.data(), 8));
    for (const EngineItem& record : records->events) ASSERT_TRUE(record.write(out));
    EXPECT_EQ(out.bytes(), bytes);
}

// Each case is a bare 8-byte header with no records after it, so an accepted header must yield an
// empty event list.
TEST(EngineStore, HeaderRules) {
    struct Case {
        const char* name;
        std::uint16_t magic;
        std::uint16_t format;
        std::uint32_t version;
        bool accepted;
    };
    // The magic word is not checked and format 0x0104 is required. Store versions 2 and 7 pass,
    // while 0x00010002 fails even though its low half is 2.
    const Case cases[] = {
        {"product store", 0xDE01, 0x0104, 2, true},
        {"any magic", 0x1234, 0x0104, 2, true},
        {"store version 7", 0xDE01, 0x0104, 7, true},
        {"store version high bits", 0xDE01, 0x0104, 0x00010002, false},
        {"old format", 0xDE01, 0x0103, 2, false},
    };
    for (const Case& c : cases) {
        const Bytes bytes = ByteBuilder().u16(c.magic).u16(c.format).u32(c.version);
        MemoryReader in(bytes);
        const auto records = readEngineStore(in);
        EXPECT_EQ(records.ok(), c.accepted) << c.name;
        if (records) {
            EXPECT_TRUE(records->events.empty()) << c.name;
        }
    }
}

// The reading stops at the record that fails, keeps those before it and says where and why.
TEST(EngineStore, RecordsEndAtTheFirstThatFailsWhichTheReadNames) {
    // A kOnce schedule of 36 bytes: 18 bytes of run-state fields, then skipNext (2), snooze time
    // (8), spare (4) and count (4). The action length follows it.
    const Bytes schedule =
        ByteBuilder().u32(kOnce).u64(0).u8(0).u8(1).u32(3).u16(0).u64(0).u32(0).u32(0);
    const Bytes header = ByteBuilder().u16(0xDE01).u16(0x0104).u32(2);
    struct Case {
        const char* name;
        Bytes tail;
        std::size_t records;
        const char* stop;  // the message of the stop; nullptr when the data is read to its end
    };
    // Record 1 starts at byte 8 and takes 36 + 2 + 2 = 40 bytes, so record 2 begins at byte 48.
    // The engine keeps a zero action length as an empty block.
    const Case cases[] = {
        {"zero action length is kept", ByteBuilder().append(schedule).u16(0), 1, nullptr},
        {"cut before the length", ByteBuilder().append(schedule), 0,
         "the store: record 1 at byte 8: the data ends inside its action length"},
        {"cut inside the block", ByteBuilder().append(schedule).u16(6).u16(12).u16(0), 0,
         "the store: record 1 at byte 8: the data ends inside its action layer"},
        {"whole record, then a cut one",
         ByteBuilder().append(schedule).u16(2).u16(6).append(schedule).u16(4), 1,
         "the store: record 2 at byte 48: the data ends inside its action layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = ByteBuilder().append(header).append(c.tail);
        MemoryReader in(bytes);
        const auto records = readEngineStore(in);
        ASSERT_TRUE(records);
        EXPECT_EQ(records->events.size(), c.records);
        // The count of records read matches the records kept, because reading stops at the first
        // record that fails.
        EXPECT_EQ(records->read.records, c.records);
        if (c.stop == nullptr) {
            EXPECT_TRUE(records->read.complete());
            EXPECT_EQ(records->read.end, bytes.size());
        } else {
            ASSERT_FALSE(records->read.complete());
            EXPECT_EQ(records->read.stop->message(), c.stop);
            // On a stop, the end of the read is the offset where the failing record began, not
            // where its data ran out.
            EXPECT_EQ(records->read.end, records->read.stop->offset);
        }
    }
}

// A missing store is an error with code NotFound, not an empty list.
TEST(EngineStore, LoadsFromAFileAndReportsAMissingOne) {
    test::TempFolder dir;
    const auto missing = loadEngineStore(dir / "storage.dat");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.code(), ce::Errc::NotFound);
    test::writeFile(dir / "storage.dat", productStore());
    const auto records = loadEngineStore(dir / "storage.dat");
    ASSERT_TRUE(records);
    EXPECT_EQ(records->events.size(), 2u);
}

}  // namespace
}  // namespace orlavo
