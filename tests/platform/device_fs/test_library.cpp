// Test library that the device_fs tests load from inside a device, as the runner loads its engine.
#include <cstring>

#include "platform/files/module_path.h"

extern "C" int OrlavoTestAnswer() {
    return 42;
}

// The library's own device path, found from one of its functions as the engine finds its own:
// copied into `buffer` (capacity in characters, terminated); 0 when it lies inside no device.
extern "C" int OrlavoTestModulePath(char16_t* buffer, int capacity) {
    const auto self = ce::modulePathOf(reinterpret_cast<const void*>(&OrlavoTestModulePath));
    if (!self || capacity <= 0 || self->size() >= static_cast<std::size_t>(capacity)) return 0;
    std::memcpy(buffer, self->c_str(), (self->size() + 1) * sizeof(char16_t));
    return static_cast<int>(self->size());
}
