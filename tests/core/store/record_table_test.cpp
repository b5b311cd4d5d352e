// The record described as tables: the schedule fields against the writer's bytes for every
// occurrence type, and the action table's ranges of values.
#include <gtest/gtest.h>

#include <variant>

#include "core/action_table.h"
#include "core/record_fields.h"
#include "store_test_support.h"

namespace orlavo {
namespace {

using test::ByteBuilder;
using test::Bytes;

// Every schedule field holds a value of its own whose bytes all differ, so that a field written
// in the wrong place, with the wrong width or not at all shows in the bytes.
StorageItem distinctRecord(std::uint32_t occurrenceType) {
    StorageItem item;
    std::uint64_t next = 0x11;
    for (const ScheduleField& field : kScheduleFields) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(item.*member)>;
                std::uint64_t value = 0;
                for (std::size_t i = 0; i < sizeof(Value); ++i) value |= (next++ & 0xFF) << (8 * i);
                item.*member = static_cast<Value>(value);
            },
            field.member);
    }
    item.occurrenceType = occurrenceType;
    return item;
}

// The record's schedule bytes as the table describes them: the fields its type carries, in the
// table's order, each in its file width.
Bytes bytesByTable(const StorageItem& item) {
    ByteBuilder bytes;
    for (const ScheduleField& field : kScheduleFields) {
        if (!carries(item.occurrenceType, field.part)) continue;
        const auto value =
            visitField(field, item, [](const auto& v) { return static_cast<std::uint64_t>(v); });
        for (int i = 0; i < field.fileWidth; ++i) {
            bytes.u8(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    return bytes;
}

TEST(RecordFields, TheTableGivesTheWritersBytesForEveryOccurrenceType) {
    const std::uint32_t types[] = {kOnce,    kNext24Hours, kEveryNDays, kWeekly,
                                   kMonthly, kYearly,      16};
    for (const std::uint32_t type : types) {
        const StorageItem item = distinctRecord(type);
        MemoryWriter out;
        ASSERT_TRUE(item.write(out));
        EXPECT_EQ(out.take(), bytesByTable(item)) << "occurrence type " << type;
    }
}

// The sizes the store's readers use to find the run-state block and to step over blocks.
TEST(RecordFields, PartsAddUpToTheFileLayout) {
    const auto bytesOf = [](auto&& counted) {
        std::uint32_t size = 0;
        for (const ScheduleField& field : kScheduleFields) {
            if (counted(field.part)) size += field.fileWidth;
        }
        return size;
    };
    const auto inEveryRecord = [](RecordPart part) { return carries(kOnce, part); };
    const auto blockOf = [&](std::uint32_t type) {
        return bytesOf(
            [&](RecordPart part) { return carries(type, part) && !inEveryRecord(part); });
    };
    EXPECT_EQ(bytesOf(inEveryRecord), kScheduleFieldsSize);
    EXPECT_EQ(bytesOf([](RecordPart part) { return part == RecordPart::kFixed; }),
              kRunStateOffsetInRecord);
    EXPECT_EQ(bytesOf([](RecordPart part) { return part == RecordPart::kRunState; }),
              kRunStateSize);
    EXPECT_EQ(blockOf(kMonthly), kMonthlyBlockSize);
    EXPECT_EQ(blockOf(kWeekly), kRepeatBlockSize);
    EXPECT_EQ(blockOf(kEveryNDays), kRepeatBlockSize);
    EXPECT_EQ(blockOf(kYearly), 0u);
}

struct ValuesCase {
    const char* name;
    std::uint16_t actionType;
    std::uint16_t ORVItem::*member;
    std::uint16_t value;
    bool known;
    std::uint16_t cfReason = kForwardUnconditional;
};

TEST(ActionTable, StoredValuesKnownChecksTheFieldsTheCodeStores) {
    const ValuesCase cases[] = {
        {"FlightModeOff", FLIGHT_MODE, &ORVItem::actionParam, 1, true},
        {"FlightModeTwo", FLIGHT_MODE, &ORVItem::actionParam, 2, false},
        {"BluetoothDiscoverable", SWITCH_BT, &ORVItem::actionParam, 2, true},
        {"BluetoothThree", SWITCH_BT, &ORVItem::actionParam, 3, false},
        {"WifiTwo", SWITCH_WIFI, &ORVItem::actionParam, 2, false},
        {"CallForwardOn", CALL_FORWARD, &ORVItem::actionParam, 1, true},
        {"CallForwardTwo", CALL_FORWARD, &ORVItem::actionParam, 2, false},
        {"ReasonUnreachable", CALL_FORWARD, &ORVItem::cfReason, 3, true},
        {"ReasonFour", CALL_FORWARD, &ORVItem::cfReason, 4, false},
        {"DelayThirtySeconds", CALL_FORWARD, &ORVItem::cfNoReplyDelay, 5, true, kForwardNoReply},
        {"DelaySix", CALL_FORWARD, &ORVItem::cfNoReplyDelay, 6, false, kForwardNoReply},
        {"DelayNotStoredForBusy", CALL_FORWARD, &ORVItem::cfNoReplyDelay, 6, true, kForwardBusy},
        {"VolumeSilent", SWITCH_VOLUME, &ORVItem::volumeMode, 2, true},
        {"VolumeModeThree", SWITCH_VOLUME, &ORVItem::volumeMode, 3, false},
        {"VolumeLevelsAnyValue", SWITCH_VOLUME, &ORVItem::volumeLevels, 0xFFFF, true},
        {"SmsConfirmAnyValue", SEND_SMS, &ORVItem::smsConfirm, 7, true},
        {"ParamNotStoredForSms", SEND_SMS, &ORVItem::actionParam, 9, true},
        {"ParamNotStoredForRestart", RESTART, &ORVItem::actionParam, 9, true},
        {"UnassignedCode", 9, &ORVItem::actionParam, 9, true},
        {"CodeAboveTheTable", 200, &ORVItem::actionParam, 9, true},
    };
    for (const ValuesCase& c : cases) {
        ORVItem item;
        item.actionType = c.actionType;
        item.cfReason = c.cfReason;
        item.*c.member = c.value;
        EXPECT_EQ(storedValuesKnown(item), c.known) << c.name;
    }
}

}  // namespace
}  // namespace orlavo
