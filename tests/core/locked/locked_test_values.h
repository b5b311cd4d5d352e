// Values shared by the locked-store tests and their child process.
#pragma once

#include <cstdint>

#include "core/storage_item.h"
#include "platform/base/time.h"

namespace orlavo::test {

// The device path of the store in every test device.
inline constexpr char kStoreDevicePath[] = "\\Program Files\\Orlavo\\storage.dat";

// The clock of every conversion: 2024-03-01 12:34:56 local.
inline constexpr ce::FileTime kConversionTime = 133'537'724'960'000'000ULL;

// The run state that write-back number n gives event uid (n = 0: the cleared state a new store
// starts with). Every field differs per event and per write, so a write landing on the wrong record
// or an old write coming back shows.
inline void setRunState(StorageItem& event, std::uint32_t uid, std::uint32_t n) {
    event.skipNext = n == 0 ? 0 : static_cast<std::uint16_t>(1 + n % 2);
    event.snoozeTime = n == 0 ? 0 : kConversionTime + uid * 1'000'000ULL + n;
    event.snoozeSpare = n == 0 ? 0 : (uid << 20) ^ n;
    event.snoozeCount = n;
}

inline bool holdsRunState(const StorageItem& event, std::uint32_t uid, std::uint32_t n) {
    StorageItem expected;
    setRunState(expected, uid, n);
    return event.skipNext == expected.skipNext && event.snoozeTime == expected.snoozeTime &&
           event.snoozeSpare == expected.snoozeSpare && event.snoozeCount == expected.snoozeCount;
}

}  // namespace orlavo::test
