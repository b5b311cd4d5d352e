// SEND_SMS by the SMS API and through the messaging store, and the mail program's send.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "device/phone/mail_transmit.h"
#include "platform/phone/message_store.h"
#include "platform/files/process.h"
#include "tests/support/eventually.h"

namespace orlavo::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Two contacts, each a quoted name with the number in angle brackets and a trailing ";".
const std::u16string kTwoContacts = u"\"Anna Berg\" <+49 (170) 123-4567>;\"Ben\" <+44 20 7946>;";

class SmsTest : public ActionsTest {
  protected:
    // Builds a SEND_SMS item; the confirmation flag is stored as 1 or 0.
    static ORVItem smsEvent(std::u16string phone, std::optional<std::u16string> text,
                            bool confirm) {
        ORVItem event;
        event.actionType = SEND_SMS;
        event.phone = std::move(phone);
        event.smsText = std::move(text);
        event.smsConfirm = confirm ? 1 : 0;
        return event;
    }

    // What the store holds for the mail program, transmitted here without starting it.
    std::vector<ce::LogEntry> transmitted() {
        // Transmitting the outbox logs each stored message under "sms". The expectation only
        // records a failure, so the log is still returned.
        EXPECT_TRUE(device::transmitOutbox(device.root()));
        return device.log("sms");
    }
};

// Method 2 sends through the SMS API and sendSms returns false. Methods 0, 1 and 3 go through the
// store and return true.
TEST_F(SmsTest, TwoPickedContactsMakeTwoApiMessages) {
    EXPECT_FALSE(runner::sendSms(state, smsEvent(kTwoContacts, u"Hi", false), 2));
    const auto log = device.log("sms");
    ASSERT_EQ(log.size(), 2u);
    // The split drops spaces, parentheses and hyphens: "+49 (170) 123-4567" becomes
    // "+491701234567".
    EXPECT_EQ(log[0].fields["to"], "+491701234567");
    EXPECT_EQ(log[1].fields["to"], "+44207946");
    for (const auto& e : log) {
        EXPECT_EQ(e.fields["via"], "sms-api");
        EXPECT_EQ(e.fields["text"], "Hi");
        EXPECT_EQ(e.fields["messageClass"], 1);
        EXPECT_EQ(e.fields["addressType"], 1);
        EXPECT_EQ(e.fields["encoding"], 0);
    }
    // The API route leaves the store's outbox empty.
    EXPECT_EQ(ce::messageCounts(device.root())->outbox, 0) << "nothing went into the store";
}

TEST_F(SmsTest, TwoPickedContactsMakeOneStoreMessageWithTwoRecipients) {
    EXPECT_TRUE(runner::sendSms(state, smsEvent(kTwoContacts, u"Hi", false), 0));
    // The store route logs nothing at send time; entries appear only once the outbox is
    // transmitted.
    EXPECT_TRUE(device.log("sms").empty()) << "the mail program sends it";
    const auto log = transmitted();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fields["recipients"], json({"+491701234567", "+44207946"}));
    EXPECT_EQ(log[0].fields["via"], "messaging-store");
    EXPECT_EQ(log[0].fields["messageClass"], "IPM.SMStext");
    // The status value is checked exactly as the store receives it.
    EXPECT_EQ(log[0].fields["msgStatus"], 0x40000);
    EXPECT_EQ(log[0].fields["unicode"], true) << "SMS Method 0 marks the message as Unicode";
}

TEST_F(SmsTest, StoreMethodsOneAndThreeLeaveTheUnicodeMarkOut) {
    EXPECT_TRUE(runner::sendSms(state, smsEvent(u"123", u"a", false), 1));
    // Each call stores its own message, so two messages are transmitted.
    EXPECT_TRUE(runner::sendSms(state, smsEvent(u"456", u"b", false), 3));
    const auto log = transmitted();
    ASSERT_EQ(log.size(), 2u);
    for (const auto& e : log) EXPECT_EQ(e.fields["unicode"], false);
}

TEST_F(SmsTest, TheConfirmationFlagReachesBothWays) {
    // The API sends are logged at once, while the store messages are logged only by transmitted().
    // So the log holds the two API entries first and then the two store entries, each pair ordered
    // false, true.
    for (const bool confirm : {false, true}) {
        EXPECT_FALSE(runner::sendSms(state, smsEvent(u"1", u"x", confirm), 2));
        EXPECT_TRUE(runner::sendSms(state, smsEvent(u"2", u"y", confirm), 1));
    }
    auto log = transmitted();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].fields["statusReport"], false);
    EXPECT_EQ(log[1].fields["statusReport"], true);
    // The API route turns confirmation into statusReport with messageOptions 2, and the store
    // route turns it into deliveryReport.
    EXPECT_EQ(log[1].fields["messageOptions"], 2);
    EXPECT_EQ(log[2].fields["deliveryReport"], false);
    EXPECT_EQ(log[3].fields["deliveryReport"], true);
}

TEST_F(SmsTest, ATypedNumberIsSentAsDigitsAndAMissingTextAsEmpty) {
    // A missing text becomes an empty text on both routes.
    EXPECT_FALSE(runner::sendSms(state, smsEvent(u"+49 (170) 123-45 67", std::nullopt, false), 2));
    EXPECT_TRUE(runner::sendSms(state, smsEvent(u"+1 (555) 0100", std::nullopt, false), 1));
    const auto log = transmitted();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].fields["to"], "+491701234567");
    EXPECT_EQ(log[0].fields["text"], "");
    // "+1 (555) 0100" becomes "+15550100".
    EXPECT_EQ(log[1].fields["to"], "+15550100");
    EXPECT_EQ(log[1].fields["text"], "") << "no subject";
}

TEST_F(SmsTest, AnApiThatCannotOpenSkipsEveryNumber) {
    // When the SMS API cannot open, no number is sent at all, and sendSms still returns false as
    // on every API send.
    device.setKnob(ce::kSmsKnobs, u"Open Fails", 1);
    EXPECT_FALSE(runner::sendSms(state, smsEvent(kTwoContacts, u"Hi", false), 2));
    EXPECT_TRUE(device.log("sms").empty());
}

TEST_F(SmsTest, AMessageWithoutRecipientsIsNotSubmitted) {
    // ";;" yields only empty entries. The call still reports the store route, but no message
    // reaches the outbox.
    EXPECT_TRUE(runner::sendSms(state, smsEvent(u";;", u"Hi", false), 0))
        << "it still went the store's way";
    EXPECT_EQ(ce::messageCounts(device.root())->outbox, 0);
}

TEST_F(SmsTest, TheMailProgramsSendTransmitsTheStoredMessages) {
    EXPECT_TRUE(runner::sendSms(state, smsEvent(u"123", u"Hi", false), 1));
    // The mail program is started for real rather than transmitted by hand. The wait's result is
    // ignored because the size assertion below decides the test.
    runner::startMailSync(state);
    // The mail program runs on its own; wait for what it logs.
    (void)eventually([&] { return !device.log("sms").empty(); }, 30s);
    const auto log = device.log("sms");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fields["to"], "123");
}

}  // namespace
}  // namespace orlavo::test
