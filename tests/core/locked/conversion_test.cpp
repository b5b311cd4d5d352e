// A store of the older format 0x0103 is converted on load: all of it or nothing.
#include <gtest/gtest.h>

#include "../store/store_test_support.h"
#include "core/locked_store.h"
#include "core/store_format.h"
#include "locked_test_support.h"

namespace orlavo {
namespace {

using test::ByteBuilder;
using test::Bytes;

struct OldRecord {
    std::uint32_t occurrenceType;
    std::uint32_t uid;
    Bytes action;  // actionLength and what follows
};

// The records of the old store: two weekly, one every N days, one monthly, with a pending snooze
// on the first, which the conversion carries over.
std::vector<OldRecord> oldRecords() {
    return {
        {kWeekly, 1,
         ByteBuilder().u16(2 + 2 + 2 * 4 + 2 * 3).u16(SEND_SMS).u16(1).str(u"+49").str(u"hi")},
        {kWeekly, 2, ByteBuilder().u16(4).u16(FLIGHT_MODE).u16(1)},
        {kEveryNDays, 4, ByteBuilder().u16(2).u16(RESTART)},
        {kMonthly, 5, ByteBuilder().u16(6).u16(SWITCH_VOLUME).u16(kVolumeVibrate).u16(0x0405)},
    };
}

// One record as the given format lays it out; the current one adds the repeat block with the
// values the conversion gives it.
Bytes recordBytes(const OldRecord& r, bool current) {
    ByteBuilder b;
    b.u32(r.occurrenceType).u64(test::kConversionTime - ce::kTicksPerDay).u8(0x7F).u8(1).u32(r.uid);
    b.u16(r.uid == 1 ? 1 : 0)
        .u64(r.uid == 1 ? 777 : 0)
        .u32(r.uid == 1 ? 9 : 0)
        .u32(r.uid == 1 ? 2 : 0);
    if (r.occurrenceType == kMonthly) b.u32(4095).u16(kByDay).i32(-2).i32(0).u32(1);
    if (current && (r.occurrenceType == kWeekly || r.occurrenceType == kEveryNDays)) {
        b.u16(1).u64(test::kConversionTime);
    }
    return b.append(r.action);
}

Bytes store(std::uint16_t magic, std::uint16_t format, std::uint32_t version,
            const std::vector<OldRecord>& records, bool current) {
    ByteBuilder b;
    b.u16(magic).u16(format).u32(version);
    for (const auto& r : records) b.append(recordBytes(r, current));
    return b;
}

TEST(Conversion, AnOldStoreLoadsConvertedAndIsRewrittenInTheCurrentLayout) {
    test::TempStoreDevice device;
    test::writeFile(device.storeFile(),
                    store(kOrvListMagic, kOldFormatVersion, 7, oldRecords(), false));

    ORVList list;
    ASSERT_TRUE(device.store().lockedLoad(list));  // converting saves inside the held mutex

    EXPECT_EQ(test::readFile(device.storeFile()),
              store(kOrvListMagic, kFormatVersion, kOrvListStoreVersion, oldRecords(), true));
    EXPECT_TRUE(device.strayFiles().empty());
    EXPECT_EQ(list.convertedStoreVersion, 7u);
    ASSERT_EQ(list.count(), 4u);
    for (const std::uint32_t uid : {1u, 2u}) {
        EXPECT_EQ(list.find(uid)->repeatWeeks, 1) << uid;
        EXPECT_EQ(list.find(uid)->startDate, test::kConversionTime) << uid;
    }
    EXPECT_EQ(list.find(4)->repeatDays, 1);
    EXPECT_EQ(list.find(1)->snoozeTime, 777u);
    EXPECT_EQ(list.find(1)->smsText, u"hi");
    EXPECT_EQ(list.find(5)->volumeLevels, 0x0405);
    // Run-state offsets are those of the rewritten file.
    EXPECT_EQ(list.find(2)->runStateOffset,
              kHeaderSize + recordBytes(oldRecords()[0], true).size() + kRunStateOffsetInRecord);

    // The list is what a normal load of the converted file gives, identifiers counted alike.
    ORVList plain;
    plain.setPath(device.storeFile());
    ASSERT_TRUE(plain.load());
    EXPECT_EQ(list.nextUid(), plain.nextUid());
}

TEST(Conversion, AnOldStoreThatCannotBeReadCompletelyIsLeftAsItIs) {
    const auto records = oldRecords();
    Bytes cut = store(kOrvListMagic, kOldFormatVersion, 2, records, false);
    cut.resize(cut.size() - 3);
    Bytes trailing = store(kOrvListMagic, kOldFormatVersion, 2, records, false);
    trailing.push_back(0x01);
    Bytes overlong = store(kOrvListMagic, kOldFormatVersion, 2, {records[1]}, false);
    overlong[overlong.size() - 6] = 40;  // the last action claims bytes the file lacks
    const struct {
        const char* what;
        Bytes bytes;
        const char* cause;  // the end of the failure's message
    } cases[] = {
        {"header only", store(kOrvListMagic, kOldFormatVersion, 2, {}, false),
         " at byte 8: not converted from the older format: it holds no record"},
        {"last record cut", cut,
         ": record 4 at byte 146: not converted from the older format: the data ends inside its "
         "action layer"},
        {"a stray byte after the records", trailing,
         ": record 5 at byte 208: not converted from the older format: the data ends inside its "
         "schedule fields"},
        {"action longer than the file", overlong,
         ": record 1 at byte 8: not converted from the older format: the data ends inside its "
         "action layer"},
        {"magic of another list", store(kStorageListMagic, kOldFormatVersion, 2, records, false),
         " at byte 0: not an event store: magic 0xDE00, expected 0xDE01"},
        {"format 0x0102", store(kOrvListMagic, 0x0102, 2, records, false),
         " at byte 2: format version 0x0102, expected 0x0104"},
        {"short header", ByteBuilder().u16(kOrvListMagic).u16(kOldFormatVersion),
         " at byte 0: too short to be a store (no 8-byte header)"},
    };
    for (const auto& c : cases) {
        test::TempStoreDevice device;
        test::writeFile(device.storeFile(), c.bytes);
        ORVList list;
        const auto loaded = device.store().lockedLoad(list);
        ASSERT_FALSE(loaded) << c.what;
        EXPECT_EQ(loaded.error().message(), device.storeFile().string() + c.cause) << c.what;
        EXPECT_TRUE(list.empty()) << c.what;
        EXPECT_EQ(test::readFile(device.storeFile()), c.bytes) << c.what;
        EXPECT_TRUE(device.strayFiles().empty()) << c.what;
    }
}

TEST(Conversion, AMissingStoreFailsTheLoadAndIsNotCreated) {
    test::TempStoreDevice device;
    ORVList list;
    const auto loaded = device.store().lockedLoad(list);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.code(), ce::Errc::NotFound);
    EXPECT_FALSE(std::filesystem::exists(device.storeFile()));
}

}  // namespace
}  // namespace orlavo
