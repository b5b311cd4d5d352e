/*
 * Runs the cedevice command-line tool on a device that SetUp creates, then checks its output, its
 * exit code and the state it leaves on the device. Tests either seed the device directly
 * (DeviceDb, Registry, openDevice) and read it back with commands, or change it with commands and
 * check the stored state directly. Exit codes follow one scheme: 0 done, 1 refused input or a
 * failed operation, 2 a command line that cannot be parsed. Each refused run is expected to print
 * exactly one error line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "cedevice_runner.h"
#include "platform/store/clock.h"
#include "platform/store/device_log.h"
#include "platform/store/locale.h"
#include "platform/store/registry.h"
#include "tests/support/open_device.h"

namespace orlavo::test {
namespace {

using nlohmann::json;

class CommandsTest : public CedeviceTest {
  protected:
    // Each test starts on a freshly created device.
    void SetUp() override { createDevice(); }

    // Opens the registry again on each call, so reads see what an earlier cedevice process stored.
    ce::Registry registry() { return std::move(*ce::Registry::open(root)); }

    // root and dev are built from the base fixture's device, which is constructed before these
    // members; dev is the form passed on command lines.
    ce::DeviceRoot root{device};
    std::string dev = device.string();
};

TEST_F(CommandsTest, LogPrintsEntriesInOrderAsJsonOrText) {
    {
        auto db = ce::DeviceDb::open(root);
        ASSERT_TRUE(db);
        const auto t = ce::makeFileTime(2025, 1, 2, 3, 4, 5).value();
        ASSERT_TRUE(
            ce::appendLog(*db, t, "sms", {{"to", "+49"}, {"text", "Hi"}, {"via", "sms-api"}}));
        // The second entry is one second later, which shows in the text form as 03:04:05 then
        // 03:04:06.
        ASSERT_TRUE(ce::appendLog(*db, t + ce::kTicksPerSecond, "radio", {{"on", false}}));
    }
    const auto asJson = cedevice({"log", dev, "--json"});
    ASSERT_EQ(asJson.exitCode, 0) << asJson.err;
    const auto t = ce::makeFileTime(2025, 1, 2, 3, 4, 5).value();
    // Both sides are parsed, so key order and spacing do not matter. Each JSON entry holds time as
    // raw ticks and kind, with the logged fields flattened beside them.
    EXPECT_EQ(json::parse(asJson.out),
              json::parse(R"([{"time": )" + std::to_string(t) +
                          R"(, "kind": "sms", "to": "+49", "text": "Hi", "via": "sms-api"},
                             {"time": )" +
                          std::to_string(t + ce::kTicksPerSecond) +
                          R"(, "kind": "radio", "on": false}])"));

    const auto asText = cedevice({"log", dev});
    ASSERT_EQ(asText.exitCode, 0);
    // The text form gives local time to the second and pads the kind to a fixed column, then
    // key=value pairs. Here "via" is left out unless --verbose is given.
    EXPECT_EQ(asText.out,
              "2025-01-02 03:04:05  sms            to=+49 text=Hi\n"
              "2025-01-02 03:04:06  radio          on=false\n");
    const auto verbose = cedevice({"log", dev, "--verbose"});
    EXPECT_EQ(verbose.out,
              "2025-01-02 03:04:05  sms            to=+49 text=Hi via=sms-api\n"
              "2025-01-02 03:04:06  radio          on=false\n");
}

TEST_F(CommandsTest, LogFiltersByTimeKindEventAndCount) {
    const auto t = ce::makeFileTime(2025, 1, 2, 9, 0, 0).value();
    {
        auto db = ce::DeviceDb::open(root);
        ASSERT_TRUE(db);
        const auto add = [&](int minutes, const char* kind, const json& fields) {
            ASSERT_TRUE(ce::appendLog(*db, t + minutes * ce::kTicksPerMinute, kind, fields));
        };
        // Values containing a space are quoted in text, as the application path is. The event
        // fields are added as error, outcome, due, uid but printed as uid outcome due error, so
        // cedevice sets its own field order.
        add(0, "notification",
            {{"application", "\\Program Files\\Orlavo\\OrlavoUtil.exe"},
             {"arguments", "/ID=\"3\""},
             {"due", t}});
        add(0, "event", {{"error", nullptr}, {"outcome", "performed"}, {"due", t}, {"uid", 3}});
        add(1, "program", {{"path", "\\Windows\\tmail.exe"}, {"arguments", "-sync now"}});
        add(2, "wireless", {{"device", 9}});
        add(3, "event", {{"uid", 4}, {"due", t}, {"outcome", "failed"}, {"error", "no SIM card"}});
    }
    // By default the text form hides the notification's arguments, a null error and the whole
    // wireless entry; the verbose case below brings each back, with the null error shown as
    // "none".
    const std::string notification =
        "2025-01-02 09:00:00  notification   application=\"\\Program "
        "Files\\Orlavo\\OrlavoUtil.exe\" "
        "due=2025-01-02 09:00:00";
    const std::string performed =
        "2025-01-02 09:00:00  event          uid=3 outcome=performed due=2025-01-02 09:00:00";
    const std::string program =
        "2025-01-02 09:01:00  program        path=\\Windows\\tmail.exe arguments=\"-sync now\"";
    const std::string wireless = "2025-01-02 09:02:00  wireless       device=9";
    const std::string failed =
        "2025-01-02 09:03:00  event          uid=4 outcome=failed due=2025-01-02 09:00:00 "
        "error=\"no SIM card\"";
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> lines;
    };
    // Worked cases: "--since 09:01" without seconds keeps the entry at exactly 09:01:00, while
    // "09:02:30" drops the wireless entry at 09:02. Repeated --kind options make a union and still
    // print in time order. "--kind wireless" shows the entry that is hidden by default. "-n 2"
    // keeps the last two of the shown lines (program, failed), and with --kind it counts after
    // that filter. A uid with no match prints nothing and still exits 0.
    const Case cases[] = {
        {{}, {notification, performed, program, failed}},
        {{"--verbose"},
         {notification + " arguments=/ID=\"3\"", performed + " error=none", program, wireless,
          failed}},
        {{"--since", "2025-01-02 09:01"}, {program, failed}},
        {{"--since", "2025-01-02 09:02:30"}, {failed}},
        {{"--kind", "event"}, {performed, failed}},
        {{"--kind", "event", "--kind", "program"}, {performed, program, failed}},
        {{"--kind", "wireless"}, {wireless}},
        {{"--uid", "4"}, {failed}},
        {{"-n", "2"}, {program, failed}},
        {{"--kind", "event", "-n", "1"}, {failed}},
        {{"--uid", "7"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"log", dev};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The trace names only the first option, which is enough to tell the cases apart.
        SCOPED_TRACE(c.options.empty() ? "(none)" : c.options.front());
        const auto shown = cedevice(args);
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        std::string expected;
        for (const auto& line : c.lines) expected += line + "\n";
        EXPECT_EQ(shown.out, expected);
    }
    // The fixed JSON form without filters, the same entries narrowed with them.
    EXPECT_EQ(json::parse(cedevice({"log", dev, "--json"}).out).size(), 5u);
    const auto events = json::parse(cedevice({"log", dev, "--json", "--kind", "event"}).out);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].at("uid"), 4);

    // Values that do not parse, including a count of zero, are refusals (1) rather than
    // unparseable command lines (2).
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--since", "yesterday"}, {"--uid", "x"}, {"-n", "0"}}) {
        std::vector<std::string> args = {"log", dev};
        args.insert(args.end(), bad.begin(), bad.end());
        const auto refused = cedevice(args);
        EXPECT_EQ(refused.exitCode, 1) << bad.front();
        EXPECT_TRUE(isOneErrorLine(refused.err)) << refused.err;
    }
}

// A device with no log entries prints an empty JSON array and succeeds.
TEST_F(CommandsTest, AnEmptyLogIsAnEmptyArray) {
    const auto result = cedevice({"log", dev, "--json"});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(json::parse(result.out), json::array());
}

// Only a prefix up to the tens of seconds is checked, because the device clock keeps running after
// it is set. The stored time must fall within a minute after the target.
TEST_F(CommandsTest, SetClockMovesTheDeviceTime) {
    const auto result = cedevice({"set-clock", dev, "2030-06-15 12:00:00"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // It says what it did: the time it set, in the device's zone.
    EXPECT_EQ(result.out.rfind("Clock set: 2030-06-15 12:00:0", 0), 0u) << result.out;
    const auto clock = cedevice({"clock", dev});
    EXPECT_EQ(clock.out.rfind("2030-06-15 12:0", 0), 0u) << clock.out;
    // The clock line also names the device's zone as an offset from UTC.
    EXPECT_NE(clock.out.find("(UTC"), std::string::npos) << clock.out;
    const auto target = ce::makeFileTime(2030, 6, 15, 12, 0, 0).value();
    ce::Device device = test::openDevice(root.root());
    const auto now = device.clock().localNow();
    EXPECT_GE(now, target);
    EXPECT_LE(now, target + 60 * ce::kTicksPerSecond);

    // An impossible date, a word, and a date without a time are each refused with 1.
    for (const char* bad : {"2030-02-30 12:00:00", "tomorrow", "2030-06-15"}) {
        const auto refused = cedevice({"set-clock", dev, bad});
        EXPECT_EQ(refused.exitCode, 1) << bad;
        EXPECT_TRUE(isOneErrorLine(refused.err)) << refused.err;
    }
    // The clock is still at or after the target, so no refused value moved it back.
    EXPECT_GE(device.clock().localNow(), target) << "a refused time changes nothing";
}

TEST_F(CommandsTest, SetScreenChangesSizeAndDensityAndRefusesImpossibleScreens) {
    // Opens the device anew on each call so that the registry read sees what the last cedevice run
    // stored.
    const auto screen = [this] {
        ce::Device device = test::openDevice(root.root());
        return ce::screenInfo(**device.registry());
    };
    // A new device has the phone's usual screen.
    ASSERT_TRUE(screen());
    // A new device starts at 240 x 320 and 96 dpi.
    EXPECT_EQ(screen()->width, 240u);
    EXPECT_EQ(screen()->height, 320u);
    EXPECT_EQ(screen()->dpi, 96u);

    // Arguments are width, height, dpi, and the reply repeats them in that order.
    const auto result = cedevice({"set-screen", dev, "480", "640", "192"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "screen of " + dev + ": 480 x 640 at 192 dpi\n");
    EXPECT_EQ(screen()->width, 480u);
    EXPECT_EQ(screen()->height, 640u);
    EXPECT_EQ(screen()->dpi, 192u);

    // A value out of range is refused (1); a missing one is a command line that cannot be
    // parsed (2).
    const std::vector<std::pair<std::vector<std::string>, int>> refused = {
        {{"0", "320", "96"}, 1},     {{"240", "320", "0"}, 1},   {{"99999", "320", "96"}, 1},
        {{"240", "320", "5000"}, 1}, {{"wide", "320", "96"}, 1}, {{"240", "32x", "96"}, 1},
        {{"240", "320"}, 2},
    };
    // Zero, oversized and non-numeric values are refusals (1); a missing dpi is a parse error (2).
    // The trace shows the first two arguments.
    for (const auto& [args, code] : refused) {
        std::vector<std::string> command{"set-screen", dev};
        command.insert(command.end(), args.begin(), args.end());
        const auto bad = cedevice(command);
        EXPECT_EQ(bad.exitCode, code) << args[0] << " " << args[1];
        EXPECT_TRUE(isOneErrorLine(bad.err)) << bad.err;
    }
    // After all the refusals, the screen set earlier is still in place.
    EXPECT_EQ(screen()->width, 480u) << "a refused screen changes nothing";
    EXPECT_EQ(screen()->dpi, 192u);
}

// Without DIR every command takes the device CE_DEVICE names; without either the command line is
// incomplete.
TEST_F(CommandsTest, CommandsWithoutDirTakeTheDeviceThatCeDeviceNames) {
    // Passed to cedevice as the environment of the run, so every command below gets its device
    // only from CE_DEVICE.
    const std::vector<std::string> named = {"CE_DEVICE=" + dev};
    struct Case {
        std::vector<std::string> args;
        const char* out;  // the start of what it prints
    };
    // The cases run in order and depend on one another: set-clock is read back by clock and
    // status, and reg set by reg get. An empty expected prefix matches any output, so those cases
    // only check the exit code. set-clock here takes a time without seconds.
    const Case cases[] = {
        {{"set-clock", "2031-02-03 04:05"}, "Clock set: 2031-02-03 04:05:0"},
        {{"clock"}, "2031-02-03 04:0"},
        {{"status"}, "Time:      2031-02-03 04:0"},
        {{"log", "-n", "1"}, ""},
        {{"set-screen", "480", "640", "192"}, "screen of "},
        {{"reg", "set", "HKCU\\Software\\T\\V", "dword", "7"}, ""},
        {{"reg", "get", "HKCU\\Software\\T\\V"}, "7\n"},
        {{"reg", "set", "HKCU\\Software\\T\\M", "multi_sz", "a", "b"}, ""},
        {{"phone", "radio", "off"}, ""},
        {{"notifications", "--json"}, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const auto result = cedevice(c.args, named);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << result.out;
    }
    // Reading the registry directly confirms that set-screen reached the device that CE_DEVICE
    // names; the multi_sz value is read back with an explicit DIR.
    ce::Registry reg = registry();
    EXPECT_EQ(ce::screenInfo(reg)->width, 480u);
    const auto multi = cedevice({"reg", "get", dev, "HKCU\\Software\\T\\M"});
    EXPECT_EQ(multi.exitCode, 0) << multi.err;
    EXPECT_NE(multi.out.find('b'), std::string::npos) << multi.out;

    // DIR on the command line wins over CE_DEVICE.
    const auto other = (folder.path() / "other").string();
    ASSERT_EQ(cedevice({"create", other}).exitCode, 0);
    // CE_DEVICE still names dev, yet the explicit DIR sends the change to the other device, and
    // dev keeps 2031.
    const auto there = cedevice({"set-clock", other, "2032-01-01 00:00"}, named);
    EXPECT_EQ(there.exitCode, 0) << there.err;
    EXPECT_EQ(cedevice({"clock", other}).out.rfind("2032-01-01 00:0", 0), 0u);
    EXPECT_EQ(cedevice({"clock"}, named).out.rfind("2031-02-03 04:0", 0), 0u);

    // With neither DIR nor CE_DEVICE, each of these is a parse error (2) whose message names the
    // missing argument.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"status"}, {"set-clock", "2031-02-03 04:05"}, {"reg", "get", "HKCU\\A\\B"}}) {
        SCOPED_TRACE(args.front());
        const auto missing = cedevice(args);
        EXPECT_EQ(missing.exitCode, 2);
        EXPECT_TRUE(isOneErrorLine(missing.err)) << missing.err;
        EXPECT_NE(missing.err.find("DIR (or CE_DEVICE) is required"), std::string::npos)
            << missing.err;
    }
}

// One meaning for each exit code, as in orlavoctl: 0 done, 1 refused (bad input or a failed
// operation), 2 a command line that cannot be parsed.
TEST_F(CommandsTest, ExitCodesMeanDoneRefusedOrUnparseable) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // A bad value for a known command, an unknown time zone and create on an existing device are
    // refusals (1). An unknown option, a missing argument, a misspelled command and an empty
    // command line are parse errors (2).
    const Case cases[] = {
        {{"clock", dev}, 0},
        {{"set-clock", dev, "2031-02-30 10:00"}, 1},
        {{"set-timezone", dev, "Nowhere/City"}, 1},
        {{"phone", "radio", dev, "maybe"}, 1},
        {{"reg", "set", dev, "HKCU\\A\\B", "dword", "x"}, 1},
        {{"log", dev, "--since", "yesterday"}, 1},
        {{"create", dev}, 1},
        {{"clock", dev, "--frobnicate"}, 2},
        {{"set-clock", dev}, 2},
        {{"clcok", dev}, 2},
        {{}, 2},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& arg : c.args) trace += arg + " ";
        SCOPED_TRACE(trace);
        const auto result = cedevice(c.args);
        EXPECT_EQ(result.exitCode, c.code) << result.err;
        // Successful runs are not checked for an error line.
        if (c.code != 0) {
            EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
        }
    }
}

TEST_F(CommandsTest, CommandsOnAFolderThatIsNoDeviceFail) {
    // This folder is never created, and each command must fail with 1 without creating it,
    // including the ones that write.
    const auto nowhere = (folder.path() / "nowhere").string();
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"log", nowhere},
                                               {"set-clock", nowhere, "2030-01-01 00:00:00"},
                                               {"set-screen", nowhere, "240", "320", "96"},
                                               {"reg", "get", nowhere, "HKLM\\A\\B"}}) {
        const auto result = cedevice(args);
        EXPECT_EQ(result.exitCode, 1) << args[0];
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// A damaged device.db is a failure with its cause, not a device without notifications.
TEST_F(CommandsTest, NotificationsOfADamagedDatabaseFail) {
    // An intact database is checked first, so each failure below comes from the damage alone.
    const auto healthy = cedevice({"notifications", dev, "--json"});
    ASSERT_EQ(healthy.exitCode, 0) << healthy.err;
    EXPECT_EQ(json::parse(healthy.out), json::array());

    const auto file = root.dbPath();
    const auto size = std::filesystem::file_size(file);
    // The file must exceed four 4096-byte pages, so cutting it in half leaves more than the first
    // page and the two cuts differ.
    ASSERT_GT(size, 4096u * 4) << "a few pages to cut";
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The damages are a file truncated to half, a file truncated after its first page, a
    // zero-length file, and a file of the same length filled with 'x'.
    const std::vector<Case> cases = {
        {"cut to half", bytes.substr(0, bytes.size() / 2)},
        {"cut after its first page", bytes.substr(0, 4096)},
        {"emptied", ""},
        {"garbage", std::string(bytes.size(), 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The stream is flushed and closed at the end of this block, before cedevice opens the
            // file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        // Both output forms must fail. The empty string stands for the plain form and is not added
        // as an argument.
        for (const char* form : {"--json", ""}) {
            std::vector<std::string> args = {"notifications", dev};
            if (*form != 0) args.emplace_back(form);
            const auto result = cedevice(args);
            // On failure nothing reaches stdout, and the single error line names device.db.
            EXPECT_EQ(result.exitCode, 1) << result.out;
            EXPECT_EQ(result.out, "");
            EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
            EXPECT_NE(result.err.find("device.db"), std::string::npos) << result.err;
        }
    }
}

TEST_F(CommandsTest, ACommandLineThatCannotBeParsedIsNamedWithAHint) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    // stderr must match exactly. A misspelled command gets the nearest known name, a date and time
    // split into two arguments gets a quoting hint, and any other extra argument points to --help.
    const Case cases[] = {
        {{"stauts", dev}, "cedevice: unknown command 'stauts'; did you mean 'status'?\n"},
        {{"lgo", dev}, "cedevice: unknown command 'lgo'; did you mean 'log'?\n"},
        {{"set-clock", dev, "2030-06-15", "12:00"},
         "cedevice: unexpected argument '12:00' for 'set-clock'; quote a date and time: "
         "\"YYYY-MM-DD HH:MM:SS\"\n"},
        {{"status", dev, "extra"},
         "cedevice: unexpected argument 'extra' for 'status' (see cedevice --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto result = cedevice(c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, c.line);
    }
    // Quoted and without seconds, the time is taken.
    const auto set = cedevice({"set-clock", dev, "2030-06-15 12:00"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out.rfind("Clock set: 2030-06-15 12:00:0", 0), 0u) << set.out;
}

TEST_F(CommandsTest, StatusShowsVolumesAsLevels) {
    struct Case {
        const char* value;  // of HKCU\ControlPanel\Volume\Volume
        const char* shown;
    };
    // The dword maps to five steps of 0x33333333 (0xFFFFFFFF / 5). A whole multiple prints a plain
    // level, so 0x99999999 = 3 steps gives 3/5. Other values print "about" and the raw value:
    // 0x40000000 is about 1.25 steps and shows as about 1/5.
    const Case cases[] = {
        {"0", "volume 0/5,"},
        {"0x99999999", "volume 3/5,"},
        {"0xFFFFFFFF", "volume 5/5,"},
        {"0x12345678", "volume about 0/5 (0x12345678),"},
        {"0x40000000", "volume about 1/5 (0x40000000),"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(
            cedevice({"reg", "set", dev, "HKCU\\ControlPanel\\Volume\\Volume", "dword", c.value})
                .exitCode,
            0);
        const auto status = cedevice({"status", dev});
        ASSERT_EQ(status.exitCode, 0) << status.err;
        EXPECT_NE(status.out.find(c.shown), std::string::npos) << status.out;
        // Whatever the volume, the status output still begins with the time line.
        EXPECT_EQ(status.out.rfind("Time:", 0), 0u) << status.out;
    }
}

TEST_F(CommandsTest, RegSetStoresWhatGetPrints) {
    struct Case {
        std::vector<std::string> set;  // TYPE VALUE...
        std::string printed;
        ce::RegValue stored;
    };
    // dword takes hex or decimal up to 4294967295 and prints decimal, so 0x10 becomes 16. binary
    // takes hex byte pairs. multi_sz takes each argument as one string, and get prints them one
    // per line.
    const std::vector<Case> cases = {
        {{"dword", "0x10"}, "16\n", {ce::RegType::Dword, ce::dwordBytes(16)}},
        {{"dword", "4294967295"}, "4294967295\n", {ce::RegType::Dword, ce::dwordBytes(0xFFFFFFFF)}},
        {{"sz", "M/d/yyyy"}, "M/d/yyyy\n", {ce::RegType::Sz, ce::stringBytes(u"M/d/yyyy")}},
        {{"sz", ""}, "\n", {ce::RegType::Sz, ce::stringBytes(u"")}},
        {{"binary", "00ff7a"}, "00ff7a\n", {ce::RegType::Binary, {0x00, 0xFF, 0x7A}}},
        {{"multi_sz", "a", "b c"},
         "a\nb c\n",
         {ce::RegType::MultiSz, ce::multiStringBytes({u"a", u"b c"})}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"reg", "set", dev, "HKCU\\Software\\Test\\Value"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        const auto set = cedevice(args);
        ASSERT_EQ(set.exitCode, 0) << c.set[0] << ": " << set.err;
        // Reading back through the long root name and a lower-case path shows that key and value
        // names match regardless of letter case.
        const auto get = cedevice({"reg", "get", dev, "HKEY_CURRENT_USER\\software\\test\\value"});
        EXPECT_EQ(get.exitCode, 0);
        EXPECT_EQ(get.out, c.printed);
        // The stored type and bytes are compared directly, so a set and get that agree on a wrong
        // encoding still fail.
        EXPECT_EQ(registry().getValue(ce::RegRoot::CurrentUser, u"Software\\Test", u"Value"),
                  c.stored);
    }
}

TEST_F(CommandsTest, RegDeletesValuesAndKeysAndListsWhatIsLeft) {
    // The last path component is the value name, so these create keys A\B and A\C, plus value W
    // under A.
    ASSERT_EQ(cedevice({"reg", "set", dev, "HKCU\\A\\B\\V", "dword", "1"}).exitCode, 0);
    ASSERT_EQ(cedevice({"reg", "set", dev, "HKCU\\A\\W", "sz", "x y"}).exitCode, 0);
    ASSERT_EQ(cedevice({"reg", "set", dev, "HKCU\\A\\C\\V", "dword", "2"}).exitCode, 0);

    const auto listed = cedevice({"reg", "list", dev, "HKCU\\A"});
    // list prints subkeys with a trailing backslash first, then each value as "name" type "data".
    EXPECT_EQ(listed.out, "B\\\nC\\\n\"W\" sz \"x y\"\n");

    EXPECT_EQ(cedevice({"reg", "delete", dev, "HKCU\\A\\W"}).exitCode, 0);
    // --key removes key B together with its value V, leaving only C under A.
    EXPECT_EQ(cedevice({"reg", "delete", dev, "HKCU\\A\\B", "--key"}).exitCode, 0);
    EXPECT_EQ(cedevice({"reg", "list", dev, "HKCU\\A"}).out, "C\\\n");

    // Getting or deleting a value that is gone, deleting the root key, and listing a deleted key
    // are each refused with 1.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"reg", "get", dev, "HKCU\\A\\W"},
                                               {"reg", "delete", dev, "HKCU\\A\\W"},
                                               {"reg", "delete", dev, "HKCU", "--key"},
                                               {"reg", "list", dev, "HKCU\\A\\B"}}) {
        const auto result = cedevice(args);
        EXPECT_EQ(result.exitCode, 1) << args[1] << " " << args[3];
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
    }
}

TEST_F(CommandsTest, RegRefusesBadInputWithoutWriting) {
    // These are refused: a dword past 32 bits, a negative one, one with trailing letters, a
    // missing value, an odd number of hex digits, an unknown type, a bare root with no value name,
    // and a lower-case long root name (get above accepts the upper-case one).
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"reg", "set", dev, "HKCU\\K\\V", "dword", "4294967296"},
             {"reg", "set", dev, "HKCU\\K\\V", "dword", "-1"},
             {"reg", "set", dev, "HKCU\\K\\V", "dword", "12abc"},
             {"reg", "set", dev, "HKCU\\K\\V", "dword"},
             {"reg", "set", dev, "HKCU\\K\\V", "binary", "abc"},
             {"reg", "set", dev, "HKCU\\K\\V", "qword", "1"},
             {"reg", "set", dev, "hkey_current_user\\K\\V", "dword", "1"},
             {"reg", "set", dev, "HKCU", "dword", "1"}}) {
        const auto result = cedevice(args);
        EXPECT_EQ(result.exitCode, 1) << args[3] << " " << args[4];
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
    }
    // Key K does not exist afterwards, so no refused set wrote any part of its path.
    EXPECT_FALSE(registry().openKey(ce::RegRoot::CurrentUser, u"K"));
}

}  // namespace
}  // namespace orlavo::test
