// Changing a device's store. The whole change (load, edit, save) runs while this process holds the
// store's file mutex, so that a save of the editor or a write-back of the runner in between cannot
// be lost; the engine is asked to re-arm after the mutex is released, and only after a successful
// save.
#pragma once

#include <functional>
#include <string>

#include "core/orv_list.h"
#include "platform/device/device.h"

namespace orlavo::cli {

enum class Edit {
    kChanged,    // save and re-arm
    kUnchanged,  // nothing to save; success
    kFailed,     // nothing is saved; the edit set the error
};

// Edits the loaded list of the device's store; `now` is the device's local time.
using StoreEdit =
    std::function<Edit(ce::Device& device, ce::FileTime now, ORVList& list, std::string& error)>;

// Runs one change on the store of the device root `deviceDir` and returns the exit code:
// kExitOk, kExitFailed (nothing changed; the reason is printed), or kExitNotArmed (the change is
// saved but the engine could not be asked to re-arm; printed). A store left without events is
// deleted after its save, as the editor does. A store with bytes after its last readable record is
// not changed: the save would drop them.
int changeDeviceStore(const std::string& deviceDir, const StoreEdit& edit);

}  // namespace orlavo::cli
