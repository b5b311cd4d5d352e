// The device's clock in device.db. The device's local time is made from three parts: UTC now, the
// device's clock offset (how far the device's clock is set from the host's UTC, stored when the
// device clock is set), and the device's own time zone (an IANA name in the device registry). The
// zone applied to UTC now plus the offset is the device's local time, the same in every process
// whatever its TZ. A program reads the clock through its device (platform/device/device_clock.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/time.h"
#include "platform/store/device_db.h"
#include "platform/store/time_zone.h"

namespace ce {

// Where the device keeps its zone: HKEY_LOCAL_MACHINE "Platform\Clock", value "Time Zone" (SZ).
inline constexpr std::u16string_view kRegClockKey = u"Platform\\Clock";
inline constexpr std::u16string_view kRegTimeZoneValue = u"Time Zone";

// UTC now as FILETIME ticks (100 ns since 1601-01-01 UTC).
FileTime utcNow();

// The device's local time at the host's UTC instant `utc`, for a clock offset and a zone.
FileTime deviceLocalTime(FileTime utc, std::int64_t offset, const TimeZone& zone);

// The host's local time now in the zone of this process (TZ), with 100 ns resolution: what a
// program not on the device shows.
FileTime hostLocalNow();

// What the device's clock is set to.
struct ClockSetting {
    std::int64_t offset = 0;  // device UTC minus host UTC, in ticks
    TimeZone zone = TimeZone::utc();
};

// The device's zone and offset. A device made before it kept a zone takes the host's zone now,
// its offset converted so that its local time stays what it was (done once, outside a caller's
// transaction; inside one the same answer is given without storing it). nullopt when device.db
// cannot be read.
std::optional<ClockSetting> clockSetting(DeviceDb& db);

// The offset alone (0 when never set); nullopt when device.db cannot be read.
std::optional<std::int64_t> clockOffset(DeviceDb& db);
[[nodiscard]] bool setClockOffset(DeviceDb& db, std::int64_t ticks);
// Stores the device's zone; the offset stays, so the local time follows the new zone.
[[nodiscard]] bool setClockZone(DeviceDb& db, const TimeZone& zone);

// The device's local time now. A device whose database cannot be read runs on host time.
FileTime localNow(DeviceDb& db);

// The offset that makes the device's local time newLocalNow (its first instant) at the host's UTC
// instant `utc`.
std::int64_t clockOffsetFor(FileTime newLocalNow, FileTime utc, const TimeZone& zone);

// "YYYY-MM-DD HH:MM:SS", the form of times on the tools' command lines; nullopt for any other
// text or a date that does not exist.
std::optional<FileTime> parseDeviceTime(std::string_view text);
// The same form (fractions of a second are dropped).
std::string formatDeviceTime(FileTime time);

}  // namespace ce
