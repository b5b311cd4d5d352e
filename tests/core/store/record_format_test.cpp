// The record's byte layout: every action code against hand-written bytes, the schedule blocks, the
// read failure rules and the copy.
#include <gtest/gtest.h>

#include <functional>

#include "core/orv_item.h"
#include "store_test_support.h"

namespace orlavo {
namespace {

using test::ByteBuilder;
using test::Bytes;

// Fixed times are written as raw u64 values, so they can be matched in the hand-written bytes.
constexpr ce::FileTime kEventTime = 0x01D9'1234'5678'9ABCULL;
constexpr ce::FileTime kSnoozeTime = 0x01D9'0000'0000'0010ULL;

// The schedule fields each get a distinct value, so a misplaced field shows up as a byte mismatch.
ORVItem onceItem() {
    ORVItem item;
    item.occurrenceType = kOnce;
    item.eventTime = kEventTime;
    item.weekDays = 0;
    item.enabled = 1;
    item.uid = 7;
    item.skipNext = 1;
    item.snoozeTime = kSnoozeTime;
    item.snoozeSpare = 0xAABBCCDD;
    item.snoozeCount = 2;
    return item;
}

// The first 18 bytes are type (kOnce written as 2), event time, weekDays, enabled and uid. The
// next 18 are skipNext, snooze time, spare and count, so every record's schedule takes 36 bytes
// before any type-specific block.
ByteBuilder onceSchedule() {
    ByteBuilder b;
    b.u32(2).u64(kEventTime).u8(0).u8(1).u32(7);
    b.u16(1).u64(kSnoozeTime).u32(0xAABBCCDD).u32(2);
    return b;
}

Bytes write(const StorageItem& item) {
    MemoryWriter out;
    EXPECT_TRUE(item.write(out));
    return out.take();
}

// actionLength counts the action type code and its data but not the length field itself.
struct ActionCase {
    const char* name;
    std::function<void(ORVItem&)> setup;
    Bytes action;  // actionLength, actionType, data
};

// Lets gtest print a failing parameter by its name.
std::ostream& operator<<(std::ostream& os, const ActionCase& c) {
    return os << c.name;
}

class ActionLayout : public ::testing::TestWithParam<ActionCase> {};

// Writing gives exactly the hand-written bytes; reading them and writing again gives them again,
// and the reader ends exactly at the record's end.
TEST_P(ActionLayout, WritesAndReadsTheExactBytes) {
    const ActionCase& c = GetParam();
    ORVItem item = onceItem();
    c.setup(item);
    const Bytes expected = onceSchedule().append(c.action);

    EXPECT_EQ(write(item), expected);
    // The expected length is the little-endian u16 at the start of the hand-written action bytes.
    EXPECT_EQ(item.actionLength(), static_cast<std::uint32_t>(c.action[0] | (c.action[1] << 8)));

    MemoryReader in(expected);
    ORVItem back;
    ASSERT_TRUE(back.read(in));
    EXPECT_EQ(in.position(), expected.size());
    // The run-state offset is the reader's position after type, time, weekDays, enabled and uid,
    // which is 18 from the start of this reader.
    EXPECT_EQ(back.runStateOffset, 18u);
    EXPECT_EQ(write(back), expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCode, ActionLayout,
    ::testing::Values(
        ActionCase{"CallForwardUnconditional",
                   [](ORVItem& i) {
                       // Call forwarding writes param, reason and phone. No delay is written for
                       // an unconditional reason: 2 + 2 + 2 + 8 ("+12" plus terminator) = 14.
                       i.actionType = CALL_FORWARD;
                       i.actionParam = 1;
                       i.cfReason = kForwardUnconditional;
                       i.phone = u"+12";
                   },
                   ByteBuilder().u16(14).u16(0).u16(1).u16(0).str(u"+12")},
        ActionCase{"CallForwardNoReplyCarriesDelay",
                   [](ORVItem& i) {
                       // Only the no-reply reason adds the 2-byte delay: 2 + 2 + 2 + 2 + 4 = 12.
                       i.actionType = CALL_FORWARD;
                       i.cfReason = kForwardNoReply;
                       i.cfNoReplyDelay = 2;
                       i.phone = u"5";
                   },
                   ByteBuilder().u16(12).u16(0).u16(0).u16(1).u16(2).str(u"5")},
        ActionCase{"CallForwardAbsentPhoneIsTerminatorAlone",
                   [](ORVItem& i) {
                       // An absent phone is written as a lone terminator, giving 2 + 2 + 2 + 2 =
                       // 8.
                       i.actionType = CALL_FORWARD;
                       i.cfReason = kForwardNotReachable;
                   },
                   ByteBuilder().u16(8).u16(0).u16(0).u16(3).u16(0)},
        ActionCase{"SendSms",
                   [](ORVItem& i) {
                       // Both strings are written as UTF-16 with terminators: 2 + 2 + 8 ("1;2") +
                       // 16 (seven characters plus terminator) = 28.
                       i.actionType = SEND_SMS;
                       i.smsConfirm = 1;
                       i.phone = u"1;2";
                       i.smsText = u"Gr\u00FC\u00DFe \u20AC";
                   },
                   ByteBuilder().u16(28).u16(1).u16(1).str(u"1;2").str(u"Gr\u00FC\u00DFe \u20AC")},
        ActionCase{"SendSmsEmptyTextKeepsItsTerminator",
                   [](ORVItem& i) {
                       // An empty text still costs its 2-byte terminator: 2 + 2 + 4 + 2 = 10.
                       i.actionType = SEND_SMS;
                       i.phone = u"9";
                       i.smsText = u"";
                   },
                   ByteBuilder().u16(10).u16(1).u16(0).str(u"9").str(u"")},
        ActionCase{"FlightMode",
                   [](ORVItem& i) {
                       // Flight mode, Bluetooth and Wi-Fi carry only the 2-byte actionParam after
                       // the code.
                       i.actionType = FLIGHT_MODE;
                       i.actionParam = 1;
                   },
                   ByteBuilder().u16(4).u16(3).u16(1)},
        ActionCase{"Bluetooth",
                   [](ORVItem& i) {
                       i.actionType = SWITCH_BT;
                       i.actionParam = 2;
                   },
                   ByteBuilder().u16(4).u16(4).u16(2)},
        ActionCase{"RunProgram",
                   [](ORVItem& i) {
                       // The phone is not part of this code's layout and is not written. The
                       // length is 2 + 14 + 6 = 22.
                       i.actionType = RUN_PROGRAM;
                       i.program = u"\\a.exe";
                       i.parameters = u"-x";
                       i.phone = u"ignored";
                   },
                   ByteBuilder().u16(22).u16(5).str(u"\\a.exe").str(u"-x")},
        ActionCase{"Restart", [](ORVItem& i) { i.actionType = RESTART; },
                   ByteBuilder().u16(2).u16(6)},
        ActionCase{"PowerOff", [](ORVItem& i) { i.actionType = POWER_OFF; },
                   ByteBuilder().u16(2).u16(7)},
        ActionCase{"GprsOff", [](ORVItem& i) { i.actionType = GPRS_OFF; },
                   ByteBuilder().u16(2).u16(8)},
        ActionCase{"Wifi",
                   [](ORVItem& i) {
                       i.actionType = SWITCH_WIFI;
                       i.actionParam = 1;
                   },
                   ByteBuilder().u16(4).u16(11).u16(1)},
        ActionCase{"Volume",
                   [](ORVItem& i) {
                       // The mode comes first as a u16 (1 for vibrate), then the two level bytes
                       // with the low byte first, so 0x0205 becomes 05 02.
                       i.actionType = SWITCH_VOLUME;
                       i.volumeMode = kVolumeVibrate;
                       i.volumeLevels = 0x0205;
                   },
                   ByteBuilder().u16(6).u16(12).u16(1).raw({0x05, 0x02})},
        ActionCase{"UnassignedCodeHasNoData",
                   [](ORVItem& i) {
                       // An unassigned code writes no data, so its actionParam is dropped and the
                       // length is 2.
                       i.actionType = 9;
                       i.actionParam = 5;
                   },
                   ByteBuilder().u16(2).u16(9)}),
    [](const auto& info) { return std::string(info.param.name); });

// A monthly record adds an 18-byte block after the 36 schedule bytes: months (4), monthlyType (2),
// monthlyDay (4), weekOrdinal (4) and weekDay (4). The extra 2 in the size is the actionLength
// field.
TEST(RecordLayout, ScheduleBlocksAndRecordLengths) {
    ORVItem monthly = onceItem();
    monthly.occurrenceType = kMonthly;
    monthly.months = 0x0801;
    monthly.monthlyType = kByDay;
    monthly.monthlyDay = -3;
    monthly.weekOrdinal = 4;
    monthly.weekDay = 64;
    monthly.actionType = RESTART;
    const Bytes monthlyBytes = write(monthly);
    ASSERT_EQ(monthlyBytes.size(), 36u + 18 + 2 + monthly.actionLength());
    const Bytes block(monthlyBytes.begin() + 36, monthlyBytes.begin() + 54);
    // monthlyDay −3 is stored as a 32-bit two's complement value, which gives FD FF FF FF.
    EXPECT_EQ(block,
              Bytes(ByteBuilder().u32(0x0801).u16(0).raw({0xFD, 0xFF, 0xFF, 0xFF}).i32(4).u32(64)));

    // A weekly record writes a 10-byte block: repeatWeeks (2), then the start date (8).
    ORVItem weekly = onceItem();
    weekly.occurrenceType = kWeekly;
    weekly.repeatWeeks = 3;
    weekly.repeatDays = 9;  // not this type's block: not written
    weekly.startDate = 0x1122334455667788ULL;
    const Bytes weeklyBytes = write(weekly);
    ASSERT_EQ(weeklyBytes.size(), 36u + 10 + 2 + weekly.actionLength());
    EXPECT_EQ(Bytes(weeklyBytes.begin() + 36, weeklyBytes.begin() + 46),
              Bytes(ByteBuilder().u16(3).u64(0x1122334455667788ULL)));

    // Every-N-days uses the same 10-byte slot but writes repeatDays instead of repeatWeeks.
    ORVItem everyNDays = weekly;
    everyNDays.occurrenceType = kEveryNDays;
    const Bytes everyBytes = write(everyNDays);
    EXPECT_EQ(Bytes(everyBytes.begin() + 36, everyBytes.begin() + 46),
              Bytes(ByteBuilder().u16(9).u64(0x1122334455667788ULL)));

    // These types write no block, including the unknown code 16.
    for (std::uint32_t type :
         std::initializer_list<std::uint32_t>{kOnce, kNext24Hours, kYearly, 16}) {
        ORVItem plain = onceItem();
        plain.occurrenceType = type;
        EXPECT_EQ(write(plain).size(), 36u + 2 + plain.actionLength()) << type;
    }

    ORVItem back;
    MemoryReader in(monthlyBytes);
    ASSERT_TRUE(back.read(in));
    EXPECT_EQ(back.monthlyDay, -3);
    EXPECT_EQ(back.weekOrdinal, 4);
    EXPECT_EQ(back.weekDay, 64u);
    EXPECT_EQ(back.months, 0x0801u);
}

TEST(RecordLayout, WeekDaysAndEnabledAreOneByteEach) {
    ORVItem item = onceItem();
    item.weekDays = 0x155;  // only the low byte is stored
    item.enabled = 0;
    const Bytes bytes = write(item);
    // weekDays sits at byte 12, after the 4-byte type and 8-byte time, and enabled at byte 13.
    EXPECT_EQ(bytes[12], 0x55);
    EXPECT_EQ(bytes[13], 0x00);
}

TEST(RecordRead, BusyForwardingHasNoDelayAndReadsBackTheDefault) {
    ORVItem item = onceItem();
    item.actionType = CALL_FORWARD;
    item.cfReason = kForwardBusy;
    item.cfNoReplyDelay = 5;
    item.phone = u"0";
    const Bytes bytes = write(item);
    // The busy reason writes no delay: 2 + 2 + 2 + 4 = 10.
    EXPECT_EQ(bytes, Bytes(onceSchedule().u16(10).u16(0).u16(0).u16(2).str(u"0")));

    ORVItem back;
    MemoryReader in(bytes);
    ASSERT_TRUE(back.read(in));
    EXPECT_EQ(back.cfReason, kForwardBusy);
    // The delay is not in the data, so it reads back as 3, the same value a new event gets.
    EXPECT_EQ(back.cfNoReplyDelay, 3);
    EXPECT_EQ(back.phone, u"0");
}

TEST(RecordRead, AbsentStringsReadBackEmptyAndOthersStayAbsent) {
    ORVItem item = onceItem();
    item.actionType = SEND_SMS;
    ASSERT_FALSE(item.phone.has_value());
    ORVItem back;
    const Bytes bytes = write(item);
    MemoryReader in(bytes);
    ASSERT_TRUE(back.read(in));
    // An absent phone and text were written as terminators, so they read back as present but
    // empty. Strings outside the SMS layout stay absent.
    EXPECT_EQ(back.phone, u"");
    EXPECT_EQ(back.smsText, u"");
    EXPECT_FALSE(back.program.has_value());
    EXPECT_FALSE(back.parameters.has_value());
}

TEST(RecordRead, EndOfDataAndCutRecordsFail) {
    const Bytes whole = onceSchedule().u16(4).u16(3).u16(1);
    // Every proper prefix fails, including the empty one (the normal end of a file) and a record
    // cut right before its actionLength (whose missing length counts as 0).
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // Cuts are taken at every length from 0 up to one byte short of the whole record.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        MemoryReader in(cut);
        ORVItem item;
        EXPECT_FALSE(item.read(in)) << size;
    }
}

TEST(RecordRead, LengthRulesFailWithTheirCause) {
    struct Case {
        const char* name;
        Bytes action;
        const char* cause;  // the failure's words
    };
    // Fixed-field minimums implied by these cases: flight mode needs 4, volume needs 6 and
    // no-reply forwarding needs 8. In the strings case, length 20 is claimed but only 10 bytes
    // plus the 8 filler bytes follow. In the last case, the 5 data bytes end halfway through 'C',
    // with no zero character before length 7 runs out.
    const Case cases[] = {
        {"length below two", ByteBuilder().u16(1).u16(6),
         "action length 1 is below the minimum of 2"},
        {"length zero", ByteBuilder().u16(0).u16(6), "action length 0 is below the minimum of 2"},
        {"too short for the fixed field", ByteBuilder().u16(2).u16(3).u16(1),
         "action length 2 is shorter than its fields"},
        {"too short for the volume fields", ByteBuilder().u16(4).u16(12).u16(1).u16(0x303),
         "action length 4 is shorter than its fields"},
        {"too short for the no-reply delay", ByteBuilder().u16(6).u16(0).u16(1).u16(1).u16(2),
         "action length 6 is shorter than its fields"},
        {"strings cut by the end of data", ByteBuilder().u16(20).u16(1).u16(0).str(u"12"),
         "the data ends inside its action texts"},
        {"an odd length leaves the first text without its terminator",
         ByteBuilder().u16(7).u16(5).raw({0x41, 0, 0x42, 0, 0x43}),
         "its first text has no terminator within action length 7"},
    };
    for (const Case& c : cases) {
        // The 8 trailing 0xEE bytes mean only the length rule can cause a failure. Because they
        // are nonzero, they cannot supply a terminator.
        const Bytes bytes = onceSchedule().append(c.action).append(Bytes(8, 0xEE));
        MemoryReader in(bytes);
        ORVItem item;
        const ce::Status read = item.read(in);
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.code(), ce::Errc::Damaged) << c.name;
        EXPECT_EQ(read.error().detail, c.cause) << c.name;
    }
}

// The reader always ends where actionLength says, so the record after one with surplus bytes is
// read from its own start.
TEST(RecordRead, SurplusBytesOfACodeArePassedOver) {
    // Length 12 leaves 10 data bytes, which is more than codes 3, 6, 9 and 12 use. The reader must
    // still skip to the length's end before reading the next record.
    const Bytes next = onceSchedule().u16(2).u16(6);
    for (std::uint16_t code : {3, 6, 9, 12}) {
        const Bytes bytes = onceSchedule()
                                .u16(12)
                                .u16(code)
                                .u16(1)
                                .u16(2)
                                .raw({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})
                                .append(next);
        MemoryReader in(bytes);
        ORVItem first;
        ORVItem second;
        ASSERT_TRUE(first.read(in)) << code;
        EXPECT_EQ(in.position(), bytes.size() - next.size()) << code;
        ASSERT_TRUE(second.read(in)) << code;
        EXPECT_EQ(second.actionType, RESTART);
    }
}

TEST(RecordRead, StringsEndInsideTheirBuffer) {
    // No terminator in the data: the buffer of actionLength / 2 characters is zero beyond the
    // data, so the string ends at the data's end and nothing past the record is read.
    {
        // Length 10 is type, param and reason (6 bytes) plus '7' and '8' (4 bytes), with no
        // terminator.
        const Bytes bytes = onceSchedule().u16(10).u16(0).u16(1).u16(0).u16(u'7').u16(u'8');
        MemoryReader in(bytes);
        ORVItem item;
        ASSERT_TRUE(item.read(in));
        EXPECT_EQ(item.phone, u"78");
        EXPECT_EQ(in.position(), bytes.size());
    }
    // SMS with one string only: the text begins after the recipients' terminator and is empty.
    {
        // Length 8 is type, confirm and "1" with its terminator.
        const Bytes bytes = onceSchedule().u16(8).u16(1).u16(0).str(u"1");
        MemoryReader in(bytes);
        ORVItem item;
        ASSERT_TRUE(item.read(in));
        EXPECT_EQ(item.phone, u"1");
        EXPECT_EQ(item.smsText, u"");
    }
    // Odd length: integer division of the buffer, the odd byte is still consumed.
    {
        // Length 7 is type (2), "a" with terminator (4) and one zero byte. The buffer holds 7 / 2
        // = 3 characters.
        const Bytes bytes = onceSchedule().u16(7).u16(5).str(u"a").raw({0x00});
        MemoryReader in(bytes);
        ORVItem item;
        ASSERT_TRUE(item.read(in));
        EXPECT_EQ(item.program, u"a");
        EXPECT_EQ(item.parameters, u"");
        EXPECT_EQ(in.position(), bytes.size());
    }
    // An odd byte that is not zero is the low half of a last character, its high half zero.
    {
        const Bytes bytes = onceSchedule().u16(7).u16(5).str(u"a").raw({0x42});
        MemoryReader in(bytes);
        ORVItem item;
        ASSERT_TRUE(item.read(in));
        EXPECT_EQ(item.program, u"a");
        EXPECT_EQ(item.parameters, u"B");
        EXPECT_EQ(in.position(), bytes.size());
    }
    // No text bytes at all: both strings are empty, from the zero fill alone.
    {
        // Length 4 is just the type and smsConfirm.
        const Bytes bytes = onceSchedule().u16(4).u16(1).u16(0);
        MemoryReader in(bytes);
        ORVItem item;
        ASSERT_TRUE(item.read(in));
        EXPECT_EQ(item.phone, u"");
        EXPECT_EQ(item.smsText, u"");
        EXPECT_EQ(in.position(), bytes.size());
    }
}

// The item already holds strings before reading, and reading must overwrite them rather than keep
// or append to them.
TEST(RecordRead, ReadingReplacesTheStringsOfItsCode) {
    const Bytes bytes = onceSchedule().u16(10).u16(1).u16(0).str(u"2").str(u"b");
    MemoryReader in(bytes);
    ORVItem item;
    item.phone = u"old number";
    item.smsText = u"old text";
    ASSERT_TRUE(item.read(in));
    EXPECT_EQ(item.phone, u"2");
    EXPECT_EQ(item.smsText, u"b");
}

TEST(RecordWrite, RefusesAnActionLongerThanItsLengthField) {
    ORVItem item = onceItem();
    item.actionType = SEND_SMS;
    item.smsText = std::u16string(0x8000, u'x');
    // An absent phone adds only its terminator, so the length is 2 + 2 + 2 × (0x8000 + 2) =
    // 0x10008, which a u16 cannot hold.
    EXPECT_GT(item.actionLength(), 0xFFFFu);
    MemoryWriter out;
    EXPECT_FALSE(item.write(out));

    item.smsText = std::u16string(0x7FFA, u'x');  // 2 + 2 + 2 * (0 + 0x7FFA + 2) = 0xFFFC
    EXPECT_EQ(item.actionLength(), 0xFFFCu);
    MemoryWriter fits;
    ASSERT_TRUE(item.write(fits));
    MemoryReader in(fits.bytes());
    ORVItem back;
    ASSERT_TRUE(back.read(in));
    EXPECT_EQ(back.smsText, item.smsText);
}

TEST(RecordWrite, AStringEndsAtItsFirstZeroCharacter) {
    ORVItem item = onceItem();
    item.actionType = RUN_PROGRAM;
    // The embedded zero cuts the program to "run", so the length is 2 + 2 × (4 + 2) = 14.
    item.program = std::u16string(u"run\0me", 6);
    item.parameters = u"p";
    EXPECT_EQ(write(item),
              Bytes(onceSchedule().u16(2 + 2 * (3 + 1 + 2)).u16(5).str(u"run").str(u"p")));
}

// Format 0x0103 has no repeat block, so repeatWeeks keeps its default of 1.
TEST(RecordRead, OldLayoutHasNoRepeatBlock) {
    // 0x0103: a weekly record goes straight from the run-state block to its action layer.
    const Bytes bytes = ByteBuilder()
                            .u32(kWeekly)
                            .u64(kEventTime)
                            .u8(0x1F)
                            .u8(1)
                            .u32(3)
                            .u16(0)
                            .u64(0)
                            .u32(0)
                            .u32(0)
                            .u16(2)
                            .u16(8);
    MemoryReader in(bytes);
    ORVItem item;
    ASSERT_TRUE(item.read(in, RecordLayout::kFormat0103));
    EXPECT_EQ(item.repeatWeeks, 1);
    EXPECT_EQ(item.actionType, GPRS_OFF);
    EXPECT_EQ(in.position(), bytes.size());

    MemoryReader current(bytes);
    ORVItem misread;
    // Read with the current layout, the action length bytes are taken as repeatWeeks and the rest
    // as a start date, and the read fails.
    EXPECT_FALSE(misread.read(current));  // the current layout wants the block
}

TEST(RecordCopy, DuplicatesEveryFieldAndOwnsItsStrings) {
    ORVItem item = onceItem();
    item.actionType = SEND_SMS;
    item.phone = u"123";
    item.smsText = u"text";
    item.program = u"";
    item.nextOccurrence = 42;
    item.runStateOffset = 99;
    // nextOccurrence, runStateOffset and firedTime are never written to the record's bytes, so the
    // byte comparison below cannot check them. They are checked one by one instead.
    item.firedTime = ce::fileTimeToSystemTime(kEventTime);

    // clone is called through the base type, and the dynamic cast then checks that the copy is
    // still an ORVItem.
    const std::unique_ptr<StorageItem> cloned = static_cast<const StorageItem&>(item).clone();
    auto* copy = dynamic_cast<ORVItem*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(write(*copy), write(item));
    EXPECT_EQ(copy->nextOccurrence, 42u);
    EXPECT_EQ(copy->firedTime, item.firedTime);
    EXPECT_EQ(copy->program, u"");
    EXPECT_FALSE(copy->parameters.has_value());
    // The copy's phone has its own character buffer, so changing it cannot alter the original, as
    // the edits below confirm.
    EXPECT_NE(copy->phone->data(), item.phone->data());

    (*copy->phone)[0] = u'9';
    copy->smsText->append(u"!");
    EXPECT_EQ(item.phone, u"123");
    EXPECT_EQ(item.smsText, u"text");
}

}  // namespace
}  // namespace orlavo
