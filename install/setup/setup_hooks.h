// What the setup library does at installation and removal, on a given device. The library's
// exports (setup_library.cpp) call these with the device the library lies in.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/registry_access.h"
#include "platform/device/device.h"

namespace orlavo::setup {

inline constexpr std::u16string_view kErrorCaption = u"Error";
inline constexpr std::u16string_view kRegistrationErrorFormat =
    u"Writing registry error!\nError code: %d";
inline constexpr std::u16string_view kShortcutErrorText = u"Can't create startup shortcut!";
inline constexpr std::u16string_view kNotificationCleanupText =
    u"Setup can't properly cleanup program notifications.\n\nPlease reboot the phone and try "
    u"uninstall the program again.";

// After the files are copied: registers the product with the engine (up to 5 attempts, `pause`
// between them), places the shared boot check and its start-up shortcut, and runs the custom tool
// with "install". 1 (after a message box on `parent`) when the registration, the shared program
// or the shortcut fails; 0 otherwise.
std::int32_t installExit(ce::Device& device, const void* parent, std::u16string_view installFolder,
                         const RetryPause& pause = sleepRetryPause);

// Before the files are removed: clears the runner's notifications, deletes the folder's "*.tmp"
// files, the product's registration and the keys of the removal list, and runs the custom tool
// with "uninstall". 1 (after a message box) when a notification of the runner cannot be cleared,
// which keeps the product installed; 0 otherwise.
std::int32_t uninstallInit(ce::Device& device, const void* parent,
                           std::u16string_view installFolder);

// After the files are removed: when no product is registered with the engine any more, removes
// the shared boot check, its shortcut and folders and the vendor's empty registry keys. Always 0.
std::int32_t uninstallExit(ce::Device& device);

}  // namespace orlavo::setup
