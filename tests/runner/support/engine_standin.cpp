// A stand-in for the engine library "Orlavo.dll": CalculateEvents only notes the call in the
// device log (kind "calculate"), so that tests see when and how often the runner re-arms.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/store/device_log.h"
#include "platform/files/device_root.h"

extern "C" __attribute__((visibility("default"))) std::int32_t CalculateEvents() {
    const ce::DeviceRoot* device = ce::currentDevice();
    return device != nullptr && ce::appendLog(*device, "calculate", nlohmann::json::object()) ? 1
                                                                                              : 0;
}
