// Fixed facts of the store file "storage.dat": the header values and the record layout sizes.
//
// Header (8 bytes): magic uint16, format version uint16, store version uint32. Records follow to
// the end of the file with no count, index or checksum. Everything is little-endian.
#pragma once

#include <cstdint>

namespace orlavo {

inline constexpr std::uint16_t kStorageListMagic = 0xDE00;
inline constexpr std::uint16_t kOrvListMagic = 0xDE01;
inline constexpr std::uint16_t kFormatVersion = 0x0104;
inline constexpr std::uint16_t kOldFormatVersion = 0x0103;  // read only to convert it
inline constexpr std::uint32_t kStorageListStoreVersion = 1;
inline constexpr std::uint32_t kOrvListStoreVersion = 2;

inline constexpr std::uint32_t kHeaderSize = 8;
inline constexpr std::uint32_t kScheduleFieldsSize = 36;  // fields 1 to 9 of a record
inline constexpr std::uint32_t kRunStateOffsetInRecord = 18;
inline constexpr std::uint32_t kRunStateSize =
    18;  // skipNext, snoozeTime, snoozeSpare, snoozeCount
inline constexpr std::uint32_t kMonthlyBlockSize = 18;
inline constexpr std::uint32_t kRepeatBlockSize = 10;  // weekly and every-N-days blocks

// Record layouts a reader understands. The 0x0103 layout lacks the weekly and every-N-days blocks.
enum class RecordLayout { kCurrent, kFormat0103 };

struct StoreHeader {
    std::uint16_t magic = 0;
    std::uint16_t formatVersion = 0;
    std::uint32_t storeVersion = 0;
};

}  // namespace orlavo
