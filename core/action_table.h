// What each action code means to the record, once: its name, the fields it stores after the code
// in the file and their order, and the values its switch fields take. Reading and writing the
// action layer, describing an action and checking one all go by this table.
//
// In the file an action is `actionLength` (uint16), `actionType` (uint16), then the code's 16-bit
// fields in the table's order, then its strings, each UTF-16LE with its terminator (an absent
// string as the terminator alone). `actionLength` counts everything after itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/orv_item.h"

namespace orlavo {

// The words of a field's values, by value, as orlavoctl takes and shows them; a value without a
// word is not one the field takes.
inline constexpr std::string_view kOffOnWords[] = {"off", "on"};
inline constexpr std::string_view kFlightModeWords[] = {"on", "off"};  // 0: radio off
inline constexpr std::string_view kBluetoothWords[] = {"off", "on", "discoverable"};
inline constexpr std::string_view kForwardReasonWords[] = {"unconditional", "no-reply", "busy",
                                                           "unreachable"};
inline constexpr std::string_view kNoReplyDelayWords[] = {"5", "10", "15", "20", "25", "30"};
inline constexpr std::string_view kVolumeModeWords[] = {"normal", "vibrate", "silent"};

// A 16-bit field that an action stores after its code.
struct StoredNumber {
    std::uint16_t ORVItem::*member;
    std::span<const std::string_view> words;  // by value; empty when any value is one it takes
    bool onlyForNoReply = false;              // in the file only when `cfReason` is "no reply"
};

// A string that an action stores after its 16-bit fields.
using StoredText = std::optional<std::u16string> ORVItem::*;

struct ActionCodeInfo {
    bool assigned = false;                  // 2, 9 and 10 are not, and store nothing
    std::string_view name;                  // as orlavoctl's readable output names the action
    std::span<const StoredNumber> numbers;  // in file order
    std::span<const StoredText> texts;      // in file order, at most two
};

namespace action_fields {

inline constexpr StoredNumber kCallForwardNumbers[] = {
    {&ORVItem::actionParam, kOffOnWords},
    {&ORVItem::cfReason, kForwardReasonWords},
    {&ORVItem::cfNoReplyDelay, kNoReplyDelayWords, true},
};
inline constexpr StoredText kCallForwardTexts[] = {&ORVItem::phone};
inline constexpr StoredNumber kSmsNumbers[] = {{&ORVItem::smsConfirm, {}}};  // non-zero: confirm
inline constexpr StoredText kSmsTexts[] = {&ORVItem::phone, &ORVItem::smsText};
inline constexpr StoredNumber kFlightModeNumbers[] = {{&ORVItem::actionParam, kFlightModeWords}};
inline constexpr StoredNumber kBluetoothNumbers[] = {{&ORVItem::actionParam, kBluetoothWords}};
inline constexpr StoredText kRunProgramTexts[] = {&ORVItem::program, &ORVItem::parameters};
inline constexpr StoredNumber kWifiNumbers[] = {{&ORVItem::actionParam, kOffOnWords}};
// Levels: low byte device, high byte ringer.
inline constexpr StoredNumber kVolumeNumbers[] = {{&ORVItem::volumeMode, kVolumeModeWords},
                                                  {&ORVItem::volumeLevels, {}}};

}  // namespace action_fields

// Indexed by action code.
inline constexpr std::array<ActionCodeInfo, 13> kActionCodes = {{
    /* 0 */ {true, "call forwarding", action_fields::kCallForwardNumbers,
             action_fields::kCallForwardTexts},
    /* 1 */ {true, "SMS", action_fields::kSmsNumbers, action_fields::kSmsTexts},
    /* 2 */ {},
    /* 3 */ {true, "flight mode", action_fields::kFlightModeNumbers, {}},
    /* 4 */ {true, "Bluetooth", action_fields::kBluetoothNumbers, {}},
    /* 5 */ {true, "run program", {}, action_fields::kRunProgramTexts},
    /* 6 */ {true, "restart", {}, {}},
    /* 7 */ {true, "power off", {}, {}},
    /* 8 */ {true, "GPRS off", {}, {}},
    /* 9 */ {},
    /* 10 */ {},
    /* 11 */ {true, "Wi-Fi", action_fields::kWifiNumbers, {}},
    /* 12 */ {true, "volume", action_fields::kVolumeNumbers, {}},
}};

// The record's reader and writer hold an action's strings side by side, two at most.
static_assert([] {
    for (const ActionCodeInfo& info : kActionCodes) {
        if (info.texts.size() > 2 || (!info.assigned && !info.numbers.empty())) return false;
    }
    return true;
}());

inline constexpr ActionCodeInfo kUnassignedAction{};

// The entry of a code; unassigned codes, those above the table included, store nothing.
constexpr const ActionCodeInfo& actionCodeInfo(std::uint16_t code) {
    return code < kActionCodes.size() ? kActionCodes[code] : kUnassignedAction;
}

// Whether the field is in the file for this record (`cfNoReplyDelay` only for "no reply").
constexpr bool isStored(const StoredNumber& number, const ORVItem& item) {
    return !number.onlyForNoReply || item.cfReason == kForwardNoReply;
}

// The words of a field of an action code; empty when the code does not store that field or the
// field takes any value.
constexpr std::span<const std::string_view> valueWords(std::uint16_t code,
                                                       std::uint16_t ORVItem::*member) {
    for (const StoredNumber& number : actionCodeInfo(code).numbers) {
        if (number.member == member) return number.words;
    }
    return {};
}

// The word of a field's value, when the code stores that field and the value has one.
constexpr std::optional<std::string_view> valueWord(std::uint16_t code,
                                                    std::uint16_t ORVItem::*member,
                                                    std::uint16_t value) {
    const auto words = valueWords(code, member);
    if (value < words.size()) return words[value];
    return std::nullopt;
}

// Whether every 16-bit field the record's action stores holds a value that field takes.
constexpr bool storedValuesKnown(const ORVItem& item) {
    for (const StoredNumber& number : actionCodeInfo(item.actionType).numbers) {
        if (isStored(number, item) && !number.words.empty() &&
            item.*number.member >= number.words.size()) {
            return false;
        }
    }
    return true;
}

}  // namespace orlavo
