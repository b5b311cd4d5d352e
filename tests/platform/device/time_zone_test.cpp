// The device's time zone: names, the latest local time that has come (a repeated hour counts as
// come once its first pass is over), the next change, and the host's zone name from TZ. Expected
// times are written by hand from the published change dates (Berlin 2026: 29 March and 25 October
// at 01:00 UTC; New York 2026: 8 March 07:00 UTC, 1 November 06:00 UTC; Lord Howe 2026: 4 April
// 15:00 UTC, 3 October 15:30 UTC).
#include "platform/store/time_zone.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace orlavo::test {
namespace {

using ce::FileTime;

// Builds a FileTime from calendar fields; value() throws if makeFileTime rejects the fields,
// instead of returning an empty time.
FileTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return ce::makeFileTime(y, mo, d, h, mi, s).value();
}

// A zone that fails to load is recorded as a test failure, but UTC is still returned so the caller
// can go on.
ce::TimeZone zone(const char* name) {
    auto loaded = ce::TimeZone::load(name);
    EXPECT_TRUE(loaded) << name;
    return loaded ? *loaded : ce::TimeZone::utc();
}

TEST(TimeZone, NamesThatAreNoZoneAreRefused) {
    // The refused names are an empty name, an unknown zone, a path that climbs out, an absolute
    // file path, a bare region with or without a trailing slash, and a trailing newline. Each
    // gives NotFound.
    for (const char* name : {"", "Nowhere/City", "../../etc/passwd", "/usr/share/zoneinfo/UTC",
                             "Europe/", "Europe", "Europe/Berlin\n"}) {
        const auto loaded = ce::TimeZone::load(name);
        ASSERT_FALSE(loaded) << name;
        EXPECT_EQ(loaded.error().code, ce::Errc::NotFound) << name;
    }
    EXPECT_EQ(zone("Europe/Berlin").name(), "Europe/Berlin");
}

struct PassedCase {
    const char* name;
    const char* zone;
    FileTime utc;
    // This is the expected local time; utc is the instant passed in.
    FileTime passed;  // local
};

void PrintTo(const PassedCase& c, std::ostream* out) {
    *out << c.name;
}

class PassedLocalTest : public ::testing::TestWithParam<PassedCase> {};

TEST_P(PassedLocalTest, IsTheLatestLocalTimeThatHasCome) {
    const PassedCase& c = GetParam();
    EXPECT_EQ(zone(c.zone).passedLocal(c.utc), c.passed);
}

// Berlin on 25 October: 00:30 UTC falls before the 01:00 change, at +2, giving 02:30. At 01:30 UTC
// the offset is +1, so 02:30 comes a second time. But the whole 02:00–03:00 hour has already come,
// so the answer is one unit before 03:00. New York at 06:30 UTC works the same way, at −5, just
// short of 02:00. Lord Howe at 15:10 UTC reaches local 01:40 a second time, giving one unit before
// 02:00.
INSTANTIATE_TEST_SUITE_P(
    Zones, PassedLocalTest,
    ::testing::Values(
        PassedCase{"BerlinFirstPass", "Europe/Berlin", at(2026, 10, 25, 0, 30),
                   at(2026, 10, 25, 2, 30)},
        PassedCase{"BerlinSecondPass", "Europe/Berlin", at(2026, 10, 25, 1, 30),
                   at(2026, 10, 25, 3) - 1},
        PassedCase{"BerlinAfterTheRepeatedHour", "Europe/Berlin", at(2026, 10, 25, 2),
                   at(2026, 10, 25, 3)},
        PassedCase{"BerlinAfterTheGap", "Europe/Berlin", at(2026, 3, 29, 1), at(2026, 3, 29, 3)},
        PassedCase{"NewYorkSecondPass", "America/New_York", at(2026, 11, 1, 6, 30),
                   at(2026, 11, 1, 2) - 1},
        PassedCase{"LordHoweSecondPass", "Australia/Lord_Howe", at(2026, 4, 4, 15, 10),
                   at(2026, 4, 5, 2) - 1},
        PassedCase{"Tokyo", "Asia/Tokyo", at(2026, 10, 25, 1, 30), at(2026, 10, 25, 10, 30)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeZone, NextChangeIsTheNextOffsetChange) {
    EXPECT_EQ(zone("Europe/Berlin").nextChange(at(2026, 3, 1)), at(2026, 3, 29, 1));
    // Asked exactly at a change instant, nextChange returns the following change, not the one at
    // that instant.
    EXPECT_EQ(zone("Europe/Berlin").nextChange(at(2026, 3, 29, 1)), at(2026, 10, 25, 1));
    EXPECT_EQ(zone("Australia/Lord_Howe").nextChange(at(2026, 4, 10)), at(2026, 10, 3, 15, 30));
    // Zones without offset changes, and UTC, give kNoTime.
    EXPECT_EQ(zone("Asia/Tokyo").nextChange(at(2026, 3, 1)), ce::kNoTime);
    EXPECT_EQ(ce::TimeZone::utc().nextChange(at(2026, 3, 1)), ce::kNoTime);
}

// TZ set for one scope.
class ScopedTz {
  public:
    // Works like ScopedCeDevice, except that TZ is always set and never unset here.
    explicit ScopedTz(const char* value) {
        if (const char* old = ::getenv("TZ")) saved_ = old;
        ::setenv("TZ", value, 1);
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;
    ~ScopedTz() {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
    }

  private:
    std::optional<std::string> saved_;
};

// TZ may be a bare zone name, a name after a colon, or a colon followed by an absolute zoneinfo
// path; each reduces to the plain zone name.
TEST(TimeZone, TheHostsZoneIsNamedByTz) {
    const struct {
        const char* tz;
        const char* name;
    } cases[] = {{"Asia/Tokyo", "Asia/Tokyo"},
                 {":Europe/Berlin", "Europe/Berlin"},
                 {":/usr/share/zoneinfo/America/New_York", "America/New_York"}};
    for (const auto& c : cases) {
        const ScopedTz tz(c.tz);
        EXPECT_EQ(ce::hostZoneName(), c.name) << c.tz;
    }
}

}  // namespace
}  // namespace orlavo::test
