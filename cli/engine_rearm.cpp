#include "cli/engine_rearm.h"

#include "engine/orlavo_engine_api.h"
#include "platform/library.h"

namespace orlavo::cli {

bool rearmEngine(const ce::DeviceRoot& device, std::string& error) {
    auto engine = ce::Library::load(device, kEngineDevicePath);
    if (!engine) {
        error = "the device has no loadable engine \\Program Files\\Orlavo\\Orlavo.dll";
        return false;
    }
    auto* calculate = engine->function<CalculateEventsFunction>(kCalculateEventsExport);
    if (calculate == nullptr) {
        error = "the device's Orlavo.dll has no CalculateEvents";
        return false;
    }
    const bool posted = calculate() != 0;
    engine->unload();
    if (!posted) error = "the device's engine did not take the request to recalculate";
    return posted;
}

}  // namespace orlavo::cli
