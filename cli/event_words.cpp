/*
 * Turns events into plain English for readable output: the schedule from the storage fields, the
 * action from the editor's decoded item, and the enabled, skip and snooze state. scheduleWords
 * switches on the occurrence type and uses helpers for weekday, month and monthly-day wording.
 * actionWords switches on the action type and falls back to the action table's name and value
 * words for the plain switches. The overload of actionWords for an engine item first passes the
 * record through the editor's reader. No state is kept between calls.
 */
#include "cli/event_words.h"

#include <string_view>

#include "cli/time_text.h"
#include "core/action_table.h"
#include "core/byte_io.h"
#include "core/weekday.h"
#include "platform/base/text.h"
#include "platform/files/device_path.h"

namespace orlavo::cli {

namespace {

// Indexed by month number minus one, and by bit number in a month mask.
constexpr std::string_view kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Indexed by weekOrdinal 0 to 3; any other ordinal is worded "last".
constexpr std::string_view kOrdinals[] = {"first", "second", "third", "fourth"};

// Walks the low `count` bits from bit 0; higher bits are ignored, and an empty result reads "no
// day".
std::string maskWords(std::uint32_t mask, const std::string_view* names, int count) {
    std::string words;
    for (int bit = 0; bit < count; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        if (!words.empty()) words += ", ";
        words += names[bit];
    }
    return words.empty() ? "no day" : words;
}

// 1st, 2nd, 3rd, 4th, ... 11th, 12th, 13th, 21st, 22nd, 23rd.
std::string nth(std::int32_t n) {
    // 11, 12 and 13 in the last two digits take "th" whatever the last digit is: 111 gives "111th"
    // and 121 gives "121st".
    const std::int32_t lastTwo = n % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(n) + suffix;
}

// `weekDay` holds one weekday bit; any other value is shown as it is.
std::string weekDayName(std::uint32_t bit) {
    // The count and the equality check together accept only a value that is exactly one bit the
    // mask keeps; 0 reads "weekday 0" and 3 reads "weekday 3".
    const WeekdayMask day = WeekdayMask::fromBits(bit);
    if (day.count() == 1 && day.bits() == bit) return std::string(weekdayName(*day.first()));
    return "weekday " + std::to_string(bit);
}

std::string monthlyDayWords(const StorageItem& event) {
    switch (event.monthlyType) {
        case kByDay:
            // Day 0 is the last day and negative days count back from it: -1 is the day before,
            // and -3 reads "on the 3 days before the last".
            if (event.monthlyDay >= 1) return "on day " + std::to_string(event.monthlyDay);
            if (event.monthlyDay == 0) return "on the last day";
            if (event.monthlyDay == -1) return "on the day before the last";
            return "on the " + std::to_string(-event.monthlyDay) + " days before the last";
        case kByWeekday: {
            const bool known = event.weekOrdinal >= 0 && event.weekOrdinal <= 3;
            return "on the " +
                   std::string(known ? kOrdinals[event.weekOrdinal] : std::string_view("last")) +
                   " " + weekDayName(event.weekDay);
        }
        case kByWorkday:
            // monthlyDay 24 is worded as the last workday; any other number goes through nth, so 2
            // reads "on the 2nd workday".
            return event.monthlyDay == 24 ? "on the last workday"
                                          : "on the " + nth(event.monthlyDay) + " workday";
        case kByWeekendDay:
            return event.monthlyDay == 24 ? "on the last weekend day"
                                          : "on the " + nth(event.monthlyDay) + " weekend day";
        default:
            return "by unknown rule " + std::to_string(event.monthlyType);
    }
}

std::string monthsWords(std::uint32_t months) {
    // Only the low twelve bits are tested, so higher bits do not stop "every month".
    if ((months & 0xFFF) == 0xFFF) return "every month";
    return "in " + monthMaskWords(months);
}

std::string quoted(const std::optional<std::u16string>& text) {
    // A missing text reads "(none)", while a present but empty one reads as empty.
    return text ? ce::toUtf8(*text) : std::string("(none)");
}

std::string volumeWords(const ORVItem& event) {
    const auto mode = valueWord(SWITCH_VOLUME, &ORVItem::volumeMode, event.volumeMode);
    // A mode that valueWord does not know is shown as its number.
    if (!mode) return "volume mode " + std::to_string(event.volumeMode);
    std::string words = "volume " + std::string(*mode);
    if (event.volumeMode == kVolumeNormal) {
        // The low byte of volumeLevels is the device level and the rest is the ringer: 0x0305
        // gives "device 5, ringer 3".
        words += ", device " + std::to_string(event.volumeLevels & 0xFF) + ", ringer " +
                 std::to_string(event.volumeLevels >> 8);
    }
    return words;
}

// A switch's parameter outside the values it takes reads as off.
std::string_view switchWord(const ORVItem& event) {
    // Uses the action's own value words, so each switch type names its own states; a value without
    // a word reads "off".
    return valueWord(event.actionType, &ORVItem::actionParam, event.actionParam).value_or("off");
}

std::string callForwardWords(const ORVItem& event) {
    std::string reason;
    switch (event.cfReason) {
        case kForwardNoReply:
            reason = "no reply";
            // The delay is added only when valueWord has a word for it.
            if (const auto delay =
                    valueWord(CALL_FORWARD, &ORVItem::cfNoReplyDelay, event.cfNoReplyDelay)) {
                reason += " after " + std::string(*delay) + " s";
            }
            break;
        case kForwardBusy:
            reason = "busy";
            break;
        case kForwardNotReachable:
            reason = "not reachable";
            break;
        // Any other reason, known or not, reads "unconditional".
        default:
            reason = "unconditional";
            break;
    }
    std::string words = "call forwarding " + std::string(switchWord(event)) + " (" + reason + ")";
    // Only parameter 1 adds the forwarding number.
    if (event.actionParam == 1) words += " to " + quoted(event.phone);
    return words;
}

}  // namespace

std::string weekdayMaskWords(std::uint32_t mask) {
    const WeekdayMask days = WeekdayMask::fromBits(mask);
    std::string words;
    // Days are worded in the order of kWeekdays.
    for (const Weekday day : kWeekdays) {
        if (!days.test(day)) continue;
        if (!words.empty()) words += ", ";
        words += weekdayName(day);
    }
    return words.empty() ? "no day" : words;
}

std::string monthMaskWords(std::uint32_t mask) {
    return maskWords(mask, kMonthNames, 12);
}

std::string scheduleWords(const StorageItem& event) {
    // Built for every type, although once and next 24 hours do not use it.
    const std::string at = " at " + formatClock(event.eventTime);
    switch (event.occurrenceType) {
        case kOnce:
            return "once";
        case kNext24Hours:
            return "next 24 hours";
        case kEveryNDays:
            // A step of 0 or 1 reads "every day", and the start date is shown only for longer
            // steps.
            if (event.repeatDays <= 1) return "every day" + at;
            return "every " + std::to_string(event.repeatDays) + " days" + at + " from " +
                   formatDate(event.startDate);
        case kWeekly: {
            std::string words = event.repeatWeeks <= 1
                                    ? std::string("weekly")
                                    : "every " + std::to_string(event.repeatWeeks) + " weeks";
            words += " on " + weekdayMaskWords(event.weekDays) + at;
            // As with days, the start date is shown only when the step is more than one week.
            if (event.repeatWeeks > 1) words += " from " + formatDate(event.startDate);
            return words;
        }
        case kMonthly:
            return "monthly " + monthlyDayWords(event) + at + ", " + monthsWords(event.months);
        case kYearly: {
            const ce::SystemTime st = ce::fileTimeToSystemTime(event.eventTime);
            const std::string_view month =
                st.month >= 1 && st.month <= 12 ? kMonthNames[st.month - 1] : "???";
            return "yearly on " + std::to_string(st.day) + " " + std::string(month) + at;
        }
        default:
            return "unknown occurrence type " + std::to_string(event.occurrenceType);
    }
}

std::string actionWords(const EngineItem& event) {
    // The record again, as the editor's reader would meet it: schedule layer, length, block.
    MemoryWriter out;
    // The same round trip as editorView in event_rows; a failed write or read gives "?".
    if (!event.write(out)) return "?";
    const auto bytes = out.take();
    MemoryReader in(bytes);
    ORVItem decoded;
    if (!decoded.read(in)) return "?";
    return actionWords(decoded);
}

std::string actionWords(const ORVItem& event) {
    switch (event.actionType) {
        case CALL_FORWARD:
            return callForwardWords(event);
        case SEND_SMS:
            return "SMS to " + quoted(event.phone) + (event.smsConfirm != 0 ? " (confirmed)" : "");
        case RUN_PROGRAM: {
            // A missing path or parameter string reads as incomplete; of the program path only its
            // last component is shown.
            if (!event.program || !event.parameters) return "run program (incomplete)";
            std::string words = "run " + ce::toUtf8(ce::lastComponent(*event.program));
            if (!event.parameters->empty()) words += " " + ce::toUtf8(*event.parameters);
            return words;
        }
        case SWITCH_VOLUME:
            return volumeWords(event);
        default:
            break;
    }
    // The switches and the actions without details: the name, and the switch's state.
    const ActionCodeInfo& info = actionCodeInfo(event.actionType);
    // After the detailed actions, an unassigned code gives its number, an action without parameter
    // words gives only its name, and a switch gives its name and state word.
    if (!info.assigned) return "unknown action " + std::to_string(event.actionType);
    if (valueWords(event.actionType, &ORVItem::actionParam).empty()) return std::string(info.name);
    return std::string(info.name) + " " + std::string(switchWord(event));
}

std::string stateWords(const StorageItem& event) {
    // Unlike stateWord in event_rows, the parts add up: "on, skip next, snoozed 2x".
    std::string words = event.enabled != 0 ? "on" : "off";
    if (event.skipNext != 0) words += ", skip next";
    if (event.snoozeCount != 0) {
        words += ", snoozed " + std::to_string(event.snoozeCount) + "x";
    }
    return words;
}

std::string actionWithText(const ORVItem& event) {
    // The whole SMS text is used, never shortened, unlike EventRows::what.
    std::string words = actionWords(event);
    if (event.actionType == SEND_SMS && event.smsText && !event.smsText->empty()) {
        words += ": \"" + ce::toUtf8(*event.smsText) + "\"";
    }
    return words;
}

}  // namespace orlavo::cli
