// The device's clock. The device's local time is the host's local wall-clock time (its calendar
// fields taken as they are, no time-zone conversion) plus the device's clock offset, which
// setting the device clock stores in device.db. A process without a device sees offset 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/device_db.h"
#include "platform/files/device_root.h"
#include "platform/base/time.h"

namespace ce {

// The host's local time now, with 100 ns resolution.
FileTime hostLocalNow();

// The device's offset from the host's local time in ticks (0 when never set); nullopt when
// device.db cannot be read.
std::optional<std::int64_t> clockOffset(DeviceDb& db);
[[nodiscard]] bool setClockOffset(DeviceDb& db, std::int64_t ticks);

// The device's local time. A device whose database cannot be read runs on host time, as a phone
// whose clock was never set would.
FileTime localNow(DeviceDb& db);
FileTime localNow(const DeviceRoot* root);
inline FileTime localNow() {
    return localNow(currentDevice());
}

inline SystemTime getLocalTime(const DeviceRoot* root) {
    return fileTimeToSystemTime(localNow(root));
}
inline SystemTime getLocalTime() {
    return getLocalTime(currentDevice());
}

// Sets the device's local time to newLocalNow by storing its offset from the host's time.
[[nodiscard]] bool setClock(const DeviceRoot& root, FileTime newLocalNow);

// "YYYY-MM-DD HH:MM:SS", the form of times on the tools' command lines; nullopt for any other
// text or a date that does not exist.
std::optional<FileTime> parseDeviceTime(std::string_view text);
// The same form (fractions of a second are dropped).
std::string formatDeviceTime(FileTime time);

}  // namespace ce
