// The SMS API, the messaging store and the mail program that transmits what was submitted.
#include <gtest/gtest.h>

#include "device/phone/mail_transmit.h"
#include "phone_fixture.h"
#include "platform/phone/message_store.h"
#include "platform/files/process.h"
#include "platform/phone/sms.h"

namespace orlavo::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Writes each UTF-16 code unit low byte first, which is the text layout sendMessage takes. For
// example, u"Gü" gives 47 00 FC 00. Surrogate pairs pass through unchanged as two units.
std::vector<std::uint8_t> utf16Bytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

class SmsApiTest : public ::testing::Test {
  protected:
    // Opens a text-protocol send handle, fills an international address and class-1 provider data
    // with the given options, and returns sendMessage's status. If the handle cannot be opened, it
    // returns -1 after the EXPECT records a failure.
    std::int32_t send(std::u16string_view to, std::u16string_view text, std::uint32_t options) {
        auto sms = ce::SmsHandle::open(device.root(), ce::kTextSmsProtocol, ce::SMS_MODE_SEND);
        EXPECT_TRUE(sms);
        if (!sms) return -1;
        ce::SMS_ADDRESS address{};
        address.addressType = ce::SMSAT_INTERNATIONAL;
        std::copy(to.begin(), to.end(), address.address);
        ce::TEXT_PROVIDER_SPECIFIC_DATA provider{};
        provider.messageOptions = options;
        provider.messageClass = ce::PS_MESSAGE_CLASS1;
        std::uint32_t id = 0;
        // The provider settings travel as the raw bytes of the struct.
        return sms->sendMessage(nullptr, address, nullptr, utf16Bytes(text),
                                {reinterpret_cast<const std::uint8_t*>(&provider), sizeof provider},
                                ce::SMSDE_OPTIMAL, 0, id);
    }

    PhoneDevice device;
};

TEST_F(SmsApiTest, AMessageIsLoggedWithItsOptions) {
    // The umlauts show that UTF-16 text reaches the log as UTF-8. statusReport follows the option
    // bit, and messageClass and addressType are logged as plain numbers.
    ASSERT_EQ(send(u"+49170", u"Grüße", ce::PS_MESSAGE_OPTION_STATUSREPORT), 0);
    const auto log = device.log("sms");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fields["to"], "+49170");
    EXPECT_EQ(log[0].fields["text"], "Grüße");
    EXPECT_EQ(log[0].fields["via"], "sms-api");
    EXPECT_EQ(log[0].fields["statusReport"], true);
    EXPECT_EQ(log[0].fields["messageClass"], 1);
    EXPECT_EQ(log[0].fields["addressType"], 1);
    // Sends through this API are counted separately from those made through the messaging store.
    EXPECT_EQ(device.phone().value(ce::kSmsSentByApi), 1);
}

TEST_F(SmsApiTest, BadAddressesAndKnobsSendNothing) {
    // An empty number fails with a negative status.
    EXPECT_LT(send(u"", u"x", 0), 0) << "empty number";
    // Only the text protocol in send mode opens, and setting the "Open Fails" knob makes even that
    // fail. None of these attempts writes to the log.
    EXPECT_FALSE(ce::SmsHandle::open(device.root(), u"Other Protocol", ce::SMS_MODE_SEND));
    EXPECT_FALSE(ce::SmsHandle::open(device.root(), ce::kTextSmsProtocol, ce::SMS_MODE_RECEIVE));
    device.setKnob(ce::kSmsKnobs, u"Open Fails", 1);
    EXPECT_FALSE(ce::SmsHandle::open(device.root(), ce::kTextSmsProtocol, ce::SMS_MODE_SEND));
    EXPECT_TRUE(device.log("sms").empty());
}

class MessageStoreTest : public ::testing::Test {
  protected:
    // The way a program reaches the SMS store's drafts folder: table, store, property, folder.
    std::unique_ptr<ce::MapiFolder> drafts(ce::MapiSession& session) {
        std::unique_ptr<ce::MapiTable> table;
        EXPECT_EQ(session.getMsgStoresTable(ce::MAPI_UNICODE, table), ce::S_OK);
        EXPECT_EQ(table->setColumns({ce::PR_DISPLAY_NAME, ce::PR_ENTRYID}), ce::S_OK);
        std::vector<std::u16string> names;
        std::vector<std::uint8_t> smsEntry;
        // Rows are fetched one at a time until an empty batch comes back, and the entry id of the
        // store named "SMS" is kept for opening it.
        for (std::vector<ce::SRow> rows; table->queryRows(1, rows) == ce::S_OK && !rows.empty();) {
            names.push_back(std::get<std::u16string>(rows[0][0].value));
            if (names.back() == u"SMS")
                smsEntry = std::get<std::vector<std::uint8_t>>(rows[0][1].value);
        }
        // Exactly these two stores must be listed, in this order.
        EXPECT_EQ(names, (std::vector<std::u16string>{u"ActiveSync", u"SMS"}));
        std::unique_ptr<ce::MsgStore> store;
        EXPECT_EQ(session.openMsgStore(smsEntry, ce::MAPI_BEST_ACCESS | ce::MDB_NO_DIALOG, store),
                  ce::S_OK);
        std::vector<ce::SPropValue> props;
        // The second tag is one the store does not have. getProps still returns S_OK but marks
        // that value with the PT_ERROR type, so each value's type has to be checked.
        EXPECT_EQ(store->getProps({ce::PR_CE_IPM_DRAFTS_ENTRYID, 0x12340102}, props), ce::S_OK);
        EXPECT_EQ(props[0].ulPropTag, ce::PR_CE_IPM_DRAFTS_ENTRYID);
        EXPECT_EQ(ce::PROP_TYPE(props[1].ulPropTag), ce::PT_ERROR) << "an absent property";
        std::unique_ptr<ce::MapiFolder> folder;
        // The drafts folder is opened with MAPI_MODIFY so that new messages can be created in it.
        EXPECT_EQ(store->openEntry(std::get<std::vector<std::uint8_t>>(props[0].value),
                                   ce::MAPI_MODIFY, folder),
                  ce::S_OK);
        return folder;
    }

    static ce::SRow recipient(std::u16string number) {
        // Each recipient is a TO row whose SMS number is carried in PR_EMAIL_ADDRESS.
        return {ce::SPropValue::longValue(ce::PR_RECIPIENT_TYPE, ce::MAPI_TO),
                ce::SPropValue::text(ce::PR_ADDRTYPE, u"SMS"),
                ce::SPropValue::text(ce::PR_EMAIL_ADDRESS, std::move(number))};
    }

    // Submits one SMS message; the named "SMS:Unicode" mark when asked.
    void submit(std::vector<std::u16string> numbers, std::u16string text, bool unicode) {
        // Logon fails with MAPI_E_NOT_INITIALIZED unless initialize has run first, as a later case
        // checks.
        auto init = ce::MapiInitialization::initialize();
        std::unique_ptr<ce::MapiSession> session;
        ASSERT_EQ(ce::MapiSession::logonEx(device.root(), session), ce::S_OK);
        auto folder = drafts(*session);
        ASSERT_TRUE(folder);
        std::unique_ptr<ce::MapiMessage> message;
        ASSERT_EQ(folder->createMessage(message), ce::S_OK);
        std::vector<ce::SRow> rows;
        for (auto& n : numbers) rows.push_back(recipient(n));
        ASSERT_EQ(message->modifyRecipients(ce::MODRECIP_ADD, rows), ce::S_OK);
        std::vector<ce::SPropValue> props{
            ce::SPropValue::text(ce::PR_MESSAGE_CLASS, u"IPM.SMStext"),
            ce::SPropValue::longValue(ce::PR_MESSAGE_FLAGS, 0x28),
            ce::SPropValue::text(ce::PR_SUBJECT, text)};
        if (unicode) {
            std::uint32_t tag = 0;
            // MAPI_CREATE allocates an identifier for a name not yet known. Named identifiers lie
            // at 0x8000 or above, and the tag is rebuilt with the boolean type before it is set.
            ASSERT_EQ(message->getIDsFromNames(ce::PS_MAPI, u"SMS:Unicode", ce::MAPI_CREATE, tag),
                      ce::S_OK);
            EXPECT_GE(ce::PROP_ID(tag), 0x8000u);
            props.push_back(
                ce::SPropValue::boolValue(ce::PROP_TAG(ce::PT_BOOLEAN, ce::PROP_ID(tag)), true));
        }
        ASSERT_EQ(message->setProps(props), ce::S_OK);
        // Submitting only queues the message in the outbox; nothing is logged until transmitOutbox
        // runs.
        ASSERT_EQ(message->submitMessage(ce::FORCE_SUBMIT), ce::S_OK);
        EXPECT_EQ(session->logoff(0, 0), ce::S_OK);
    }

    PhoneDevice device;
};

TEST_F(MessageStoreTest, SubmittedMessagesWaitUntilTheMailProgramSendsThemOnce) {
    submit({u"+491", u"+442"}, u"Hello", true);
    submit({u"+493"}, u"Plain", false);
    // Three recipients across two submissions give an outbox of 2, so the count is of messages.
    EXPECT_EQ(ce::messageCounts(device.root())->outbox, 2);
    EXPECT_TRUE(device.log("sms").empty()) << "submitting sends nothing yet";

    // transmitOutbox returns how many messages it sent, and a second call finds nothing left.
    EXPECT_EQ(device::transmitOutbox(device.root()), 2);
    EXPECT_EQ(device::transmitOutbox(device.root()), 0) << "a message is sent once";
    const auto counts = ce::messageCounts(device.root());
    EXPECT_EQ(counts->outbox, 0);
    EXPECT_EQ(counts->sent, 2);

    const auto log = device.log("sms");
    ASSERT_EQ(log.size(), 2u);
    // The numbers of one message are joined with ";" in "to" and also logged as an array.
    EXPECT_EQ(log[0].fields["to"], "+491;+442");
    EXPECT_EQ(log[0].fields["recipients"], json({"+491", "+442"}));
    EXPECT_EQ(log[0].fields["text"], "Hello");
    EXPECT_EQ(log[0].fields["via"], "messaging-store");
    EXPECT_EQ(log[0].fields["unicode"], true);
    EXPECT_EQ(log[0].fields["messageFlags"], 0x20) << "no longer unsent";
    EXPECT_EQ(log[1].fields["unicode"], false);
    EXPECT_EQ(device.phone().value(ce::kSmsSentByStore), 2);
}

TEST_F(MessageStoreTest, CallsNeedAnInitialisedSubsystemAndAMessageItsRecipients) {
    std::unique_ptr<ce::MapiSession> session;
    // Before initialize, logon is refused.
    EXPECT_EQ(ce::MapiSession::logonEx(device.root(), session), ce::MAPI_E_NOT_INITIALIZED);
    auto init = ce::MapiInitialization::initialize();
    ASSERT_EQ(ce::MapiSession::logonEx(device.root(), session), ce::S_OK);
    auto folder = drafts(*session);
    std::unique_ptr<ce::MapiMessage> message;
    ASSERT_EQ(folder->createMessage(message), ce::S_OK);
    // A recipient row without an address is rejected.
    EXPECT_EQ(message->modifyRecipients(ce::MODRECIP_ADD,
                                        {{ce::SPropValue::text(ce::PR_ADDRTYPE, u"SMS")}}),
              ce::MAPI_E_INVALID_PARAMETER)
        << "a recipient needs an address";
    // The flags property must be numeric, so a text value is refused.
    EXPECT_EQ(message->setProps({ce::SPropValue::text(ce::PR_MESSAGE_FLAGS, u"not a number")}),
              ce::MAPI_E_INVALID_PARAMETER);
    // Without recipients, submitMessage fails and nothing is queued.
    EXPECT_EQ(message->submitMessage(ce::FORCE_SUBMIT), ce::MAPI_E_NO_RECIPIENTS);
    EXPECT_EQ(ce::messageCounts(device.root())->outbox, 0);

    std::uint32_t first = 0;
    std::uint32_t again = 0;
    // A later lookup of the same name without MAPI_CREATE returns the same identifier, while an
    // unknown name without MAPI_CREATE gives MAPI_E_NOT_FOUND.
    ASSERT_EQ(message->getIDsFromNames(ce::PS_MAPI, u"SMS:Unicode", ce::MAPI_CREATE, first), 0);
    ASSERT_EQ(message->getIDsFromNames(ce::PS_MAPI, u"SMS:Unicode", 0, again), 0);
    EXPECT_EQ(first, again) << "a name keeps its identifier";
    EXPECT_EQ(message->getIDsFromNames(ce::PS_MAPI, u"Other", 0, again), ce::MAPI_E_NOT_FOUND);
}

TEST_F(MessageStoreTest, TheMailProgramTransmitsWhenStartedWithSync) {
    submit({u"+491"}, u"Hi", false);
    // Started with -inbox, the mail program exits without transmitting.
    auto other = ce::startProcess(device.device(), u"\\Windows\\tmail.exe", u"-inbox");
    ASSERT_TRUE(other);
    ASSERT_EQ(other->wait(30000), ce::Process::WaitResult::Exited);
    EXPECT_TRUE(device.log("sms").empty()) << "only -sync transmits";

    // The leading space in " -sync" shows the argument is trimmed before it is matched; each wait
    // allows up to 30000 ms.
    auto sync = ce::startProcess(device.device(), u"\\Windows\\tmail.exe", u" -sync");
    ASSERT_TRUE(sync);
    ASSERT_EQ(sync->wait(30000), ce::Process::WaitResult::Exited);
    EXPECT_EQ(sync->exitCode(), 0);
    const auto log = device.log("sms");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fields["to"], "+491");
}

}  // namespace
}  // namespace orlavo::test
