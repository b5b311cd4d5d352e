// Flight mode with the SIM's PIN, Bluetooth with its fallback, Wi-Fi, and the phone radio's state.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "platform/phone/sim.h"

namespace orlavo::test {
namespace {

using namespace std::chrono_literals;

class SwitchesTest : public ActionsTest {
  protected:
    // Powers the radio off directly on the phone, outside the runner.
    void radioOff() { ASSERT_TRUE(device.phone().setRadioPower(false, {})); }
    // Locks the SIM with PIN 4321, which the tests store in state.sim or replace with a wrong one.
    void pinLockedSim() {
        device.setKnob(ce::kSimKnobs, u"PIN Lock", 1);
        device.setKnobText(ce::kSimKnobs, u"PIN", u"4321");
    }
    // Counts telephony sessions the phone has opened, showing whether the runner opened one.
    std::int64_t sessions() { return device.phone().value(ce::kTelephonySessions); }
};

// With the radio already off, flight mode on succeeds without opening a session or adding any log
// entry.
TEST_F(SwitchesTest, FlightModeOnWithTheRadioOffMakesNoTelephonyCall) {
    radioOff();
    const auto before = device.log().size();
    EXPECT_TRUE(runner::switchFlightMode(state, true));
    EXPECT_EQ(sessions(), 0);
    EXPECT_EQ(device.log().size(), before);
}

TEST_F(SwitchesTest, FlightModeOnPowersTheRadioDown) {
    EXPECT_TRUE(runner::switchFlightMode(state, true));
    EXPECT_FALSE(device.phone().radioOn());
    EXPECT_EQ(sessions(), 1);
    // Turning flight mode off needs no SIM step when the SIM is not locked, and the radio
    // registers again.
    EXPECT_TRUE(runner::switchFlightMode(state, false)) << "and back, without SIM unlock";
    EXPECT_TRUE(device.phone().radioOn());
    EXPECT_EQ(device.phone().value(ce::kRadioRegistered), 1);
    EXPECT_TRUE(device.log("sim").empty());
}

TEST_F(SwitchesTest, FlightModeOffEntersTheStoredPinWhenTheSimAsks) {
    radioOff();
    pinLockedSim();
    // Unlock set to 1 with the stored PIN lets the runner answer the SIM's request.
    state.sim.unlock = 1;
    state.sim.pin = u"4321";
    EXPECT_TRUE(runner::switchFlightMode(state, false));
    const auto kinds = device.kinds();
    // Radio off, radio to full power, the PIN, then registration, in that order.
    EXPECT_EQ(kinds, (std::vector<std::string>{"radio", "radio", "sim", "radio"}))
        << "radio off, radio full, PIN, registration";
    EXPECT_EQ(device.log("sim").at(0).fields["accepted"], true);
    EXPECT_EQ(device.log("radio").back().fields["registered"], true);
    // Two 100 ms pauses and one 1000 ms pause are taken along the way.
    EXPECT_EQ(pausesOf(100ms), 2);
    EXPECT_EQ(pausesOf(1000ms), 1);
}

TEST_F(SwitchesTest, FlightModeOffWithAReadySimSendsNoPin) {
    radioOff();
    state.sim.unlock = 1;
    state.sim.pin = u"4321";
    EXPECT_TRUE(runner::switchFlightMode(state, false));
    EXPECT_TRUE(device.log("sim").empty());
    EXPECT_EQ(device.phone().value(ce::kRadioRegistered), 1);
}

// The stored PIN 0000 does not match the SIM's 4321.
TEST_F(SwitchesTest, AWrongPinLeavesTheRadioOnButOffTheNetwork) {
    radioOff();
    pinLockedSim();
    state.sim.unlock = 1;
    state.sim.pin = u"0000";
    // The radio stays on but unregistered, one wrong PIN is counted, and the third radio entry,
    // registration, never comes.
    EXPECT_TRUE(runner::switchFlightMode(state, false)) << "the SIM does not decide the switch";
    EXPECT_TRUE(device.phone().radioOn());
    EXPECT_EQ(device.phone().value(ce::kRadioRegistered), 0);
    EXPECT_EQ(device.phone().value(ce::kSimWrongPins), 1);
    EXPECT_EQ(device.log("radio").size(), 2u) << "no registration";
}

// A missing cellular line or a refused equipment state each make flight mode fail, and the radio
// stays on.
TEST_F(SwitchesTest, FlightModeFailsWithoutCellularLineOrEquipmentState) {
    device.setKnob(ce::kTelephonyKnobs, u"No Cellular Line", 1);
    EXPECT_FALSE(runner::switchFlightMode(state, true));
    device.setKnob(ce::kTelephonyKnobs, u"No Cellular Line", 0);
    device.setKnob(ce::kTelephonyKnobs, u"Refuse Equipment State", 1);
    EXPECT_FALSE(runner::switchFlightMode(state, true));
    EXPECT_TRUE(device.phone().radioOn());
}

TEST_F(SwitchesTest, BluetoothGoesThroughBthSetModeFirst) {
    // A result of 0 comes from BthSetMode succeeding, so one entry is logged and no fallback runs.
    EXPECT_EQ(runner::switchBluetooth(state, 1), 0);
    const auto log = device.log("bluetooth");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fields["via"], "BthSetMode");
}

// When BthSetMode fails, its nonzero result is returned, and the wireless path asks for mode 2.
TEST_F(SwitchesTest, TheBluetoothFallbackAsksForStateTwoAndPollsUntilItHolds) {
    device.setKnob(ce::kBluetoothKnobs, u"SetMode Fails", 1);
    // With a change delay of 150, the runner reads the state every 500 ms until the change holds,
    // which takes one to nine reads.
    device.setKnob(ce::kWirelessKnobs, u"Change Delay", 150);
    EXPECT_NE(runner::switchBluetooth(state, 2), 0) << "BthSetMode's own result";
    const auto log = device.log("bluetooth");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fields["mode"], 2);
    EXPECT_EQ(log[0].fields["via"], "wireless");
    EXPECT_FALSE(log[0].fields.contains("save")) << "applied later, not by the call";
    EXPECT_GE(pausesOf(500ms), 1) << "polled until the change took effect";
    EXPECT_LT(pausesOf(500ms), 10);
}

// A device that never accepts gets ten attempts, which leave nine one-second gaps and two 200 ms
// pauses, followed by eleven reads with ten half-second gaps. Nothing is logged.
TEST_F(SwitchesTest, ADeviceThatNeverAcceptsIsTriedTenTimesAndPolledElevenTimes) {
    device.setKnob(ce::kBluetoothKnobs, u"SetMode Fails", 1);
    device.setKnob(ce::kWirelessKnobs, u"Never Accepts", 3);
    EXPECT_NE(runner::switchBluetooth(state, 2), 0);
    EXPECT_EQ(pausesOf(1000ms), 9) << "ten attempts, a second apart";
    EXPECT_EQ(pausesOf(200ms), 2);
    EXPECT_EQ(pausesOf(500ms), 10) << "eleven reads, half a second apart";
    EXPECT_TRUE(device.log("bluetooth").empty());
}

// Without the wireless API the fallback cannot start, so no attempt is made and no pause is taken.
TEST_F(SwitchesTest, WithoutTheWirelessApiBluetoothStaysAsItWas) {
    device.setKnob(ce::kBluetoothKnobs, u"SetMode Fails", 1);
    device.setKnob(ce::kWirelessKnobs, u"API Missing", 1);
    EXPECT_NE(runner::switchBluetooth(state, 1), 0);
    EXPECT_TRUE(device.log("bluetooth").empty());
    EXPECT_TRUE(pauses.empty());
}

// The first switch on logs with save 1. Pauses are cleared so the second, same-state call can show
// it takes none. Turning off then logs on false.
TEST_F(SwitchesTest, WifiAlreadyOnChangesNothing) {
    runner::switchWifi(state, true);
    ASSERT_EQ(device.log("wifi").size(), 1u);
    EXPECT_EQ(device.log("wifi")[0].fields["save"], 1) << "Wi-Fi saves its state";
    pauses.clear();
    runner::switchWifi(state, true);
    EXPECT_EQ(device.log("wifi").size(), 1u);
    EXPECT_TRUE(pauses.empty());
    runner::switchWifi(state, false);
    EXPECT_EQ(device.log("wifi").back().fields["on"], false);
}

// The radio state reads 1 with the radio on and 0 with it off. With the wireless API missing it
// reads 0 even though the radio was powered back on.
TEST_F(SwitchesTest, PhoneRadioStateFollowsTheRadioAndIsZeroWithoutTheApi) {
    EXPECT_EQ(runner::phoneRadioState(state), 1);
    radioOff();
    EXPECT_EQ(runner::phoneRadioState(state), 0);
    ASSERT_TRUE(device.phone().setRadioPower(true, {}));
    device.setKnob(ce::kWirelessKnobs, u"API Missing", 1);
    EXPECT_EQ(runner::phoneRadioState(state), 0);
}

}  // namespace
}  // namespace orlavo::test
