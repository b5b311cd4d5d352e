// add on a device: every occurrence type and action with the fields the editor would store, and the
// editor's checks refusing bad values without touching the store.
#include <gtest/gtest.h>

#include <fstream>

#include "cli_test_support.h"
#include "platform/store/clock.h"
#include "tests/support/open_device.h"

namespace orlavo::test {
namespace {

using nlohmann::json;

// The device's clock for every case: Monday 27 April 2009, 10:30:15.
constexpr const char* kNow = "2009-04-27 10:30:15";

// Each case gets a fresh device whose clock stands at kNow, so every relative schedule is worked
// out from Monday 27 April 2009, 10:30:15.
class AddCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // Creates fs/Windows/app.exe on the device so that --run \Windows\app.exe names an
        // existing file; the content does not matter. The refused --run cases depend on
        // missing.exe and the bare folder not being files.
        std::ofstream(std::filesystem::path(device.dir()) / "fs" / "Windows" / "app.exe") << "x";
    }

    // Puts "add --device <dir>" in front, so each case lists only the options after it.
    std::vector<std::string> addArgs(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"add", "--device", device.dir()};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    // The exit code of a change that was saved: 0, or 3 when the build has no engine to re-arm.
    static int savedExit() { return TestDevice::hasEngine() ? 0 : 3; }

    // Built with its clock at kNow, so --next24h, --every-days and the past-time checks all count
    // from 10:30:15.
    TestDevice device{at(kNow)};
};

// Checks the store through another orlavoctl command rather than by reading the file, so every
// case goes through both add and `list --json`.
TEST_F(AddCommand, EachScheduleAndActionStoresTheEditorsFields) {
    struct Case {
        std::vector<std::string> args;
        // Only these keys are compared, so a case's other stored fields may hold anything.
        json fields;  // a subset of the stored record
    };
    // From Mon 27 April 10:30:15: --once drops seconds, so 08:00:45 is stored as 08:00:00;
    // --next24h 09:00 and 10:30 are not later than the current minute and move to the 28th, while
    // 10:31 stays on the 27th; --every-days without --start stores now without seconds, 10:30:00,
    // as startDate; the masks give one bit per name, 127 for all seven days, 4095 for all twelve
    // months and 1 + 64 = 65 for jan,jul; names are read in any case (FRI, OFF); --params loses
    // its outer blanks while --text keeps them.
    const std::vector<Case> cases = {
        {{"--once", "2009-05-01 08:00:45", "--sms", "555;\"Ann\" <556>", "--text", " Hi "},
         {{"occurrenceType", 2},
          {"eventTime", at("2009-05-01 08:00:00")},
          {"enabled", 1},
          {"weekDays", 0},
          {"actionType", 1},
          {"phone", "555;\"Ann\" <556>"},
          {"smsText", " Hi "},
          {"smsConfirm", 0}}},
        {{"--once", "2009-05-01 08:00:00", "--sms", "555", "--text", "x", "--confirm",
          "--disabled"},
         {{"enabled", 0}, {"smsConfirm", 1}}},
        // A person's short forms: no seconds, one digit for the hour.
        {{"--once", "2009-05-01 08:00", "--restart"},
         {{"occurrenceType", 2}, {"eventTime", at("2009-05-01 08:00:00")}}},
        {{"--next24h", "9:00", "--restart"},
         {{"occurrenceType", 4}, {"eventTime", at("2009-04-28 09:00:00")}}},
        {{"--next24h", "09:00", "--restart"},
         {{"occurrenceType", 4}, {"eventTime", at("2009-04-28 09:00:00")}, {"actionType", 6}}},
        // Due this very minute counts as passed, as in the editor.
        {{"--next24h", "10:30", "--gprs-off"},
         {{"eventTime", at("2009-04-28 10:30:00")}, {"actionType", 8}}},
        {{"--next24h", "10:31", "--wifi", "on"},
         {{"eventTime", at("2009-04-27 10:31:00")}, {"actionType", 11}, {"actionParam", 1}}},
        {{"--every-days", "3", "--time", "09:15", "--start", "2009-04-10", "--bluetooth",
          "discoverable"},
         {{"occurrenceType", 64},
          {"eventTime", at("2009-04-27 09:15:00")},
          {"weekDays", 127},
          {"repeatDays", 3},
          {"startDate", at("2009-04-10 00:00:00")},
          {"actionType", 4},
          {"actionParam", 2}}},
        {{"--every-days", "1", "--time", "07:00", "--flight-mode", "on"},
         {{"repeatDays", 1},
          {"startDate", at("2009-04-27 10:30:00")},
          {"actionType", 3},
          {"actionParam", 0}}},
        {{"--every-days", "2", "--time", "07:00", "--flight-mode", "OFF"},
         {{"repeatDays", 2}, {"startDate", at("2009-04-27 10:30:00")}, {"actionParam", 1}}},
        {{"--weekly", "mon,FRI", "--time", "09:00", "--every-weeks", "2", "--start", "2009-04-13",
          "--call-forward", "on", "--reason", "no-reply", "--number", "+49 555", "--delay", "30"},
         {{"occurrenceType", 1},
          {"eventTime", at("2009-04-27 09:00:00")},
          {"weekDays", 17},
          {"repeatWeeks", 2},
          {"startDate", at("2009-04-13 00:00:00")},
          {"actionType", 0},
          {"actionParam", 1},
          {"cfReason", 1},
          {"cfNoReplyDelay", 5},
          {"phone", "+49 555"}}},
        {{"--weekly", "all", "--time", "06:00", "--call-forward", "off", "--reason", "busy"},
         {{"weekDays", 127},
          {"repeatWeeks", 1},
          {"actionParam", 0},
          {"cfReason", 2},
          {"cfNoReplyDelay", 3},
          {"phone", ""}}},
        {{"--monthly", "jan,jul", "--time", "09:00", "--day", "last-2", "--volume", "normal",
          "--device-level", "5", "--ringer-level", "4"},
         {{"occurrenceType", 8},
          {"weekDays", 0},
          {"months", 65},
          {"monthlyType", 0},
          {"monthlyDay", -2},
          {"actionType", 12},
          {"volumeMode", 0},
          {"volumeLevels", 0x0405}}},
        // Normal with both levels at 0 is stored as silent.
        {{"--monthly", "all", "--time", "09:00", "--nth", "fourth:tue", "--volume", "normal",
          "--device-level", "0", "--ringer-level", "0"},
         {{"months", 4095},
          {"monthlyType", 1},
          {"weekOrdinal", 3},
          {"weekDay", 2},
          {"volumeMode", 2},
          {"volumeLevels", 0}}},
        {{"--monthly", "4", "--time", "09:00", "--workday", "last", "--volume", "vibrate"},
         {{"months", 8},
          {"monthlyType", 2},
          {"monthlyDay", 24},
          {"volumeMode", 1},
          {"volumeLevels", 0x0303}}},
        {{"--monthly", "dec", "--time", "09:00", "--weekend-day", "10", "--volume", "silent"},
         {{"months", 2048}, {"monthlyType", 3}, {"monthlyDay", 10}, {"volumeMode", 2}}},
        // 2009 has no 29 February: the stored date is the next one that exists.
        {{"--yearly", "02-29", "--time", "09:00", "--run", "\\Windows\\app.exe", "--params",
          "  -x  "},
         {{"occurrenceType", 32},
          {"eventTime", at("2012-02-29 09:00:00")},
          {"actionType", 5},
          {"program", "\\Windows\\app.exe"},
          {"parameters", "-x"}}},
        {{"--yearly", "12-24", "--time", "18:00", "--run", "\\windows\\APP.exe"},
         {{"eventTime", at("2009-12-24 18:00:00")},
          {"program", "\\windows\\APP.exe"},
          {"parameters", ""}}},
    };
    // No case removes anything, so the store grows by one event per case and each record is found
    // by uid rather than by position.
    for (const auto& c : cases) {
        std::string line;
        for (const auto& arg : c.args) line += arg + " ";
        // The joined arguments label every failure, so a failing case can be told apart in the
        // output.
        SCOPED_TRACE(line);
        // The clock runs on from where it was set; each case starts from the same minute.
        ASSERT_TRUE(test::openDevice(device.root().root()).clock().set(at(kNow)));
        // Exit 3 means saved but not re-armed; savedExit expects it only in builds without the
        // engine.
        const auto added = runCtl(addArgs(c.args));
        ASSERT_EQ(added.exitCode, savedExit()) << added.err;
        // Checked before parsing because std::stoul throws on an empty string.
        ASSERT_FALSE(added.out.empty());
        // std::stoul stops at the trailing newline. The next check then requires stdout to be
        // exactly the number and one newline, with nothing else printed.
        const auto uid = std::stoul(added.out);
        EXPECT_EQ(added.out, std::to_string(uid) + "\n");

        const auto list = runCtl({"list", "--device", device.dir(), "--json"});
        ASSERT_EQ(list.exitCode, 0) << list.err;
        const json records = list.json();
        // The uid is compared as a JSON value with the unsigned number that the add printed.
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const json& r) { return r.at("uid") == uid; });
        // A missing record means that add printed a uid it did not save.
        ASSERT_NE(it, records.end());
        for (const auto& [field, value] : c.fields.items()) {
            // `<< field` names the key that differs in the failure message.
            EXPECT_EQ(it->at(field), value) << field;
        }
    }
}

// Every refused command line runs against a store holding one event. The store file is then
// compared byte for byte with the copy taken before, so any case that wrote to the store fails the
// final check, even if it also reported an error.
TEST_F(AddCommand, BadValuesAreRefusedAndTheStoreIsNotTouched) {
    // A store with one event, so that "not touched" means its bytes stay the same.
    ASSERT_EQ(runCtl(addArgs({"--next24h", "09:00", "--restart"})).exitCode, savedExit());
    // Taken once, before all cases; the comparison happens after the last one.
    const auto before = readBytes(device.storeFile());

    // A valid action appended to schedule-only cases, so that the schedule options are the only
    // fault in them.
    const std::vector<std::string> sms = {"--sms", "555", "--text", "hi"};
    // Takes args by value, so each case builds its own copy with the extra options placed after
    // the schedule.
    const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Limits shown by their neighbours: --every-weeks takes 1 to 10, so 11 is refused;
    // --every-days stops at 31; 2009-02-29 and 02-30 do not exist; --time 9:0 is refused although
    // 9:00 is accepted elsewhere; --day last-2 is accepted by the add cases while last-4 is
    // refused; a text of 260 characters passes 259, and a number of 48 passes 47; --delay 30 is
    // accepted while 7 is refused; --run refuses a missing file, a folder, a path without a
    // leading backslash and one that climbs out through "..".
    const std::vector<Case> cases = {
        {sms, "exactly one schedule"},
        {with({"--next24h", "09:00", "--once", "2009-05-01 08:00:00"}, sms),
         "exactly one schedule"},
        {{"--next24h", "09:00"}, "exactly one action"},
        {{"--next24h", "09:00", "--restart", "--gprs-off"}, "exactly one action"},
        {with({"--once", "2009-02-29 08:00:00"}, sms), "--once takes"},
        {with({"--next24h", "24:00"}, sms), "--next24h takes"},
        {with({"--weekly", "", "--time", "09:00"}, sms), "--weekly takes days"},
        {with({"--weekly", "mon,funday", "--time", "09:00"}, sms), "--weekly takes days"},
        {with({"--weekly", "mon", "--time", "9:0"}, sms), "--time takes"},
        {with({"--weekly", "mon"}, sms), "needs --time"},
        {with({"--once", "2009-05-01 08:00:00", "--time", "09:00"}, sms), "--time goes with"},
        {with({"--weekly", "mon", "--time", "09:00", "--every-weeks", "11"}, sms),
         "--every-weeks takes 1 to 10"},
        {with({"--every-days", "2", "--time", "09:00", "--every-weeks", "2"}, sms),
         "--every-weeks goes with --weekly"},
        {with({"--every-days", "32", "--time", "09:00"}, sms), "--every-days takes 1 to 31"},
        {with({"--every-days", "1", "--time", "09:00", "--start", "2009-05-01"}, sms),
         "--start needs a repeat of more than one day"},
        {with({"--every-days", "2", "--time", "09:00", "--start", "2009-13-01"}, sms),
         "--start takes"},
        {with({"--monthly", "", "--time", "09:00", "--day", "1"}, sms), "--monthly takes months"},
        {with({"--monthly", "13", "--time", "09:00", "--day", "1"}, sms), "--monthly takes months"},
        {with({"--monthly", "jan", "--time", "09:00"}, sms), "needs exactly one of --day"},
        {with({"--monthly", "jan", "--time", "09:00", "--day", "1", "--workday", "1"}, sms),
         "needs exactly one of --day"},
        {with({"--weekly", "mon", "--time", "09:00", "--day", "1"}, sms), "go with --monthly"},
        {with({"--monthly", "jan", "--time", "09:00", "--day", "32"}, sms), "--day takes"},
        {with({"--monthly", "jan", "--time", "09:00", "--day", "last-4"}, sms), "--day takes"},
        {with({"--monthly", "jan", "--time", "09:00", "--nth", "fifth:mon"}, sms), "--nth takes"},
        {with({"--monthly", "jan", "--time", "09:00", "--nth", "first"}, sms), "--nth takes"},
        {with({"--monthly", "jan", "--time", "09:00", "--workday", "24"}, sms), "--workday takes"},
        {with({"--monthly", "jan", "--time", "09:00", "--weekend-day", "11"}, sms),
         "--weekend-day takes"},
        {with({"--yearly", "02-30", "--time", "09:00"}, sms), "--yearly takes"},
        {with({"--yearly", "2-3", "--time", "09:00"}, sms), "--yearly takes"},
        {{"--next24h", "09:00", "--sms", "  ", "--text", "hi"}, "at least one recipient"},
        {{"--next24h", "09:00", "--sms", "555"}, "needs a message"},
        {{"--next24h", "09:00", "--sms", "555", "--text", ""}, "needs a message"},
        {{"--next24h", "09:00", "--sms", "555", "--text", std::string(260, 'a')},
         "at most 259 characters"},
        {{"--next24h", "09:00", "--restart", "--text", "hi"}, "--text goes with --sms"},
        {{"--next24h", "09:00", "--call-forward", "on"}, "needs the number"},
        {{"--next24h", "09:00", "--call-forward", "on", "--number", "   "}, "needs the number"},
        {{"--next24h", "09:00", "--call-forward", "on", "--number", std::string(48, '1')},
         "at most 47 characters"},
        {{"--next24h", "09:00", "--call-forward", "on", "--number", "1", "--delay", "20"},
         "--delay goes with --reason no-reply"},
        {{"--next24h", "09:00", "--call-forward", "on", "--number", "1", "--reason", "no-reply",
          "--delay", "7"},
         "--delay takes"},
        {{"--next24h", "09:00", "--call-forward", "maybe"}, "takes on or off"},
        {{"--next24h", "09:00", "--call-forward", "on", "--number", "1", "--reason", "never"},
         "--reason takes"},
        {{"--next24h", "09:00", "--volume", "vibrate", "--device-level", "3"},
         "go with --volume normal"},
        {{"--next24h", "09:00", "--volume", "normal", "--ringer-level", "6"},
         "--ringer-level takes"},
        {{"--next24h", "09:00", "--volume", "loud"}, "--volume takes"},
        {{"--next24h", "09:00", "--bluetooth", "maybe"}, "--bluetooth takes"},
        {{"--next24h", "09:00", "--wifi", "1"}, "--wifi takes on or off"},
        {{"--next24h", "09:00", "--run", "\\Windows\\missing.exe"}, "no file of the device"},
        {{"--next24h", "09:00", "--run", "\\Windows"}, "no file of the device"},
        {{"--next24h", "09:00", "--run", "app.exe"}, "no file of the device"},
        {{"--next24h", "09:00", "--run", "\\Windows\\..\\..\\..\\etc\\passwd"},
         "no file of the device"},
    };
    // Each case is its own orlavoctl process against the same unchanged store.
    for (const auto& c : cases) {
        std::string line;
        for (const auto& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        const auto result = runCtl(addArgs(c.args));
        // Every bad value gives exit 1 and prints no uid on stdout.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        // The only newline is the last character, so the error is exactly one line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        // Only a fragment is matched, so the rest of the wording may change without breaking the
        // case.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Holds only if no refused case saved anything, not even the same record again in a different
    // byte layout.
    EXPECT_EQ(readBytes(device.storeFile()), before);
}

}  // namespace
}  // namespace orlavo::test
