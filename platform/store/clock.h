// The device's clock in device.db. The device's local time is made from two parts: UTC now and the
// device's clock offset, which setting the device clock stores in device.db. deviceLocalTime() is
// the one place that turns them into the device's local time: the host's local wall-clock time of
// the process at that instant (its calendar fields taken as they are) plus the offset. A program
// reads the clock through its device (platform/device/device_clock.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/device_db.h"
#include "platform/base/time.h"

namespace ce {

// UTC now as FILETIME ticks (100 ns since 1601-01-01 UTC).
FileTime utcNow();

// The device's local time at the UTC instant `utc` for a device whose clock offset is `offset`.
FileTime deviceLocalTime(FileTime utc, std::int64_t offset);

// The host's local time now (a device whose clock was never set), with 100 ns resolution.
FileTime hostLocalNow();

// The device's offset from the host's local time in ticks (0 when never set); nullopt when
// device.db cannot be read.
std::optional<std::int64_t> clockOffset(DeviceDb& db);
[[nodiscard]] bool setClockOffset(DeviceDb& db, std::int64_t ticks);

// The device's local time now. A device whose database cannot be read runs on host time, as a
// phone whose clock was never set would.
FileTime localNow(DeviceDb& db);

// The offset that makes the device's local time newLocalNow at the UTC instant `utc`.
std::int64_t clockOffsetFor(FileTime newLocalNow, FileTime utc);

// "YYYY-MM-DD HH:MM:SS", the form of times on the tools' command lines; nullopt for any other
// text or a date that does not exist.
std::optional<FileTime> parseDeviceTime(std::string_view text);
// The same form (fractions of a second are dropped).
std::string formatDeviceTime(FileTime time);

}  // namespace ce
