// SEND_SMS: by the SMS API, one message per recipient, or through the messaging store, one message
// for all recipients that the mail program transmits when the runner starts its send.
#include <algorithm>

#include "core/settings.h"
#include "platform/files/process.h"
#include "platform/phone/sms.h"
#include "runner/actions.h"
#include "runner/orv_sms/mapi_sender.h"
#include "runner/orv_sms/recipients.h"

namespace orlavo::runner {

namespace {

constexpr std::u16string_view kMailProgram = u"\\Windows\\tmail.exe";
constexpr std::u16string_view kMailSyncParameters = u" -sync";

void sendOne(const RunnerState& state, bool confirm, std::u16string_view number,
             std::u16string_view text) {
    auto handle = ce::SmsHandle::open(state.root(), ce::kTextSmsProtocol, ce::SMS_MODE_SEND);
    if (!handle) return;  // this number is skipped
    const std::u16string cleaned = cleanNumber(number);

    ce::SMS_ADDRESS destination{};
    destination.addressType = ce::SMSAT_INTERNATIONAL;
    std::copy_n(cleaned.begin(), std::min<std::size_t>(cleaned.size(), 255), destination.address);

    ce::TEXT_PROVIDER_SPECIFIC_DATA provider{};
    provider.messageOptions = confirm ? ce::PS_MESSAGE_OPTION_STATUSREPORT : 0;
    provider.messageClass = ce::PS_MESSAGE_CLASS1;
    provider.replaceOption = 0;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * text.size());
    for (const char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    std::uint32_t messageId = 0;
    // The send's own result is not looked at: the runner has nobody to tell.
    (void)handle->sendMessage(nullptr, destination, nullptr, bytes,
                              {reinterpret_cast<const std::uint8_t*>(&provider), sizeof provider},
                              ce::SMSDE_OPTIMAL, 0, messageId);
}

}  // namespace

bool sendSms(RunnerState& state, const ORVItem& event, std::uint32_t smsMethod) {
    if (smsMethod != kSmsMethodSmsApi) {
        (void)sms::SendSMS_MAPI(state, event, smsMethod);
        return true;
    }
    const std::u16string text = event.smsText.value_or(u"");
    for (const auto& number : sms::splitRecipients(event.phone.value_or(u""))) {
        sendOne(state, event.smsConfirm != 0, number, text);
    }
    return false;
}

void startMailSync(RunnerState& state) {
    (void)ce::shellOpen(*state.device, kMailProgram, kMailSyncParameters);
}

}  // namespace orlavo::runner
