// The wireless devices of the phone (Wi-Fi, the phone's radio, Bluetooth) as the platform's OS
// services library offers them: a linked list of device records, a state change per record, and
// freeing the list. "\Windows\OSSVCS.DLL" exports these (by ordinal); this is their body.
//
// A state change is accepted at once and takes effect after the "Change Delay" knob; a device
// type named by the "Never Accepts" knob refuses every change. States: 0 off, 1 on, and for
// Bluetooth 2 discoverable. The phone record's state is the radio's power (phone_state.h), and
// changing it powers the radio and registers on the network as the telephony line would.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/device_db.h"
#include "platform/files/device_root.h"

namespace ce {

class PhoneState;

// The device record as the library hands it out (plain data, laid out as on the platform).
struct RDD {
    char16_t* pszDeviceName;
    char16_t* pszDisplayName;
    std::uint32_t dwState;
    std::uint32_t dwDesired;
    std::uint32_t DeviceType;
    RDD* pNext;
};

// Device types.
inline constexpr std::uint32_t kWirelessWifi = 1;
inline constexpr std::uint32_t kWirelessPhone = 2;
inline constexpr std::uint32_t kWirelessBluetooth = 3;

inline constexpr std::int32_t kWirelessError = static_cast<std::int32_t>(0x80004005);

// The library's calls. getWirelessDevices allocates the list (nullptr when there are no
// devices); only freeDeviceList may free it.
std::int32_t getWirelessDevices(const DeviceRoot& root, RDD** list, std::uint32_t flags);
std::int32_t changeRadioState(const DeviceRoot& root, const RDD* device, std::uint32_t state,
                              std::uint32_t saveAction);
void freeDeviceList(RDD* list);

// A list owned by its holder and freed through freeDeviceList.
struct DeviceListDeleter {
    void operator()(RDD* list) const { freeDeviceList(list); }
};
using DeviceList = std::unique_ptr<RDD, DeviceListDeleter>;

// The device's side: the records of a new phone, and their states for the summary.
struct WirelessDevice {
    std::uint32_t type = 0;
    std::u16string name;
    std::u16string displayName;
    std::uint32_t state = 0;
    std::optional<std::uint32_t> pending;  // accepted, not yet in effect
};
[[nodiscard]] bool addWirelessDevice(DeviceDb& db, std::uint32_t type, std::u16string_view name,
                                     std::u16string_view displayName, std::uint32_t state);
// Every record, with the changes that have come due applied first.
std::optional<std::vector<WirelessDevice>> wirelessDevices(const DeviceRoot& root);
// Puts every record of a type into a state now (dropping a pending change) and logs it with the
// fields given: kind "wifi", "radio" or "bluetooth" by the type.
[[nodiscard]] bool setWirelessState(PhoneState& phone, std::uint32_t type, std::uint32_t state,
                                    const nlohmann::json& fields);

}  // namespace ce
