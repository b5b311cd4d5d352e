/*
 * Collects a device's phone state into one JSON object and renders it as text. phoneStatus reads
 * the phone's registry state, the wireless devices, call forwarding and the message counts, and
 * gives nullopt unless all four can be read; it then fills the sections "radio", "sim",
 * "callForwarding", "gprs", "bluetooth", "wifi", "sound" and "messages". formatPhoneStatus reads
 * those keys with typed get calls, so it expects an object of the shape phoneStatus builds. The
 * small helpers turn raw codes and volumes into the words of the summary.
 */
#include "device/phone/phone_status.h"

#include <cstdio>

#include "platform/base/text.h"
#include "platform/phone/message_store.h"
#include "platform/phone/phone_state.h"
#include "platform/phone/radio_interface.h"
#include "platform/phone/sim.h"
#include "platform/phone/sound.h"
#include "platform/phone/wireless_devices.h"

namespace orlavo::device {

namespace {

using nlohmann::json;

// Any reason other than unconditional, busy or no reply is shown as "unavailable".
const char* forwardingReason(std::uint32_t reason) {
    switch (reason) {
        case ce::RIL_FWDREASON_UNCONDITIONAL:
            return "unconditional";
        case ce::RIL_FWDREASON_MOBILEBUSY:
            return "busy";
        case ce::RIL_FWDREASON_NOREPLY:
            return "no reply";
        default:
            return "unavailable";
    }
}

// Every state other than ready or PIN required is reported as "PUK required".
const char* simStateName(std::uint32_t state) {
    switch (state) {
        case ce::SIM_LOCKEDSTATE_READY:
            return "ready";
        case ce::SIM_LOCKEDSTATE_SIM_PIN:
            return "PIN required";
        default:
            return "PUK required";
    }
}

// Any type besides on, sound file and vibrate counts as silent.
const char* profileName(std::int64_t type) {
    switch (type) {
        case ce::SND_SOUNDTYPE_ON:
            return "normal";
        case ce::SND_SOUNDTYPE_FILE:
            return "sound file";
        case ce::SND_SOUNDTYPE_VIBRATE:
            return "vibrate";
        default:
            return "silent";
    }
}

// 0 is off, 1 is on, and every other state is discoverable.
const char* bluetoothMode(std::uint32_t mode) {
    return mode == 0 ? "off" : mode == 1 ? "on" : "discoverable";
}

json optionalDword(ce::Registry& reg, ce::RegRoot root, std::u16string_view key,
                   std::u16string_view name) {
    // A value absent from the registry becomes JSON null, which hex and level print as "absent".
    const auto value = reg.getDword(root, key, name);
    return value ? json(*value) : json(nullptr);
}

std::string hex(const json& value) {
    if (!value.is_number()) return "absent";
    // "0x", eight digits and the terminator need 11 of the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value.get<std::uint32_t>());
    return text;
}

// A volume as the level 0..5 an event sets (each level a fifth of the full 0xFFFFFFFF); a value
// between two levels shows the nearer one and the value itself.
std::string level(const json& value) {
    if (!value.is_number()) return "absent";
    // Computed in 64 bits, because 0xFFFFFFFF plus half a step passes the 32-bit range.
    constexpr std::uint64_t kStep = 0x33333333;
    const std::uint64_t volume = value.get<std::uint32_t>();
    // Rounds to the nearest step. For 0x80000000, (2147483648 + 429496729) / 858993459 = 3, which
    // is not an exact multiple, so the result is "about 3/5 (0x80000000)". 0x99999999 is exactly 3
    // steps and gives "3/5", and 0xFFFFFFFF gives "5/5".
    const std::uint64_t nearest = (volume + kStep / 2) / kStep;
    if (volume == nearest * kStep) return std::to_string(nearest) + "/5";
    return "about " + std::to_string(nearest) + "/5 (" + hex(value) + ")";
}

std::string pending(const json& device) {
    // Empty unless the device record has a pending state, which is printed as its JSON text.
    return device.contains("pending") ? " (changing to " + device["pending"].dump() + ")" : "";
}

}  // namespace

std::optional<json> phoneStatus(const ce::DeviceRoot& root) {
    // All four sources are read before any is checked; a failure of one discards the rest.
    auto phone = ce::PhoneState::open(root);
    const auto devices = ce::wirelessDevices(root);
    const auto forwarding = ce::readCallForwarding(root);
    const auto counts = ce::messageCounts(root);
    if (!phone || !devices || !forwarding || !counts) return std::nullopt;
    ce::Registry& reg = phone->registry();

    json status;
    const bool on = phone->radioOn();
    // A missing equipment value reads as kEquipmentFull, and "status" is null when the registry
    // lacks the Status value.
    status["radio"] = {{"phone", phone->hasPhone()},
                       {"on", on},
                       {"equipmentState", phone->value(ce::kRadioEquipment, ce::kEquipmentFull)},
                       {"registered", phone->value(ce::kRadioRegistered) != 0},
                       {"status", optionalDword(reg, ce::RegRoot::LocalMachine,
                                                u"System\\State\\Phone", u"Status")},
                       {"telephonySessions", phone->value(ce::kTelephonySessions)}};
    const std::uint32_t sim = ce::simLockedState(*phone);
    status["sim"] = {{"state", simStateName(sim)},
                     {"lockedState", sim},
                     {"pinLock", phone->knob(ce::kSimKnobs, u"PIN Lock") != 0},
                     {"wrongPins", phone->value(ce::kSimWrongPins)}};
    // One row per forwarding entry, with the reason kept both as its number and as its name.
    json rows = json::array();
    for (const auto& f : *forwarding) {
        rows.push_back({{"reason", f.reason},
                        {"name", forwardingReason(f.reason)},
                        {"number", ce::toUtf8(f.number)},
                        {"delay", f.delay},
                        {"status", f.status},
                        {"infoClasses", f.infoClasses},
                        {"size", f.size},
                        {"paramMask", f.paramMask},
                        {"addressSize", f.addressSize},
                        {"addressParamMask", f.addressParamMask},
                        {"addressType", f.addressType},
                        {"numPlan", f.numPlan}});
    }
    status["callForwarding"] = rows;
    status["gprs"] = {{"attached", phone->value(ce::kGprsAttached) != 0}};
    // Only Bluetooth and Wi-Fi devices are reported, and a later device of the same type replaces
    // an earlier one. Devices of other types, the phone among them, are left out. A key stays
    // absent when no device of its type exists.
    for (const auto& d : *devices) {
        json device{{"state", d.state}, {"name", ce::toUtf8(d.name)}};
        if (d.pending) device["pending"] = *d.pending;
        if (d.type == ce::kWirelessBluetooth) {
            device["mode"] = bluetoothMode(d.state);
            status["bluetooth"] = device;
        } else if (d.type == ce::kWirelessWifi) {
            // Wi-Fi counts as on only in state 1.
            device["on"] = d.state == 1;
            status["wifi"] = device;
        }
    }
    json waveOut = json::array();
    // The device count is read once, before the first volume; a device whose volume cannot be read
    // gets null.
    for (std::uint32_t id = 0, n = ce::waveOutGetNumDevs(root); id < n; ++id) {
        const auto volume = ce::waveOutGetVolume(root, id);
        waveOut.push_back({{"device", id}, {"volume", volume ? json(*volume) : json(nullptr)}});
    }
    // Null when the phone state holds no playing text.
    const auto playing = phone->text(ce::kSoundPlaying);
    status["sound"] = {
        {"profile", profileName(phone->value(ce::kSoundProfile))},
        {"soundType", phone->value(ce::kSoundProfile)},
        {"volume",
         optionalDword(reg, ce::RegRoot::CurrentUser, u"ControlPanel\\Volume", u"Volume")},
        {"ringer",
         optionalDword(reg, ce::RegRoot::CurrentUser, u"ControlPanel\\Volume", u"Ringer")},
        {"ringInitVol", optionalDword(reg, ce::RegRoot::CurrentUser,
                                      u"ControlPanel\\SoundCategories\\Ring", u"InitVol")},
        {"waveOut", waveOut},
        {"playing", playing ? json(*playing) : json(nullptr)}};
    status["messages"] = {{"sentBySmsApi", phone->value(ce::kSmsSentByApi)},
                          {"sentByMessagingStore", phone->value(ce::kSmsSentByStore)},
                          {"outbox", counts->outbox},
                          {"sentItems", counts->sent}};
    return status;
}

std::string formatPhoneStatus(const json& s) {
    std::string out;
    const auto line = [&](const std::string& label, const std::string& text) {
        out += label + ": " + text + "\n";
    };
    const json& radio = s["radio"];
    // The Phone line appears only when the phone flag is missing; otherwise the summary begins
    // with the radio.
    if (!radio["phone"].get<bool>()) line("Phone", "none (no phone flag)");
    line("Radio", std::string(radio["on"].get<bool>() ? "on" : "off") + " (equipment state " +
                      radio["equipmentState"].dump() + "), " +
                      (radio["registered"].get<bool>() ? "registered" : "not registered"));
    const json& sim = s["sim"];
    line("SIM", sim["state"].get<std::string>() +
                    (sim["pinLock"].get<bool>() ? ", PIN lock on" : ", PIN lock off") +
                    ", wrong PINs " + sim["wrongPins"].dump());
    std::string forwarding;
    // Entries are joined with "; ". A delay of 20 adds " after 20 s" to its entry, and a delay of
    // 0 adds nothing.
    for (const auto& f : s["callForwarding"]) {
        if (!forwarding.empty()) forwarding += "; ";
        forwarding += f["name"].get<std::string>() + " to " + f["number"].get<std::string>();
        if (f["delay"].get<std::uint32_t>() != 0)
            forwarding += " after " + f["delay"].dump() + " s";
    }
    line("Call forwarding", forwarding.empty() ? "none" : forwarding);
    line("GPRS", s["gprs"]["attached"].get<bool>() ? "attached" : "detached");
    // Printed only when phoneStatus found a device of this type.
    if (s.contains("bluetooth")) {
        line("Bluetooth", s["bluetooth"]["mode"].get<std::string>() + pending(s["bluetooth"]));
    }
    if (s.contains("wifi")) {
        line("Wi-Fi", std::string(s["wifi"]["on"].get<bool>() ? "on" : "off") + pending(s["wifi"]));
    }
    const json& sound = s["sound"];
    // The ring level is printed as the raw InitVol number, not as a fifth of the full scale like
    // the volumes.
    std::string volumes = "volume " + level(sound["volume"]) + ", ringer " +
                          level(sound["ringer"]) + ", ring level " +
                          (sound["ringInitVol"].is_null() ? "absent" : sound["ringInitVol"].dump());
    for (const auto& w : sound["waveOut"]) {
        volumes += ", wave out " + w["device"].dump() + " " + level(w["volume"]);
    }
    line(
        "Sound",
        sound["profile"].get<std::string>() + "; " + volumes +
            (sound["playing"].is_null() ? "" : "; playing " + sound["playing"].get<std::string>()));
    const json& m = s["messages"];
    // The total is the sum of both counters: 2 sent by the SMS API and 3 by the store give "5 (SMS
    // API 2, messaging store 3)". sentItems is not printed.
    line("Messages sent", std::to_string(m["sentBySmsApi"].get<std::int64_t>() +
                                         m["sentByMessagingStore"].get<std::int64_t>()) +
                              " (SMS API " + m["sentBySmsApi"].dump() + ", messaging store " +
                              m["sentByMessagingStore"].dump() + "); waiting in the outbox " +
                              m["outbox"].dump());
    return out;
}

}  // namespace orlavo::device
