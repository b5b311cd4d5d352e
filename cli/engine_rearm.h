// Re-arming a device after its store changed: the device's own engine library recalculates and sets
// the notifications, as it does after every save of the editor.
#pragma once

#include <string>

#include "platform/device/device.h"

namespace orlavo::cli {

// The engine's device path: it finds "storage.dat" and the runner beside itself.
inline constexpr std::u16string_view kEngineDevicePath = u"\\Program Files\\Orlavo\\Orlavo.dll";

// Loads the device's "Orlavo.dll", calls CalculateEvents and unloads it again. The unload waits
// for the engine's worker, so the recalculation has finished when this returns. False with `error`
// set when the library or its export is missing, the request was not taken, or device.db (where
// the engine arms) is damaged before or cannot be read for its notifications after.
[[nodiscard]] bool rearmEngine(ce::Device& device, std::string& error);

}  // namespace orlavo::cli
