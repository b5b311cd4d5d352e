// The device's screen as its registry gives it (HKEY_LOCAL_MACHINE "Platform\Screen": "Width",
// "Height", "Dpi"), and the platform's scaling of 96-dpi logical values to it.
#pragma once

#include <cstdint>

#include "platform/base/result.h"
#include "platform/device/device.h"

namespace ceui {

// The platform's ScaleToDpi: a value meant for 96 dpi scaled to `dpi`, rounded half away from
// zero: sign(v) * ((|v| * dpi + 48) / 96).
int scaleToDpi(int logical, std::uint32_t dpi);

// Size classes of the screen: 2 when both sides are at least 480 pixels, else 1 when both are at
// least 320, else 0.
int screenClassOf(int width, int height);

struct DeviceScreen {
    int width = 0;
    int height = 0;
    std::uint32_t dpi = 96;  // the same density across and down

    // ScaleToDpi with this screen's density.
    int scale(int logical) const { return scaleToDpi(logical, dpi); }
    int screenClass() const { return screenClassOf(width, height); }
};

// The device's screen. NotFound when one of the three values is missing or not a number, Invalid
// when one of them is 0 or too large for a screen; the cause of a registry that cannot be read.
ce::Result<DeviceScreen> readDeviceScreen(ce::Device& device);

}  // namespace ceui
