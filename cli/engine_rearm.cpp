#include "cli/engine_rearm.h"

#include "engine/orlavo_engine_api.h"
#include "platform/files/library.h"
#include "platform/notify/notification_check.h"

namespace orlavo::cli {

bool rearmEngine(ce::Device& device, std::string& error) {
    // CalculateEvents only posts a request, and the engine's worker has nobody to tell when its
    // recalculation fails. What it needs is device.db, where it reads the product's settings and
    // sets the notifications: a database that is damaged before is not handed to it (an emptied
    // one would be filled anew as if it were a new device), and one that cannot be read or
    // queried for its notifications after the recalculation has not been armed.
    if (const auto before = ce::checkedNotifications(device); !before) {
        error = before.error().message();
        return false;
    }
    auto engine = ce::Library::load(device.root(), kEngineDevicePath);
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
    if (!posted) {
        error = "the device's engine did not take the request to recalculate";
        return false;
    }
    if (const auto armed = ce::checkedNotifications(device); !armed) {
        error = "the engine's recalculation could not arm: " + armed.error().message();
        return false;
    }
    return true;
}

}  // namespace orlavo::cli
