/*
 * Tests the device log. appendLog stores a time, a kind and a JSON object of fields in device.db,
 * and readLog returns the entries in append order. logToJson and formatLogEntry render entries as
 * JSON and as text. An append without a time takes it from the device clock, offset included.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/store/clock.h"
#include "platform/store/device_log.h"

namespace orlavo::test {
namespace {

using nlohmann::json;

class DeviceLogTest : public DeviceTest {
protected:
    ce::DeviceDb& db() { return reg().db(); }
    // A fixed time, so the readable form below prints a known timestamp.
    ce::FileTime t0 = ce::makeFileTime(2025, 3, 4, 5, 6, 7).value();
};

TEST_F(DeviceLogTest, EntriesComeBackInAppendOrderWithTheirFields) {
    ASSERT_TRUE(ce::appendLog(db(), t0 + 5, "sms",
                              {{"to", "+4912345"}, {"text", "Hi"}, {"via", "sms-api"}}));
    // This entry is stored after the sms entry though its time is earlier, so the read order shows
    // that entries are not sorted by time.
    ASSERT_TRUE(ce::appendLog(db(), t0, "radio", {{"on", true}}));  // earlier time, later entry
    ASSERT_TRUE(ce::appendLog(db(), t0 + 9, "reboot", json::object()));

    const auto entries = ce::readLog(db());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].kind, "sms");
    EXPECT_EQ((*entries)[0].time, t0 + 5);
    EXPECT_EQ((*entries)[0].fields["via"], "sms-api");
    EXPECT_EQ((*entries)[1].kind, "radio");
    EXPECT_EQ((*entries)[1].fields, (json{{"on", true}}));
    EXPECT_EQ((*entries)[2].kind, "reboot");
    EXPECT_TRUE((*entries)[2].fields.empty());
}

TEST_F(DeviceLogTest, FieldsMustBeAnObject) {
    EXPECT_FALSE(ce::appendLog(db(), t0, "sms", json::array({1, 2})));
    EXPECT_FALSE(ce::appendLog(db(), t0, "sms", json("text")));
    EXPECT_EQ(ce::readLog(db())->size(), 0u);
}

TEST_F(DeviceLogTest, JsonShapeHasTimeAndKindBesideTheFields) {
    ASSERT_TRUE(ce::appendLog(db(), t0, "program",
                              {{"path", "\\Windows\\tmail.exe"}, {"arguments", " -sync"}}));
    // The entry's own time and kind win over fields of the same names.
    ASSERT_TRUE(ce::appendLog(db(), t0 + 1, "notification",
                              {{"kind", "fake"}, {"time", 0}, {"due", nullptr}}));
    // kNoTime comes out as a JSON null time.
    ASSERT_TRUE(ce::appendLog(db(), ce::kNoTime, "sound", json::object()));

    const json array = ce::logToJson(*ce::readLog(db()));
    // The "kind": "fake" and "time": 0 fields are gone, while the null "due" field is kept.
    EXPECT_EQ(array, json::parse(R"([
        {"time": )" + std::to_string(t0) +
                                 R"(, "kind": "program",
         "path": "\\Windows\\tmail.exe", "arguments": " -sync"},
        {"time": )" + std::to_string(t0 + 1) +
                                 R"(, "kind": "notification", "due": null},
        {"time": null, "kind": "sound"}])"));
}

TEST_F(DeviceLogTest, ReadableFormHasLocalTimeKindAndFields) {
    ASSERT_TRUE(ce::appendLog(db(), t0, "sms", {{"to", "+1"}, {"text", "a b"}}));
    // Fields come out in key order (text before to) with their values quoted, following
    // nlohmann::json's sorted object keys.
    EXPECT_EQ(ce::formatLogEntry((*ce::readLog(db()))[0]),
              R"(2025-03-04 05:06:07 sms text="a b" to="+1")");
}

TEST_F(DeviceLogTest, TextThatIsNotUtf8IsKeptReadable) {
    ASSERT_TRUE(ce::appendLog(db(), t0, "sms", {{"text", std::string("bad \xff byte")}}));
    const auto entries = ce::readLog(db());
    ASSERT_TRUE(entries);
    // 0xff is not valid UTF-8, yet the field must still read back as a JSON string.
    EXPECT_TRUE((*entries)[0].fields["text"].is_string());
}

TEST_F(DeviceLogTest, EntriesWithoutATimeTakeTheDeviceClock) {
    const auto target = ce::makeFileTime(2040, 1, 1, 8, 0, 0).value();
    // clockOffsetFor gives the offset that makes the device's local time equal to target now, so
    // the new entry's time falls just after 2040-01-01 08:00:00.
    ASSERT_TRUE(ce::setClockOffset(
        db(), ce::clockOffsetFor(target, ce::utcNow(), ce::clockSetting(db())->zone)));
    ASSERT_TRUE(ce::appendLog(db(), "wifi", {{"on", false}}));
    const auto entries = ce::readLog(db());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_GE((*entries)[0].time, target);
    EXPECT_LE((*entries)[0].time, target + 60 * ce::kTicksPerSecond);
}

}  // namespace
}  // namespace orlavo::test
