/*
 * Answers SIM queries from the stored phone state. simLockedState derives READY, PIN or PUK from
 * the "PIN Lock" knob, the wrong-PIN count and the unlocked flag. unlockPhone checks an entered
 * PIN against the "PIN" knob text and updates that count and flag. A SimSession keeps only its
 * device root and reopens PhoneState on every call, so changes between calls are seen at once.
 */
#include "platform/phone/sim.h"

#include <sodium.h>

#include "platform/phone/phone_state.h"
#include "platform/base/text.h"

namespace ce {

namespace {

// Compares without an early exit, so the time taken says nothing about the PIN.
bool samePin(std::u16string_view entered, std::u16string_view stored) {
    if (entered.size() != stored.size()) return false;
    // Equal lengths are required first. Two empty views match without calling sodium_memcmp;
    // otherwise it compares size × 2 bytes, e.g. 8 bytes for a 4-digit PIN.
    return entered.empty() ||
           sodium_memcmp(entered.data(), stored.data(), entered.size() * sizeof(char16_t)) == 0;
}

}  // namespace

std::uint32_t simLockedState(PhoneState& phone) {
    if (phone.knob(kSimKnobs, u"PIN Lock") == 0) return SIM_LOCKEDSTATE_READY;
    // Checked before the unlocked flag, so a count of 3 or more reports PUK whatever kSimUnlocked
    // holds.
    if (phone.value(kSimWrongPins) >= kSimPinAttempts) return SIM_LOCKEDSTATE_SIM_PUK;
    return phone.value(kSimUnlocked) != 0 ? SIM_LOCKEDSTATE_READY : SIM_LOCKEDSTATE_SIM_PIN;
}

std::optional<SimSession> SimSession::initialize(const DeviceRoot& root, std::uint32_t flags) {
    (void)flags;
    auto phone = PhoneState::open(root);
    if (!phone || !phone->hasPhone() || phone->knob(kSimKnobs, u"Not Answering") != 0) {
        return std::nullopt;
    }
    return SimSession(root);
}

std::optional<std::uint32_t> SimSession::getPhoneLockedState() {
    auto phone = PhoneState::open(root_);
    if (!phone || phone->knob(kSimKnobs, u"Not Answering") != 0) return std::nullopt;
    return simLockedState(*phone);
}

bool SimSession::unlockPhone(std::u16string_view pin, const std::u16string_view* newPin) {
    auto phone = PhoneState::open(root_);
    if (!phone || newPin != nullptr || phone->knob(kSimKnobs, u"Not Answering") != 0 ||
        simLockedState(*phone) != SIM_LOCKEDSTATE_SIM_PIN) {
        return false;
    }
    const std::u16string stored = phone->knobText(kSimKnobs, u"PIN").value_or(u"");
    const bool accepted = samePin(pin, stored);
    // A wrong PIN raises the count, e.g. from 2 to 3, after which simLockedState reports PUK; the
    // right one resets it to 0.
    const std::int64_t wrong = accepted ? 0 : phone->value(kSimWrongPins) + 1;
    if (!phone->setValue(kSimWrongPins, wrong) || (accepted && !phone->setValue(kSimUnlocked, 1))) {
        return false;
    }
    (void)phone->log("sim", {{"action", "unlock"}, {"accepted", accepted}, {"wrongPins", wrong}});
    return accepted;
}

}  // namespace ce
