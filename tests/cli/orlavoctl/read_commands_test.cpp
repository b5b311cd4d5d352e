// list, active and next on a store file written by the core's list save: the JSON exactly as
// scripts rely on it, and the readable forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_test_support.h"

namespace orlavo::test {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The reference of every case: Monday 27 April 2009, 10:30:15.
constexpr const char* kAt = "2009-04-27 10:30:15";

class ReadCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // Store order differs from uid order so that the active set's tie-break shows.
        ORVItem monthly = record(4);  // fourth Tuesday: 28 April 09:00
        monthly.occurrenceType = kMonthly;
        monthly.eventTime = at("2009-04-01 09:00:00");
        monthly.monthlyType = kByWeekday;
        monthly.weekOrdinal = 3;
        monthly.weekDay = 2;
        monthly.actionType = SWITCH_VOLUME;
        monthly.volumeMode = kVolumeNormal;
        monthly.volumeLevels = 0x0405;

        ORVItem once = record(2);  // 28 April 09:00, the same time as uid 4
        once.eventTime = at("2009-04-28 09:00:00");
        once.weekDays = 0;
        once.phone = u"+4915550100;\"Ann\" <555>";
        once.smsText = u"Grüße";
        once.smsConfirm = 1;

        ORVItem weekly = record(1);  // Mondays 09:00: 4 May; skipped, 11 May
        weekly.occurrenceType = kWeekly;
        weekly.eventTime = at("2009-04-06 09:00:00");
        weekly.weekDays = 1;
        weekly.startDate = at("2009-04-06 09:00:00");
        weekly.skipNext = 1;
        weekly.actionType = RESTART;

        ORVItem everyDays = record(3);  // every 3 days from 10 April at 09:15:30: 28 April
        everyDays.occurrenceType = kEveryNDays;
        everyDays.eventTime = at("2009-04-10 09:15:30");
        everyDays.repeatDays = 3;
        everyDays.startDate = at("2009-04-10 00:00:00");
        everyDays.actionType = RUN_PROGRAM;
        everyDays.program = u"\\Windows\\app.exe";
        everyDays.parameters = u"";

        ORVItem disabled = record(5);
        disabled.occurrenceType = kWeekly;
        disabled.eventTime = at("2009-04-06 11:00:00");
        disabled.enabled = 0;
        disabled.actionType = GPRS_OFF;

        ORVItem snoozed = record(6);  // past once event, snoozed to 29 April 12:00
        snoozed.eventTime = at("2009-04-20 09:00:00");
        snoozed.snoozeTime = at("2009-04-29 12:00:00");
        snoozed.snoozeCount = 1;
        snoozed.actionType = SWITCH_WIFI;
        snoozed.actionParam = 1;

        ORVItem never = record(7);  // no time at all
        never.eventTime = ce::kNoTime;
        never.actionType = SWITCH_BT;
        never.actionParam = 2;

        saveStore(store, {monthly, once, weekly, everyDays, disabled, snoozed, never});
    }

    TempFolder folder;
    std::filesystem::path store = folder.path() / "storage.dat";
};

TEST_F(ReadCommands, ListJsonHasEveryFieldOfEveryRecordInStoreOrder) {
    const auto result = runCtl({"list", "--store", store.string(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto records = ordered_json::parse(result.out);
    ASSERT_TRUE(records.is_array());
    std::vector<std::uint32_t> uids;
    for (const auto& item : records) uids.push_back(item.at("uid").get<std::uint32_t>());
    EXPECT_EQ(uids, (std::vector<std::uint32_t>{4, 2, 1, 3, 5, 6, 7}));

    // One record in full, fields in the record's order; strings as UTF-8.
    const ordered_json expected = {
        {"uid", 2},           {"occurrenceType", 2},   {"eventTime", at("2009-04-28 09:00:00")},
        {"weekDays", 0},      {"enabled", 1},          {"skipNext", 0},
        {"snoozeTime", 0},    {"snoozeSpare", 0},      {"snoozeCount", 0},
        {"months", 4095},     {"monthlyType", 0},      {"monthlyDay", 1},
        {"weekOrdinal", 0},   {"weekDay", 1},          {"repeatWeeks", 1},
        {"repeatDays", 1},    {"startDate", 0},        {"actionType", 1},
        {"actionParam", 0},   {"cfReason", 0},         {"cfNoReplyDelay", 3},
        {"smsConfirm", 1},    {"volumeLevels", 771},   {"volumeMode", 0},
        {"program", nullptr}, {"parameters", nullptr}, {"phone", "+4915550100;\"Ann\" <555>"},
        {"smsText", "Grüße"}};
    EXPECT_EQ(records.at(1), expected);
    for (const auto& item : records) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : item.items()) keys.push_back(key);
        std::vector<std::string> expectedKeys;
        for (const auto& [key, value] : expected.items()) expectedKeys.push_back(key);
        EXPECT_EQ(keys, expectedKeys);
    }

    // Values that only other records show: signed fields, none as null, present empty strings.
    EXPECT_EQ(records.at(0).at("weekOrdinal"), 3);
    EXPECT_EQ(records.at(0).at("volumeLevels"), 0x0405);
    EXPECT_EQ(records.at(2).at("skipNext"), 1);
    EXPECT_EQ(records.at(2).at("program"), nullptr);  // restart carries no strings
    EXPECT_EQ(records.at(3).at("program"), "\\Windows\\app.exe");
    EXPECT_EQ(records.at(3).at("parameters"), "");
    EXPECT_EQ(records.at(3).at("startDate"), at("2009-04-10 00:00:00"));
    EXPECT_EQ(records.at(5).at("snoozeTime"), at("2009-04-29 12:00:00"));
    EXPECT_EQ(records.at(6).at("eventTime"), nullptr);
}

TEST_F(ReadCommands, ActiveJsonIsTheEngineSetAfterTPlusOneTick) {
    const auto result = runCtl({"active", "--store", store.string(), "--at", kAt, "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto entry = [](std::uint32_t uid, const char* next) {
        return ordered_json{{"uid", uid}, {"next", at(next)}};
    };
    // Disabled (5) and timeless (7) events are left out; the snoozed past event (6) enters at its
    // snooze; skipping (1) plays no part in the armed set; ties (2, 4) go by uid.
    const ordered_json expected = {
        {"reference", at(kAt) + 1},
        {"nearest", at("2009-04-28 09:00:00")},
        {"nearestCount", 2},
        {"events",
         {entry(2, "2009-04-28 09:00:00"), entry(4, "2009-04-28 09:00:00"),
          entry(3, "2009-04-28 09:15:30"), entry(6, "2009-04-29 12:00:00"),
          entry(1, "2009-05-04 09:00:00")}}};
    EXPECT_EQ(ordered_json::parse(result.out), expected);
}

TEST_F(ReadCommands, ActiveOnAStoreWithoutEventsHasNoNearestTime) {
    const auto empty = folder.path() / "empty.dat";
    saveStore(empty, {});
    const auto result = runCtl({"active", "--store", empty.string(), "--at", kAt, "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ordered_json expected = {{"reference", at(kAt) + 1},
                                   {"nearest", nullptr},
                                   {"nearestCount", 0},
                                   {"events", ordered_json::array()}};
    EXPECT_EQ(ordered_json::parse(result.out), expected);
}

TEST_F(ReadCommands, NextGivesTheQueryAnswerThenTheFollowingOccurrences) {
    struct Case {
        const char* uid;
        const char* count;
        json next;
    };
    const Case cases[] = {
        // Skipped: the query answers the occurrence after the next one.
        {"1",
         "3",
         {at("2009-05-11 09:00:00"), at("2009-05-18 09:00:00"), at("2009-05-25 09:00:00")}},
        // A once event has only its one time, however many are asked for.
        {"2", "5", {at("2009-04-28 09:00:00")}},
        {"4", "2", {at("2009-04-28 09:00:00"), at("2009-05-26 09:00:00")}},
        {"7", "1", {nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        const auto result = runCtl({"next", "--store", store.string(), "--uid", c.uid, "--at", kAt,
                                    "--count", c.count, "--json"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.json(), (json{{"uid", std::stoul(c.uid)}, {"next", c.next}}));
    }
    const auto single =
        runCtl({"next", "--store", store.string(), "--uid", "1", "--at", kAt, "--json"});
    EXPECT_EQ(single.json().at("next"), json({at("2009-05-11 09:00:00")}));
}

TEST_F(ReadCommands, ReadableFormsNameDatesWeekdaysTypesAndActions) {
    const auto active = runCtl({"active", "--store", store.string(), "--at", kAt});
    ASSERT_EQ(active.exitCode, 0) << active.err;
    for (const char* text :
         {"Reference: 2009-04-27 10:30:15 Mon", "Nearest:   2009-04-28 09:00:00 Tue (2 events)",
          "monthly on the fourth Tue at 09:00, every month", "volume normal, device 5, ringer 4",
          "every 3 days at 09:15:30 from 2009-04-10", "run app.exe",
          "SMS to +4915550100;\"Ann\" <555> (confirmed)", "Wi-Fi on", "weekly on Mon at 09:00"}) {
        EXPECT_NE(active.out.find(text), std::string::npos) << text << "\n" << active.out;
    }

    const auto next =
        runCtl({"next", "--store", store.string(), "--uid", "1", "--at", kAt, "--count", "2"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.out,
              "Event 1 (on, skip next): weekly on Mon at 09:00; restart\n"
              "2009-05-11 09:00:00 Mon\n"
              "2009-05-18 09:00:00 Mon\n");

    // list shows the next time as the event list does, at the device's clock.
    TestDevice device(at(kAt));
    std::filesystem::copy_file(store, device.storeFile());
    const auto list = runCtl({"list", "--device", device.dir()});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    for (const char* text :
         {"UID", "STATE", "NEXT", "LEFT", "WHAT", "WHEN", "skip next", "Mon 2009-05-11 09:00",
          "off", "Bluetooth discoverable", "on, snoozed", "Wed 2009-04-29 12:00", "none"}) {
        EXPECT_NE(list.out.find(text), std::string::npos) << text << "\n" << list.out;
    }
}

}  // namespace
}  // namespace orlavo::test

namespace orlavo::test {
namespace {

TEST_F(ReadCommands, TimesWithoutSecondsAndHoursWithOneDigitAreTaken) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> same;
    };
    const Case cases[] = {
        {{"next", "--uid", "4", "--at", "2009-04-27 10:30"},
         {"next", "--uid", "4", "--at", "2009-04-27 10:30:00"}},
        {{"active", "--at", "2009-04-28 09:00"}, {"active", "--at", "2009-04-28 09:00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.back());
        auto given = c.given;
        auto same = c.same;
        for (auto* args : {&given, &same}) {
            args->insert(args->begin() + 1, {"--store", store.string()});
            args->push_back("--json");
        }
        const auto shown = runCtl(given);
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_EQ(shown.out, runCtl(same).out);
    }
}

}  // namespace
}  // namespace orlavo::test
