// The action layer of an event record: what the runner does at the event's time.
//
// In the file the action layer follows the schedule layer as `actionLength` (uint16, the bytes that
// follow in the record, at least 2), `actionType` (uint16) and the data of that code, which
// core/action_table.h lists for every code; strings are UTF-16LE with a terminator, an absent
// string is written as the terminator alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/storage_item.h"
#include "platform/base/time.h"

namespace orlavo {

struct ActionCodeInfo;  // core/action_table.h

// Action codes of `actionType`; 2, 9 and 10 are not assigned and carry no data.
enum ActionType : std::uint16_t {
    CALL_FORWARD = 0,
    SEND_SMS = 1,
    FLIGHT_MODE = 3,
    SWITCH_BT = 4,
    RUN_PROGRAM = 5,
    RESTART = 6,
    POWER_OFF = 7,
    GPRS_OFF = 8,
    SWITCH_WIFI = 11,
    SWITCH_VOLUME = 12,
};

// `cfReason` values.
enum CallForwardReason : std::uint16_t {
    kForwardUnconditional = 0,
    kForwardNoReply = 1,
    kForwardBusy = 2,
    kForwardNotReachable = 3,
};

// `volumeMode` values.
enum VolumeMode : std::uint16_t {
    kVolumeNormal = 0,
    kVolumeVibrate = 1,
    kVolumeSilent = 2,
};

class ORVItem : public StorageItem {
  public:
    ORVItem() = default;
    // Copies duplicate every field, strings included (std::u16string owns its characters).
    ORVItem(const ORVItem&) = default;
    ORVItem& operator=(const ORVItem&) = default;
    ~ORVItem() override = default;

    // The value of `actionLength` for this record's action. It may exceed what the uint16 field
    // holds (very long strings); such a record cannot be written.
    std::uint32_t actionLength() const;

    // Fails without writing anything of the action layer when actionLength() exceeds 0xFFFF: a
    // wrapped length would misplace every later record of the file.
    [[nodiscard]] bool write(ByteWriter& out) const override;

    // Reads exactly `actionLength` bytes of action layer, so that the next record starts where the
    // length says even for unassigned codes; a length that cannot hold the code's fixed fields
    // fails the record, naming the length.
    [[nodiscard]] ce::Status read(ByteReader& in,
                                  RecordLayout layout = RecordLayout::kCurrent) override;

    [[nodiscard]] std::unique_ptr<StorageItem> clone() const override;

    std::uint16_t actionType = SEND_SMS;
    std::uint16_t actionParam = 0;
    std::uint16_t cfReason = kForwardUnconditional;
    std::uint16_t cfNoReplyDelay = 3;  // index 0..5: 5, 10, 15, 20, 25, 30 seconds
    std::uint16_t smsConfirm = 0;
    std::uint16_t volumeLevels = 0x0303;  // low byte device volume, high byte ringer
    std::uint16_t volumeMode = kVolumeNormal;
    std::optional<std::u16string> program;  // absent (nullopt) is not the same as empty
    std::optional<std::u16string> parameters;
    std::optional<std::u16string> phone;
    std::optional<std::u16string> smsText;

    // In memory only: the occurrence the runner performs.
    ce::SystemTime firedTime{};

  private:
    [[nodiscard]] ce::Status readStrings(ByteReader& in, const ActionCodeInfo& info,
                                         std::uint32_t actionLength, std::uint32_t stringBytes);
};

}  // namespace orlavo
