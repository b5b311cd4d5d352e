// The boot check: after every boot it makes each product registered with the engine re-arm, by
// asking the device to start that product's runner once, a little later, without arguments. The
// starts are spread out so that the products' recalculations do not all run at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/device/device.h"
#include "platform/base/time.h"

namespace orlavo::check {

inline constexpr ce::FileTime kFirstStartDelay = 40 * ce::kTicksPerSecond;
inline constexpr ce::FileTime kStartSpacing = 20 * ce::kTicksPerSecond;
// The registration's "Path" is read into a buffer of this many bytes.
inline constexpr std::size_t kMaxPathValueBytes = 1024;
// Longer subkey names cannot be enumerated.
inline constexpr std::size_t kMaxSubkeyNameChars = 255;

// Sets one time notification per registration with a usable "Path" under
// "\Software\Mirelant\Quillon2" (current user), at now + 40 s, + 60 s, ... in enumeration order; a
// registration without a path takes no slot. Failed sets are ignored. Returns how many slots were
// used.
std::size_t armRegisteredRunners(ce::Device& device, ce::FileTime now);

}  // namespace orlavo::check
