// The main pass in-process on a test device, with recording action handlers: which handler each
// action code and parameter reaches, which performed events are written back, and the fixed
// execution order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/locked_store.h"
#include "core/settings.h"
#include "recording_actions.h"
#include "runner/main_pass.h"
#include "runner_device.h"

namespace orlavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Sentinel snoozeCount put into every stored record on the pass's first clock read: a record that
// still shows 77 afterwards was not written back, and any other value came from the runner's copy.
constexpr std::uint32_t kMarked = 77;

// Each test gets its own RunnerDevice; runScheduled drives one in-process pass and stored() reads
// single records back from the store file afterwards.
class PassTest : public ::testing::Test {
  protected:
    // Runs a scheduled pass over `events` for the identifiers `ids`. When the pass asks its clock
    // (after selecting, before dispatching), every stored record gets snoozeCount 77: a record
    // that shows 0 afterwards was written back from the runner's copy.
    // `change` (when given) replaces that marking: what happens to the store in between.
    std::vector<std::string> runScheduled(const std::vector<ORVItem>& events, std::string_view ids,
                                          const std::function<void()>& change = {}) {
        // Saved before the runner state is built and the pass runs, so the pass works on exactly
        // these records.
        device.saveStore(events);
        const ce::FileTime eventTime = *ce::makeFileTime(2030, 1, 1, 12, 0);
        bool marked = false;
        ce::DeviceClock& clock = device.device().clock();
        // The clock stands exactly at the command line's event time, so the early-fire check sees
        // the event on time and performs it without sleeping.
        clock.setFake(eventTime);
        // The `marked` flag limits the store change to the first clock read; later reads during
        // dispatch leave the store alone, so only the runner's write-backs can change it from then
        // on.
        clock.onFakeRead([&] {
            if (!marked) {
                marked = true;
                if (change) {
                    change();
                } else {
                    markStore();
                }
            }
        });
        runner::RunnerState state = runner::makeRunnerState(device.device(), kRunnerPath);
        RecordingActions actions;
        // The ids go in as the scheduled command line; their order there does not decide the
        // execution order, as the fixed-order test shows.
        runner::runPass(state, scheduledCommandLine(eventTime, ids), actions);
        // Cleared before returning, so the device clock is not left faked for the assertions that
        // follow.
        clock.clearFake();
        return actions.calls;
    }

    void markStore() {
        auto events = device.loadStore();
        for (ORVItem& event : events) event.snoozeCount = kMarked;
        device.saveStore(events);
    }

    // Reloads the whole store on each call and keeps it in stored_, so the returned reference
    // stays valid only until the next call; an unknown uid records a failure and returns the first
    // record so the test can go on.
    const ORVItem& stored(std::uint32_t uid) {
        stored_ = device.loadStore();
        for (const ORVItem& event : stored_) {
            if (event.uid == uid) return event;
        }
        ADD_FAILURE() << "no stored event " << uid;
        return stored_.front();
    }

    RunnerDevice device;
    std::vector<ORVItem> stored_;
};

// One dispatch case: a single event, the exact handler calls in order, and whether its snoozeCount
// ends at 0 (written back) or still at kMarked.
struct DispatchCase {
    const char* name;
    ORVItem event;
    std::vector<std::string> calls;
    bool writtenBack;
};

// ForwardOff with reason 2 and delay 4 expects "forward off 2 0": when switching off, the reason
// passes through but the no-reply delay arrives as 0; ForwardOn with 1 and 3 passes the number, 1
// and 3.
ORVItem withForwarding(ORVItem event, std::uint16_t reason, std::uint16_t delay) {
    event.phone = u"+4930123";
    event.cfReason = reason;
    event.cfNoReplyDelay = delay;
    return event;
}

// volumeLevels packs two bytes: VolumeVibrate's 0x0205 yields "volume 1 5 2", so the low byte 5
// reaches deviceLevel and the high byte 2 reaches ringerLevel.
ORVItem withVolume(ORVItem event, std::uint16_t mode, std::uint16_t levels) {
    event.volumeMode = mode;
    event.volumeLevels = levels;
    return event;
}

// In every case the sound is played; only Restart has a call after it, the reboot. Flight-mode
// events read the SIM settings even with parameter 4, which switches nothing, and SEND_SMS with
// the default method 0 is followed by a mail sync because sendSms returns true for it.
const DispatchCase kDispatchCases[] = {
    {"ForwardOff",
     withForwarding(actionEvent(1, CALL_FORWARD, 0), 2, 4),
     {"forward off 2 0", "sound"},
     true},
    {"ForwardOn",
     withForwarding(actionEvent(1, CALL_FORWARD, 1), 1, 3),
     {"forward +4930123 1 3", "sound"},
     true},
    {"ForwardOtherParam", actionEvent(1, CALL_FORWARD, 2), {"sound"}, true},
    {"Sms", actionEvent(1, SEND_SMS), {"sms 0", "mail-sync", "sound"}, true},
    {"Code2", actionEvent(1, 2), {"sound"}, false},
    {"FlightModeOn", actionEvent(1, FLIGHT_MODE, 0), {"read-sim", "flight-mode on", "sound"}, true},
    {"FlightModeOff",
     actionEvent(1, FLIGHT_MODE, 1),
     {"read-sim", "flight-mode off", "sound"},
     true},
    {"FlightModeOtherParam", actionEvent(1, FLIGHT_MODE, 4), {"read-sim", "sound"}, true},
    {"BluetoothDiscoverable", actionEvent(1, SWITCH_BT, 2), {"bluetooth 2", "sound"}, true},
    {"BluetoothOtherParam", actionEvent(1, SWITCH_BT, 3), {"sound"}, true},
    {"RunProgram", programEvent(1, u"-x"), {"program -x", "sound"}, true},
    {"Restart", actionEvent(1, RESTART), {"prepare-restart", "sound", "reboot"}, false},
    {"PowerOff", actionEvent(1, POWER_OFF), {"sound"}, false},
    {"GprsOff", actionEvent(1, GPRS_OFF), {"gprs", "sound"}, false},
    {"Code9", actionEvent(1, 9), {"sound"}, false},
    {"Code10", actionEvent(1, 10), {"sound"}, false},
    {"Code13", actionEvent(1, 13), {"sound"}, false},
    {"WifiOff", actionEvent(1, SWITCH_WIFI, 0), {"wifi off", "sound"}, true},
    {"WifiOn", actionEvent(1, SWITCH_WIFI, 1), {"wifi on", "sound"}, true},
    {"WifiOtherParam", actionEvent(1, SWITCH_WIFI, 2), {"sound"}, true},
    {"VolumeVibrate",
     withVolume(actionEvent(1, SWITCH_VOLUME), 1, 0x0205),
     {"volume 1 5 2", "sound"},
     false},
};

void PrintTo(const DispatchCase& c, std::ostream* out) {
    *out << c.name;
}

class DispatchTest : public PassTest, public ::testing::WithParamInterface<DispatchCase> {};

// Every record was set to 77 before dispatch, so a 0 afterwards can only come from the runner
// writing its own copy back.
TEST_P(DispatchTest, ReachesItsHandlerAndWritesBackAsItsQueueSays) {
    const DispatchCase& c = GetParam();
    EXPECT_THAT(runScheduled({c.event}, "1"), ElementsAreArray(c.calls));
    EXPECT_EQ(stored(1).snoozeCount, c.writtenBack ? 0u : kMarked);
}

INSTANTIATE_TEST_SUITE_P(ActionCodes, DispatchTest, ::testing::ValuesIn(kDispatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// SMS method 1 makes sendSms return true, so one mail sync follows both messages. Two RESTART and
// two GPRS_OFF events still give one detach and one restart, with reboot after the sound. The
// programs run in stored order, "first" before "second", although the id list names 12 before 5.
TEST_F(PassTest, QueuesRunInTheirFixedOrderWithOneGprsDetachAndOneRestart) {
    device.setDword(kSmsMethodSetting, 1);
    const std::vector<ORVItem> events = {
        actionEvent(1, SEND_SMS),        actionEvent(2, RESTART),
        actionEvent(3, GPRS_OFF),        withVolume(actionEvent(4, SWITCH_VOLUME), 0, 0x0303),
        programEvent(5, u"first"),       actionEvent(6, RESTART),
        actionEvent(7, GPRS_OFF),        actionEvent(8, SWITCH_WIFI, 1),
        actionEvent(9, SWITCH_BT, 0),    withForwarding(actionEvent(10, CALL_FORWARD, 0), 0, 0),
        actionEvent(11, FLIGHT_MODE, 0), programEvent(12, u"second"),
        actionEvent(13, SEND_SMS),
    };
    EXPECT_THAT(runScheduled(events, "13,12,11,10,9,8,7,6,5,4,3,2,1"),
                ElementsAre("read-sim", "program first", "program second", "volume 0 3 3",
                            "flight-mode on", "forward off 0 0", "bluetooth 0", "wifi on", "sms 1",
                            "sms 1", "mail-sync", "gprs", "prepare-restart", "sound", "reboot"));
}

// A skipped event is not performed; its skipNext, snoozeTime, snoozeSpare and snoozeCount are all
// written back as 0, while the due event beside it runs normally.
TEST_F(PassTest, SkippedEventIsDismissedInsteadOfPerformed) {
    ORVItem skipped = programEvent(1, u"skipped");
    skipped.skipNext = 1;
    skipped.snoozeTime = *ce::makeFileTime(2030, 1, 1, 12, 5);
    skipped.snoozeSpare = 4;
    skipped.snoozeCount = 2;
    EXPECT_THAT(runScheduled({skipped, programEvent(2, u"due")}, "1,2"),
                ElementsAre("program due", "sound"));
    const ORVItem& cleared = stored(1);
    EXPECT_EQ(cleared.skipNext, 0);
    EXPECT_EQ(cleared.snoozeTime, 0u);
    EXPECT_EQ(cleared.snoozeSpare, 0u);
    EXPECT_EQ(cleared.snoozeCount, 0u);
}

// Even when nothing is performed, the notification sound still plays.
TEST_F(PassTest, OnlyASkippedEventStillPlaysTheSound) {
    ORVItem skipped = actionEvent(1, SEND_SMS);
    skipped.skipNext = 1;
    EXPECT_THAT(runScheduled({skipped}, "1"), ElementsAre("sound"));
}

// The runner writes back at the offsets of its own load only while the store is still the file it
// read, unchanged in size: a save in between (a new file) or a store rewritten in place with
// other records puts the blocks elsewhere, and the write-back must find them there.
enum class StoreChange { kNone, kSavedWithARecordInFront, kRewrittenInPlaceWithARecordInFront };

// Gives each store change its printable and test name; the trailing return only covers values
// outside the enum.
const char* nameOf(StoreChange change) {
    switch (change) {
        case StoreChange::kNone:
            return "Unchanged";
        case StoreChange::kSavedWithARecordInFront:
            return "SavedWithARecordInFront";
        case StoreChange::kRewrittenInPlaceWithARecordInFront:
            return "RewrittenInPlaceWithARecordInFront";
    }
    return "";
}

void PrintTo(StoreChange change, std::ostream* out) {
    *out << nameOf(change);
}

class StoreChangeTest : public PassTest, public ::testing::WithParamInterface<StoreChange> {};

// Record 9 with a long parameter line is put in front, so every later record's block moves; record
// 9 keeps kMarked, and any write-back landing at the old offsets would overwrite it or a
// neighbour.
TEST_P(StoreChangeTest, WriteBacksLandOnTheirOwnRecords) {
    ORVItem front = programEvent(9, u"a longer parameter line that moves every record after it");
    front.snoozeCount = kMarked;
    // The first is performed and writes back its 5, the second is dismissed and writes back 0.
    std::vector<ORVItem> events = {programEvent(1, u"first"), programEvent(2, u"second")};
    // Both start at 5 with event 2 skipped: performed event 1 writes back its own 5 over the 77,
    // and dismissed event 2 writes back 0.
    for (ORVItem& event : events) event.snoozeCount = 5;
    events[1].skipNext = 1;

    // Builds the changed store: record 9 first, then every stored record marked 77. kNone returns
    // before writing anything, so that run keeps the store as saved.
    const auto change = [&] {
        ORVList ordered;
        ASSERT_TRUE(ordered.append(std::make_unique<ORVItem>(front)));
        for (ORVItem event : device.loadStore()) {
            event.snoozeCount = kMarked;
            ASSERT_TRUE(ordered.append(std::make_unique<ORVItem>(event)));
        }
        switch (GetParam()) {
            case StoreChange::kNone:
                return;
            // A save through ORVList at the store's path, which the comment above the enum counts
            // as a new file.
            case StoreChange::kSavedWithARecordInFront:
                ordered.setPath(device.host(kStorePath));
                ASSERT_TRUE(ordered.save());
                return;
            // Opened with in and out, so the file is not truncated and the longer serialization
            // overwrites it from offset 0.
            case StoreChange::kRewrittenInPlaceWithARecordInFront: {
                // Over the store's own file: the same inode, larger.
                const auto bytes = ordered.serialize();
                ASSERT_TRUE(bytes);
                std::ofstream out(device.host(kStorePath),
                                  std::ios::binary | std::ios::in | std::ios::out);
                out.write(reinterpret_cast<const char*>(bytes->data()),
                          static_cast<std::streamsize>(bytes->size()));
                ASSERT_TRUE(out.flush());
                return;
            }
        }
    };
    EXPECT_THAT(runScheduled(events, "1,2", change), ElementsAre("program first", "sound"));

    const std::vector<ORVItem> after = device.loadStore();
    // Three records whenever record 9 was written in front, two when the store was left unchanged.
    ASSERT_EQ(after.size(), GetParam() == StoreChange::kNone ? 2u : 3u);
    for (const ORVItem& event : after) {
        const std::uint32_t expected = event.uid == 9 ? kMarked : (event.uid == 1 ? 5u : 0u);
        EXPECT_EQ(event.snoozeCount, expected) << event.uid;
        EXPECT_EQ(event.skipNext, 0) << event.uid;
        // Checking the parameters too shows each write-back changed only its own block and left
        // the neighbouring text intact.
        EXPECT_EQ(event.parameters,
                  event.uid == 9 ? front.parameters : (event.uid == 1 ? u"first" : u"second"));
    }
}

INSTANTIATE_TEST_SUITE_P(Store, StoreChangeTest,
                         ::testing::Values(StoreChange::kNone,
                                           StoreChange::kSavedWithARecordInFront,
                                           StoreChange::kRewrittenInPlaceWithARecordInFront),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

}  // namespace
}  // namespace orlavo::test
