/*
 * Converts 96-dpi logical values to device pixels and classifies screen sizes. It also reads the
 * screen's width, height and density from the device registry, rejecting values that are zero or
 * past the bounds below.
 */
#include "platform/ui/screen.h"

#include <cstdlib>
#include <string>

#include "platform/store/locale.h"

namespace ceui {

namespace {
// A bound far beyond any phone's screen, so that the arithmetic above stays in an int.
constexpr std::uint32_t kMaxSide = 32768;
constexpr std::uint32_t kMaxDpi = 4800;
}  // namespace

// Works on the magnitude in long long so the product cannot overflow, then restores the sign: 1 at
// 144 dpi gives (144 + 48) / 96 = 2, and -3 at 120 dpi gives -((360 + 48) / 96) = -4.
int scaleToDpi(int logical, std::uint32_t dpi) {
    const long long magnitude = std::llabs(static_cast<long long>(logical));
    const long long scaled = (magnitude * static_cast<long long>(dpi) + 48) / 96;
    return static_cast<int>(logical < 0 ? -scaled : scaled);
}

// Both sides must meet a bound, so 480 x 320 is class 1.
int screenClassOf(int width, int height) {
    if (width >= 480 && height >= 480) return 2;
    if (width >= 320 && height >= 320) return 1;
    return 0;
}

ce::Result<DeviceScreen> readDeviceScreen(ce::Device& device) {
    auto registry = device.registry();
    if (!registry) return registry.error();
    const auto info = ce::screenInfo(**registry);
    if (!info) {
        return ce::Error::of(ce::Errc::NotFound, "HKLM\\Platform\\Screen",
                             "Width, Height and Dpi are not all set");
    }
    if (info->width == 0 || info->height == 0 || info->dpi == 0 || info->width > kMaxSide ||
        info->height > kMaxSide || info->dpi > kMaxDpi) {
        return ce::Error::of(ce::Errc::Invalid, "HKLM\\Platform\\Screen",
                             std::to_string(info->width) + " x " + std::to_string(info->height) +
                                 " at " + std::to_string(info->dpi) + " dpi is no screen");
    }
    return DeviceScreen{static_cast<int>(info->width), static_cast<int>(info->height), info->dpi};
}

}  // namespace ceui
