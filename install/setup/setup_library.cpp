// QuillonSetup.dll: the setup library's four exports, called by the device's installer.
//
// The library belongs to the device whose file system holds its file (the installer loads it from
// there), whatever process loaded it. No exception leaves an export: one that escapes the work
// answers as a failure would.
#include "platform/files/setup_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>

#include "core/text_format.h"
#include "install/setup/setup_hooks.h"
#include "platform/files/device_path.h"
#include "platform/base/message_box.h"

namespace {

std::optional<ce::DeviceRoot> setupDevice() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&setupDevice), &info) != 0 &&
        info.dli_fname != nullptr) {
        if (auto root = ce::deviceRootOf(std::filesystem::path(info.dli_fname))) return root;
    }
    // Loaded from outside any device: the process's own device, if it has one.
    if (const ce::DeviceRoot* current = ce::currentDevice()) return *current;
    return std::nullopt;
}

}  // namespace

#define SETUP_EXPORT extern "C" __attribute__((visibility("default")))

SETUP_EXPORT std::int32_t Install_Init(ce::WindowHandle /*parent*/, std::int32_t /*firstCall*/,
                                       std::int32_t /*previouslyInstalled*/,
                                       const char16_t* /*installFolder*/) {
    return ce::kInstallInitContinue;
}

SETUP_EXPORT std::int32_t Install_Exit(ce::WindowHandle parent, const char16_t* installFolder,
                                       std::uint16_t /*failedFolders*/,
                                       std::uint16_t /*failedFiles*/,
                                       std::uint16_t /*failedRegistryKeys*/,
                                       std::uint16_t /*failedRegistryValues*/,
                                       std::uint16_t /*failedShortcuts*/) {
    try {
        const auto root = setupDevice();
        if (!root) {
            // Without a device there is no registry to register in.
            (void)ce::messageBox(parent,
                                 orlavo::formatText(orlavo::setup::kRegistrationErrorFormat, {0}),
                                 orlavo::setup::kErrorCaption, ce::kMessageBoxIconError);
            return ce::kInstallExitUninstall;
        }
        return orlavo::setup::installExit(*root, parent, installFolder ? installFolder : u"");
    } catch (...) {
        return ce::kInstallExitUninstall;
    }
}

SETUP_EXPORT std::int32_t Uninstall_Init(ce::WindowHandle parent, const char16_t* installFolder) {
    try {
        const auto root = setupDevice();
        if (!root || installFolder == nullptr) return ce::kUninstallInitContinue;
        return orlavo::setup::uninstallInit(*root, parent, installFolder);
    } catch (...) {
        // Whether the runner's notifications are gone is unknown: keep the product.
        return ce::kUninstallInitDoNotUninstall;
    }
}

SETUP_EXPORT std::int32_t Uninstall_Exit(ce::WindowHandle /*parent*/) {
    try {
        if (const auto root = setupDevice()) (void)orlavo::setup::uninstallExit(*root);
    } catch (...) {
    }
    return ce::kUninstallExitDone;
}

// The exports keep the installer's convention exactly.
static_assert(std::is_same_v<decltype(Install_Init), ce::InstallInitFunction>);
static_assert(std::is_same_v<decltype(Install_Exit), ce::InstallExitFunction>);
static_assert(std::is_same_v<decltype(Uninstall_Init), ce::UninstallInitFunction>);
static_assert(std::is_same_v<decltype(Uninstall_Exit), ce::UninstallExitFunction>);
