// OrlavoUtil.exe on a device with its phone: the runner's whole pass performs phone actions, and
// the test reads the phone's state and the device log afterwards. Waits are real here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include "core/settings.h"
#include "fake_service.h"
#include "platform/phone/message_store.h"
#include "platform/phone/phone_state.h"
#include "platform/phone/radio_interface.h"
#include "platform/base/text.h"
#include "runner_device.h"
#include "tests/support/eventually.h"

namespace orlavo::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Lies in the runner's folder with an "orv" name, matching the rule test_run_file_test checks, so
// the runner takes it as the editor's test-run file.
constexpr std::u16string_view kTestRunFile = u"\\Program Files\\Orlavo\\orvE2E7.tmp";
constexpr std::string_view kMailProgram = "\\Windows\\tmail.exe";

class PhoneE2eTest : public ::testing::Test {
  protected:
    // Writes the events into the test-run file and runs the runner on it in test mode, expecting
    // exit code 0.
    void testRun(const std::vector<ORVItem>& events) {
        device.writeTestRunFile(kTestRunFile, events);
        EXPECT_EQ(device.runRunner(u"/F=\"" + std::u16string(kTestRunFile) + u"\" /TEST=\"1\" "),
                  0);
    }

    // Opens a fresh view of the phone's state on each call, so each check reads the phone as it is
    // now.
    ce::PhoneState phone() { return std::move(*ce::PhoneState::open(device.root())); }

    // Sets a DWORD knob under LocalMachine in the phone's registry, here the radio's answer delay
    // or the SIM's PIN lock.
    void knob(std::u16string_view facility, std::u16string_view name, std::uint32_t value) {
        ASSERT_TRUE(phone().registry().setDword(ce::RegRoot::LocalMachine, facility, name, value));
    }

    // Fetches the device log anew on each call and keeps only the entries of one kind, in log
    // order.
    std::vector<ce::LogEntry> entries(std::string_view kind) {
        std::vector<ce::LogEntry> result;
        for (auto& e : device.log()) {
            if (e.kind == kind) result.push_back(std::move(e));
        }
        return result;
    }

    // The mail program runs on its own after the runner; waits until it has logged n messages.
    void waitForMessages(std::size_t n) {
        (void)eventually([&] { return entries("sms").size() >= n; }, 30s);
        ASSERT_EQ(entries("sms").size(), n);
    }

    // Counts only program starts whose path is the mail program.
    std::size_t mailProgramStarts() {
        std::size_t starts = 0;
        for (const auto& e : entries("program")) {
            if (e.fields.value("path", "") == kMailProgram) ++starts;
        }
        return starts;
    }

    // The builders set only the fields named; every other field keeps the ORVItem default.
    static ORVItem event(std::uint32_t uid, std::uint16_t type, std::uint16_t param = 0) {
        ORVItem e;
        e.uid = uid;
        e.actionType = type;
        e.actionParam = param;
        return e;
    }
    static ORVItem sms(std::uint32_t uid, std::u16string phone, std::u16string text) {
        ORVItem e = event(uid, SEND_SMS);
        e.phone = std::move(phone);
        e.smsText = std::move(text);
        return e;
    }
    static ORVItem forwarding(std::uint32_t uid, std::uint16_t on, std::uint16_t reason,
                              std::uint16_t index, std::u16string number) {
        ORVItem e = event(uid, CALL_FORWARD, on);
        e.cfReason = reason;
        e.cfNoReplyDelay = index;
        e.phone = std::move(number);
        return e;
    }

    RunnerDevice device;
};

// The display name, quotes, spaces and parentheses are dropped from the number while "+" and the
// hyphen stay; no-reply forwarding is removed before it is added, with delay index 3 arriving as
// 20, and the busy removal comes at least 0.9 s after the add, leaving one stored row.
TEST_F(PhoneE2eTest, NoReplyForwardingIsReplacedAndBusyForwardingRemoved) {
    testRun({forwarding(1, 1, kForwardNoReply, 3, u"\"Anna Berg\" <+49 (170) 123-4567>"),
             forwarding(2, 0, kForwardBusy, 0, u"+1")});
    const auto log = entries("call-forwarding");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].fields["action"], "remove");
    EXPECT_EQ(log[0].fields["reason"], 3);
    EXPECT_EQ(log[1].fields["action"], "add");
    EXPECT_EQ(log[1].fields["number"], "+49170123-4567");
    EXPECT_EQ(log[1].fields["delay"], 20);
    EXPECT_EQ(log[1].fields["size"], 1072);
    EXPECT_EQ(log[1].fields["paramMask"], 0x17);
    EXPECT_EQ(log[1].fields["addressSize"], 528);
    EXPECT_EQ(log[2].fields["action"], "remove");
    EXPECT_EQ(log[2].fields["reason"], 2);
    EXPECT_GE(log[2].time - log[1].time, 9 * ce::kTicksPerSecond / 10)
        << "a second's pause after the add";
    const auto rows = ce::readCallForwarding(device.root());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().delay, 20u);
}

// A radio that answers after 6000 ms outlasts both five-second waits, so neither the forwarding
// nor the GPRS detach is logged and GPRS stays attached.
TEST_F(PhoneE2eTest, ARadioAnsweringAfterSixSecondsGetsNothing) {
    knob(ce::kRadioKnobs, u"Answer Delay", 6000);
    const auto start = std::chrono::steady_clock::now();
    testRun({forwarding(1, 1, kForwardUnconditional, 0, u"+49"), event(2, GPRS_OFF)});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 10s) << "two five-second waits";
    EXPECT_TRUE(entries("call-forwarding").empty());
    EXPECT_TRUE(entries("gprs").empty());
    EXPECT_EQ(phone().value(ce::kGprsAttached), 1);
}

// With method 1 both messages go through the messaging store and the mail program starts once
// after both; recipients keep only their numbers, joined by ";" without a trailing one, and the
// outbox ends empty.
TEST_F(PhoneE2eTest, TwoStoreMessagesStartTheMailProgramOnceAfterBoth) {
    device.setDword(kSmsMethodSetting, 1);
    testRun({sms(1, u"\"Anna\" <+49 170>;\"Ben\" <+44 20>;", u"One"), sms(2, u"+1 555", u"Two")});
    waitForMessages(2);
    EXPECT_EQ(mailProgramStarts(), 1u);
    const auto messages = entries("sms");
    EXPECT_EQ(messages[0].fields["to"], "+49170;+4420");
    EXPECT_EQ(messages[0].fields["text"], "One");
    EXPECT_EQ(messages[1].fields["to"], "+1555");
    for (const auto& m : messages) {
        EXPECT_EQ(m.fields["via"], "messaging-store");
        EXPECT_EQ(m.fields["unicode"], false);
    }
    EXPECT_EQ(ce::messageCounts(device.root())->outbox, 0);
}

// With method 2 the SMS API sends one message per picked contact, smsConfirm asks for a status
// report, and no mail program starts.
TEST_F(PhoneE2eTest, TheSmsApiSendsOneMessagePerPickedContactAndNoMailProgram) {
    device.setDword(kSmsMethodSetting, 2);
    ORVItem e = sms(1, u"\"Anna\" <+49 170>;\"Ben\" <+44 20>;", u"Hi");
    e.smsConfirm = 1;
    testRun({e});
    const auto messages = entries("sms");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].fields["to"], "+49170");
    EXPECT_EQ(messages[1].fields["to"], "+4420");
    EXPECT_EQ(messages[1].fields["statusReport"], true);
    EXPECT_EQ(mailProgramStarts(), 0u);
}

// With the radio off and the SIM PIN-locked, a flight-mode-off event unlocks with the stored PIN,
// so the radio comes on and registers; the PIN text must appear in no log entry.
TEST_F(PhoneE2eTest, FlightModeOffUnlocksAPinAskingSimAndRegisters) {
    ASSERT_TRUE(phone().setRadioPower(false, {}));
    knob(ce::kSimKnobs, u"PIN Lock", 1);
    {
        auto registry = ce::Registry::open(device.root());
        SimSettings settings;
        settings.unlock = 1;
        settings.pin = SimPin(u"1234");  // the new device's SIM PIN
        ASSERT_TRUE(writeSimSettings(*registry, device.root(), settings));
    }
    testRun({event(1, FLIGHT_MODE, 1)});
    EXPECT_TRUE(phone().radioOn());
    EXPECT_EQ(phone().value(ce::kRadioRegistered), 1);
    const auto sim = entries("sim");
    ASSERT_EQ(sim.size(), 1u);
    EXPECT_EQ(sim[0].fields["accepted"], true);
    for (const auto& e : device.log()) EXPECT_EQ(e.fields.dump().find("1234"), std::string::npos);
}

// Log kinds are collapsed where they repeat consecutively and program starts are left out, giving
// the fixed execution order; two RESTART events still make one reboot request, and the sound is
// logged as start and end entries at most 10 s and at least 1.9 s apart.
TEST_F(PhoneE2eTest, ActionsRunInTheirFixedOrderWithTheSoundLastAndOnce) {
    FakeService service(device.root());
    ASSERT_TRUE(service.listening());
    ASSERT_TRUE(phone().setRadioPower(false, {}));
    device.setDword(kSmsMethodSetting, 2);
    device.setDword(kNotifySetting, 1);
    device.setDword(kNotifySoundTypeSetting, 5);
    ORVItem volume = event(2, SWITCH_VOLUME);
    volume.volumeLevels = 0x0505;
    testRun({event(1, RESTART), sms(3, u"+1", u"x"), event(4, GPRS_OFF), event(5, SWITCH_WIFI, 1),
             event(6, SWITCH_BT, 2), forwarding(7, 0, kForwardBusy, 0, u""), volume,
             event(8, FLIGHT_MODE, 1), event(9, RESTART)});
    std::vector<std::string> kinds;
    for (const auto& e : device.log()) {
        if (e.kind != "program" && (kinds.empty() || kinds.back() != e.kind))
            kinds.push_back(e.kind);
    }
    EXPECT_THAT(kinds, ElementsAre("radio", "profile", "volume", "radio", "call-forwarding",
                                   "bluetooth", "wifi", "sms", "gprs", "sound", "reboot"));
    EXPECT_EQ(service.requests("reboot"), 1);

    const auto sound = entries("sound");
    ASSERT_EQ(sound.size(), 2u) << "played once";
    EXPECT_EQ(sound[0].fields["script"], "at80v0p");
    const auto played = sound[1].time - sound[0].time;
    EXPECT_GE(played, 19 * ce::kTicksPerSecond / 10);
    EXPECT_LE(played, 10 * ce::kTicksPerSecond);
    const auto volumeWritten = device.dword(u"HKEY_CURRENT_USER\\ControlPanel\\Volume\\Volume");
    EXPECT_EQ(volumeWritten, 0xFFFFFFFFu);
    EXPECT_EQ(device.dword(u"HKEY_CURRENT_USER\\ControlPanel\\Volume\\Ringer"), 0xFFFFFFFFu);
    EXPECT_EQ(device.dword(u"HKEY_CURRENT_USER\\ControlPanel\\SoundCategories\\Ring\\InitVol"), 5u);
}

// A restart with SIM unlock leaves the radio off and sets the auto-restart setting; the next
// runner start, with an empty command line, brings the radio back, registers, unlocks once and
// resets the setting to 0.
TEST_F(PhoneE2eTest, ARestartWithSimUnlockTakesTheRadioDownAndTheNextStartBringsItBack) {
    FakeService service(device.root());
    ASSERT_TRUE(service.listening());
    knob(ce::kSimKnobs, u"PIN Lock", 1);
    {
        auto registry = ce::Registry::open(device.root());
        SimSettings settings;
        settings.unlock = 1;
        settings.pin = SimPin(u"1234");
        ASSERT_TRUE(writeSimSettings(*registry, device.root(), settings));
    }
    testRun({event(1, RESTART)});
    EXPECT_FALSE(phone().radioOn());
    EXPECT_EQ(device.dword(kAutoRestartSetting), 1u);

    EXPECT_EQ(device.runRunner(u""), 0);
    EXPECT_TRUE(phone().radioOn());
    EXPECT_EQ(phone().value(ce::kRadioRegistered), 1);
    EXPECT_EQ(entries("sim").size(), 1u);
    EXPECT_EQ(device.dword(kAutoRestartSetting), 0u);
}

}  // namespace
}  // namespace orlavo::test
