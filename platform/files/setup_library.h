// The device installer's setup-library convention. A package may carry a library with four exports
// (C linkage, by name) that the installer calls around its own work: Install_Init before it copies
// the package's files, Install_Exit after; Uninstall_Init before it removes them, Uninstall_Exit
// after. Folders are device paths; the parent window is the installer's (none on this device).
#pragma once

#include <cstdint>

namespace ce {

using WindowHandle = void*;

// Install_Init: 0 continue, 1 cancel the installation.
inline constexpr std::int32_t kInstallInitContinue = 0;
inline constexpr std::int32_t kInstallInitCancel = 1;
// Install_Exit: 0 done, 1 the installation failed and the installer removes it again.
inline constexpr std::int32_t kInstallExitDone = 0;
inline constexpr std::int32_t kInstallExitUninstall = 1;
// Uninstall_Init: 0 continue, 1 keep the product installed.
inline constexpr std::int32_t kUninstallInitContinue = 0;
inline constexpr std::int32_t kUninstallInitDoNotUninstall = 1;
// Uninstall_Exit: 0 done.
inline constexpr std::int32_t kUninstallExitDone = 0;

extern "C" {
// firstCall and previouslyInstalled are 32-bit booleans; installFolder is UTF-16, zero-ended.
using InstallInitFunction = std::int32_t(WindowHandle parent, std::int32_t firstCall,
                                         std::int32_t previouslyInstalled,
                                         const char16_t* installFolder);
// The counts say how many folders, files, registry keys and values and shortcuts the installer
// failed to create.
using InstallExitFunction = std::int32_t(WindowHandle parent, const char16_t* installFolder,
                                         std::uint16_t failedFolders, std::uint16_t failedFiles,
                                         std::uint16_t failedRegistryKeys,
                                         std::uint16_t failedRegistryValues,
                                         std::uint16_t failedShortcuts);
using UninstallInitFunction = std::int32_t(WindowHandle parent, const char16_t* installFolder);
using UninstallExitFunction = std::int32_t(WindowHandle parent);
}

inline constexpr const char* kInstallInitExport = "Install_Init";
inline constexpr const char* kInstallExitExport = "Install_Exit";
inline constexpr const char* kUninstallInitExport = "Uninstall_Init";
inline constexpr const char* kUninstallExitExport = "Uninstall_Exit";

}  // namespace ce
