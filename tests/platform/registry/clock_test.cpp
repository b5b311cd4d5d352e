/*
 * Tests the device clock. hostLocalNow must read the host's local wall clock. The device's offset
 * and zone live in device.db, so every connection sees a change at its next read. Device times
 * parse from and format to only the fixed "yyyy-mm-dd hh:mm:ss" text form.
 */
#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/store/clock.h"

namespace orlavo::test {
namespace {

using ce::FileTime;
using ce::kTicksPerSecond;

// Generous: the machine may be loaded, and only a gross error is a fault here.
constexpr FileTime kSlack = 60 * kTicksPerSecond;

FileTime at(int y, int mo, int d, int h, int mi, int s) {
    return ce::makeFileTime(y, mo, d, h, mi, s).value();
}

// The host's local time from localtime_r, the way a test sees it.
FileTime expectedHostLocal() {
    const time_t now = ::time(nullptr);
    tm fields{};
    ::localtime_r(&now, &fields);
    // A leap second (tm_sec 60) is clamped to 59, so the seconds field stays in the 0 to 59 range.
    return at(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
              fields.tm_min, fields.tm_sec > 59 ? 59 : fields.tm_sec);
}

bool near(FileTime a, FileTime b) {
    // The smaller value is subtracted from the larger, so the difference never goes below zero
    // even if FileTime is unsigned.
    return (a > b ? a - b : b - a) <= kSlack;
}

TEST(HostClock, IsTheLocalWallClockWithoutZoneConversion) {
    // A zone far from UTC shows a conversion at once.
    const char* saved = ::getenv("TZ");
    const std::string previous = saved ? saved : "";
    ::setenv("TZ", "XYZ-11", 1);
    ::tzset();
    const FileTime host = ce::hostLocalNow();
    const FileTime expected = expectedHostLocal();
    // The caller's TZ is put back, or removed if it was unset, before any expectation can fail, so
    // later tests run in the host's own zone.
    if (saved) {
        ::setenv("TZ", previous.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    // Both readings were taken under the same far zone. A conversion to another zone would put
    // them hours apart, far outside the 60-second slack.
    EXPECT_TRUE(near(host, expected))
        << ce::formatDeviceTime(host) << " vs " << ce::formatDeviceTime(expected);
}

using ClockTest = DeviceTest;

TEST_F(ClockTest, TheOffsetIsKeptInTheDatabase) {
    ASSERT_TRUE(ce::setClockOffset(reg().db(), -3 * ce::kTicksPerDay));
    auto other = ce::DeviceDb::open(root);
    ASSERT_TRUE(other);
    // The cast makes the expected product a signed 64-bit value.
    EXPECT_EQ(ce::clockOffset(*other), -3 * static_cast<std::int64_t>(ce::kTicksPerDay));
    // With an offset of minus three days the device's local time trails the host's by three days,
    // so adding them back must land within the slack of the host clock.
    EXPECT_TRUE(near(ce::localNow(*other) + 3 * ce::kTicksPerDay, ce::hostLocalNow()));
}

TEST_F(ClockTest, AChangeOfZoneOrOffsetIsSeenAtTheNextReadWhoeverMadeIt) {
    auto reader = ce::DeviceDb::open(root);
    auto other = ce::DeviceDb::open(root);
    ASSERT_TRUE(reader && other);
    ASSERT_TRUE(ce::clockSetting(*reader));  // read once, so that a kept answer could go stale

    ASSERT_TRUE(ce::setClockOffset(*other, 7 * kTicksPerSecond));
    EXPECT_EQ(ce::clockSetting(*reader)->offset, 7 * static_cast<std::int64_t>(kTicksPerSecond));
    ASSERT_TRUE(ce::setClockZone(*other, *ce::TimeZone::load("Asia/Tokyo")));
    EXPECT_EQ(ce::clockSetting(*reader)->zone.name(), "Asia/Tokyo");

    // Changed on the reading connection itself.
    ASSERT_TRUE(ce::setClockOffset(*reader, -5 * kTicksPerSecond));
    EXPECT_EQ(ce::clockSetting(*reader)->offset, -5 * static_cast<std::int64_t>(kTicksPerSecond));
    ASSERT_TRUE(ce::setClockZone(*reader, *ce::TimeZone::load("Europe/Berlin")));
    EXPECT_EQ(ce::clockSetting(*reader)->zone.name(), "Europe/Berlin");
    // The zone set through reader is also seen through the other connection.
    EXPECT_EQ(ce::clockSetting(*other)->zone.name(), "Europe/Berlin");
}

TEST(DeviceTimeText, ParsesOnlyTheFixedForm) {
    EXPECT_EQ(ce::parseDeviceTime("2024-02-29 23:59:59"), at(2024, 2, 29, 23, 59, 59));
    // 1601-01-01 00:00:00 is tick 0 of FileTime.
    EXPECT_EQ(ce::parseDeviceTime("1601-01-01 00:00:00"), FileTime{0});
    // Each string breaks one rule: an impossible day or month, a time field out of range, a
    // missing leading zero, the T separator, missing seconds, a trailing space, a sign, or no text
    // at all.
    for (const char* bad : {"2023-02-29 10:00:00", "2024-04-31 10:00:00", "2024-13-01 10:00:00",
                            "2024-01-01 24:00:00", "2024-01-01 10:60:00", "2024-01-01 10:00:60",
                            "2024-1-01 10:00:00", "2024-01-01T10:00:00", "2024-01-01 10:00",
                            "2024-01-01 10:00:00 ", "+024-01-01 10:00:00", ""}) {
        EXPECT_EQ(ce::parseDeviceTime(bad), std::nullopt) << bad;
    }
    // 1234 ticks is less than a second, so formatting drops them and parsing the text back gives
    // the whole-second time.
    const FileTime t = at(2031, 12, 5, 7, 8, 9) + 1234;  // a fraction is dropped
    EXPECT_EQ(ce::formatDeviceTime(t), "2031-12-05 07:08:09");
    EXPECT_EQ(ce::parseDeviceTime(ce::formatDeviceTime(t)), at(2031, 12, 5, 7, 8, 9));
}

}  // namespace
}  // namespace orlavo::test
