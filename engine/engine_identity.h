// Who this engine is, derived once from the path of its own library file: the installation folder,
// the store beside it, the plug-in name (the folder's own name), the runner it arms, and the names
// of its kernel objects and registry value. Two copies of the library in two folders are two
// engines that share nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/product_names.h"
#include "core/store_identity.h"
#include "platform/files/device_root.h"

namespace orlavo {

inline constexpr std::u16string_view kChangeEventSuffix = u"PluginChangeEvent";
inline constexpr std::u16string_view kCalculateSuffix = u"$CALCULATE";
inline constexpr std::u16string_view kWaitSuffix = u"$WAIT";

class EngineIdentity {
  public:
    // The identity of a library at that device path on that device
    // ("\Program Files\Orlavo\Orlavo.dll"). nullopt when the library does not lie in a folder
    // below the root (there is no plug-in name then) or the store path cannot name a file of the
    // device.
    static std::optional<EngineIdentity> of(const ce::DeviceRoot& root,
                                            std::u16string_view libraryPath);

    // The identity of the loaded library file that holds `address` (one of its own functions),
    // on the device the file lies in.
    static std::optional<EngineIdentity> ofLoadedLibrary(const void* address);

    const ce::DeviceRoot& root() const { return store_.root(); }
    const std::u16string& libraryPath() const { return libraryPath_; }
    const std::u16string& libraryFolder() const { return libraryFolder_; }  // ends with "\"
    const StoreIdentity& store() const { return store_; }
    const std::u16string& pluginName() const { return pluginName_; }
    const std::u16string& runnerPath() const { return runnerPath_; }
    const std::u16string& changeEventName() const { return changeEventName_; }
    const std::u16string& activeValuePath() const { return activeValuePath_; }
    const std::u16string& calculationMutexName() const { return calculationMutexName_; }
    const std::u16string& waitMutexName() const { return waitMutexName_; }

  private:
    explicit EngineIdentity(StoreIdentity store) : store_(std::move(store)) {}

    StoreIdentity store_;
    std::u16string libraryPath_;
    std::u16string libraryFolder_;
    std::u16string pluginName_;
    std::u16string runnerPath_;
    std::u16string changeEventName_;
    std::u16string activeValuePath_;
    std::u16string calculationMutexName_;
    std::u16string waitMutexName_;
};

}  // namespace orlavo
