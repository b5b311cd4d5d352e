// Whether the product is switched on: the engine's DWORD value "Active" under its registration key.
#pragma once

#include <string_view>

#include "platform/device/device.h"
#include "platform/store/registry.h"

namespace orlavo {

// False only when the value reads 0. A missing value, one that is not a 32-bit DWORD, or a
// registry that cannot be opened counts as active: an engine that cannot tell keeps arming.
bool readActiveValue(ce::Device& device, std::u16string_view valuePath);
// The same on an open registry.
bool readActiveValue(ce::Registry& registry, std::u16string_view valuePath);

}  // namespace orlavo
