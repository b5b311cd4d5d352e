/*
 * The device overload opens the registry and defers to the registry overload. In each overload,
 * any step that yields nothing ends in true.
 */
#include "engine/active_value.h"

#include "core/registry_access.h"
#include "platform/store/registry.h"

namespace orlavo {

bool readActiveValue(ce::Device& device, std::u16string_view valuePath) {
    auto registry = device.registry();
    return !registry || readActiveValue(**registry, valuePath);
}

bool readActiveValue(ce::Registry& registry, std::u16string_view valuePath) {
    const auto value = getRegistryValue(registry, valuePath);
    if (!value) return true;
    const auto active = ce::dwordFromValue(*value);
    return !active || *active != 0;
}

}  // namespace orlavo
