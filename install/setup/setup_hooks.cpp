/*
 * Implements the setup library's three hooks. installExit registers the product folder, places the
 * shared boot check program and its start-up shortcut, then runs the custom tool; a failure before
 * the tool returns the uninstall code. uninstallInit clears the runner's notifications first and
 * refuses removal when that fails, then removes temporary files, the product key and the listed
 * keys and runs the tool. uninstallExit removes the shared boot check and the engine keys only
 * when no registration is left.
 */
#include "install/setup/setup_hooks.h"

#include <cerrno>
#include <vector>

#include "core/text_format.h"
#include "install/setup/custom_tool_start.h"
#include "install/setup/removal_list.h"
#include "install/setup/runner_notifications.h"
#include "install/setup/setup_names.h"
#include "install/setup/shared_check_program.h"
#include "install/setup/startup_shortcut.h"
#include "platform/files/device_files.h"
#include "platform/base/message_box.h"
#include "platform/store/registry.h"
#include "platform/files/setup_library.h"

namespace orlavo::setup {

namespace {

// The folder as the registration value holds it: UTF-16LE without the terminating zero, which the
// boot check's zero-filled buffer supplies.
std::vector<std::uint8_t> registrationBytes(std::u16string_view folder) {
    std::vector<std::uint8_t> bytes;
    // Two bytes per UTF-16 unit, low byte first, and no terminator.
    bytes.reserve(folder.size() * 2);
    for (const char16_t c : folder) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// A registry that cannot be opened gives false, like a failed write, so installExit reports both
// the same way.
bool registerProduct(ce::Device& device, const ProductNames& names, const RetryPause& pause) {
    auto registry = device.registry();
    return registry &&
           setRegistryValueWithRetry(**registry, names.registrationValue, ce::RegType::Sz,
                                     registrationBytes(names.installFolder), pause);
}

void showError(const void* parent, std::u16string_view text) {
    (void)ce::messageBox(parent, text, kErrorCaption, ce::kMessageBoxOk | ce::kMessageBoxIconError);
}

}  // namespace

std::int32_t installExit(ce::Device& device, const void* parent, std::u16string_view installFolder,
                         const RetryPause& pause) {
    const ce::DeviceRoot& root = device.root();
    const auto names = productNames(installFolder);
    // errno is cleared first so that the message shows this attempt's code and not a stale one; a
    // step that fails without setting errno shows 0.
    errno = 0;
    if (!names || !registerProduct(device, *names, pause)) {
        // The device keeps no per-thread error code of its own; the host's is the nearest.
        const int code = errno;
        showError(parent, formatText(kRegistrationErrorFormat, {code}));
        return ce::kInstallExitUninstall;
    }

    const SharedNames shared = sharedNames();
    // Unlike the registration and shortcut failures, this failure shows no message box of its own.
    if (!placeSharedCheckProgram(root, names->packageCheckProgram, shared.sharedFolder,
                                 shared.checkProgram)) {
        return ce::kInstallExitUninstall;
    }
    if (!writeShortcut(root, shared.shortcut, shared.checkProgram)) {
        showError(parent, kShortcutErrorText);
        return ce::kInstallExitUninstall;
    }
    // The tool runs only after every earlier step succeeded, and its outcome does not change the
    // answer.
    runCustomTool(device, names->customTool, kCustomToolInstall);
    return ce::kInstallExitDone;
}

std::int32_t uninstallInit(ce::Device& device, const void* parent,
                           std::u16string_view installFolder) {
    const ce::DeviceRoot& root = device.root();
    const auto names = productNames(installFolder);
    // Without product names there is nothing to clean up, and removal goes ahead.
    if (!names) return ce::kUninstallInitContinue;

    // Clearing comes first and its failure stops the removal, so the device is not left with a
    // trigger for a runner that is about to be deleted.
    if (!clearRunnerNotifications(device, names->runner)) {
        (void)ce::messageBox(parent, kNotificationCleanupText, names->pluginName,
                             ce::kMessageBoxOk | ce::kMessageBoxIconExclamation);
        return ce::kUninstallInitDoNotUninstall;
    }
    // Only files are deleted: folders that match "*.tmp" are skipped, and failed deletions are
    // ignored.
    for (const auto& file : ce::findFiles(root, names->installFolder, u"*.tmp")) {
        if ((file.attributes & ce::kFileAttributeDirectory) != 0) continue;
        (void)ce::deleteFile(root, names->installFolder + u"\\" + file.name);
    }
    // The product key goes before the removal list is applied, and a registry that cannot be
    // opened skips only this step.
    if (auto registry = device.registry()) {
        (void)(*registry)->deleteKey(ce::RegRoot::CurrentUser, names->productKey);
    }
    applyRemovalList(device, names->removalList);
    runCustomTool(device, names->customTool, kCustomToolUninstall);
    return ce::kUninstallInitContinue;
}

std::int32_t uninstallExit(ce::Device& device) {
    const ce::DeviceRoot& root = device.root();
    auto opened = device.registry();
    // Without a registry nothing shared is touched, and the hook still reports done.
    if (!opened) return ce::kUninstallExitDone;
    ce::Registry* registry = *opened;
    const auto registrations = registry->openKey(ce::RegRoot::CurrentUser, kEngineRegistrationsKey);
    const auto count = registrations ? registrations->subkeyCount() : std::nullopt;
    // Another product still uses the shared boot check, or we cannot tell: leave it all.
    if (!count || *count != 0) return ce::kUninstallExitDone;

    // Reached only when the registrations key exists and has no subkeys left; the deletions that
    // follow ignore their results.
    const SharedNames shared = sharedNames();
    (void)ce::deleteFile(root, shared.shortcut);
    (void)ce::deleteFile(root, shared.checkProgram);
    (void)ce::removeFolder(root, shared.sharedFolder);
    (void)ce::removeFolder(root, shared.vendorFolder);
    (void)registry->deleteKey(ce::RegRoot::CurrentUser, kEngineRegistrationsKey);
    // The vendor key is deleted only when it can be opened and has no subkeys left, for example
    // after the engine key above was deleted and nothing else remains under it.
    const auto vendor = registry->openKey(ce::RegRoot::CurrentUser, kVendorKey);
    const auto left = vendor ? vendor->subkeyCount() : std::nullopt;
    if (left && *left == 0) (void)registry->deleteKey(ce::RegRoot::CurrentUser, kVendorKey);
    return ce::kUninstallExitDone;
}

}  // namespace orlavo::setup
