// "\Windows\OSSVCS.DLL", the phone's OS services library: the wireless-device functions (exported
// by ordinal, see platform/os_services.h) and the event sounds (exported by name). The library
// works on the device whose file system holds it, found from its own file. No exception leaves
// an export.
#include <dlfcn.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/device_path.h"
#include "platform/phone/event_sound.h"
#include "platform/phone/wireless_devices.h"

#define OSSVCS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::optional<ce::DeviceRoot> ownDevice() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ownDevice), &info) == 0 ||
        info.dli_fname == nullptr) {
        return std::nullopt;
    }
    return ce::deviceRootOf(info.dli_fname);
}

std::u16string text(const char16_t* s) {
    return s == nullptr ? std::u16string() : std::u16string(s);
}

}  // namespace

OSSVCS_EXPORT std::int32_t Ordinal276(ce::RDD** list, std::uint32_t flags) {
    try {
        const auto root = ownDevice();
        return root ? ce::getWirelessDevices(*root, list, flags) : ce::kWirelessError;
    } catch (...) {
        return ce::kWirelessError;
    }
}

OSSVCS_EXPORT std::int32_t Ordinal273(ce::RDD* device, std::uint32_t state,
                                      std::uint32_t saveAction) {
    try {
        const auto root = ownDevice();
        return root ? ce::changeRadioState(*root, device, state, saveAction) : ce::kWirelessError;
    } catch (...) {
        return ce::kWirelessError;
    }
}

OSSVCS_EXPORT void Ordinal280(ce::RDD* list) {
    ce::freeDeviceList(list);
}

OSSVCS_EXPORT std::int32_t PlayEventSound(const char16_t* category, std::uint32_t flags) {
    try {
        const auto root = ownDevice();
        return root ? ce::playEventSound(*root, text(category), flags) : ce::kEventSoundError;
    } catch (...) {
        return ce::kEventSoundError;
    }
}

OSSVCS_EXPORT std::int32_t StopEventSounds(const char16_t* category) {
    try {
        const auto root = ownDevice();
        return root ? ce::stopEventSounds(*root, text(category)) : ce::kEventSoundError;
    } catch (...) {
        return ce::kEventSoundError;
    }
}
