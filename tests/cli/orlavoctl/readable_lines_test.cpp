// The readable lines of list and active for a dozen events of every kind: each line's state, next
// run and distance; the width of a terminal kept, piped output whole, colour only on a terminal.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/text_table.h"
#include "cli_test_support.h"
#include "terminal_run.h"

namespace orlavo::test {
namespace {

// Monday 27 April 2009, 10:30:15.
constexpr const char* kNow = "2009-04-27 10:30:15";
const std::u16string kLongText =
    u"Please remember to bring the signed contract and both keys to the office tomorrow";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string lineOfUid(const std::string& text, const std::string& uid) {
    for (const auto& line : linesOf(text)) {
        if (line.rfind(uid + " ", 0) == 0) return line;
    }
    return {};
}

class ReadableLines : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<ORVItem> events;
        ORVItem once = record(1);  // tomorrow 09:00, a long SMS
        once.eventTime = at("2009-04-28 09:00:00");
        once.phone = u"+4915550100";
        once.smsText = kLongText;
        events.push_back(once);

        ORVItem past = record(2);  // a once event a week ago
        past.eventTime = at("2009-04-20 09:00:00");
        past.actionType = RESTART;
        events.push_back(past);

        ORVItem soon = record(3);  // next 24 hours, in half an hour
        soon.occurrenceType = kNext24Hours;
        soon.eventTime = at("2009-04-27 11:00:00");
        soon.actionType = SWITCH_WIFI;
        soon.actionParam = 1;
        events.push_back(soon);

        ORVItem everyDays = record(4);
        everyDays.occurrenceType = kEveryNDays;
        everyDays.eventTime = at("2009-04-10 09:15:30");
        everyDays.repeatDays = 3;
        everyDays.startDate = at("2009-04-10 00:00:00");
        everyDays.actionType = RUN_PROGRAM;
        everyDays.program = u"\\Windows\\app.exe";
        everyDays.parameters = u"";
        events.push_back(everyDays);

        ORVItem skipped = record(5);  // Mondays 09:00, the next one skipped
        skipped.occurrenceType = kWeekly;
        skipped.eventTime = at("2009-04-06 09:00:00");
        skipped.weekDays = 1;
        skipped.startDate = at("2009-04-06 09:00:00");
        skipped.skipNext = 1;
        skipped.actionType = RESTART;
        events.push_back(skipped);

        ORVItem monthly = record(6);  // the fourth Tuesday
        monthly.occurrenceType = kMonthly;
        monthly.eventTime = at("2009-04-01 09:00:00");
        monthly.monthlyType = kByWeekday;
        monthly.weekOrdinal = 3;
        monthly.weekDay = 2;
        monthly.actionType = SWITCH_VOLUME;
        monthly.volumeMode = kVolumeNormal;
        monthly.volumeLevels = 0x0405;
        events.push_back(monthly);

        ORVItem never = record(7);  // 30 February: no date in any month the rules search
        never.occurrenceType = kMonthly;
        never.eventTime = at("2009-01-01 07:00:00");
        never.months = 2;
        never.monthlyType = kByDay;
        never.monthlyDay = 30;
        never.actionType = POWER_OFF;
        events.push_back(never);

        ORVItem yearly = record(8);
        yearly.occurrenceType = kYearly;
        yearly.eventTime = at("2008-12-24 18:00:00");
        yearly.actionType = GPRS_OFF;
        events.push_back(yearly);

        ORVItem off = record(9);
        off.occurrenceType = kWeekly;
        off.eventTime = at("2009-04-06 11:00:00");
        off.weekDays = 1;  // Mondays, so today
        off.startDate = at("2009-04-06 11:00:00");
        off.enabled = 0;
        off.actionType = GPRS_OFF;
        events.push_back(off);

        ORVItem snoozed = record(10);  // past once event snoozed to Wednesday noon
        snoozed.eventTime = at("2009-04-20 09:00:00");
        snoozed.snoozeTime = at("2009-04-29 12:00:00");
        snoozed.snoozeCount = 1;
        snoozed.actionType = FLIGHT_MODE;
        events.push_back(snoozed);

        ORVItem forward = record(11);
        forward.occurrenceType = kWeekly;
        forward.eventTime = at("2009-04-06 18:30:00");
        forward.weekDays = 0x1F;
        forward.startDate = at("2009-04-06 18:30:00");
        forward.actionType = CALL_FORWARD;
        forward.actionParam = 1;
        forward.cfReason = kForwardNoReply;
        forward.phone = u"5551234";
        events.push_back(forward);

        ORVItem bluetooth = record(12);
        bluetooth.eventTime = at("2009-05-01 08:00:00");
        bluetooth.actionType = SWITCH_BT;
        bluetooth.actionParam = 2;
        events.push_back(bluetooth);
        saveStore(device.storeFile(), events);
    }

    TestDevice device{at(kNow)};
};

// Each event's state, next run and distance, as every readable list shows them.
struct LineCase {
    const char* uid;
    const char* state;
    const char* next;
    const char* left;
};
const LineCase kLineCases[] = {
    {"1", "on", "Tue 2009-04-28 09:00", "in 22 h 29 min"},
    {"2", "past", "Mon 2009-04-20 09:00", "7 d 1 h ago"},
    {"3", "on", "Mon 2009-04-27 11:00", "in 29 min"},
    {"4", "on", "Tue 2009-04-28 09:15:30", "in 22 h 45 min"},
    {"5", "skip next", "Mon 2009-05-11 09:00", "in 13 d 22 h"},
    {"6", "on", "Tue 2009-04-28 09:00", "in 22 h 29 min"},
    {"7", "on", "none", "no date ahead"},
    {"8", "on", "Thu 2009-12-24 18:00", "in 241 d 7 h"},
    {"9", "off", "Mon 2009-04-27 11:00", "in 29 min"},
    {"10", "on, snoozed", "Wed 2009-04-29 12:00", "in 2 d 1 h"},
    {"11", "on", "Mon 2009-04-27 18:30", "in 7 h 59 min"},
    {"12", "on", "Fri 2009-05-01 08:00", "in 3 d 21 h"},
};

// The columns are two blanks apart: each field stands whole between them, however narrow.
void expectWholeFields(const std::string& text) {
    for (const auto& c : kLineCases) {
        SCOPED_TRACE(c.uid);
        const std::string line = lineOfUid(text, c.uid);
        ASSERT_FALSE(line.empty()) << text;
        for (const char* field : {c.state, c.next, c.left}) {
            EXPECT_NE(line.find(std::string("  ") + field + "  "), std::string::npos)
                << field << "\n"
                << line;
        }
    }
}

TEST_F(ReadableLines, EachEventShowsItsStateNextRunAndDistance) {
    const auto piped = runCtl({"list", "--device", device.dir()});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out.find('\x1b'), std::string::npos) << "colour in piped output";
    expectWholeFields(piped.out);
}

TEST_F(ReadableLines, TerminalWidthColourAndPipedOutput) {
    const auto piped = runCtl({"list", "--device", device.dir()});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    // The SMS text is shortened, piped or not; --wide shows it whole.
    EXPECT_EQ(piped.out.find("office tomorrow"), std::string::npos) << piped.out;
    const auto wide = runCtl({"list", "--device", device.dir(), "--wide"});
    EXPECT_NE(wide.out.find("office tomorrow"), std::string::npos) << wide.out;

    struct Case {
        unsigned short columns;
        bool noColor;
        bool wide;
    };
    const Case cases[] = {{80, false, false},
                          {80, true, false},
                          {200, false, false},
                          {200, true, false},
                          {80, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + (c.noColor ? " NO_COLOR" : "") +
                     (c.wide ? " --wide" : ""));
        std::vector<std::string> args = {"list", "--device", device.dir()};
        if (c.wide) args.push_back("--wide");
        const auto shown = runCtlOnTerminal(args, c.columns, c.noColor);
        ASSERT_EQ(shown.exitCode, 0) << shown.out;
        EXPECT_EQ(shown.out.find('\x1b') != std::string::npos, !c.noColor) << shown.out;
        const std::string plain = withoutColour(shown.out);
        if (c.wide) {
            EXPECT_EQ(plain, wide.out);
            continue;
        }
        std::size_t longest = 0;
        for (const auto& line : linesOf(plain)) {
            longest = std::max(longest, orlavo::cli::displayWidth(line));
        }
        EXPECT_LE(longest, c.columns) << plain;
        // Wide enough, the terminal shows what a pipe shows.
        if (c.columns == 200) {
            EXPECT_EQ(plain, piped.out);
        }
        // Narrow, the uid, state, next run and distance still stand whole.
        expectWholeFields(plain);
    }
}

TEST_F(ReadableLines, ActiveShowsTheSameLinesInFiringOrder) {
    const auto shown = runCtlOnTerminal({"active", "--device", device.dir()}, 80, true);
    ASSERT_EQ(shown.exitCode, 0) << shown.out;
    std::vector<std::string> uids;
    for (const auto& line : linesOf(shown.out)) {
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            uids.push_back(line.substr(0, line.find(' ')));
        }
        EXPECT_LE(orlavo::cli::displayWidth(line), 80u) << line;
    }
    // Enabled events with a time ahead, soonest first (uid breaks ties).
    EXPECT_EQ(uids, (std::vector<std::string>{"3", "11", "1", "6", "4", "10", "12", "5", "8"}))
        << shown.out;
}

TEST(NextInWords, ARuleWithoutADateSaysSoInsteadOfAStoredTime) {
    TempFolder folder;
    const auto store = folder.path() / "storage.dat";
    ORVItem never = record(1);
    never.occurrenceType = kMonthly;
    never.eventTime = at("2009-01-01 07:00:00");
    never.months = 2;
    never.monthlyDay = 30;
    ORVItem leap = never;  // 29 February, searched from a year with none in the next twelve months
    leap.uid = 2;
    leap.monthlyDay = 29;
    saveStore(store, {never, leap});
    for (const char* uid : {"1", "2"}) {
        SCOPED_TRACE(uid);
        const auto shown = runCtl({"next", "--store", store.string(), "--uid", uid, "--at", kNow});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_NE(shown.out.find("No occurrence: the rule gives no date"), std::string::npos)
            << shown.out;
        EXPECT_EQ(shown.out.find("2009-01-01 07:00:00"), shown.out.find("(stored time ") + 13)
            << shown.out;
        // The fixed JSON form stays as it was: the stored time.
        const auto json =
            runCtl({"next", "--store", store.string(), "--uid", uid, "--at", kNow, "--json"});
        EXPECT_EQ(json.json().at("next"), nlohmann::json({at("2009-01-01 07:00:00")}));
    }
}

}  // namespace
}  // namespace orlavo::test
