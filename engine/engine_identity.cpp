#include "engine/engine_identity.h"

#include <filesystem>

#include "core/text_format.h"
#include "platform/files/device_path.h"
#include "platform/files/module_path.h"

namespace orlavo {

std::optional<EngineIdentity> EngineIdentity::of(const ce::DeviceRoot& root,
                                                 std::u16string_view libraryPath) {
    std::u16string folder = ce::parentFolder(libraryPath);
    // A library directly in "\" has no folder name to take the plug-in name from.
    std::u16string plugin = ce::lastComponent(folder);
    if (folder.empty() || plugin.empty()) return std::nullopt;

    auto store = StoreIdentity::beside(root, libraryPath);
    if (!store) return std::nullopt;

    EngineIdentity identity(std::move(*store));
    identity.libraryPath_ = std::u16string(libraryPath);
    identity.runnerPath_ = ce::joinPath(folder, plugin + std::u16string(kRunnerSuffix));
    identity.changeEventName_ = plugin + std::u16string(kChangeEventSuffix);
    identity.activeValuePath_ = formatText(kActiveValueFormat, {plugin});
    identity.calculationMutexName_ = identity.store_.mutexName() + std::u16string(kCalculateSuffix);
    identity.waitMutexName_ = identity.calculationMutexName_ + std::u16string(kWaitSuffix);
    identity.libraryFolder_ = std::move(folder);
    identity.pluginName_ = std::move(plugin);
    return identity;
}

std::optional<EngineIdentity> EngineIdentity::ofLoadedLibrary(const void* address) {
    const auto file = ce::loadedFileOf(address);
    if (!file) return std::nullopt;
    // The device is the one whose fs/ holds the library file, whatever device the process that
    // loaded it belongs to.
    const auto root = ce::deviceRootOf(*file);
    if (!root) return std::nullopt;
    const auto path = ce::toDevicePath(*root, *file);
    if (!path) return std::nullopt;
    return of(*root, *path);
}

}  // namespace orlavo
