// The early-fire check against a device clock that only moves when the check sleeps.
#include "runner/early_fire.h"

#include <gtest/gtest.h>

#include "tests/support/temp_device.h"

namespace orlavo::runner {
namespace {

constexpr ce::FileTime kTicksPerMs = 10'000;

// A throw-away device whose faked clock stands at `start` and moves by each sleep; at sleep number
// `jumpAtSleep` it moves by `jumpMs` more (the user sets the clock meanwhile).
class FakeClock {
  public:
    explicit FakeClock(ce::FileTime start, int jumpAtSleep = 0, std::int64_t jumpMs = 0) {
        ce::DeviceClock& fake = clock();
        fake.setFake(start);
        fake.onFakeSleep([this, &fake, jumpAtSleep, jumpMs](std::chrono::milliseconds) {
            ++sleeps;
            if (sleeps == jumpAtSleep) {
                fake.setFake(static_cast<ce::FileTime>(
                    static_cast<std::int64_t>(fake.localNow()) +
                    jumpMs * static_cast<std::int64_t>(kTicksPerMs)));
            }
        });
    }

    ce::DeviceClock& clock() { return device_.device().clock(); }
    ce::FileTime now() { return clock().localNow(); }

    int sleeps = 0;

  private:
    test::TempDevice device_;
};

struct EarlyCase {
    std::int64_t eventFromNowMs;  // event time minus the time the runner starts at
    bool perform;
    int sleeps;
};

void PrintTo(const EarlyCase& c, std::ostream* out) {
    *out << c.eventFromNowMs << " ms";
}

class EarlyFireTest : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(EarlyFireTest, StaleEarlyOrOnTime) {
    const EarlyCase c = GetParam();
    const ce::FileTime start = *ce::makeFileTime(2030, 6, 1, 12, 0);
    const ce::FileTime event =
        static_cast<ce::FileTime>(static_cast<std::int64_t>(start) +
                                  c.eventFromNowMs * static_cast<std::int64_t>(kTicksPerMs));
    FakeClock fake{start};
    EXPECT_EQ(checkEarlyFire(ce::fileTimeToSystemTime(event), fake.clock()), c.perform);
    EXPECT_EQ(fake.sleeps, c.sleeps);
    if (c.perform && c.eventFromNowMs < 30'000) {
        EXPECT_GE(fake.now(), event);  // an early start under 30 s is waited out
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, EarlyFireTest,
    ::testing::Values(EarlyCase{-61'000, false, 0}, EarlyCase{-60'001, false, 0},
                      EarlyCase{-60'000, true, 0}, EarlyCase{-59'000, true, 0},
                      EarlyCase{0, true, 0}, EarlyCase{1, true, 1}, EarlyCase{10'000, true, 10},
                      EarlyCase{10'500, true, 11}, EarlyCase{29'999, true, 30},
                      EarlyCase{30'000, true, 0}, EarlyCase{45'000, true, 0}),
    [](const auto& info) {
        const std::int64_t ms = info.param.eventFromNowMs;
        return (ms < 0 ? "Past" : "Ahead") + std::to_string(ms < 0 ? -ms : ms) + "ms";
    });

TEST(EarlyFireWait, ClockSetBackDuringTheWaitEndsIt) {
    const ce::FileTime start = *ce::makeFileTime(2030, 6, 1, 12, 0);
    FakeClock fake{start, 2, -60'000};
    EXPECT_TRUE(
        checkEarlyFire(ce::fileTimeToSystemTime(start + 10'000 * kTicksPerMs), fake.clock()));
    EXPECT_EQ(fake.sleeps, 2);
}

// Times are compared as the instants they stand for in the device's zone. In Berlin 02:30 on
// 29 March 2026 does not exist: the occurrence comes at 03:00, the end of the gap, and a runner
// started then is on time, not half an hour late (compared as local times it was stale).
TEST(EarlyFireZone, AnOccurrenceInTheGapIsOnTimeAtTheGapsEnd) {
    const auto zone = ce::TimeZone::load("Europe/Berlin");
    ASSERT_TRUE(zone);
    FakeClock fake{*ce::makeFileTime(2026, 3, 29, 3, 0)};
    fake.clock().setFakeZone(*zone);
    EXPECT_TRUE(checkEarlyFire(ce::fileTimeToSystemTime(*ce::makeFileTime(2026, 3, 29, 2, 30)),
                               fake.clock()));
    EXPECT_EQ(fake.sleeps, 0);
    // 61 s after the gap's end it is stale like any other.
    FakeClock late{*ce::makeFileTime(2026, 3, 29, 3, 1, 1)};
    late.clock().setFakeZone(*zone);
    EXPECT_FALSE(checkEarlyFire(ce::fileTimeToSystemTime(*ce::makeFileTime(2026, 3, 29, 2, 30)),
                                late.clock()));
}

TEST(EarlyFireWait, TimeThatIsNoDateIsStale) {
    FakeClock fake{*ce::makeFileTime(2030, 6, 1, 12, 0)};
    EXPECT_FALSE(checkEarlyFire(ce::SystemTime{}, fake.clock()));
    EXPECT_EQ(fake.sleeps, 0);
}

}  // namespace
}  // namespace orlavo::runner
