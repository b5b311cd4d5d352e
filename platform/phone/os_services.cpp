/*
 * Loads a library and hides some of its entry points so they read as absent, but only for the OS
 * services library and only when the phone state's knobs say those features are missing. Name
 * lookups can hide the two event-sound functions; ordinal lookups can hide the three wireless
 * ordinals; every other lookup passes straight to the library.
 */
#include "platform/phone/os_services.h"

#include <cstring>
#include <string>

#include "platform/files/device_path.h"
#include "platform/phone/phone_state.h"
#include "platform/base/text.h"

namespace ce {

std::optional<SystemLibrary> SystemLibrary::load(const DeviceRoot& root, std::u16string_view name) {
    auto library = Library::load(root, name);
    if (!library) return std::nullopt;
    bool wirelessMissing = false;
    bool eventSoundsMissing = false;
    // Only the last path component is compared, ignoring case, so a full path to the library also
    // matches.
    if (equalsIgnoreCase(lastComponent(name), lastComponent(kOsServicesLibrary))) {
        auto phone = PhoneState::open(root);
        // If the phone state cannot be opened, both flags stay false and nothing is hidden.
        wirelessMissing = phone && phone->knob(kWirelessKnobs, u"API Missing") != 0;
        eventSoundsMissing = phone && phone->knob(kSoundKnobs, u"Event Sounds Missing") != 0;
    }
    return SystemLibrary(std::move(*library), wirelessMissing, eventSoundsMissing);
}

void* SystemLibrary::symbol(const char* name) const {
    if (name == nullptr) return nullptr;
    if (eventSoundsMissing_ &&
        (std::strcmp(name, "PlayEventSound") == 0 || std::strcmp(name, "StopEventSounds") == 0)) {
        return nullptr;
    }
    return library_.symbol(name);
}

void* SystemLibrary::ordinal(std::uint16_t ordinal) const {
    if (wirelessMissing_ &&
        (ordinal == kOrdinalChangeRadioState || ordinal == kOrdinalGetWirelessDevices ||
         ordinal == kOrdinalFreeDeviceList)) {
        return nullptr;
    }
    // An ordinal is looked up by name as "Ordinal" plus its decimal number; for example, ordinal 5
    // becomes "Ordinal5".
    return library_.symbol(("Ordinal" + std::to_string(ordinal)).c_str());
}

}  // namespace ce
