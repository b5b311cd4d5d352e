// export --ics read back by an independent iCalendar reader (Python's icalendar with
// recurring_ical_events): over the year ahead it expands to exactly the occurrences agenda gives,
// for every rule, 29 February, month ends and the n-th workday and weekend day among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "cli_test_support.h"
#include "platform/store/clock.h"
#include "rule_cases.h"

namespace orlavo::test {
namespace {

using nlohmann::json;

class IcsExport : public ::testing::Test {
  protected:
    void SetUp() override {
        auto events = ruleCaseEvents();
        // A pending repetition off the rule's times (every 2 days at 07:45, snoozed to 12:00).
        ORVItem snoozed = record(static_cast<std::uint32_t>(events.size() + 1));
        snoozed.occurrenceType = kEveryNDays;
        snoozed.eventTime = at("2009-04-20 07:45:00");
        snoozed.repeatDays = 2;
        snoozed.startDate = at("2009-04-20 00:00:00");
        snoozed.snoozeCount = 1;
        snoozed.snoozeTime = at("2009-04-27 12:00:00");
        snoozed.actionType = SWITCH_WIFI;
        snoozed.actionParam = 1;
        events.push_back(snoozed);
        // An SMS whose recipients and text hold what iCalendar escapes.
        ORVItem sms = record(static_cast<std::uint32_t>(events.size() + 1));
        sms.eventTime = at("2009-04-29 18:00:00");
        sms.phone = u"+49 170 5550101;\"Berg, Anna\" <555>";
        sms.smsText = u"Dinner; at 8, ok?\nBring wine \\o/";
        events.push_back(sms);
        // Every day of the week every third week, its next occurrence skipped.
        ORVItem weekly = record(static_cast<std::uint32_t>(events.size() + 1));
        weekly.occurrenceType = kWeekly;
        weekly.eventTime = at("2009-04-01 06:00:00");
        weekly.weekDays = 127;
        weekly.repeatWeeks = 3;
        weekly.startDate = at("2009-04-01 00:00:00");
        weekly.skipNext = 1;
        weekly.actionType = RESTART;
        events.push_back(weekly);
        saveStore(store, events);
    }

    // The reader's view of the export from `from`, and agenda's occurrences for the same year.
    struct ReadBack {
        json calendar;
        json agenda;
        std::string warnings;
    };
    ReadBack readBack(const char* from) {
        const auto exported =
            runCtl({"export", "--ics", "--store", store.string(), "--from", from});
        EXPECT_EQ(exported.exitCode, 0) << exported.err;
        const auto file = folder.path() / "schedule.ics";
        std::ofstream(file, std::ios::binary) << exported.out;

        const ce::FileTime start = at(from);
        const ce::FileTime until = start + 366 * ce::kTicksPerDay;
        const auto read = runProgram({ICS_READER_PYTHON, ICS_READER_SCRIPT, file.string(), from,
                                      ce::formatDeviceTime(until)},
                                     folder.path());
        EXPECT_EQ(read.exitCode, 0) << read.err;
        const auto agenda = runCtl(
            {"agenda", "--store", store.string(), "--from", from, "--days", "366", "--json"});
        EXPECT_EQ(agenda.exitCode, 0) << agenda.err;
        return {json::parse(read.out, nullptr, false), agenda.json(), exported.err};
    }

    TempFolder folder;
    std::filesystem::path store = folder.path() / "storage.dat";
};

TEST_F(IcsExport, TheReaderExpandsTheYearToTheAgenda) {
    for (const char* from : {kRef, "2011-06-01 00:00:00"}) {
        SCOPED_TRACE(from);
        const ReadBack back = readBack(from);
        ASSERT_FALSE(back.calendar.is_discarded());
        std::vector<std::pair<std::string, std::string>> expected;
        std::map<std::string, std::string> what;
        for (const auto& entry : back.agenda) {
            const std::string uid = "orlavo-event-" + std::to_string(entry.at("uid").get<int>());
            what[uid] = entry.at("what").get<std::string>();
            if (entry.at("skipped").get<bool>()) continue;
            expected.emplace_back(uid, ce::formatDeviceTime(entry.at("time").get<ce::FileTime>()));
        }
        std::vector<std::pair<std::string, std::string>> read;
        for (const auto& occurrence : back.calendar.at("occurrences")) {
            read.emplace_back(occurrence.at(0).get<std::string>(),
                              occurrence.at(1).get<std::string>());
        }
        // The reader orders by time and then by the UID's text.
        std::sort(read.begin(), read.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(read, expected);
        ASSERT_GT(expected.size(), 100u);
        for (const auto& [uid, event] : back.calendar.at("events").items()) {
            SCOPED_TRACE(uid);
            EXPECT_TRUE(event.at("floating").get<bool>());
            if (what.contains(uid)) {
                EXPECT_EQ(event.at("summary"), what[uid]);
            }
        }
    }
}

TEST_F(IcsExport, RulesIcalendarCanSayAreRulesTheOthersDates) {
    const ReadBack back = readBack(kRef);
    ASSERT_FALSE(back.calendar.is_discarded());
    const json& events = back.calendar.at("events");
    const auto event = [&](int uid) { return events.at("orlavo-event-" + std::to_string(uid)); };
    const auto rule = [&](int uid) { return event(uid).at("rrule").get<std::string>(); };
    const auto has = [](const std::string& text, const char* part) {
        return text.find(part) != std::string::npos;
    };
    // uids as in the table of rule cases.
    EXPECT_TRUE(event(1).at("rrule").is_null());
    EXPECT_EQ(event(3).at("exdates"), 1);  // a skipped once event
    EXPECT_TRUE(has(rule(6), "FREQ=DAILY") && has(rule(6), "INTERVAL=3")) << rule(6);
    EXPECT_EQ(event(6).at("dtstart"), "2009-04-28 09:15:30");
    EXPECT_TRUE(has(rule(9), "FREQ=WEEKLY") && has(rule(9), "BYDAY=MO")) << rule(9);
    EXPECT_EQ(event(9).at("exdates"), 1);
    EXPECT_TRUE(has(rule(10), "INTERVAL=2") && has(rule(10), "BYDAY=MO,FR")) << rule(10);
    EXPECT_EQ(event(10).at("dtstart"), "2009-05-01 09:00:00");
    EXPECT_TRUE(has(rule(12), "FREQ=MONTHLY") && has(rule(12), "BYMONTHDAY=31")) << rule(12);
    EXPECT_TRUE(has(rule(13), "BYMONTHDAY=-1")) << rule(13);
    EXPECT_TRUE(has(rule(15), "BYMONTHDAY=-4")) << rule(15);
    EXPECT_TRUE(has(rule(16), "BYMONTH=2;") || has(rule(16), "BYMONTH=2\n") ||
                rule(16).ends_with("BYMONTH=2"))
        << rule(16);
    EXPECT_TRUE(has(rule(20), "BYDAY=4TU")) << rule(20);
    EXPECT_TRUE(has(rule(21), "BYDAY=-1MO")) << rule(21);
    // The n-th workday and weekend day: dates over the year.
    EXPECT_TRUE(event(24).at("rrule").is_null());
    EXPECT_EQ(event(24).at("dtstart"), "2009-07-31 09:00:00");
    EXPECT_EQ(event(24).at("rdates"), 2);
    EXPECT_TRUE(event(29).at("rrule").is_null());
    EXPECT_EQ(event(29).at("exdates"), 1);
    // 29 February yearly: the rule from the next leap year on, beyond the year ahead.
    EXPECT_TRUE(has(rule(32), "FREQ=YEARLY")) << rule(32);
    EXPECT_EQ(event(32).at("dtstart"), "2012-02-29 09:00:00");
    // The pending repetition is a date of its own beside the rule.
    EXPECT_EQ(event(34).at("rdates"), 1);
    const json sms = event(35);
    EXPECT_EQ(
        sms.at("summary"),
        "SMS to +49 170 5550101;\"Berg, Anna\" <555>: \"Dinner; at 8, ok?\nBring wine \\o/\"");
    // Left out, and said so: off, passed, and rules without a date in the months they search.
    for (const int uid : {2, 17, 18, 33}) {
        EXPECT_FALSE(events.contains("orlavo-event-" + std::to_string(uid))) << uid;
    }
    EXPECT_NE(back.warnings.find("event 17 is left out"), std::string::npos) << back.warnings;
    EXPECT_EQ(back.warnings.find("event 33"), std::string::npos) << back.warnings;
}

}  // namespace
}  // namespace orlavo::test
