/*
 * Checks the mode, opens the phone state, asks the "SetMode Fails" knob and writes the Bluetooth
 * wireless state; every failure except a bad mode becomes ERROR_SERVICE_NOT_ACTIVE.
 */
#include "platform/phone/bluetooth.h"

#include "platform/phone/phone_state.h"
#include "platform/phone/wireless_devices.h"

namespace ce {

std::int32_t bthSetMode(const DeviceRoot& root, std::uint32_t mode) {
    if (mode > BTH_DISCOVERABLE) return ERROR_INVALID_PARAMETER;
    auto phone = PhoneState::open(root);
    if (!phone || phone->knob(kBluetoothKnobs, u"SetMode Fails") != 0) {
        return ERROR_SERVICE_NOT_ACTIVE;
    }
    return setWirelessState(*phone, kWirelessBluetooth, mode, {{"via", "BthSetMode"}})
               ? 0
               : ERROR_SERVICE_NOT_ACTIVE;
}

}  // namespace ce
