// The schedule layer of an event record: the occurrence rule, the enabled flag, the identifier and
// the run-state block. The action layer is ORVItem (orv_item.h).
#pragma once

#include <cstdint>
#include <memory>

#include "core/byte_io.h"
#include "core/store_format.h"
#include "platform/base/result.h"
#include "platform/base/time.h"

namespace orlavo {

// Occurrence codes of `occurrenceType`; 16 is not assigned.
enum OccurrenceType : std::uint32_t {
    kWeekly = 1,
    kOnce = 2,
    kNext24Hours = 4,
    kMonthly = 8,
    kYearly = 32,
    kEveryNDays = 64,
};

// `monthlyType` values.
enum MonthlyType : std::uint16_t {
    kByDay = 0,
    kByWeekday = 1,
    kByWorkday = 2,
    kByWeekendDay = 3,
};

// Rank of an occurrence code in the order the editor offers and sorts them; unknown codes last.
int occurrenceRank(std::uint32_t occurrenceType);

// A record of the schedule layer alone reads and writes fields 1 to 9 and the block of its type;
// derived records add their action layer after it.
class StorageItem {
  public:
    StorageItem() = default;
    StorageItem(const StorageItem&) = default;
    StorageItem& operator=(const StorageItem&) = default;
    virtual ~StorageItem() = default;

    // Writes the record at the writer's position; false at the first failed write.
    [[nodiscard]] virtual bool write(ByteWriter& out) const;

    // Reads a record at the reader's position. Fails both at the clean end of the data (no byte of
    // `occurrenceType` left) and for a damaged or cut record, with the cause (store_read.h); either
    // ends a file.
    [[nodiscard]] virtual ce::Status read(ByteReader& in,
                                          RecordLayout layout = RecordLayout::kCurrent);

    // A copy of the record's own class: every field, strings duplicated.
    [[nodiscard]] virtual std::unique_ptr<StorageItem> clone() const;

    // Whether the record's type carries a monthly, or a weekly / every-N-days block.
    bool hasMonthlyBlock() const { return occurrenceType == kMonthly; }
    bool hasRepeatBlock() const {
        return occurrenceType == kWeekly || occurrenceType == kEveryNDays;
    }

    // Persisted schedule fields, in file order.
    std::uint32_t occurrenceType = kOnce;
    ce::FileTime eventTime = 0;
    std::uint32_t weekDays = 127;  // bit 0 Monday .. bit 6 Sunday; one byte in the file
    std::uint32_t enabled = 1;     // one byte in the file
    std::uint32_t uid = 0;

    // Run-state block: 18 bytes at byte 18 of the record, rewritten in place by the runner.
    std::uint16_t skipNext = 0;
    ce::FileTime snoozeTime = 0;
    std::uint32_t snoozeSpare = 0;
    std::uint32_t snoozeCount = 0;

    // Monthly block (written only for monthly records).
    std::uint32_t months = 4095;  // bit 0 January .. bit 11 December
    std::uint16_t monthlyType = kByDay;
    std::int32_t monthlyDay = 1;
    std::int32_t weekOrdinal = 0;  // 0 first .. 3 fourth, 4 last
    std::uint32_t weekDay = 1;     // one bit: 1 Monday .. 64 Sunday

    // Weekly and every-N-days blocks (only the block of the record's own type is written).
    std::uint16_t repeatWeeks = 1;
    std::uint16_t repeatDays = 1;
    ce::FileTime startDate = 0;

    // In memory only: the computed next occurrence (engine) and where the run-state block was
    // found in the file when the record was last read.
    ce::FileTime nextOccurrence = ce::kNoTime;
    std::uint64_t runStateOffset = 0;

  protected:
    [[nodiscard]] bool writeSchedule(ByteWriter& out) const;
    [[nodiscard]] ce::Status readSchedule(ByteReader& in, RecordLayout layout);
};

}  // namespace orlavo
