// The product's settings under "HKEY_CURRENT_USER\Software\Mirelant\Orlavo", read and written in
// their groups. A value that is absent (or of another type) reads as its default: a reader only
// overwrites the members whose value it could read, so the program sets its defaults (the
// structs' initial values) once and keeps them where nothing is stored.
//
// The editor writes with retry, the runner plainly (registry_access.h); each writer writes every
// value of its group even after one failed, and says whether all succeeded.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/orv_list.h"
#include "core/registry_access.h"
#include "core/sim_pin.h"
#include "platform/files/device_root.h"
#include "platform/store/registry.h"

namespace orlavo {

// Every setting is named by its full path.
inline constexpr std::u16string_view kSimUnlockSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\SIM Unlock";
inline constexpr std::u16string_view kSimPinSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\SIM DeviceP";
inline constexpr std::u16string_view kSmsMethodSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\SMS Method";
inline constexpr std::u16string_view kDeleteOutdatedSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Delete Outdated";
inline constexpr std::u16string_view kNotifySetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Notify";
inline constexpr std::u16string_view kNotifySoundTypeSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\NotifySoundType";
inline constexpr std::u16string_view kShowSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Show";
inline constexpr std::u16string_view kSortSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Sort";
inline constexpr std::u16string_view kWarningCallForwardSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Warning CF";
inline constexpr std::u16string_view kWarningSmsSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Warning SMS";
inline constexpr std::u16string_view kWarningFlightModeSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Warning FM";
inline constexpr std::u16string_view kWarningGprsSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Warning GPRS";
inline constexpr std::u16string_view kWarningWifiSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Warning Wi-Fi";
inline constexpr std::u16string_view kAutoRestartSetting =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Auto Restart";

// "SMS Method" values.
inline constexpr std::uint32_t kSmsMethodStoreUnicode = 0;
inline constexpr std::uint32_t kSmsMethodStorePlain = 1;
inline constexpr std::uint32_t kSmsMethodSmsApi = 2;

// "Sort" values, the sort keys of the event list.
inline constexpr std::uint32_t kSortByActionType = 0;
inline constexpr std::uint32_t kSortByTimeOfDay = 1;
inline constexpr std::uint32_t kSortByOccurrenceType = 2;
inline constexpr std::uint32_t kSortByOccurrenceOrder = 3;

struct SimSettings {
    std::uint32_t unlock = 0;  // "SIM Unlock": 1 = unlock the SIM whenever the radio goes on
    SimPin pin;                // "SIM DeviceP", sealed with the device's data protection
};

struct SmsSettings {
    std::uint32_t method = kSmsMethodStoreUnicode;
};

struct GeneralSettings {
    std::uint32_t deleteOutdated = 0;
    std::uint32_t notify = 0;
    std::uint32_t notifySoundType = 0;
};

// SIM group. The PIN is emptied first and stays empty when "SIM DeviceP" is absent or cannot be
// unsealed (no device key, changed bytes, sealed on another device).
void readSimSettings(ce::Registry& registry, const ce::DeviceRoot& device, SimSettings& settings);
// "SIM Unlock" first, then the sealed PIN as REG_BINARY. When the PIN cannot be sealed nothing
// is written for it (never the PIN in the clear) and the writer fails.
[[nodiscard]] bool writeSimSettings(ce::Registry& registry, const ce::DeviceRoot& device,
                                    const SimSettings& settings,
                                    RegistryWrite mode = RegistryWrite::WithRetry);

// The parts of the SIM group for a writer that never unseals the PIN (the editor): whether a PIN
// is stored at all (a sealed value longer than an empty PIN seals to; never unsealed), "SIM Unlock"
// alone, and the PIN alone, sealed (nothing is written when it cannot be sealed).
bool simPinStored(ce::Registry& registry);
void readSimUnlock(ce::Registry& registry, std::uint32_t& unlock);
[[nodiscard]] bool writeSimUnlock(ce::Registry& registry, std::uint32_t unlock,
                                  RegistryWrite mode = RegistryWrite::WithRetry);
[[nodiscard]] bool writeSimPin(ce::Registry& registry, const ce::DeviceRoot& device,
                               const SimPin& pin, RegistryWrite mode = RegistryWrite::WithRetry);

void readSmsSettings(ce::Registry& registry, SmsSettings& settings);
[[nodiscard]] bool writeSmsSettings(ce::Registry& registry, const SmsSettings& settings,
                                    RegistryWrite mode = RegistryWrite::WithRetry);

void readGeneralSettings(ce::Registry& registry, GeneralSettings& settings);
[[nodiscard]] bool writeGeneralSettings(ce::Registry& registry, const GeneralSettings& settings,
                                        RegistryWrite mode = RegistryWrite::WithRetry);

// The view flags as the bits of "Show" (bit 0 the lowest). The GPRS filter has no bit: it is not
// stored and is on at every start.
std::uint32_t showBits(const ORVList::View& view);
void applyShowBits(std::uint32_t bits, ORVList::View& view);

// View group: "Show" and "Sort". The sort key is set to occurrence order before "Sort" is read.
void readViewSettings(ce::Registry& registry, ORVList::View& view);
[[nodiscard]] bool writeViewSettings(ce::Registry& registry, const ORVList::View& view,
                                     RegistryWrite mode = RegistryWrite::WithRetry);

// The do-not-show-again setting of an action's warning; nullopt for an action code without one.
std::optional<std::u16string_view> warningSetting(std::uint16_t actionType);
// True unless the action's warning value is 0 (absent or unreadable counts as shown); false for an
// action code without a warning.
bool warningEnabled(ce::Registry& registry, std::uint16_t actionType);
// Writes 0, the only value the warning dialog ever writes; fails for a code without a warning.
[[nodiscard]] bool turnWarningOff(ce::Registry& registry, std::uint16_t actionType,
                                  RegistryWrite mode = RegistryWrite::WithRetry);

// "Auto Restart": 0 when absent.
std::uint32_t readAutoRestart(ce::Registry& registry);
[[nodiscard]] bool writeAutoRestart(ce::Registry& registry, std::uint32_t value,
                                    RegistryWrite mode = RegistryWrite::Plain);

}  // namespace orlavo
