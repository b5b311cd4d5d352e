/*
 * Gives a send-only handle for the text SMS protocol. open checks the protocol name, the mode and
 * the phone knobs. sendMessage validates the address and the provider data, decodes the text and
 * records the send in the phone state log. Message ids come from a counter kept in the phone
 * state, so they keep rising across handles.
 */
#include "platform/phone/sms.h"

#include <cstring>

#include "platform/phone/phone_state.h"
#include "platform/base/text.h"

namespace ce {

namespace {

// Copies units up to the first NUL. terminated is false only when all 256 units are non-zero,
// which the caller treats as a malformed address.
std::u16string fieldText(const char16_t (&field)[256], bool& terminated) {
    std::u16string text;
    terminated = false;
    for (const char16_t c : field) {
        if (c == 0) {
            terminated = true;
            break;
        }
        text += c;
    }
    return text;
}

}  // namespace

std::optional<SmsHandle> SmsHandle::open(const DeviceRoot& root, std::u16string_view protocol,
                                         std::uint32_t mode) {
    auto phone = PhoneState::open(root);
    if (!phone || protocol != kTextSmsProtocol || mode != SMS_MODE_SEND || !phone->hasPhone() ||
        phone->knob(kSmsKnobs, u"Open Fails") != 0) {
        return std::nullopt;
    }
    return SmsHandle(root);
}

std::int32_t SmsHandle::sendMessage(const SMS_ADDRESS* serviceCentre,
                                    const SMS_ADDRESS& destination, const void* validityPeriod,
                                    std::span<const std::uint8_t> data,
                                    std::span<const std::uint8_t> providerData,
                                    std::uint32_t encoding, std::uint32_t options,
                                    std::uint32_t& messageId) {
    bool terminated = false;
    const std::u16string to = fieldText(destination.address, terminated);
    if (serviceCentre != nullptr || validityPeriod != nullptr || !terminated || to.empty() ||
        data.size() % 2 != 0 || providerData.size() != sizeof(TEXT_PROVIDER_SPECIFIC_DATA)) {
        return SMS_E_INVALIDARG;
    }
    TEXT_PROVIDER_SPECIFIC_DATA provider{};
    // Copied into a local struct so the byte span needs no particular alignment.
    std::memcpy(&provider, providerData.data(), sizeof provider);
    std::u16string text(data.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes are little-endian pairs: 0x48, 0x00 gives u'H'.
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }

    auto phone = PhoneState::open(root_);
    if (!phone) return SMS_E_FAIL;
    // The first message ever sent gets id 1. The counter is saved before the id is returned, so a
    // failed write leaves messageId unchanged.
    const std::int64_t sent = phone->value(kSmsSentByApi) + 1;
    if (!phone->setValue(kSmsSentByApi, sent)) return SMS_E_FAIL;
    messageId = static_cast<std::uint32_t>(sent);
    (void)phone->log(
        "sms", {{"to", toUtf8(to)},
                {"text", toUtf8(text)},
                {"via", "sms-api"},
                {"addressType", destination.addressType},
                {"statusReport", (provider.messageOptions & PS_MESSAGE_OPTION_STATUSREPORT) != 0},
                {"messageOptions", provider.messageOptions},
                {"messageClass", provider.messageClass},
                {"replaceOption", provider.replaceOption},
                {"encoding", encoding},
                {"options", options}});
    return 0;
}

}  // namespace ce
