/*
 * Reads and writes each settings group as registry values named by full path. Readers go through
 * readDword, which changes its target only when a DWORD could be read, and writers go through
 * setRegistryDword or the raw writers with the mode they are given. The SIM PIN is sealed with the
 * device root before it is stored as REG_BINARY, and unsealed when read. The view flags share one
 * DWORD through a table of member pointers whose index is the bit number, and each action code
 * with a warning has its own value.
 */
#include "core/settings.h"

#include <array>
#include <utility>

#include "platform/store/data_protection.h"

namespace orlavo {
namespace {

// Keeps `target` when the value cannot be read.
void readDword(ce::Registry& registry, std::u16string_view path, std::uint32_t& target) {
    if (const auto value = getRegistryDword(registry, path)) target = *value;
}

// The flags of "Show" in bit order.
constexpr std::array<bool ORVList::View::*, 11> kShowFlags{
    &ORVList::View::ascending,       &ORVList::View::showDisabled,  &ORVList::View::showOutdated,
    &ORVList::View::showCallForward, &ORVList::View::showSms,       &ORVList::View::showVolume,
    &ORVList::View::showFlightMode,  &ORVList::View::showBluetooth, &ORVList::View::showRunProgram,
    &ORVList::View::showRestart,     &ORVList::View::showWifi,
};

}  // namespace

void readSimSettings(ce::Registry& registry, const ce::DeviceRoot& device, SimSettings& settings) {
    readDword(registry, kSimUnlockSetting, settings.unlock);
    settings.pin = SimPin();
    const auto sealed = getRegistryValue(registry, kSimPinSetting);
    if (!sealed) return;
    // A value that does not unseal leaves the PIN empty; a value that unseals is taken as the
    // PIN's UTF-16 bytes.
    if (const auto secret = ce::unseal(device, sealed->data)) {
        settings.pin = SimPin::fromUtf16Bytes(secret->bytes());
    }
}

bool writeSimSettings(ce::Registry& registry, const ce::DeviceRoot& device,
                      const SimSettings& settings, RegistryWrite mode) {
    // Both writes run before the results are combined; writing them inside one && would skip the
    // PIN after a failed unlock write.
    const bool unlockWritten = writeSimUnlock(registry, settings.unlock, mode);
    const bool pinWritten = writeSimPin(registry, device, settings.pin, mode);
    return unlockWritten && pinWritten;
}

bool simPinStored(ce::Registry& registry) {
    const auto sealed = getRegistryValue(registry, kSimPinSetting);
    // The length tells an empty PIN from another without unsealing it.
    return sealed && sealed->data.size() > ce::kSealOverhead;
}

void readSimUnlock(ce::Registry& registry, std::uint32_t& unlock) {
    readDword(registry, kSimUnlockSetting, unlock);
}

bool writeSimUnlock(ce::Registry& registry, std::uint32_t unlock, RegistryWrite mode) {
    return setRegistryDword(registry, kSimUnlockSetting, unlock, mode);
}

bool writeSimPin(ce::Registry& registry, const ce::DeviceRoot& device, const SimPin& pin,
                 RegistryWrite mode) {
    const auto sealed = ce::seal(device, pin.utf16Bytes().bytes());
    // A seal failure returns before any registry call, so no PIN value is written at all.
    if (!sealed) return false;
    return mode == RegistryWrite::WithRetry
               ? setRegistryValueWithRetry(registry, kSimPinSetting, ce::RegType::Binary, *sealed)
               : setRegistryValue(registry, kSimPinSetting, ce::RegType::Binary, *sealed);
}

void readSmsSettings(ce::Registry& registry, SmsSettings& settings) {
    readDword(registry, kSmsMethodSetting, settings.method);
}

bool writeSmsSettings(ce::Registry& registry, const SmsSettings& settings, RegistryWrite mode) {
    return setRegistryDword(registry, kSmsMethodSetting, settings.method, mode);
}

void readGeneralSettings(ce::Registry& registry, GeneralSettings& settings) {
    readDword(registry, kDeleteOutdatedSetting, settings.deleteOutdated);
    readDword(registry, kNotifySetting, settings.notify);
    readDword(registry, kNotifySoundTypeSetting, settings.notifySoundType);
}

bool writeGeneralSettings(ce::Registry& registry, const GeneralSettings& settings,
                          RegistryWrite mode) {
    // Each later write stands to the left of && ok so it still runs after an earlier failure; with
    // the operands swapped, one failure would skip the writes after it.
    bool ok = setRegistryDword(registry, kDeleteOutdatedSetting, settings.deleteOutdated, mode);
    ok = setRegistryDword(registry, kNotifySetting, settings.notify, mode) && ok;
    ok = setRegistryDword(registry, kNotifySoundTypeSetting, settings.notifySoundType, mode) && ok;
    return ok;
}

std::uint32_t showBits(const ORVList::View& view) {
    std::uint32_t bits = 0;
    for (std::size_t bit = 0; bit < kShowFlags.size(); ++bit) {
        // With ascending and showSms set, bits 0 and 4 give 0x11 = 17.
        if (view.*kShowFlags[bit]) bits |= 1u << bit;
    }
    return bits;
}

void applyShowBits(std::uint32_t bits, ORVList::View& view) {
    for (std::size_t bit = 0; bit < kShowFlags.size(); ++bit) {
        // Every flag is overwritten, so a clear bit turns its flag off; bits above bit 10 are
        // ignored.
        view.*kShowFlags[bit] = (bits >> bit & 1u) != 0;
    }
}

void readViewSettings(ce::Registry& registry, ORVList::View& view) {
    // When Show cannot be read, the flags stay as they were.
    if (const auto bits = getRegistryDword(registry, kShowSetting)) applyShowBits(*bits, view);
    // Set before reading so that an absent Sort gives occurrence order instead of whatever key the
    // view held.
    view.sortKey = kSortByOccurrenceOrder;
    readDword(registry, kSortSetting, view.sortKey);
}

bool writeViewSettings(ce::Registry& registry, const ORVList::View& view, RegistryWrite mode) {
    const bool showWritten = setRegistryDword(registry, kShowSetting, showBits(view), mode);
    const bool sortWritten = setRegistryDword(registry, kSortSetting, view.sortKey, mode);
    return showWritten && sortWritten;
}

std::optional<std::u16string_view> warningSetting(std::uint16_t actionType) {
    switch (actionType) {
        case CALL_FORWARD:
            return kWarningCallForwardSetting;
        case SEND_SMS:
            return kWarningSmsSetting;
        case FLIGHT_MODE:
            return kWarningFlightModeSetting;
        case GPRS_OFF:
            return kWarningGprsSetting;
        case SWITCH_WIFI:
            return kWarningWifiSetting;
        default:
            // Any other action code has no warning value.
            return std::nullopt;
    }
}

bool warningEnabled(ce::Registry& registry, std::uint16_t actionType) {
    const auto path = warningSetting(actionType);
    if (!path) return false;
    // Starts at 1 so that an absent or unreadable value counts as shown; any stored non-zero value
    // also counts as shown.
    std::uint32_t shown = 1;
    readDword(registry, *path, shown);
    return shown != 0;
}

bool turnWarningOff(ce::Registry& registry, std::uint16_t actionType, RegistryWrite mode) {
    const auto path = warningSetting(actionType);
    // The && stops before any write when the code has no warning value.
    return path && setRegistryDword(registry, *path, 0, mode);
}

std::uint32_t readAutoRestart(ce::Registry& registry) {
    // 0 stays when Auto Restart cannot be read.
    std::uint32_t value = 0;
    readDword(registry, kAutoRestartSetting, value);
    return value;
}

bool writeAutoRestart(ce::Registry& registry, std::uint32_t value, RegistryWrite mode) {
    return setRegistryDword(registry, kAutoRestartSetting, value, mode);
}

}  // namespace orlavo
