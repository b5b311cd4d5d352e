// The action and occurrence summaries of an event, from a language file of the test's own.
#include "core/event_summary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/text.h"

namespace orlavo {
namespace {

// Builds the bytes of a language file: a 0xFEFF mark followed by each UTF-16 unit, written low
// byte first.
std::string languageFile(std::u16string_view text) {
    std::string bytes;
    auto put = [&bytes](char16_t c) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    };
    put(0xFEFF);
    for (const char16_t c : text) put(c);
    return bytes;
}

// A Default section holding every text the summaries below read, except a POWER_OFF text, so that
// case shows the fallback. The repeat lists are comma-separated, with entry n naming a period of n
// days or weeks. The day list has 32 entries, yet a 32-day period prints no name.
constexpr std::u16string_view kTexts =
    u"[Default]\n"
    u"DLG_CF_LIST_ON, Forward %s on\n"
    u"DLG_CF_LIST_OFF, Forward %s off\n"
    u"DLG_CF_NOREPLY, no reply\n"
    u"DLG_CF_BUSY, busy\n"
    u"DLG_CF_UNAVAIL, unreachable\n"
    u"DLG_CF_UNCOND, always\n"
    u"DLG_FM_LIST_ON, Flight mode on\n"
    u"DLG_FM_LIST_OFF, Flight mode off\n"
    u"DLG_BT_LIST_ON, Bluetooth on\n"
    u"DLG_BT_LIST_DISC, Bluetooth visible\n"
    u"DLG_BT_LIST_OFF, Bluetooth off\n"
    u"DLG_RESTART, Restart\n"
    u"DLG_GPRS_OFF, GPRS off\n"
    u"DLG_WIFI_LIST_ON, Wi-Fi on\n"
    u"DLG_WIFI_LIST_OFF, Wi-Fi off\n"
    u"LOUD_FORMAT, Loud 100%%\n"
    u"NORMAL_FORMAT, Device %d ringer %d\n"
    u"NORMAL_FORMAT_NORADIO, Device %d\n"
    u"VIBRATE_FORMAT, Vibrate\n"
    u"SILENT_FORMAT, Silent\n"
    u"DLG_OCCURS_ONCE, once\n"
    u"DLG_OCCURS_NEXT24H, within 24 hours\n"
    u"DLG_OCCURS_MONTHLY, monthly\n"
    u"DLG_OCCURS_YEARLY, yearly\n"
    u"DLG_REPEAT_DAYS, daily,every 2 days,d3,d4,d5,d6,d7,d8,d9,d10,d11,d12,d13,d14,d15,d16,d17,"
    u"d18,d19,d20,d21,d22,d23,d24,d25,d26,d27,d28,d29,d30,every 31 days,d32\n"
    u"DLG_REPEAT_WEEKS, weekly,w2,w3,w4,w5,w6,w7,w8,w9,every 10 weeks\n"
    u"MIDDLE_SUNDAY, Sun\n"
    u"MIDDLE_MONDAY, Mon\n"
    u"MIDDLE_TUESDAY, Tue\n"
    u"MIDDLE_WEDNESDAY, Wed\n"
    u"MIDDLE_THURSDAY, Thu\n"
    u"MIDDLE_FRIDAY, Fri\n"
    u"MIDDLE_SATURDAY, Sat\n";

class EventSummaryTest : public ::testing::Test {
  protected:
    // Parses text as a language file with no language, which takes the first Default section.
    // EXPECT_TRUE is used instead of ASSERT_TRUE because gtest's fatal assertions need a function
    // returning void.
    static StringTable load(std::u16string_view text) {
        StringTable table;
        EXPECT_TRUE(table.loadFromBytes(languageFile(text), std::nullopt));
        return table;
    }

    // Each test gets its own table, loaded from kTexts before its body runs.
    StringTable texts = load(kTexts);
};

// One action row: set fills in a fresh event, phone is copied into the context, and expected is
// the whole summary.
struct ActionCase {
    const char* name;
    std::function<void(ORVItem&)> set;
    bool phone;
    std::u16string_view expected;
};

// For CALL_FORWARD, actionParam 1 is on and 0 off, and cfReason 0 to 3 pick always, no reply, busy
// and unreachable; any other reason falls back to always. For FLIGHT_MODE, 0 reads on and 1 off.
// SWITCH_BT uses 0, 1 and 2 for off, on and visible, and SWITCH_WIFI uses 1 and 2 for on and off.
// An SMS summary is the recipient text as stored, and an unassigned action code gives <Error>.
TEST_F(EventSummaryTest, ActionSummaries) {
    const ActionCase cases[] = {
        {"forward on, unconditional",
         [](ORVItem& e) { e.actionType = CALL_FORWARD, e.actionParam = 1, e.cfReason = 0; }, true,
         u"Forward always on"},
        {"forward off, busy",
         [](ORVItem& e) { e.actionType = CALL_FORWARD, e.actionParam = 0, e.cfReason = 2; }, true,
         u"Forward busy off"},
        {"forward, unknown reason",
         [](ORVItem& e) { e.actionType = CALL_FORWARD, e.actionParam = 1, e.cfReason = 9; }, true,
         u"Forward always on"},
        {"forward, no reply",
         [](ORVItem& e) { e.actionType = CALL_FORWARD, e.actionParam = 1, e.cfReason = 1; }, true,
         u"Forward no reply on"},
        {"forward, unreachable",
         [](ORVItem& e) { e.actionType = CALL_FORWARD, e.actionParam = 1, e.cfReason = 3; }, true,
         u"Forward unreachable on"},
        {"sms", [](ORVItem& e) { e.actionType = SEND_SMS, e.phone = u"\"Ann\" <+4912>;+4913"; },
         true, u"\"Ann\" <+4912>;+4913"},
        {"sms without recipients", [](ORVItem& e) { e.actionType = SEND_SMS, e.phone.reset(); },
         true, u""},
        {"flight mode param 0", [](ORVItem& e) { e.actionType = FLIGHT_MODE, e.actionParam = 0; },
         true, u"Flight mode on"},
        {"flight mode param 1", [](ORVItem& e) { e.actionType = FLIGHT_MODE, e.actionParam = 1; },
         true, u"Flight mode off"},
        {"bluetooth on", [](ORVItem& e) { e.actionType = SWITCH_BT, e.actionParam = 1; }, true,
         u"Bluetooth on"},
        {"bluetooth visible", [](ORVItem& e) { e.actionType = SWITCH_BT, e.actionParam = 2; }, true,
         u"Bluetooth visible"},
        {"bluetooth off", [](ORVItem& e) { e.actionType = SWITCH_BT, e.actionParam = 0; }, true,
         u"Bluetooth off"},
        {"program full path",
         [](ORVItem& e) {
             // A program path is shortened to the text after its last backslash; empty parameters
             // still count as present.
             e.actionType = RUN_PROGRAM, e.program = u"\\Windows\\calc.exe", e.parameters = u"";
         },
         true, u"calc.exe"},
        {"program bare name",
         [](ORVItem& e) {
             e.actionType = RUN_PROGRAM, e.program = u"calc.exe", e.parameters = u"-x";
         },
         true, u"calc.exe"},
        {"program without parameters",
         [](ORVItem& e) {
             // Absent parameters, or an absent program in the next row, give <Error> even when the
             // other is set.
             e.actionType = RUN_PROGRAM, e.program = u"\\a.exe", e.parameters.reset();
         },
         true, u"<Error>"},
        {"program absent",
         [](ORVItem& e) { e.actionType = RUN_PROGRAM, e.program.reset(), e.parameters = u""; },
         true, u"<Error>"},
        {"restart", [](ORVItem& e) { e.actionType = RESTART; }, true, u"Restart"},
        {"power off (no text in this file)", [](ORVItem& e) { e.actionType = POWER_OFF; }, true,
         u"<undefined>"},
        {"gprs off", [](ORVItem& e) { e.actionType = GPRS_OFF; }, true, u"GPRS off"},
        {"wifi on", [](ORVItem& e) { e.actionType = SWITCH_WIFI, e.actionParam = 1; }, true,
         u"Wi-Fi on"},
        {"wifi off", [](ORVItem& e) { e.actionType = SWITCH_WIFI, e.actionParam = 2; }, true,
         u"Wi-Fi off"},
        {"loud on a phone",
         [](ORVItem& e) {
             // The low byte of volumeLevels is the device level and the high byte the ringer
             // level; device 5 and ringer 5 on a phone choose the Loud text.
             e.actionType = SWITCH_VOLUME, e.volumeMode = 0, e.volumeLevels = 0x0505;
         },
         true, u"Loud 100%"},
        {"device 5 ringer 4",
         [](ORVItem& e) {
             // A ringer below 5 picks the format that shows both numbers, here device 5 and ringer
             // 4.
             e.actionType = SWITCH_VOLUME, e.volumeMode = 0, e.volumeLevels = 0x0405;
         },
         true, u"Device 5 ringer 4"},
        {"device 5 without a phone",
         [](ORVItem& e) {
             // Without a phone, device level 5 gives Loud even though the ringer byte is 0.
             e.actionType = SWITCH_VOLUME, e.volumeMode = 0, e.volumeLevels = 0x0005;
         },
         false, u"Loud 100%"},
        {"device 3 without a phone",
         [](ORVItem& e) {
             // Without a phone, a device level below 5 uses the format with a single number, so
             // the ringer byte 5 does not appear.
             e.actionType = SWITCH_VOLUME, e.volumeMode = 0, e.volumeLevels = 0x0503;
         },
         false, u"Device 3"},
        {"vibrate", [](ORVItem& e) { e.actionType = SWITCH_VOLUME, e.volumeMode = 1; }, true,
         u"Vibrate"},
        {"silent", [](ORVItem& e) { e.actionType = SWITCH_VOLUME, e.volumeMode = 2; }, true,
         u"Silent"},
        {"volume mode 3", [](ORVItem& e) { e.actionType = SWITCH_VOLUME, e.volumeMode = 3; }, true,
         u""},
        {"unassigned code", [](ORVItem& e) { e.actionType = 9; }, true, u"<Error>"},
    };
    // Each row gets a fresh context and a default-constructed event, so fields a row does not set
    // keep their defaults. volumeMode 1 and 2 read Vibrate and Silent, and mode 3 gives an empty
    // summary.
    for (const ActionCase& c : cases) {
        SummaryContext context(texts);
        context.phone = c.phone;
        ORVItem event;
        c.set(event);
        EXPECT_EQ(ce::toUtf8(actionSummary(event, context)), ce::toUtf8(c.expected)) << c.name;
    }
}

// One occurrence row: next is the time of the next occurrence handed to the summary. A value of 0,
// as in the last row, yields "---" whatever the occurrence type.
struct OccurrenceCase {
    const char* name;
    std::function<void(ORVItem&)> set;
    ce::FileTime next;
    std::u16string_view expected;
};

// A summary is the time without seconds, the date with a two-digit year, the short weekday name, a
// comma and the occurrence text. A snoozed event (snoozeCount 1) shows the seconds as well. Repeat
// names are taken from the lists by count; a count with no usable entry, or an unknown occurrence
// type, leaves the text after the comma empty.
TEST_F(EventSummaryTest, OccurrenceSummaries) {
    // Tuesday 3 March 2026 07:05:09; Sunday 20 December 2009 13:45.
    const ce::FileTime tuesday = *ce::makeFileTime(2026, 3, 3, 7, 5, 9);
    const ce::FileTime sunday = *ce::makeFileTime(2009, 12, 20, 13, 45);
    const OccurrenceCase cases[] = {
        {"once", [](ORVItem& e) { e.occurrenceType = kOnce; }, tuesday,
         u"7:05 AM 3/3/26 Tue, once"},
        {"snoozed: seconds", [](ORVItem& e) { e.occurrenceType = kOnce, e.snoozeCount = 1; },
         tuesday, u"7:05:09 AM 3/3/26 Tue, once"},
        {"next 24 hours", [](ORVItem& e) { e.occurrenceType = kNext24Hours; }, sunday,
         u"1:45 PM 12/20/09 Sun, within 24 hours"},
        {"monthly", [](ORVItem& e) { e.occurrenceType = kMonthly; }, sunday,
         u"1:45 PM 12/20/09 Sun, monthly"},
        {"yearly", [](ORVItem& e) { e.occurrenceType = kYearly; }, sunday,
         u"1:45 PM 12/20/09 Sun, yearly"},
        {"every day", [](ORVItem& e) { e.occurrenceType = kEveryNDays, e.repeatDays = 1; }, sunday,
         u"1:45 PM 12/20/09 Sun, daily"},
        {"every 31 days", [](ORVItem& e) { e.occurrenceType = kEveryNDays, e.repeatDays = 31; },
         sunday, u"1:45 PM 12/20/09 Sun, every 31 days"},
        {"every 32 days: no name",
         [](ORVItem& e) { e.occurrenceType = kEveryNDays, e.repeatDays = 32; }, sunday,
         u"1:45 PM 12/20/09 Sun, "},
        {"every week", [](ORVItem& e) { e.occurrenceType = kWeekly, e.repeatWeeks = 1; }, sunday,
         u"1:45 PM 12/20/09 Sun, weekly"},
        {"every 10 weeks", [](ORVItem& e) { e.occurrenceType = kWeekly, e.repeatWeeks = 10; },
         sunday, u"1:45 PM 12/20/09 Sun, every 10 weeks"},
        {"unknown type", [](ORVItem& e) { e.occurrenceType = 16; }, sunday,
         u"1:45 PM 12/20/09 Sun, "},
        {"no answer from the engine", [](ORVItem& e) { e.occurrenceType = kWeekly; }, 0, u"---"},
    };
    for (const OccurrenceCase& c : cases) {
        SummaryContext context(texts);
        // From M/d/yyyy and h:mm:ss tt the derived formats are M/d/yy and h:mm tt, which produce
        // the 3/3/26 and 1:45 PM seen in the rows.
        context.formats = deriveLocaleFormats(u"M/d/yyyy", u"h:mm:ss tt");
        ORVItem event;
        c.set(event);
        EXPECT_EQ(ce::toUtf8(occurrenceSummary(event, c.next, context)), ce::toUtf8(c.expected))
            << c.name;
    }
}

TEST_F(EventSummaryTest, RepeatNamesAreCutAndPaddedEntries) {
    const std::u16string longEntry(300, u'x');
    const StringTable table = load(u"[Default]\nDLG_REPEAT_WEEKS, one," + longEntry + u",three\n");
    // RepeatNames splits each repeat list into entries numbered from 1.
    const RepeatNames names(table);
    EXPECT_EQ(names.everyWeeks(1), u"one");
    // The 300-character entry comes back cut to 259 characters.
    EXPECT_EQ(names.everyWeeks(2), std::u16string(259, u'x'));
    EXPECT_EQ(names.everyWeeks(3), u"three");
    EXPECT_EQ(names.everyWeeks(4), u"");            // missing at the end
    EXPECT_EQ(names.everyWeeks(11), u"");           // beyond the table
    EXPECT_EQ(names.everyDays(1), u"<undefined>");  // the key is missing: its one entry
    EXPECT_EQ(names.everyDays(2), u"");
}

}  // namespace
}  // namespace orlavo
