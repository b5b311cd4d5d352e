// The device clock through the Device: the device's local time from UTC now, the stored offset and
// the device's zone, setting it for every process of the device, and the fake that tests put in
// its place.
#include "platform/device/device_clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "device_fixture.h"
#include "platform/device/device.h"
#include "platform/store/clock.h"

namespace orlavo::test {
namespace {

using ce::FileTime;
using ce::kTicksPerSecond;
using namespace std::chrono_literals;

// Generous: the machine may be loaded, and only a gross error is a fault here.
constexpr FileTime kSlack = 60 * kTicksPerSecond;
constexpr FileTime kUnixEpoch = 116'444'736'000'000'000ULL;

FileTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return ce::makeFileTime(y, mo, d, h, mi, s, ms).value();
}

bool near(FileTime a, FileTime b) {
    return (a > b ? a - b : b - a) <= kSlack;
}

// TZ set for one scope.
class ScopedZone {
  public:
    explicit ScopedZone(const char* zone) {
        if (const char* old = ::getenv("TZ")) saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;
    ~ScopedZone() {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    std::optional<std::string> saved_;
};

struct ZoneCase {
    const char* name;
    const char* zone;  // the device's zone
    FileTime utc;
    std::int64_t offset;
    FileTime local;
};

void PrintTo(const ZoneCase& c, std::ostream* out) {
    *out << c.name << " (" << c.zone << ")";
}

class DeviceLocalTimeTest : public ::testing::TestWithParam<ZoneCase> {};

// The device's local time is the device's zone applied to UTC plus the offset: the offset moves
// the instant, so a daylight-saving change shows at the device's instant; the host's zone plays
// no part (the process runs in a zone of its own here).
TEST_P(DeviceLocalTimeTest, DeviceZoneOfUtcPlusTheOffset) {
    const ZoneCase& c = GetParam();
    const ScopedZone host("XYZ-5");
    const auto zone = ce::TimeZone::load(c.zone);
    ASSERT_TRUE(zone) << zone.error().message();
    // FileTimes of UTC calendar fields are UTC FILETIMEs.
    EXPECT_EQ(ce::formatDeviceTime(ce::deviceLocalTime(c.utc, c.offset, *zone)),
              ce::formatDeviceTime(c.local));
    EXPECT_EQ(ce::deviceLocalTime(c.utc, c.offset, *zone), c.local);
}

constexpr std::int64_t kHour = static_cast<std::int64_t>(ce::kTicksPerHour);

// Summer time in Berlin begins on 31 March 2030 at 01:00 UTC.
INSTANTIATE_TEST_SUITE_P(
    Zones, DeviceLocalTimeTest,
    ::testing::Values(
        ZoneCase{"Utc", "UTC", at(2030, 6, 15, 12, 0, 0, 250), 0, at(2030, 6, 15, 12, 0, 0, 250)},
        ZoneCase{"EastOfUtc", "Asia/Tokyo", at(2030, 6, 15, 20, 0, 0), 0, at(2030, 6, 16, 5, 0, 0)},
        ZoneCase{"WestWithOffset", "America/New_York", at(2030, 1, 15, 3, 0, 0), 2 * kHour,
                 at(2030, 1, 15, 0, 0, 0)},
        ZoneCase{"NegativeOffset", "UTC", at(2030, 1, 1, 0, 30, 0), -kHour,
                 at(2029, 12, 31, 23, 30, 0)},
        ZoneCase{"BeforeSummerTime", "Europe/Berlin", at(2030, 3, 31, 0, 59, 59), 0,
                 at(2030, 3, 31, 1, 59, 59)},
        ZoneCase{"InSummerTime", "Europe/Berlin", at(2030, 3, 31, 1, 0, 0), 0,
                 at(2030, 3, 31, 3, 0, 0)},
        ZoneCase{"OffsetIntoSummerTime", "Europe/Berlin", at(2030, 3, 30, 16, 0, 0), 10 * kHour,
                 at(2030, 3, 31, 4, 0, 0)},
        ZoneCase{"HalfHourZoneInSummer", "Australia/Lord_Howe", at(2030, 1, 15, 0, 0, 0), 0,
                 at(2030, 1, 15, 11, 0, 0)},
        ZoneCase{"HalfHourZoneInWinter", "Australia/Lord_Howe", at(2030, 7, 15, 0, 0, 0), 0,
                 at(2030, 7, 15, 10, 30, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceLocalTime, UtcNowIsTheHostsRealTime) {
    const time_t before = ::time(nullptr);
    const FileTime utc = ce::utcNow();
    EXPECT_TRUE(near(utc, kUnixEpoch + static_cast<FileTime>(before) * kTicksPerSecond));
}

class DeviceClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(makeDeviceRoot(root));
        auto opened = ce::Device::open(root.root());
        ASSERT_TRUE(opened) << opened.error().message();
        device.emplace(std::move(*opened));
    }

    ce::DeviceClock& clock() { return device->clock(); }

    TempFolder folder;
    ce::DeviceRoot root{folder.path() / "device"};
    std::optional<ce::Device> device;
};

TEST_F(DeviceClockTest, ANewDeviceRunsOnHostTime) {
    EXPECT_EQ(clock().offset().value(), 0);
    EXPECT_TRUE(near(clock().localNow(), ce::hostLocalNow()));
}

TEST_F(DeviceClockTest, SettingTheClockMovesTheDeviceTimeForEveryConnection) {
    for (const FileTime target : {at(2030, 6, 15, 12, 0, 0), at(2001, 1, 1, 0, 0, 0)}) {
        ASSERT_TRUE(clock().set(target));
        const FileTime now = clock().localNow();
        EXPECT_GE(now, target);
        EXPECT_LE(now, target + kSlack);
        EXPECT_EQ(clock().localTime().year, ce::fileTimeToSystemTime(target).year);
        // Another program of the device reads it from device.db; the host keeps its time.
        auto other = ce::DeviceDb::open(root);
        ASSERT_TRUE(other);
        EXPECT_TRUE(near(ce::localNow(*other), target));
        EXPECT_FALSE(near(ce::hostLocalNow(), target));
    }
}

TEST_F(DeviceClockTest, WithoutDeviceDbTheDeviceRunsOnHostTimeAndSettingFails) {
    ASSERT_TRUE(clock().set(ce::hostLocalNow() + ce::kTicksPerDay));
    std::filesystem::remove(root.dbPath());
    EXPECT_TRUE(near(clock().localNow(), ce::hostLocalNow()));
    EXPECT_EQ(clock().offset().code(), ce::Errc::NotFound);
    const ce::Status set = clock().set(at(2030, 1, 1, 0, 0, 0));
    ASSERT_FALSE(set);
    EXPECT_EQ(set.code(), ce::Errc::NotFound);
}

TEST_F(DeviceClockTest, AFakeStandsStillAndMovesOnlyWhenSleptOn) {
    ASSERT_TRUE(clock().set(at(2040, 1, 1, 0, 0, 0)));
    const FileTime start = at(2030, 6, 1, 12, 0, 0);
    clock().setFake(start);
    EXPECT_TRUE(clock().faked());
    EXPECT_EQ(clock().localNow(), start);
    EXPECT_EQ(clock().localNow(), start);
    clock().sleep(1500ms);
    EXPECT_EQ(clock().localNow(), start + 15 * kTicksPerSecond / 10);
    // The fake belongs to this Device: the device's own clock stays as it was set.
    auto other = ce::DeviceDb::open(root);
    ASSERT_TRUE(other);
    EXPECT_TRUE(near(ce::localNow(*other), at(2040, 1, 1, 0, 0, 0)));

    clock().clearFake();
    EXPECT_FALSE(clock().faked());
    EXPECT_TRUE(near(clock().localNow(), at(2040, 1, 1, 0, 0, 0)));
}

TEST_F(DeviceClockTest, TheHooksSeeEveryReadAndEverySleep) {
    const FileTime start = at(2030, 6, 1, 12, 0, 0);
    clock().setFake(start);
    int reads = 0;
    std::vector<std::chrono::milliseconds> sleeps;
    clock().onFakeRead([&] { ++reads; });
    // The user sets the clock back by a minute during the second sleep.
    clock().onFakeSleep([&](std::chrono::milliseconds pause) {
        sleeps.push_back(pause);
        if (sleeps.size() == 2) clock().setFake(clock().localNow() - ce::kTicksPerMinute);
    });
    clock().sleep(1000ms);
    clock().sleep(1000ms);
    EXPECT_EQ(clock().localNow(), start + 2 * kTicksPerSecond - ce::kTicksPerMinute);
    EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>{1000ms, 1000ms}));
    EXPECT_EQ(reads, 2) << "one read in the sleep hook, one by the test";
    clock().clearFake();
    clock().setFake(start);
    EXPECT_EQ(clock().localNow(), start);
    EXPECT_EQ(reads, 2) << "clearFake drops the hooks";
}

}  // namespace
}  // namespace orlavo::test

namespace orlavo::test {
namespace {

constexpr FileTime kDay = ce::kTicksPerDay;

// The device keeps its zone: programs of the device started with different TZ agree on its time.
TEST_F(DeviceClockTest, TheHostsZoneDoesNotMoveTheDeviceTime) {
    ASSERT_TRUE(clock().setZone("Asia/Tokyo"));
    ASSERT_TRUE(clock().set(at(2030, 6, 1, 12, 0, 0)));
    for (const char* host : {"UTC0", "XYZ5", "America/New_York", ":Australia/Lord_Howe"}) {
        const ScopedZone zone(host);
        auto other = ce::DeviceDb::open(root);
        ASSERT_TRUE(other);
        EXPECT_TRUE(near(ce::localNow(*other), at(2030, 6, 1, 12, 0, 0))) << host;
        EXPECT_TRUE(near(clock().localNow(), at(2030, 6, 1, 12, 0, 0))) << host;
    }
}

// A new zone keeps the instant; the local time follows the zone.
TEST_F(DeviceClockTest, ANewZoneKeepsTheInstant) {
    ASSERT_TRUE(clock().setZone("UTC"));
    ASSERT_TRUE(clock().set(at(2030, 1, 15, 12, 0, 0)));
    ASSERT_TRUE(clock().setZone("Asia/Tokyo"));
    EXPECT_TRUE(near(clock().localNow(), at(2030, 1, 15, 21, 0, 0)));
    EXPECT_EQ(clock().zone().name(), "Asia/Tokyo");
    const ce::Status unknown = clock().setZone("Atlantis/Capital");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.code(), ce::Errc::NotFound);
    EXPECT_EQ(clock().zone().name(), "Asia/Tokyo");
}

// A device made before devices kept a zone (an offset from the host's local time, no zone) takes
// the host's zone on first use, its offset converted so that its local time stays; from then on
// the host's zone no longer matters.
TEST_F(DeviceClockTest, AnOldDeviceTakesTheHostsZoneAndKeepsItsTime) {
    {
        auto db = ce::DeviceDb::open(root);
        ASSERT_TRUE(db);
        ASSERT_TRUE(
            db->exec("CREATE TABLE device_clock(id INTEGER PRIMARY KEY CHECK (id = 1), "
                     "offset_ticks INTEGER NOT NULL); "
                     "INSERT INTO device_clock(id, offset_ticks) VALUES (1, 864000000000)"));
    }
    FileTime before = 0;
    {
        const ScopedZone zone("Asia/Tokyo");
        before = ce::hostLocalNow() + kDay;
        EXPECT_TRUE(near(clock().localNow(), before));
    }
    auto registry = ce::Registry::open(root);
    ASSERT_TRUE(registry);
    EXPECT_EQ(
        registry->getString(ce::RegRoot::LocalMachine, ce::kRegClockKey, ce::kRegTimeZoneValue),
        u"Asia/Tokyo");
    const ScopedZone zone("America/New_York");
    EXPECT_TRUE(near(clock().localNow(), before));
    EXPECT_FALSE(near(clock().localNow(), ce::hostLocalNow() + kDay));
}

}  // namespace
}  // namespace orlavo::test
