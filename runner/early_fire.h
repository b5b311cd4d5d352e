// The early-fire check: the device may start the runner a little before the armed time, or long
// after it once the clock was changed. Times are compared as instants: the event's local time
// stands for the instant at which it comes in the device's zone. An event time more than 60 s in
// the past is a stale start (perform nothing); one less than 30 s ahead is waited out in one-second
// steps; one further ahead is performed at once.
#pragma once

#include "platform/base/time.h"
#include "platform/device/device_clock.h"

namespace orlavo::runner {

// True to perform the due events (after waiting on the device clock when the start came early),
// false for a stale start. eventTime is the time from the command line as the runner holds it.
bool checkEarlyFire(const ce::SystemTime& eventTime, ce::DeviceClock& clock);

}  // namespace orlavo::runner
