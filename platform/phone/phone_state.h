// The phone's state in device.db and the device knobs that shape how its services behave.
//
// Every phone service (radio interface, telephony line, SIM, SMS, messaging store, wireless
// devices, Bluetooth, sound) works through a PhoneState: one connection to device.db that holds
// the registry (knobs, the phone flag) and the phone's own tables. Each change a service makes is
// appended to the device log as well, so users and tests can see what a program did.
//
// Invariants:
// - The radio's power lives in "radio.equipment" (1 minimum, 5 full) and is mirrored in bit 0x10
//   (radio off) of the DWORD "Status" under HKEY_LOCAL_MACHINE "System\State\Phone", which
//   programs read as the radio-on test. Only setRadioPower changes either.
// - A device whose phone flag is absent or 0 has no radio: no radio session, no cellular line.
// - PINs (the SIM's own and any entered) are never written to the log.
//
// Knobs are DWORD (or SZ) values under HKEY_LOCAL_MACHINE "Platform\Phone\<facility>"; an absent
// knob has the default given beside it:
//   Radio       "Answer Delay"          ms before the radio answers a request (0)
//               "Refuse Session"        1: the radio interface refuses every session (0)
//               "Reject Commands"       1: every radio command but the equipment-state
//                                       query fails at once (0)
//   Telephony   "No Cellular Line"      1: the line devices hold no "Cellular Line" (0)
//               "Refuse Equipment State" 1: the cellular line refuses equipment-state changes (0)
//   SIM         "PIN Lock"              1: the SIM asks for its PIN whenever the radio powers up
//                                       and until the right PIN is entered (0)
//               "PIN"                   SZ, the SIM's own PIN ("1234" on a new device)
//               "Not Answering"         1: the SIM manager cannot be reached (0)
//   SMS         "Open Fails"            1: the SMS API cannot be opened (0)
//   Wireless    "API Missing"           1: OSSVCS.DLL lacks the wireless-device exports (0)
//               "Never Accepts"         a device type (1 Wi-Fi, 2 phone, 3 Bluetooth) whose state
//                                       changes are always refused (0: none)
//               "Change Delay"          ms before an accepted state change takes effect (0)
//   Bluetooth   "SetMode Fails"         1: BthSetMode fails (0)
//   Sound       "Event Sounds Missing"  1: OSSVCS.DLL lacks PlayEventSound and StopEventSounds (0)
//               "Wave Devices"          number of waveform output devices (1)
//               "Wave Open Fails"       bit mask of the waveform device ids that cannot be
//                                       opened (0)
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/device_db.h"
#include "platform/files/device_root.h"
#include "platform/store/registry.h"

namespace ce {

// Knob keys under HKEY_LOCAL_MACHINE.
inline constexpr std::u16string_view kRadioKnobs = u"Platform\\Phone\\Radio";
inline constexpr std::u16string_view kTelephonyKnobs = u"Platform\\Phone\\Telephony";
inline constexpr std::u16string_view kSimKnobs = u"Platform\\Phone\\SIM";
inline constexpr std::u16string_view kSmsKnobs = u"Platform\\Phone\\SMS";
inline constexpr std::u16string_view kWirelessKnobs = u"Platform\\Phone\\Wireless";
inline constexpr std::u16string_view kBluetoothKnobs = u"Platform\\Phone\\Bluetooth";
inline constexpr std::u16string_view kSoundKnobs = u"Platform\\Phone\\Sound";

// Equipment states of the radio (the telephony line's and the radio interface's).
inline constexpr std::uint32_t kEquipmentMinimum = 1;
inline constexpr std::uint32_t kEquipmentFull = 5;

// Bit of the phone "Status" that says the radio is off.
inline constexpr std::uint32_t kPhoneStatusRadioOff = 0x10;

class PhoneState {
  public:
    // Opens device.db with the registry and the phone's tables; nullopt when it cannot.
    static std::optional<PhoneState> open(const DeviceRoot& root);
    // The phone's tables on a connection that is being set up (device creation).
    [[nodiscard]] static bool ensureSchema(DeviceDb& db);

    PhoneState(PhoneState&&) noexcept = default;
    PhoneState& operator=(PhoneState&&) noexcept = default;
    PhoneState(const PhoneState&) = delete;
    PhoneState& operator=(const PhoneState&) = delete;

    const DeviceRoot& root() const { return root_; }
    Registry& registry() { return registry_; }
    DeviceDb& db() { return registry_.db(); }

    // A DWORD knob of a facility, `fallback` when absent or not a DWORD.
    std::uint32_t knob(std::u16string_view facility, std::u16string_view name,
                       std::uint32_t fallback = 0);
    std::optional<std::u16string> knobText(std::u16string_view facility, std::u16string_view name);

    // Named scalar state ("radio.equipment", "gprs.attached", ...); `fallback` when never set.
    std::int64_t value(std::string_view name, std::int64_t fallback = 0);
    std::optional<std::string> text(std::string_view name);
    [[nodiscard]] bool setValue(std::string_view name, std::int64_t value);
    [[nodiscard]] bool setText(std::string_view name, std::string_view text);
    [[nodiscard]] bool removeValue(std::string_view name);

    // The phone flag: "Status" exists and is not 0.
    bool hasPhone();
    bool radioOn();
    // Powers the radio to full or down to minimum: equipment state, the "Status" bit, network
    // registration (lost when the radio goes down) and the SIM's unlock (asked again at the next
    // power-up). Logs kind "radio" with the fields given plus "on" and "equipmentState".
    [[nodiscard]] bool setRadioPower(bool on, const nlohmann::json& fields);

    // Appends to the device log with the device's time now.
    [[nodiscard]] bool log(std::string_view kind, const nlohmann::json& fields);

  private:
    PhoneState(DeviceRoot root, Registry registry)
        : root_(std::move(root)), registry_(std::move(registry)) {}

    DeviceRoot root_;
    Registry registry_;
};

// Names of the scalar state.
inline constexpr std::string_view kRadioEquipment = "radio.equipment";
inline constexpr std::string_view kRadioRegistered = "radio.registered";
inline constexpr std::string_view kTelephonySessions = "telephony.sessions";
inline constexpr std::string_view kSimUnlocked = "sim.unlocked";
inline constexpr std::string_view kSimWrongPins = "sim.wrongPins";
inline constexpr std::string_view kGprsAttached = "gprs.attached";
inline constexpr std::string_view kSoundProfile = "sound.profile";
inline constexpr std::string_view kSoundPlaying = "sound.playing";
inline constexpr std::string_view kSmsSentByApi = "sms.sentByApi";
inline constexpr std::string_view kSmsSentByStore = "sms.sentByStore";

}  // namespace ce
