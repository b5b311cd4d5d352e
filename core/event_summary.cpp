/*
 * Builds the list texts for an event. actionSummary picks a language text by the action type and
 * its parameter. occurrenceSummary formats the engine's next time with the locale's pictures, then
 * adds the weekday and the name of the recurrence. RepeatNames splits the repeat texts once, when
 * the SummaryContext is made, so the summaries only index its tables. Values out of range give
 * empty text or "<Error>" instead of failing.
 */
#include "core/event_summary.h"

#include "core/text_format.h"

namespace orlavo {

namespace {

const std::u16string kErrorText = u"<Error>";

// Maps the 1-based n onto the table; 0 or anything past N returns a shared empty string, so the
// reference stays valid.
template <std::size_t N>
const std::u16string& entryOf(const std::array<std::u16string, N>& entries, std::uint32_t n) {
    static const std::u16string kNone;
    return n >= 1 && n <= N ? entries[n - 1] : kNone;
}

// dayOfWeek counts from 0 for Sunday, following the key order; 7 or more gives an empty key.
std::u16string_view weekdayKey(std::uint16_t dayOfWeek) {
    static constexpr std::u16string_view kKeys[7] = {
        u"MIDDLE_SUNDAY",   u"MIDDLE_MONDAY", u"MIDDLE_TUESDAY", u"MIDDLE_WEDNESDAY",
        u"MIDDLE_THURSDAY", u"MIDDLE_FRIDAY", u"MIDDLE_SATURDAY"};
    return dayOfWeek < 7 ? kKeys[dayOfWeek] : std::u16string_view();
}

// Every reason other than the three named ones, unknown values included, reads as unconditional
// forwarding.
std::u16string callForwardReason(const StringTable& texts, std::uint16_t reason) {
    switch (reason) {
        case kForwardNoReply:
            return texts.lookup(u"DLG_CF_NOREPLY");
        case kForwardBusy:
            return texts.lookup(u"DLG_CF_BUSY");
        case kForwardNotReachable:
            return texts.lookup(u"DLG_CF_UNAVAIL");
        default:
            return texts.lookup(u"DLG_CF_UNCOND");
    }
}

std::u16string volumeSummary(const ORVItem& event, const SummaryContext& context) {
    const StringTable& texts = context.texts;
    // The low byte is the device level and the bits above it are the ringer: volumeLevels 0x0305
    // gives device 5 and ringer 3, which on a phone is not loud and fills NORMAL_FORMAT with 5 and
    // 3.
    const unsigned device = event.volumeLevels & 0xFF;
    const unsigned ringer = event.volumeLevels >> 8;
    switch (event.volumeMode) {
        case kVolumeNormal:
            // On a phone only both levels at 5 count as loud; without a phone the device level
            // alone decides and the ringer is left out.
            if (context.phone) {
                if (device == 5 && ringer == 5) return formatText(texts.lookup(u"LOUD_FORMAT"));
                return formatText(texts.lookup(u"NORMAL_FORMAT"), {device, ringer});
            }
            if (device == 5) return formatText(texts.lookup(u"LOUD_FORMAT"));
            return formatText(texts.lookup(u"NORMAL_FORMAT_NORADIO"), {device});
        case kVolumeVibrate:
            return texts.lookup(u"VIBRATE_FORMAT");
        case kVolumeSilent:
            return texts.lookup(u"SILENT_FORMAT");
        default:
            return {};
    }
}

// Keeps what follows the last backslash, so "\\Programs\\tool.exe" gives "tool.exe"; a name
// without a backslash is returned whole.
std::u16string programFileName(const std::u16string& program) {
    const auto slash = program.rfind(u'\\');
    return slash == std::u16string::npos ? program : program.substr(slash + 1);
}

}  // namespace

// Walks the text comma by comma, cutting each entry to kMaxEntryChars. With N = 3, "a,b" gives
// "a", "b" and an empty third entry. "a,b,c,d" gives the first three, and the rest is ignored.
template <std::size_t N>
std::array<std::u16string, N> splitEntries(std::u16string_view text) {
    std::array<std::u16string, N> entries;
    std::size_t start = 0;
    for (std::size_t i = 0; i < N && start <= text.size(); ++i) {
        const auto comma = text.find(u',', start);
        const auto end = comma == std::u16string_view::npos ? text.size() : comma;
        entries[i] =
            std::u16string(text.substr(start, std::min(end - start, RepeatNames::kMaxEntryChars)));
        if (comma == std::u16string_view::npos) break;
        start = comma + 1;
    }
    return entries;
}

// Explicit instantiations for the two table sizes RepeatNames uses, as the template body exists
// only in this file.
template std::array<std::u16string, 31> splitEntries<31>(std::u16string_view);
template std::array<std::u16string, 10> splitEntries<10>(std::u16string_view);

RepeatNames::RepeatNames(const StringTable& texts)
    : days_(splitEntries<31>(texts.lookup(u"DLG_REPEAT_DAYS"))),
      weeks_(splitEntries<10>(texts.lookup(u"DLG_REPEAT_WEEKS"))) {}

const std::u16string& RepeatNames::everyDays(std::uint32_t n) const {
    return entryOf(days_, n);
}
const std::u16string& RepeatNames::everyWeeks(std::uint32_t n) const {
    return entryOf(weeks_, n);
}

std::u16string actionSummary(const ORVItem& event, const SummaryContext& context) {
    const StringTable& texts = context.texts;
    switch (event.actionType) {
        case CALL_FORWARD:
            // An actionParam of 1 selects the "on" text and any other value the "off" text; the
            // forwarding reason fills its placeholder.
            return formatText(
                texts.lookup(event.actionParam == 1 ? u"DLG_CF_LIST_ON" : u"DLG_CF_LIST_OFF"),
                {callForwardReason(texts, event.cfReason)});
        case SEND_SMS:
            return event.phone.value_or(std::u16string());
        case FLIGHT_MODE:
            // Unlike the other switches, 0 here selects the "on" text.
            return texts.lookup(event.actionParam == 0 ? u"DLG_FM_LIST_ON" : u"DLG_FM_LIST_OFF");
        case SWITCH_BT:
            return texts.lookup(event.actionParam == 1   ? u"DLG_BT_LIST_ON"
                                : event.actionParam == 2 ? u"DLG_BT_LIST_DISC"
                                                         : u"DLG_BT_LIST_OFF");
        case RUN_PROGRAM:
            // A program event lacking its program or its parameters shows "<Error>"; otherwise
            // only the program's file name is shown.
            if (!event.program || !event.parameters) return kErrorText;
            return programFileName(*event.program);
        case RESTART:
            return texts.lookup(u"DLG_RESTART");
        case POWER_OFF:
            return texts.lookup(u"DLG_POWER_OFF");
        case GPRS_OFF:
            return texts.lookup(u"DLG_GPRS_OFF");
        case SWITCH_WIFI:
            return texts.lookup(event.actionParam == 1 ? u"DLG_WIFI_LIST_ON"
                                                       : u"DLG_WIFI_LIST_OFF");
        case SWITCH_VOLUME:
            return volumeSummary(event, context);
        default:
            return kErrorText;
    }
}

std::u16string occurrenceSummary(const ORVItem& event, ce::FileTime next,
                                 const SummaryContext& context) {
    if (next == 0) return u"---";
    const ce::SystemTime time = ce::fileTimeToSystemTime(next);
    const std::u16string date =
        formatDatePicture(time, context.formats.shortDateTwoDigitYear, context.words);
    // A pending snooze repeats at a time with seconds.
    const std::u16string clock =
        formatTimePicture(time,
                          event.snoozeCount != 0 ? context.formats.timeWithSeconds
                                                 : context.formats.timeWithoutSeconds,
                          context.words);
    const std::u16string weekday = context.texts.lookup(weekdayKey(time.dayOfWeek));

    std::u16string occurs;
    // An unknown occurrence type leaves the recurrence empty, so the text ends in ", ".
    switch (event.occurrenceType) {
        case kWeekly:
            occurs = context.repeatNames.everyWeeks(event.repeatWeeks);
            break;
        case kOnce:
            occurs = context.texts.lookup(u"DLG_OCCURS_ONCE");
            break;
        case kNext24Hours:
            occurs = context.texts.lookup(u"DLG_OCCURS_NEXT24H");
            break;
        case kMonthly:
            occurs = context.texts.lookup(u"DLG_OCCURS_MONTHLY");
            break;
        case kYearly:
            occurs = context.texts.lookup(u"DLG_OCCURS_YEARLY");
            break;
        case kEveryNDays:
            occurs = context.repeatNames.everyDays(event.repeatDays);
            break;
        default:
            break;
    }
    // The clock comes first, then the date and the weekday, with the recurrence after a comma.
    return formatText(u"%s %s %s, %s", {clock, date, weekday, occurs});
}

}  // namespace orlavo
