#include "runner/early_fire.h"

#include <chrono>
#include <cstdint>

namespace orlavo::runner {

namespace {

constexpr std::int64_t kTicksPerSecond = static_cast<std::int64_t>(ce::kTicksPerSecond);
constexpr std::int64_t kStaleAfter = 60 * kTicksPerSecond;
constexpr std::int64_t kWaitBelowSeconds = 30;
constexpr std::chrono::milliseconds kWaitStep{1000};

// The device's instant now at the precision of the platform's calendar time (milliseconds), as the
// check compares it.
std::int64_t nowTicks(ce::DeviceClock& clock) {
    const ce::FileTime now = clock.instantNow();
    return static_cast<std::int64_t>(now - now % 10'000);
}

// Whole seconds from now to the event time, truncated toward zero.
std::int64_t secondsUntil(std::int64_t eventTicks, std::int64_t now) {
    return (eventTicks - now) / kTicksPerSecond;
}

}  // namespace

bool checkEarlyFire(const ce::SystemTime& eventTime, ce::DeviceClock& clock) {
    // A time that is no calendar date (the time 0 of a missing "/T=") counts as the file time 0,
    // which is always stale.
    // The event time is a local time; it is compared as the instant it stands for in the device's
    // zone, so that a time a spring-forward change skipped is on time at the end of the gap and
    // the clock's zone changing under the runner moves nothing.
    const auto local = ce::systemTimeToFileTime(eventTime);
    const std::int64_t event = static_cast<std::int64_t>(local ? clock.instantOf(*local) : 0);

    std::int64_t now = nowTicks(clock);
    if (event < now - kStaleAfter) return false;

    now = nowTicks(clock);
    if (now >= event) return true;
    std::int64_t delta = secondsUntil(event, now);
    if (delta >= kWaitBelowSeconds) return true;

    for (;;) {
        if (now >= event) break;
        clock.sleep(kWaitStep);
        now = nowTicks(clock);
        delta = secondsUntil(event, now);
        if (delta > kWaitBelowSeconds) break;  // the clock was set back meanwhile
    }
    return true;
}

}  // namespace orlavo::runner
