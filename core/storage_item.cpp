/*
 * Reads and writes the schedule layer of a record as little-endian fields in a fixed order: the
 * schedule fields, the run-state block, then at most one block chosen by the occurrence type.
 * Reading also notes where the run-state block starts.
 */
#include "core/storage_item.h"

#include "core/store_read.h"

namespace orlavo {

int occurrenceRank(std::uint32_t occurrenceType) {
    // For example, kMonthly (8) ranks 4, and the unassigned code 16 ranks 1000, after every known
    // code.
    switch (occurrenceType) {
        case kNext24Hours:
            return 0;
        case kOnce:
            return 1;
        case kEveryNDays:
            return 2;
        case kWeekly:
            return 3;
        case kMonthly:
            return 4;
        case kYearly:
            return 5;
        default:
            return 1000;
    }
}

bool StorageItem::write(ByteWriter& out) const {
    return writeSchedule(out);
}

ce::Status StorageItem::read(ByteReader& in, RecordLayout layout) {
    return readSchedule(in, layout);
}

std::unique_ptr<StorageItem> StorageItem::clone() const {
    return std::make_unique<StorageItem>(*this);
}

bool StorageItem::writeSchedule(ByteWriter& out) const {
    bool ok = out.writeLe(occurrenceType) && out.writeLe(eventTime) &&
              out.writeLe(static_cast<std::uint8_t>(weekDays)) &&
              out.writeLe(static_cast<std::uint8_t>(enabled)) && out.writeLe(uid) &&
              out.writeLe(skipNext) && out.writeLe(snoozeTime) && out.writeLe(snoozeSpare) &&
              out.writeLe(snoozeCount);
    // A monthly record writes only its monthly block; weekly and every-N-days records share one
    // slot, holding repeatWeeks or repeatDays by type, followed by startDate.
    if (ok && hasMonthlyBlock()) {
        ok = out.writeLe(months) && out.writeLe(monthlyType) && out.writeLe(monthlyDay) &&
             out.writeLe(weekOrdinal) && out.writeLe(weekDay);
    } else if (ok && hasRepeatBlock()) {
        ok = out.writeLe(occurrenceType == kWeekly ? repeatWeeks : repeatDays) &&
             out.writeLe(startDate);
    }
    return ok;
}

ce::Status StorageItem::readSchedule(ByteReader& in, RecordLayout layout) {
    // weekDays and enabled take one byte each in the file, so they are read into bytes and widened
    // below.
    std::uint8_t weekDaysByte = 0;
    std::uint8_t enabledByte = 0;
    if (!in.readLe(occurrenceType) || !in.readLe(eventTime) || !in.readLe(weekDaysByte) ||
        !in.readLe(enabledByte) || !in.readLe(uid)) {
        return recordCut("its schedule fields");
    }
    weekDays = weekDaysByte;
    enabled = enabledByte;
    // The reader's position before the run-state block is kept so that this block can later be
    // rewritten in place without rewriting the record.
    runStateOffset = in.position();
    if (!in.readLe(skipNext) || !in.readLe(snoozeTime) || !in.readLe(snoozeSpare) ||
        !in.readLe(snoozeCount)) {
        return recordCut("its run state");
    }
    if (hasMonthlyBlock()) {
        if (!in.readLe(months) || !in.readLe(monthlyType) || !in.readLe(monthlyDay) ||
            !in.readLe(weekOrdinal) || !in.readLe(weekDay)) {
            return recordCut("its monthly block");
        }
    } else if (hasRepeatBlock() && layout == RecordLayout::kCurrent) {
        if (!in.readLe(occurrenceType == kWeekly ? repeatWeeks : repeatDays) ||
            !in.readLe(startDate)) {
            return recordCut(occurrenceType == kWeekly ? "its weekly block"
                                                       : "its every-N-days block");
        }
    }
    // Fields after the block of the record's type are not read here, so derived records continue
    // from the reader's position.
    return {};
}

}  // namespace orlavo
