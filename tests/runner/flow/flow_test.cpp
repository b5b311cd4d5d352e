// OrlavoUtil.exe on a test device, started with the command lines the device and the editor use:
// what it re-arms (the stand-in engine logs "calculate"), what it starts ("program <arguments>" of
// the probe) and what it leaves in the store, the test-run file and the registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "fake_service.h"
#include "platform/base/text.h"
#include "runner_device.h"

namespace orlavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test gets its own RunnerDevice, whose trail and log keep growing across runs within a test,
// so later expectations list the entries of every earlier run too.
class FlowTest : public ::testing::Test {
  protected:
    // Runs a scheduled start for the identifiers at the device's current time.
    void runScheduled(std::string_view ids) { runAt(device.now(), ids); }
    // Builds the scheduled-start command line from an event time and comma-separated identifiers;
    // the runner must exit with 0 even when it performs nothing.
    void runAt(ce::FileTime eventTime, std::string_view ids) {
        EXPECT_EQ(device.runRunner(scheduledCommandLine(eventTime, ids)), 0);
    }
    // A test run names its file with /F and sets /TEST to 1, in the same form the other runner
    // tests use.
    void runTestRun(std::u16string_view file) {
        EXPECT_EQ(device.runRunner(u"/F=\"" + std::u16string(file) + u"\" /TEST=\"1\" "), 0);
    }

    RunnerDevice device;
};

// Wraps the command line so that gtest prints the parameter readably; the views point at string
// literals, which stay valid for the whole program.
struct CommandLine {
    std::u16string_view text;
};

// Found by gtest through argument-dependent lookup; prints the line as UTF-8 in quotes.
void PrintTo(const CommandLine& line, std::ostream* out) {
    *out << '"' << ce::toUtf8(line.text) << '"';
}

class ReArmOnlyTest : public FlowTest, public ::testing::WithParamInterface<CommandLine> {};

// Each of these lines (empty, TIMECHANGE, or switches that are not a complete scheduled start)
// leads to one re-arm, and the stored event is not started.
TEST_P(ReArmOnlyTest, ReArmsAndPerformsNothing) {
    device.saveStore({programEvent(1)});
    EXPECT_EQ(device.runRunner(GetParam().text), 0);
    EXPECT_THAT(device.trail(), ElementsAre("calculate"));
}

// Names the instances Line0 to Line4, because the texts themselves hold quotes, slashes and an
// empty string, which cannot serve as test names.
INSTANTIATE_TEST_SUITE_P(CommandLines, ReArmOnlyTest,
                         ::testing::Values(CommandLine{u""}, CommandLine{u"TIMECHANGE"},
                                           CommandLine{u"/X=\"1\""}, CommandLine{u"/T=\"5\""},
                                           CommandLine{u"/ID=\"1\""}),
                         [](const auto& info) { return "Line" + std::to_string(info.index); });

// The automatic-restart marker is cleared by a re-arm only when the SIM unlock setting is 1: the
// TIMECHANGE run leaves it at 1, and the later empty-line run sets it to 0.
TEST_F(FlowTest, ReArmFinishesAnAutomaticRestartOnlyWithSimUnlock) {
    device.setDword(kAutoRestartSetting, 1);
    EXPECT_EQ(device.runRunner(u"TIMECHANGE"), 0);
    EXPECT_EQ(device.dword(kAutoRestartSetting), 1u);  // "SIM Unlock" absent: left alone

    device.setDword(kSimUnlockSetting, 1);
    EXPECT_EQ(device.runRunner(u""), 0);
    EXPECT_EQ(device.dword(kAutoRestartSetting), 0u);
}

// The identifiers arrive as 3,2,1 but run in the store's order 1,2,3; event 3 has no parameters
// and logs "program " with a trailing space, and event 4 is never listed.
TEST_F(FlowTest, DueEventsRunInStorageOrderAfterTheReArm) {
    ORVItem withoutParameters = programEvent(3);
    withoutParameters.parameters.reset();
    device.saveStore({programEvent(1, u"first"), programEvent(2, u"second"), withoutParameters,
                      programEvent(4, u"not due")});
    runScheduled("3,2,1");
    EXPECT_THAT(device.trail(),
                ElementsAre("calculate", "program first", "program second", "program "));
}

// The identifier 1 appears twice on the line but yields one start.
TEST_F(FlowTest, RepeatedIdentifierPerformsTheEventOnce) {
    device.saveStore({programEvent(1, u"once")});
    runScheduled("1,1");
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "program once"));
}

// Identifier 7 matches no stored event, so the run only re-arms.
TEST_F(FlowTest, IdentifierNoLongerStoredOnlyReArms) {
    device.saveStore({programEvent(1)});
    runScheduled("7");
    EXPECT_THAT(device.trail(), ElementsAre("calculate"));
}

// The loop adds 31 identifiers (100 to 130), which makes the appended 1 the 32nd; with 99 in front
// it becomes the 33rd and is ignored, so the second run adds only "calculate".
TEST_F(FlowTest, OnlyTheFirst32IdentifiersCount) {
    device.saveStore({programEvent(1, u"due")});
    std::string ids;
    for (int id = 100; id < 131; ++id) ids += std::to_string(id) + ",";
    runScheduled(ids + "1");  // the 32nd
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "program due"));

    runScheduled("99," + ids + "1");  // the 33rd
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "program due", "calculate"));
}

// A skipped event is not started; its skip, snooze time and snooze count are written back as 0,
// and the write-back brings a second "calculate" before the due event runs.
TEST_F(FlowTest, SkippedEventIsDismissedAndReArmedOnceMore) {
    ORVItem skipped = programEvent(1, u"skipped");
    skipped.skipNext = 1;
    skipped.snoozeTime = *ce::makeFileTime(2030, 1, 1, 12, 5);
    skipped.snoozeCount = 2;
    device.saveStore({skipped, programEvent(2, u"due")});
    runScheduled("1,2");
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "calculate", "program due"));
    // front() is event 1, since the store keeps its order.
    const ORVItem cleared = device.loadStore().front();
    EXPECT_EQ(cleared.skipNext, 0);
    EXPECT_EQ(cleared.snoozeTime, 0u);
    EXPECT_EQ(cleared.snoozeCount, 0u);
}

// Two restart events ask the fake service for one reboot, and the reboot comes after the program
// start, though both restarts are stored first.
TEST_F(FlowTest, TwoRestartsRebootOnce) {
    FakeService service(device.root());
    ASSERT_TRUE(service.listening());
    device.saveStore({actionEvent(1, RESTART), actionEvent(2, RESTART), programEvent(3, u"p")});
    runScheduled("1,2,3");
    EXPECT_EQ(service.requests("reboot"), 1);
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "program p", "reboot"));
}

// Builds a send-SMS action event with a phone number and a text.
ORVItem smsEvent(std::uint32_t uid) {
    ORVItem event = actionEvent(uid, SEND_SMS);
    event.phone = u"+491701234567";
    event.smsText = u"scheduled";
    return event;
}

// With the SMS API method selected, the program still starts before the message is sent, against
// storage order.
TEST_F(FlowTest, ProgramStartsBeforeTheMessageIsSent) {
    device.setDword(kSmsMethodSetting, kSmsMethodSmsApi);
    device.saveStore({smsEvent(1), programEvent(2, u"p")});
    runScheduled("1,2");
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "program p", "sms"));
}

// Two GPRS-off events detach once.
TEST_F(FlowTest, TwoGprsEventsDetachOnce) {
    device.saveStore({actionEvent(1, GPRS_OFF), actionEvent(2, GPRS_OFF)});
    runScheduled("1,2");
    EXPECT_EQ(device.count("gprs"), 1u);
}

// Without SIM unlock the restart neither logs "radio" nor writes the automatic-restart marker, so
// the setting stays absent.
TEST_F(FlowTest, RestartWithoutSimUnlockLeavesTheRadioAndTheMarker) {
    FakeService service(device.root());
    ASSERT_TRUE(service.listening());
    device.saveStore({actionEvent(1, RESTART)});
    runScheduled("1");
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "reboot"));
    EXPECT_EQ(device.dword(kAutoRestartSetting), std::nullopt);
}

// The flight-mode event with value 0 logs "radio"; the later restart then stores 0 as the marker,
// and the plain third run only re-arms, without touching the radio.
TEST_F(FlowTest, RestartWithSimUnlockAndRadioOffLeavesItOff) {
    FakeService service(device.root());
    ASSERT_TRUE(service.listening());
    device.setDword(kSimUnlockSetting, 1);
    device.saveStore({actionEvent(1, FLIGHT_MODE, 0), actionEvent(2, RESTART)});
    runScheduled("1");
    runScheduled("2");
    EXPECT_EQ(device.dword(kAutoRestartSetting), 0u);

    EXPECT_EQ(device.runRunner(u""), 0);
    EXPECT_THAT(device.trail(),
                ElementsAre("calculate", "radio", "calculate", "reboot", "calculate"));
}

// The exact boundary (59, 60, 61 seconds) is in the early-fire table, on a fixed clock: here the
// runner is a real process, whose start takes seconds on a loaded machine under the sanitizers.
TEST_F(FlowTest, AnEventTimeWellInsideTheMinuteIsPerformedAndOneWellPastItIsStale) {
    // Started 40 s after its time the event still runs; at 61 s late it is stale, and the run only
    // re-arms.
    device.saveStore({programEvent(1, u"late")});
    runAt(device.now() - 40 * ce::kTicksPerSecond, "1");
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "program late"));

    runAt(device.now() - 61 * ce::kTicksPerSecond, "1");
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "program late", "calculate"));
}

// The event time lies 3 s past the clock, so the runner waits before starting; the program's log
// time must not be earlier than the event time.
TEST_F(FlowTest, EarlyStartWaitsForTheEventTimeInOneSecondSteps) {
    const ce::FileTime start = *ce::makeFileTime(2031, 3, 14, 9, 30);
    device.setClock(start);
    device.saveStore({programEvent(1, u"early")});
    const ce::FileTime eventTime = start + 3 * ce::kTicksPerSecond;
    runAt(eventTime, "1");

    const auto log = device.log();
    const auto started = std::find_if(log.begin(), log.end(), [](const ce::LogEntry& entry) {
        return entry.fields.value("arguments", "") == "early";
    });
    ASSERT_NE(started, log.end());
    EXPECT_GE(started->time, eventTime);
}

// At 40 s early the runner does not wait: the start is logged more than 20 s before the event
// time.
TEST_F(FlowTest, StartThirtySecondsEarlyOrMoreIsPerformedAtOnce) {
    const ce::FileTime start = *ce::makeFileTime(2031, 3, 14, 9, 30);
    device.setClock(start);
    device.saveStore({programEvent(1, u"early")});
    const ce::FileTime eventTime = start + 40 * ce::kTicksPerSecond;
    runAt(eventTime, "1");

    const auto log = device.log();
    const auto started = std::find_if(log.begin(), log.end(), [](const ce::LogEntry& entry) {
        return entry.fields.value("arguments", "") == "early";
    });
    ASSERT_NE(started, log.end());
    EXPECT_LT(started->time, eventTime - 20 * ce::kTicksPerSecond);
}

// A test run performs the file's events without "calculate", leaves the store's bytes unchanged,
// writes no sync file and deletes the test-run file.
TEST_F(FlowTest, TestRunPerformsTheFileWithoutEngineOrStoreAndDeletesIt) {
    FakeService service(device.root());
    ASSERT_TRUE(service.listening());
    ORVItem stored = programEvent(1, u"stored");
    stored.skipNext = 0;
    device.saveStore({stored});
    const std::string storeBefore = device.storeBytes();

    const std::u16string file = u"\\Program Files\\Orlavo\\orvA1B2.tmp";
    device.writeTestRunFile(file, {programEvent(1, u"tested"), actionEvent(2, RESTART)});
    runTestRun(file);

    EXPECT_THAT(device.trail(), ElementsAre("program tested", "reboot"));
    EXPECT_EQ(device.storeBytes(), storeBefore);
    EXPECT_FALSE(device.exists(file));
    EXPECT_FALSE(device.exists(kSyncPath));
}

// A test-run file with no records is still deleted.
TEST_F(FlowTest, TestRunFileWithoutRecordIsDeletedAndPerformsNothing) {
    const std::u16string file = u"\\Program Files\\Orlavo\\orv0001.tmp";
    device.writeTestRunFile(file, {});
    runTestRun(file);
    EXPECT_THAT(device.trail(), IsEmpty());
    EXPECT_FALSE(device.exists(file));
}

// One file lies outside the program folder and one lacks the expected name, so neither is read or
// deleted, and the trail stays empty after both runs.
TEST_F(FlowTest, TestRunReadsAndDeletesNoOtherFile) {
    for (const std::u16string_view file :
         {u"\\My Documents\\orv0001.tmp", u"\\Program Files\\Orlavo\\notes.tmp"}) {
        device.writeTestRunFile(file, {programEvent(1, u"foreign")});
        runTestRun(file);
        EXPECT_TRUE(device.exists(file)) << ce::toUtf8(file);
    }
    EXPECT_THAT(device.trail(), IsEmpty());
}

}  // namespace
}  // namespace orlavo::test

namespace orlavo::test {
namespace {

// What the runner tells the device's log about each event of a scheduled start.
struct OutcomeCase {
    // Doubles as the instance name printed by PrintTo.
    const char* name;
    ORVItem event;
    std::int64_t startedSecondsLate;  // how long after the event time the runner starts
    bool journalIsAFolder;            // the journal's place taken by something it cannot read
    // The outcome the single "event" log entry must carry.
    const char* outcome;
    // Whether that entry has an "error" field holding a string.
    bool errorSaid;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes the event by value and returns it with its skip set.
ORVItem skipped(ORVItem event) {
    event.skipNext = 1;
    return event;
}

class OutcomeTest : public FlowTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Each scheduled start writes exactly one "event" entry, whose "due" is the event time cut down to
// a multiple of 10,000 ticks, e.g. 1,234,567 gives 1,230,000.
TEST_P(OutcomeTest, EachHandledEventHasOneOutcomeEntry) {
    const OutcomeCase& c = GetParam();
    device.saveStore({c.event});
    // A folder at the journal's path makes the event fail with an error.
    if (c.journalIsAFolder) {
        std::filesystem::create_directory(device.host(u"\\Program Files\\Orlavo\\performed.jnl"));
    }
    // The event time is set back from the current time by the case's lateness; the stale case uses
    // 300 s.
    const ce::FileTime eventTime =
        device.now() - static_cast<ce::FileTime>(c.startedSecondsLate) * ce::kTicksPerSecond;
    runAt(eventTime, "1");

    std::vector<ce::LogEntry> outcomes;
    for (const ce::LogEntry& entry : device.log()) {
        if (entry.kind == "event") outcomes.push_back(entry);
    }
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].fields.value("uid", 0u), 1u);
    EXPECT_EQ(outcomes[0].fields.value("due", std::uint64_t{0}), eventTime - eventTime % 10'000);
    EXPECT_EQ(outcomes[0].fields.value("outcome", ""), c.outcome);
    EXPECT_EQ(outcomes[0].fields["error"].is_string(), c.errorSaid);
    // Only a performed event started its program.
    EXPECT_EQ(device.count("program " + std::string("x")),
              std::string(c.outcome) == "performed" ? 1u : 0u);
}

// The failing cases use either the action type given in the case or an unreadable journal; both
// expect an error text and no program start.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"Performed", programEvent(1, u"x"), 0, false, "performed", false},
        OutcomeCase{"Skipped", skipped(programEvent(1, u"x")), 0, false, "skipped", false},
        OutcomeCase{"Stale", programEvent(1, u"x"), 5 * 60, false, "stale", false},
        OutcomeCase{"NoActionForItsType", actionEvent(1, 7), 0, false, "failed", true},
        OutcomeCase{"JournalUnreadable", programEvent(1, u"x"), 0, true, "failed", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Starting the same occurrence twice runs the program once; the second run's entry says
// "already-performed".
TEST_F(FlowTest, AnOccurrenceStartedAgainIsAlreadyPerformed) {
    device.saveStore({programEvent(1, u"x")});
    const ce::FileTime eventTime = device.now();
    runAt(eventTime, "1");
    runAt(eventTime, "1");
    EXPECT_EQ(device.count("program x"), 1u);
    std::vector<std::string> outcomes;
    for (const ce::LogEntry& entry : device.log()) {
        if (entry.kind == "event") outcomes.push_back(entry.fields.value("outcome", ""));
    }
    EXPECT_THAT(outcomes, ElementsAre("performed", "already-performed"));
}

}  // namespace
}  // namespace orlavo::test
