// agenda against dates worked out by hand from the calendar for every rule, and against the
// times `next --count` gives for the same event: 29 February, month ends, the n-th workday and
// weekend day, the twelve months the monthly rule searches, skipped occurrences.
#include <gtest/gtest.h>

#include <vector>

#include "cli/text_table.h"
#include "cli_test_support.h"
#include "platform/store/clock.h"
#include "rule_cases.h"
#include "terminal_run.h"

namespace orlavo::test {
namespace {

class Agenda : public ::testing::Test {
  protected:
    void SetUp() override { saveStore(store, ruleCaseEvents()); }

    TempFolder folder;
    std::filesystem::path store = folder.path() / "storage.dat";
};

TEST_F(Agenda, EveryRuleGivesTheDatesOfTheCalendarAndAgreesWithNext) {
    std::uint32_t uid = 1;
    for (const RuleCase& c : ruleCases()) {
        const std::string uidText = std::to_string(uid++);
        SCOPED_TRACE(std::string(c.name) + " (uid " + uidText + ")");
        const auto result = runCtl({"agenda", "--store", store.string(), "--uid", uidText, "--from",
                                    c.from, "--days", std::to_string(c.days), "--json"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto entries = result.json();
        ASSERT_TRUE(entries.is_array());
        std::vector<std::string> shown;
        // What `next` lists: the skipped occurrence left out, except that of a once or
        // next-24-hours event, which the event list keeps showing (the runner passes it over).
        std::vector<ce::FileTime> listed;
        for (const auto& entry : entries) {
            EXPECT_EQ(entry.at("uid").get<std::uint32_t>(), uid - 1);
            EXPECT_EQ(entry.at("what"), "GPRS off");
            const auto time = entry.at("time").get<ce::FileTime>();
            const bool skipped = entry.at("skipped").get<bool>();
            shown.push_back((skipped ? "!" : "") + ce::formatDeviceTime(time));
            const auto type = entry.at("occurrenceType").get<std::uint32_t>();
            if (!skipped || type == kOnce || type == kNext24Hours) listed.push_back(time);
        }
        std::vector<std::string> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(shown, expected);

        // The times that are not skipped are the times `next --count` gives, cut at the window.
        const auto next = runCtl({"next", "--store", store.string(), "--uid", uidText, "--at",
                                  c.from, "--count", std::to_string(listed.size() + 1), "--json"});
        ASSERT_EQ(next.exitCode, 0) << next.err;
        const ce::FileTime from = at(c.from);
        const ce::FileTime until = from + static_cast<ce::FileTime>(c.days) * ce::kTicksPerDay;
        std::vector<ce::FileTime> nextTimes;
        const auto nextJson = next.json();
        for (const auto& time : nextJson.at("next")) {
            const auto t = time.get<ce::FileTime>();
            if (t >= from && t < until) nextTimes.push_back(t);
        }
        // A rule without a date ahead makes `next` answer the stored time; it is no occurrence.
        if (!c.expected.empty()) {
            EXPECT_EQ(listed, nextTimes);
        }
    }
}

TEST_F(Agenda, AllEventsInTimeOrderThenUid) {
    const auto result =
        runCtl({"agenda", "--store", store.string(), "--from", kRef, "--days", "2", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::pair<std::string, std::uint32_t>> shown;
    for (const auto& entry : result.json()) {
        shown.emplace_back(ce::formatDeviceTime(entry.at("time").get<ce::FileTime>()),
                           entry.at("uid").get<std::uint32_t>());
    }
    // Worked out from the table: uids 1 (once), 3 (once, skipped), 5 (every day), 4 (next 24
    // hours), 6 (every 3 days), 14 (day before the last), 20 (fourth Tuesday), 23 (20th workday).
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"2009-04-27 11:00:00", 5}, {"2009-04-28 08:00:00", 4},  {"2009-04-28 09:00:00", 1},
        {"2009-04-28 09:00:00", 3}, {"2009-04-28 09:00:00", 20}, {"2009-04-28 09:00:00", 23},
        {"2009-04-28 09:15:30", 6}, {"2009-04-28 11:00:00", 5},  {"2009-04-29 09:00:00", 14},
    };
    EXPECT_EQ(shown, expected);
}

TEST_F(Agenda, RefusesAWindowBeyondTheRulesAndBadValues) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"--days", "367"}, 1, "--days takes 1 to 366"},
        {{"--days", "0"}, 1, "--days takes 1 to 366"},
        {{"--from", "2009-04-31 10:00"}, 1, "--from takes"},
        {{"--uid", "999"}, 1, "no event with uid 999"},
        {{"--uid", "x"}, 1, "--uid takes"},
        {{"stray"}, 2, "unexpected argument 'stray' for 'agenda'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"agenda", "--store", store.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        const auto result = runCtl(args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    const auto longest =
        runCtl({"agenda", "--store", store.string(), "--from", kRef, "--days", "366", "--json"});
    EXPECT_EQ(longest.exitCode, 0) << longest.err;
}

TEST_F(Agenda, ReadableLinesFitTheTerminalAndMarkTheSkipped) {
    const std::vector<std::string> args = {"agenda", "--store", store.string(), "--from", kRef,
                                           "--days", "14"};
    const auto piped = runCtl(args);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);
    EXPECT_NE(piped.out.find("occurrences from Mon 2009-04-27 10:30:15 for 14 days:\n"),
              std::string::npos)
        << piped.out;
    // Each skipped occurrence in its place, marked: uids 8 and 9 are both on Mondays at 09:00,
    // 9 with its next occurrence skipped.
    const auto linesAt = [&](const std::string& time) {
        std::vector<std::string> lines;
        for (std::size_t start = piped.out.find("\n" + time + " "); start != std::string::npos;
             start = piped.out.find("\n" + time + " ", start + 1)) {
            lines.push_back(
                piped.out.substr(start + 1, piped.out.find('\n', start + 1) - start - 1));
        }
        return lines;
    };
    const auto first = linesAt("Mon 2009-05-04 09:00");
    ASSERT_EQ(first.size(), 2u) << piped.out;
    EXPECT_NE(first[0].find(" in 6 d 22 h "), std::string::npos) << first[0];
    EXPECT_TRUE(first[0].ends_with(" 8    GPRS off")) << first[0];
    EXPECT_TRUE(first[1].ends_with(" 9    skipped: GPRS off")) << first[1];
    // The week after, uid 9 runs again (beside 8 and 10).
    const auto second = linesAt("Mon 2009-05-11 09:00");
    ASSERT_EQ(second.size(), 3u) << piped.out;
    EXPECT_TRUE(second[1].ends_with(" 9    GPRS off")) << second[1];
    for (const unsigned short columns : {80, 200}) {
        SCOPED_TRACE(columns);
        const auto shown = runCtlOnTerminal(args, columns);
        ASSERT_EQ(shown.exitCode, 0) << shown.out;
        EXPECT_NE(shown.out.find('\x1b'), std::string::npos);
        const std::string plain = withoutColour(shown.out);
        std::size_t start = 0;
        while (start < plain.size()) {
            const std::size_t end = plain.find('\n', start);
            const std::string line = plain.substr(start, end - start);
            EXPECT_LE(orlavo::cli::displayWidth(line), columns) << line;
            start = end == std::string::npos ? plain.size() : end + 1;
        }
        if (columns == 200) {
            EXPECT_EQ(plain, piped.out);
        }
    }
    const auto nothing = runCtl(
        {"agenda", "--store", store.string(), "--uid", "17", "--from", kRef, "--days", "366"});
    EXPECT_EQ(nothing.out, "Nothing to do from Mon 2009-04-27 10:30:15 for 366 days.\n");
    const auto off = runCtl({"agenda", "--store", store.string(), "--uid", "33", "--days", "1"});
    EXPECT_NE(off.out.find(" (event 33 is off).\n"), std::string::npos) << off.out;
}

}  // namespace
}  // namespace orlavo::test
