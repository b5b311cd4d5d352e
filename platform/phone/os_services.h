// Binding the phone's OS services library "\Windows\OSSVCS.DLL" at run time, by export name or by
// ordinal, and the signatures of its exports.
//
// On this platform an export by ordinal N is the symbol "Ordinal<N>". A phone whose image leaves
// out a service lacks its exports: with the knob "API Missing" (Wireless) the library has none of
// the wireless-device ordinals, with "Event Sounds Missing" (Sound) neither PlayEventSound nor
// StopEventSounds (phone_state.h). Other libraries bind as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files/device_root.h"
#include "platform/files/library.h"
#include "platform/phone/wireless_devices.h"

namespace ce {

inline constexpr std::u16string_view kOsServicesLibrary = u"\\Windows\\OSSVCS.DLL";

inline constexpr std::uint16_t kOrdinalChangeRadioState = 273;
inline constexpr std::uint16_t kOrdinalGetWirelessDevices = 276;
inline constexpr std::uint16_t kOrdinalFreeDeviceList = 280;

// The exports. Texts are zero-terminated UTF-16.
using GetWirelessDevicesFn = std::int32_t(RDD** list, std::uint32_t flags);
using ChangeRadioStateFn = std::int32_t(RDD* device, std::uint32_t state, std::uint32_t saveAction);
using FreeDeviceListFn = void(RDD* list);
using PlayEventSoundFn = std::int32_t(const char16_t* category, std::uint32_t flags);
using StopEventSoundsFn = std::int32_t(const char16_t* category);

class SystemLibrary {
  public:
    // Loads a library of the device (a bare name lies in "\Windows"); nullopt when it is missing
    // or cannot be loaded.
    static std::optional<SystemLibrary> load(const DeviceRoot& root, std::u16string_view name);

    SystemLibrary(SystemLibrary&&) noexcept = default;
    SystemLibrary& operator=(SystemLibrary&&) noexcept = default;
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;
    ~SystemLibrary() = default;

    // nullptr when the library does not export it.
    void* symbol(const char* name) const;
    void* ordinal(std::uint16_t ordinal) const;

    template <typename Signature>
    Signature* function(const char* name) const {
        return reinterpret_cast<Signature*>(symbol(name));
    }
    template <typename Signature>
    Signature* function(std::uint16_t ordinalNumber) const {
        return reinterpret_cast<Signature*>(ordinal(ordinalNumber));
    }

  private:
    SystemLibrary(Library library, bool wirelessMissing, bool eventSoundsMissing)
        : library_(std::move(library)),
          wirelessMissing_(wirelessMissing),
          eventSoundsMissing_(eventSoundsMissing) {}

    Library library_;
    bool wirelessMissing_;
    bool eventSoundsMissing_;
};

}  // namespace ce
