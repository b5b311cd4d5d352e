// A stand-in for the engine library "Orlavo.dll": CalculateEvents only notes the call in the
// device log (kind "calculate"), so that tests see when and how often the runner re-arms.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/store/device_log.h"
#include "platform/device/device.h"

// The device whose fs/ holds this library, as the engine finds its own.
extern "C" __attribute__((visibility("default"))) std::int32_t CalculateEvents() {
    auto device = ce::Device::openModule(reinterpret_cast<const void*>(&CalculateEvents));
    auto db = device ? device->db() : ce::Result<ce::DeviceDb*>(device.error());
    return db && ce::appendLog(**db, "calculate", nlohmann::json::object()) ? 1 : 0;
}
