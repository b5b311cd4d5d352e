// QuillonSetup.dll: the setup library's four exports, called by the device's installer.
//
// The library belongs to the device whose file system holds its file (the installer loads it from
// there), whatever process loaded it. No exception leaves an export: one that escapes the work
// answers as a failure would.
#include "platform/files/setup_library.h"

#include <new>
#include <optional>
#include <string_view>
#include <type_traits>

#include "core/text_format.h"
#include "install/setup/setup_hooks.h"
#include "platform/device/device.h"
#include "platform/base/message_box.h"

namespace {

std::optional<ce::Device> setupDevice() {
    if (auto own = ce::Device::openModule(reinterpret_cast<const void*>(&setupDevice))) {
        return std::move(*own);
    }
    // Loaded from outside any device: the process's own device, if it has one.
    return ce::Device::openOwn().toOptional();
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
        auto device = setupDevice();
        if (!device) {
            // Without a device there is no registry to register in.
            (void)ce::messageBox(parent,
                                 orlavo::formatText(orlavo::setup::kRegistrationErrorFormat, {0}),
                                 orlavo::setup::kErrorCaption, ce::kMessageBoxIconError);
            return ce::kInstallExitUninstall;
        }
        return orlavo::setup::installExit(*device, parent, installFolder ? installFolder : u"");
    } catch (...) {
        return ce::kInstallExitUninstall;
    }
}

SETUP_EXPORT std::int32_t Uninstall_Init(ce::WindowHandle parent, const char16_t* installFolder) {
    try {
        auto device = setupDevice();
        if (!device || installFolder == nullptr) return ce::kUninstallInitContinue;
        return orlavo::setup::uninstallInit(*device, parent, installFolder);
    } catch (...) {
        // Whether the runner's notifications are gone is unknown: keep the product.
        return ce::kUninstallInitDoNotUninstall;
    }
}

SETUP_EXPORT std::int32_t Uninstall_Exit(ce::WindowHandle /*parent*/) {
    try {
        if (auto device = setupDevice()) (void)orlavo::setup::uninstallExit(*device);
    } catch (...) {
    }
    return ce::kUninstallExitDone;
}

// The exports keep the installer's convention exactly.
static_assert(std::is_same_v<decltype(Install_Init), ce::InstallInitFunction>);
static_assert(std::is_same_v<decltype(Install_Exit), ce::InstallExitFunction>);
static_assert(std::is_same_v<decltype(Uninstall_Init), ce::UninstallInitFunction>);
static_assert(std::is_same_v<decltype(Uninstall_Exit), ce::UninstallExitFunction>);
