// Call forwarding and GPRS through a radio interface session.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "platform/phone/radio_interface.h"
#include "platform/base/text.h"

namespace orlavo::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using RadioLayerTest = ActionsTest;

// With index 3 the radio gets a delay of 20, where index 0 gives 5 in the next test. The remove is
// sent before the add, so an older no-reply rule does not stay beside the new one.
TEST_F(RadioLayerTest, NoReplyForwardingRemovesThenAddsWithTheDelayOfItsIndex) {
    const std::u16string number = u"+49 170 1234";
    // A result of 1 is success. The other tests show -1 when no session opens, -2 when the radio
    // does not answer in time, and -3 when it rejects the command.
    EXPECT_EQ(runner::setCallForwarding(state, &number, kForwardNoReply, 3), 1);
    const auto log = device.log("call-forwarding");
    ASSERT_EQ(log.size(), 2u);
    // The remove carries only the reason and the information class, not a number or a delay.
    EXPECT_EQ(log[0].fields, (json{{"action", "remove"}, {"reason", 3}, {"infoClasses", 1}}));
    // The number "+49 170 1234" reaches the radio as "+491701234", with its spaces dropped by the
    // cleaning.
    EXPECT_EQ(log[1].fields, (json{{"action", "add"},
                                   {"reason", 3},
                                   {"size", 1072},
                                   {"paramMask", 0x17},
                                   {"status", 1},
                                   {"infoClasses", 1},
                                   {"addressSize", 528},
                                   {"addressParamMask", 7},
                                   {"addressType", 1},
                                   {"numPlan", 0},
                                   {"number", "+491701234"},
                                   {"subAddressSize", 0},
                                   {"delay", 20}}));
    // Only the add is followed by the one-second pause. The busy-off case below, which only
    // removes, takes none.
    EXPECT_EQ(pausesOf(1000ms), 1) << "the pause after the add";
}

TEST_F(RadioLayerTest, ReasonsMapToTheRadioReasonsAndOnlyNoReplyHasADelay) {
    const std::u16string number = u"1";
    // Runner reason constants on the left, radio reasons on the right. The unknown reason 9 falls
    // back to radio reason 1, the same as unconditional.
    const std::pair<std::uint16_t, int> table[] = {{kForwardUnconditional, 1},
                                                   {kForwardNoReply, 3},
                                                   {kForwardBusy, 2},
                                                   {kForwardNotReachable, 4},
                                                   {9, 1}};
    for (const auto& [reason, ril] : table) {
        EXPECT_EQ(runner::setCallForwarding(state, &number, reason, 0), 1);
        const auto added = device.log("call-forwarding").back().fields;
        EXPECT_EQ(added["reason"], ril) << reason;
        // Only radio reason 3, no reply, carries a delay, and at index 0 that delay is 5.
        EXPECT_EQ(added["delay"], ril == 3 ? 5 : 0) << reason;
    }
}

TEST_F(RadioLayerTest, BusyForwardingOffOnlyRemovesAndClosesAtOnce) {
    // A null number means forwarding off, so only the remove is sent.
    EXPECT_EQ(runner::setCallForwarding(state, nullptr, kForwardBusy, 0), 1);
    const auto log = device.log("call-forwarding");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fields["action"], "remove");
    EXPECT_EQ(log[0].fields["reason"], 2);
    EXPECT_EQ(pausesOf(1000ms), 0);
}

TEST_F(RadioLayerTest, AContactFormNumberKeepsItsHyphensAndALongOneIsCutTo128) {
    const std::u16string contact = u"\"Anna Berg\" <+49 (170) 123-4567>";
    ASSERT_EQ(runner::setCallForwarding(state, &contact, kForwardUnconditional, 0), 1);
    // Unlike the SMS split, forwarding keeps the hyphen: "123-4567" stays as is.
    EXPECT_EQ(device.log("call-forwarding").back().fields["number"], "+49170123-4567");

    std::u16string digits;
    // This builds 130 digits cycling 0 to 9, so the cut to 128 is visible in the logged number.
    for (int i = 0; i < 130; ++i) digits += static_cast<char16_t>(u'0' + i % 10);
    ASSERT_EQ(runner::setCallForwarding(state, &digits, kForwardUnconditional, 0), 1);
    EXPECT_EQ(device.log("call-forwarding").back().fields["number"],
              ce::toUtf8(digits.substr(0, 128)));
}

TEST_F(RadioLayerTest, ARadioThatAnswersAfterSixSecondsGetsNothingSent) {
    // The radio's answer comes 6000 ms after the request.
    device.setKnob(ce::kRadioKnobs, u"Answer Delay", 6000);
    const std::u16string number = u"1";
    EXPECT_EQ(runner::setCallForwarding(state, &number, kForwardNoReply, 3), -2);
    EXPECT_EQ(runner::detachGprs(state), -2);
    // 51 polls of 100 ms come to 5100 ms of waiting, below the 6000 ms answer delay, so both calls
    // give up. Each poll sleeps only a tenth of its length through the fixture.
    EXPECT_EQ(pausesOf(100ms), 2 * 51) << "fifty-one polls each, then it gives up";
    EXPECT_TRUE(device.log("call-forwarding").empty());
    EXPECT_TRUE(device.log("gprs").empty());
}

TEST_F(RadioLayerTest, NoSessionAndRejectedCommands) {
    const std::u16string number = u"1";
    device.setKnob(ce::kRadioKnobs, u"Refuse Session", 1);
    // A refused session fails both calls with -1 before any pause is taken.
    EXPECT_EQ(runner::setCallForwarding(state, &number, kForwardBusy, 0), -1);
    EXPECT_EQ(runner::detachGprs(state), -1);
    EXPECT_TRUE(pauses.empty());
    device.setKnob(ce::kRadioKnobs, u"Refuse Session", 0);
    device.setKnob(ce::kRadioKnobs, u"Reject Commands", 1);
    // With commands rejected, forwarding reports -3 while GPRS reports -2.
    EXPECT_EQ(runner::setCallForwarding(state, &number, kForwardBusy, 0), -3);
    EXPECT_EQ(runner::detachGprs(state), -2);
}

TEST_F(RadioLayerTest, GprsIsDetached) {
    EXPECT_EQ(runner::detachGprs(state), 1);
    // Success shows in both the phone's GPRS value and the "gprs" log entry.
    EXPECT_EQ(device.phone().value(ce::kGprsAttached), 0);
    EXPECT_EQ(device.log("gprs").at(0).fields["attached"], false);
}

}  // namespace
}  // namespace orlavo::test
