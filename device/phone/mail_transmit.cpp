/*
 * Sends the messages returned by ce::takeOutbox: each becomes a JSON record of its recipients'
 * addresses, subject text and store properties, logged under "sms" while kSmsSentByStore goes up
 * by one. The result is the number of messages. It is nullopt when the phone state cannot be
 * opened, the outbox cannot be taken, or a counter update or log fails; in that last case the
 * earlier messages are already counted and logged.
 */
#include "device/phone/mail_transmit.h"

#include <nlohmann/json.hpp>

#include "platform/base/text.h"
#include "platform/phone/message_store.h"
#include "platform/phone/phone_state.h"

namespace orlavo::device {

namespace {

// Empty when the property is absent or does not hold a string.
std::string textOf(const ce::StoredMessage& m, std::uint32_t tag) {
    const auto* p = m.prop(tag);
    const auto* text = p != nullptr ? std::get_if<std::u16string>(&p->value) : nullptr;
    return text != nullptr ? ce::toUtf8(*text) : std::string();
}

}  // namespace

std::optional<int> transmitOutbox(const ce::DeviceRoot& root) {
    // One connection for the whole transmission: each open of device.db reads its whole schema.
    auto phone = ce::PhoneState::open(root);
    if (!phone) return std::nullopt;
    const auto messages = ce::takeOutbox(phone->db());
    if (!messages) return std::nullopt;
    for (const auto& m : *messages) {
        std::string to;
        auto recipients = nlohmann::json::array();
        for (const auto& r : m.recipients) {
            std::string address;
            // The last PR_EMAIL_ADDRESS of a recipient wins; one without any gives an empty
            // address.
            for (const auto& p : r) {
                if (p.ulPropTag == ce::PR_EMAIL_ADDRESS) {
                    address = ce::toUtf8(std::get<std::u16string>(p.value));
                }
            }
            // Addresses are joined with ";", e.g. "a@x;b@y"; an empty address still adds its
            // separator, giving "a@x;".
            to += (to.empty() ? "" : ";") + address;
            recipients.push_back(address);
        }
        const auto* delivery = m.prop(ce::PR_PROOF_OF_DELIVERY_REQUESTED);
        const auto* flags = m.prop(ce::PR_MESSAGE_FLAGS);
        const auto* status = m.prop(ce::PR_MSG_STATUS);
        nlohmann::json fields{
            {"to", to},
            {"recipients", recipients},
            {"text", textOf(m, ce::PR_SUBJECT)},
            {"via", "messaging-store"},
            {"store", ce::toUtf8(m.store)},
            {"messageClass", textOf(m, ce::PR_MESSAGE_CLASS)},
            {"unicode", m.unicode},
            {"deliveryReport", delivery != nullptr && std::get<bool>(delivery->value)},
            {"messageFlags", flags != nullptr ? std::get<std::uint32_t>(flags->value) : 0},
            {"msgStatus", status != nullptr ? std::get<std::uint32_t>(status->value) : 0},
        };
        // The counter is read and written once per message, so after a failure it counts only the
        // messages logged before it.
        if (!phone->setValue(ce::kSmsSentByStore, phone->value(ce::kSmsSentByStore) + 1) ||
            !phone->log("sms", fields)) {
            return std::nullopt;
        }
    }
    return static_cast<int>(messages->size());
}

}  // namespace orlavo::device
