// Changes on a device: add, skip, unskip, disable, enable and remove round trips under the store's
// file mutex, each followed by the device's engine re-arming.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "cli_test_support.h"
#include "platform/store/clock.h"
#include "tests/support/open_device.h"

namespace orlavo::test {
namespace {

using nlohmann::json;

// The same minute as TestDevice's default. Tests that need the current time back set the clock to
// it again.
constexpr const char* kNow = "2009-04-27 10:30:15";

// Each test gets its own device, so uids start at 1 and the store file is absent at first.
class DeviceChanges : public ::testing::Test {
  protected:
    // Puts --device before the extra options; each call starts a new orlavoctl process.
    CtlResult ctl(const std::string& command, const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {command, "--device", device.dir()};
        args.insert(args.end(), more.begin(), more.end());
        return runCtl(args);
    }

    // The one record with this uid as `list --json` shows it; null when it is gone.
    json stored(std::uint32_t uid) const {
        // Reads through `list --json` rather than the file, so a failing list also fails the test
        // here.
        const auto list = ctl("list", {"--json"});
        EXPECT_EQ(list.exitCode, 0) << list.err;
        for (const auto& record : list.json()) {
            if (record.at("uid") == uid) return record;
        }
        // A JSON null, which compares equal to nullptr in the checks.
        return nullptr;
    }

    // Two times are enough to see a skip move the first occurrence a week on.
    json nextTimes(std::uint32_t uid) const {
        const auto next = ctl("next", {"--uid", std::to_string(uid), "--count", "2", "--json"});
        EXPECT_EQ(next.exitCode, 0) << next.err;
        return next.json().at("next");
    }

    // 3 means the change was saved but could not be re-armed.
    static int savedExit() { return TestDevice::hasEngine() ? 0 : 3; }

    TestDevice device{at(kNow)};
};

// On an empty device the first event gets uid 1. Its stored fields are checked one by one and
// then, with an engine, the single armed time.
TEST_F(DeviceChanges, TheFixedAddFormAddsAnEnabledOnceSmsAndArmsIt) {
    const auto added = ctl("add", {"--once", "2009-05-01 08:00:00", "--sms", "5550100;5550101",
                                   "--text", "Meeting moved"});
    ASSERT_EQ(added.exitCode, savedExit()) << added.err;
    EXPECT_EQ(added.out, "1\n");
    const json record = stored(1);
    EXPECT_EQ(record.at("occurrenceType"), 2);
    EXPECT_EQ(record.at("enabled"), 1);
    EXPECT_EQ(record.at("eventTime"), at("2009-05-01 08:00:00"));
    EXPECT_EQ(record.at("actionType"), 1);
    EXPECT_EQ(record.at("phone"), "5550100;5550101");
    EXPECT_EQ(record.at("smsText"), "Meeting moved");

    if (!TestDevice::hasEngine()) GTEST_SKIP() << "no engine in this build to re-arm";
    // Exactly one trigger, at the event's own time.
    EXPECT_EQ(device.armedTimes(), std::vector<ce::FileTime>{at("2009-05-01 08:00:00")});

    // A second, earlier event takes over the arming.
    ASSERT_EQ(ctl("add", {"--next24h", "09:00", "--wifi", "off"}).exitCode, 0);
    // Now is 10:30:15 on the 27th, so --next24h 09:00 falls on 28 April, before 1 May; the armed
    // set is replaced, not added to.
    EXPECT_EQ(device.armedTimes(), std::vector<ce::FileTime>{at("2009-04-28 09:00:00")});
}

// Now is Monday 10:30:15, after that day's 09:00, so the weekly Monday event next runs on 4 and 11
// May.
TEST_F(DeviceChanges, SkipDisableEnableAndRemoveRoundTrip) {
    ASSERT_EQ(ctl("add", {"--weekly", "mon", "--time", "09:00", "--restart"}).exitCode,
              savedExit());
    // A once time already past, 20 April, is still saved.
    const auto past = ctl("add", {"--once", "2009-04-20 08:00:00", "--gprs-off"});
    ASSERT_EQ(past.exitCode, savedExit());
    // A load counts the next uid on past the loaded ones, so the second event is not uid 2.
    const std::string pastUid = past.out.substr(0, past.out.size() - 1);
    EXPECT_EQ(pastUid, "3");
    // The device clock has run on during the two adds; it is set back so that `next` counts from
    // 10:30:15 again.
    ASSERT_TRUE(test::openDevice(device.root().root()).clock().set(at(kNow)));
    const json weeks = {at("2009-05-04 09:00:00"), at("2009-05-11 09:00:00")};
    EXPECT_EQ(nextTimes(1), weeks);

    // After the skip, both times move on a week, to 11 and 18 May.
    ASSERT_EQ(ctl("skip", {"--uid", "1"}).exitCode, savedExit());
    EXPECT_EQ(stored(1).at("skipNext"), 1);
    EXPECT_EQ(nextTimes(1), json({at("2009-05-11 09:00:00"), at("2009-05-18 09:00:00")}));
    // Asking again changes nothing.
    const auto skipped = readBytes(device.storeFile());
    // A skip that changes nothing exits 0 rather than savedExit, and the store bytes stay exactly
    // as they were.
    EXPECT_EQ(ctl("skip", {"--uid", "1"}).exitCode, 0);
    EXPECT_EQ(readBytes(device.storeFile()), skipped);

    ASSERT_EQ(ctl("unskip", {"--uid", "1"}).exitCode, savedExit());
    EXPECT_EQ(stored(1).at("skipNext"), 0);
    EXPECT_EQ(nextTimes(1), weeks);

    // Switching an event clears its whole run state, as the editor does.
    ASSERT_EQ(ctl("skip", {"--uid", "1"}).exitCode, savedExit());
    // Disabling clears skipNext as well as enabled, so the skip set just before is gone.
    ASSERT_EQ(ctl("disable", {"--uid", "1"}).exitCode, savedExit());
    EXPECT_EQ(stored(1).at("enabled"), 0);
    EXPECT_EQ(stored(1).at("skipNext"), 0);
    // Skipping a switched-off event is refused with exit 1.
    const auto skipOff = ctl("skip", {"--uid", "1"});
    EXPECT_EQ(skipOff.exitCode, 1);
    EXPECT_NE(skipOff.err.find("event 1 is off"), std::string::npos) << skipOff.err;
    ASSERT_EQ(ctl("enable", {"--uid", "1"}).exitCode, savedExit());
    EXPECT_EQ(stored(1).at("enabled"), 1);

    // A past once event has nothing left to skip.
    const auto skipPast = ctl("skip", {"--uid", pastUid});
    EXPECT_EQ(skipPast.exitCode, 1);
    EXPECT_NE(skipPast.err.find("event 3 is past"), std::string::npos) << skipPast.err;

    const auto unknown = ctl("remove", {"--uid", "9"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("no event with uid 9"), std::string::npos) << unknown.err;

    // Removing uid 3 leaves uid 1 in place.
    ASSERT_EQ(ctl("remove", {"--uid", pastUid}).exitCode, savedExit());
    EXPECT_EQ(stored(3), nullptr);
    EXPECT_NE(stored(1), nullptr);
    // Removing the last event deletes the store, as the editor does; the device then has none.
    ASSERT_EQ(ctl("remove", {"--uid", "1"}).exitCode, savedExit());
    // The store file itself is gone, not just emptied.
    EXPECT_FALSE(std::filesystem::exists(device.storeFile()));
    // With no store file, list still answers with an empty array.
    EXPECT_EQ(ctl("list", {"--json"}).json(), json::array());
    if (TestDevice::hasEngine()) {
        EXPECT_TRUE(device.armedTimes().empty());
    }
}

TEST_F(DeviceChanges, AChangeWaitsForTheStoresFileMutex) {
    // The holder keeps the mutex until its stdin closes.
    ChildProcess holder({LOCK_HOLDER_PATH, device.dir()});
    // Waiting for "held" makes sure the mutex is taken before the add starts.
    ASSERT_EQ(holder.readLine(), "held");

    CtlProcess add({"add", "--device", device.dir(), "--next24h", "09:00", "--restart"});
    // After half a second the add must still be running and the store must still be missing, so it
    // neither finished nor wrote while the mutex was held.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(add.running());
    EXPECT_FALSE(std::filesystem::exists(device.storeFile()));

    holder.closeInput();  // the holder releases and ends
    EXPECT_EQ(holder.waitExit(), 0);
    // Waits for the add, which can go on only once the holder has let go.
    const auto result = add.finish();
    EXPECT_EQ(result.exitCode, savedExit()) << result.err;
    // The first event on this device, so uid 1.
    EXPECT_EQ(result.out, "1\n");
    EXPECT_NE(stored(1), nullptr);
}

TEST_F(DeviceChanges, AStoreWithUnreadableBytesIsListedButNotChanged) {
    ORVItem once = record(1);
    once.eventTime = at("2009-05-01 08:00:00");
    once.phone = u"555";
    once.smsText = u"hi";
    // One readable record is written first; the three extra bytes are then appended after it.
    saveStore(device.storeFile(), {once});
    auto bytes = readBytes(device.storeFile());
    bytes.insert(bytes.end(), {0x02, 0x00, 0x00});  // a record cut off after two bytes
    writeBytes(device.storeFile(), bytes);

    const auto list = ctl("list", {"--json"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // The readable record is still listed, with a warning on stderr.
    EXPECT_EQ(list.json().size(), 1u);
    EXPECT_NE(list.err.find("warning: "), std::string::npos) << list.err;

    const auto added = ctl("add", {"--next24h", "09:00", "--restart"});
    // A change is refused outright rather than saving over bytes it could not read.
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_NE(added.err.find("3 bytes after its last readable record"), std::string::npos)
        << added.err;
    // The file keeps its unreadable tail unchanged.
    EXPECT_EQ(readBytes(device.storeFile()), bytes);
}

TEST_F(DeviceChanges, ADeviceWithoutTheProductCannotBeChanged) {
    // Removes the product folder, which holds both the store and the engine.
    std::filesystem::remove_all(device.storeFile().parent_path());
    const auto added = ctl("add", {"--next24h", "09:00", "--restart"});
    EXPECT_EQ(added.exitCode, 1);
    // The change is refused with exit 1 instead of creating the folder.
    EXPECT_NE(added.err.find("Orlavo is not installed"), std::string::npos) << added.err;
    // Reading such a device shows no events.
    EXPECT_EQ(ctl("list", {"--json"}).json(), json::array());
}

// A store holding the largest uid: the counter wraps, and a new event must still get a uid of its
// own, so that removing by uid names one event.
TEST_F(DeviceChanges, AddAfterTheLargestUidGivesAFreeUid) {
    // Uids 1 and 2 and the largest 32-bit uid, in that order.
    saveStore(device.storeFile(), {record(1), record(2), record(0xFFFFFFFF)});
    const auto added = ctl("add", {"--next24h", "09:00", "--restart"});
    ASSERT_EQ(added.exitCode, savedExit()) << added.err;
    // The new event gets 3, a uid not yet in use.
    EXPECT_EQ(added.out, "3\n");
    // With --json, the uid is printed as an object instead of a bare line.
    const auto second = ctl("add", {"--next24h", "09:00", "--restart", "--json"});
    ASSERT_EQ(second.exitCode, savedExit()) << second.err;
    // Loaded after the largest uid, 3 sets the counter on again.
    EXPECT_EQ(second.json(), (json{{"uid", 5}}));

    ASSERT_EQ(ctl("remove", {"--uid", "1"}).exitCode, savedExit());
    std::vector<std::uint32_t> uids;
    for (const auto& event : ctl("list", {"--json"}).json()) uids.push_back(event.at("uid"));
    // Removal keeps the others in their order, and new events come after the loaded ones.
    EXPECT_EQ(uids, (std::vector<std::uint32_t>{2, 0xFFFFFFFF, 3, 5}));
}

// The engine arms in device.db; when that is damaged nothing is armed, and a change that is saved
// says so.
TEST_F(DeviceChanges, AChangeOnADamagedDeviceDatabaseIsSavedButNotArmed) {
    // An event is added first; the device.db that results is then read whole as the base for three
    // kinds of damage.
    ASSERT_EQ(ctl("add", {"--next24h", "09:00", "--restart"}).exitCode, savedExit());
    const auto file = device.root().dbPath();
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Each round adds one event and removes it again, so the store is the same at the start of
    // every round.
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"cut to half", bytes.substr(0, bytes.size() / 2)},
        {"emptied", ""},
        {"garbage", std::string(bytes.size(), 'x')},
    };
    for (const auto& [name, damaged] : damages) {
        SCOPED_TRACE(name);
        {
            // The block closes the stream, so the damaged bytes are on disk before orlavoctl runs.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << damaged;
        }
        const auto added = ctl("add", {"--next24h", "10:00", "--gprs-off"});
        // Exit 3 even in engine builds: saved, but not armed.
        EXPECT_EQ(added.exitCode, 3) << added.err;
        EXPECT_NE(added.err.find("the change is saved, but"), std::string::npos) << added.err;
        EXPECT_NE(added.err.find("device.db"), std::string::npos) << added.err;
        // The warning is a single line, ending in its only newline.
        EXPECT_EQ(added.err.find('\n'), added.err.size() - 1) << added.err;
        // The uid is still printed on stdout, even though arming failed.
        const auto uid = std::stoul(added.out);
        EXPECT_NE(stored(static_cast<std::uint32_t>(uid)), nullptr);

        // A removal is saved the same way and gets the same exit 3.
        const auto removed = ctl("remove", {"--uid", std::to_string(uid)});
        EXPECT_EQ(removed.exitCode, 3) << removed.err;
        EXPECT_EQ(stored(static_cast<std::uint32_t>(uid)), nullptr);
    }
}

TEST_F(DeviceChanges, AChangeWithoutAnEngineIsSavedAndSaysSo) {
    // Removing Orlavo.dll gives exit 3 even in builds that have the engine.
    std::filesystem::remove(device.storeFile().parent_path() / "Orlavo.dll");
    const auto added = ctl("add", {"--next24h", "09:00", "--restart"});
    EXPECT_EQ(added.exitCode, 3);
    // The uid is still printed, because the event was saved.
    EXPECT_EQ(added.out, "1\n");
    EXPECT_NE(added.err.find("the change is saved, but"), std::string::npos) << added.err;
    EXPECT_NE(stored(1), nullptr);
}

}  // namespace
}  // namespace orlavo::test

namespace orlavo::test {
namespace {

// Each command is run twice on event 1, so both the change and the repeat that does nothing are
// checked, each by its one-line message.
TEST_F(DeviceChanges, EachChangeSaysWhatItDidInOneLine) {
    ASSERT_EQ(ctl("add", {"--weekly", "mon", "--time", "09:00", "--restart"}).exitCode,
              savedExit());
    struct Case {
        const char* command;
        const char* said;
    };
    // In this order, on event 1: each change, then the same again.
    const Case cases[] = {
        {"skip", "Event 1: its next occurrence is skipped\n"},
        {"skip", "Event 1: its next occurrence was skipped already\n"},
        {"unskip", "Event 1: its next occurrence runs again\n"},
        {"unskip", "Event 1: its next occurrence was not skipped\n"},
        {"disable", "Event 1: switched off\n"},
        {"disable", "Event 1: was off already\n"},
        {"enable", "Event 1: switched on\n"},
        {"enable", "Event 1: was on already\n"},
        {"remove", "Event 1: removed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto result = ctl(c.command, {"--uid", "1"});
        // A repeat that changes nothing exits 0 while a change exits savedExit, so either is
        // accepted here.
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == savedExit()) << result.err;
        // The whole stdout is compared, so the message must be exactly one line.
        EXPECT_EQ(result.out, c.said);
    }
}

}  // namespace
}  // namespace orlavo::test

namespace orlavo::test {
namespace {

// Each warning case is first refused with --strict and then added without it. Each clean case must
// pass --strict without printing any warning.
TEST_F(DeviceChanges, AnEventThatWillNeverRunOrReachNoOneIsAddedWithAWarningOrRefusedWhenStrict) {
    struct Case {
        std::vector<std::string> args;
        const char* warning;  // "" for none
    };
    // Now is 10:30:15 on 27 April: --once 10:29 is already past, while 10:31 the next day is
    // ahead; February 2010, the next February, has no 29th, while the yearly rule goes on to 2012;
    // in recipients the blanks are dropped, so Anna Berg is read as AnnaBerg, and only the part
    // between < and > counts.
    const Case cases[] = {
        {{"--once", "2009-04-27 10:29", "--restart"}, "the --once time 2009-04-27 10:29:00 Mon"},
        {{"--monthly", "feb", "--day", "29", "--time", "09:00", "--restart"},
         "the rule gives no date in the months it searches"},
        {{"--once", "2009-04-28 10:31", "--restart"}, ""},
        {{"--monthly", "feb", "--day", "28", "--time", "09:00", "--restart"}, ""},
        {{"--yearly", "02-29", "--time", "09:00", "--restart"}, ""},
        // Recipients as the runner reads them: blanks, brackets and dashes go, a contact's number
        // is what lies between < and >.
        {{"--once", "2009-04-28 10:31", "--sms", "\"Anna Berg\" <+49 (170) 555-0101>; 555 0100;",
          "--text", "hi"},
         ""},
        {{"--once", "2009-04-28 10:31", "--sms", "Anna Berg", "--text", "hi"},
         "SMS recipient 1 is not a phone number: the runner would send to \"AnnaBerg\""},
        {{"--once", "2009-04-28 10:31", "--sms", "5550100;+1x2", "--text", "hi"},
         "SMS recipient 2 is not a phone number: the runner would send to \"+1x2\""},
        {{"--once", "2009-04-28 10:31", "--sms", "12+34", "--text", "hi"},
         "SMS recipient 1 is not a phone number"},
        {{"--once", "2009-04-28 10:31", "--sms", "\"Ann\" <>", "--text", "hi"},
         "SMS recipient 1 is not a phone number: it is empty"},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& arg : c.args) trace += arg + " ";
        SCOPED_TRACE(trace);
        // The count before the strict run shows whether the refused run added anything.
        const auto before = ctl("list", {"--json"}).json().size();
        auto strict = c.args;
        strict.push_back("--strict");
        // The strict run comes first, so a refused case cannot leave an event behind for the
        // lenient run.
        const auto refused = ctl("add", strict);
        // An empty warning marks a case that must pass cleanly.
        if (*c.warning == 0) {
            EXPECT_EQ(refused.exitCode, savedExit()) << refused.err;
            // Not even a warning line may appear for a clean case.
            EXPECT_EQ(refused.err.find("warning"), std::string::npos) << refused.err;
            continue;
        }
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find(c.warning), std::string::npos) << refused.err;
        // The refusal names --strict, so that it reads as a warning made fatal.
        EXPECT_NE(refused.err.find("--strict"), std::string::npos) << refused.err;
        EXPECT_EQ(ctl("list", {"--json"}).json().size(), before) << "nothing added";

        // Without --strict the same event is added, and its uid is printed.
        const auto added = ctl("add", c.args);
        EXPECT_EQ(added.exitCode, savedExit());
        EXPECT_FALSE(added.out.empty()) << "the uid";
        // rfind at position 0 checks that stderr starts with the prefixed warning.
        EXPECT_EQ(added.err.rfind(std::string("orlavoctl: warning: ") + c.warning, 0), 0u)
            << added.err;
        // Exactly one event more than before the strict run.
        EXPECT_EQ(ctl("list", {"--json"}).json().size(), before + 1);
    }
}

}  // namespace
}  // namespace orlavo::test

namespace orlavo::test {
namespace {

TEST_F(DeviceChanges, CeDeviceNamesTheDeviceWhenNoOptionDoes) {
    // A scratch folder as the working directory, so the device can only come from CE_DEVICE.
    TempFolder scratch;
    const auto withDevice = [&](std::vector<std::string> args) {
        args.insert(args.begin(), ORLAVOCTL_PATH);
        // Passes CE_DEVICE set to the fixture's device and no --device option.
        return runProgram(args, scratch.path(), {"CE_DEVICE=" + device.dir()});
    };
    struct Case {
        std::vector<std::string> args;
        const char* out;  // the beginning of stdout
    };
    const Case cases[] = {
        {{"add", "--next24h", "09:00", "--restart"}, "1\n"},
        {{"skip", "--uid", "1"}, "Event 1: its next occurrence is skipped\n"},
        {{"list", "--json"}, "["},
        {{"active", "--json"}, "{"},
        {{"next", "--uid", "1", "--json"}, "{"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto result = withDevice(c.args);
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == savedExit()) << result.err;
        // rfind at position 0 checks only the start of stdout, because list, active and next print
        // JSON that goes on.
        EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << result.out;
    }
    // The skip reached the fixture's device through CE_DEVICE alone.
    EXPECT_EQ(stored(1).at("skipNext"), 1);
    // --device still wins over CE_DEVICE; without either a change is a usage error.
    const auto elsewhere = runProgram({ORLAVOCTL_PATH, "list", "--device", device.dir(), "--json"},
                                      scratch.path(), {"CE_DEVICE=/nonexistent"});
    // CE_DEVICE points nowhere, yet list succeeds because --device names the device.
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
    const auto none =
        runProgram({ORLAVOCTL_PATH, "skip", "--uid", "1"}, scratch.path(), {"CE_DEVICE"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("CE_DEVICE"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace orlavo::test
