// The device's application installer: puts a product package into an installation folder and
// takes it out again, calling the package's setup library around its own work as the platform's
// installer does (platform/setup_library.h):
//
// - install: the package's manifest (package_manifest.h) says which files it has and where each
//   goes below the installation folder, and which is its setup library. Install_Init, copy the
//   files, Install_Exit with the folder; an answer of 1 removes the installation again. The files
//   are copied beside their places first and put in place only when every copy succeeded; a
//   failure puts back what was replaced, so the device is as before and Install_Exit is not
//   called for an installation that did not happen. Installing into the folder of an existing
//   installation upgrades it: its files are replaced, files the new package no longer has are
//   removed, and what the product made itself (its store, its settings) stays.
// - uninstall: Uninstall_Init (1 keeps the product), remove the installed files, Uninstall_Exit.
//
// Each installation is recorded under HKEY_LOCAL_MACHINE "Software\Apps\<name>" (the folder's last
// component): "InstlDir" the folder, "Files" (MULTI_SZ) the files the installer copied, so removal
// deletes exactly those, and "Setup" the copy of the setup library kept in
// "\Windows\AppMgr\<name>" for the removal. Message boxes of the setup library go to the
// installer's standard error.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/files/device_root.h"

namespace orlavo::device {

inline constexpr std::u16string_view kDefaultInstallFolder = u"\\Program Files\\Orlavo";

inline constexpr std::u16string_view kAppsKey = u"Software\\Apps";
inline constexpr std::u16string_view kAppManagerFolder = u"\\Windows\\AppMgr";

struct InstalledApplication {
    std::u16string name;                // the installation folder's last component
    std::u16string installFolder;       // as given at installation
    std::vector<std::u16string> files;  // device paths of the files the installer copied
    std::u16string setupLibrary;        // device path of the kept setup library
};

// The recorded installation of that name; nullopt when there is none.
std::optional<InstalledApplication> installedApplication(const ce::DeviceRoot& root,
                                                         std::u16string_view name);
std::vector<InstalledApplication> installedApplications(const ce::DeviceRoot& root);

// An installation folder as the installer uses it: "/" taken for "\", doubled and trailing "\"
// dropped. nullopt for a path that is not absolute or has no last component to name the product.
std::optional<std::u16string> normalizeInstallFolder(std::u16string_view folder);

struct InstallResult {
    std::u16string installFolder;
    bool upgraded = false;
    // The targets copied, in manifest order: below the folder, or the device path of one in
    // "\Windows".
    std::vector<std::u16string> files;
};

// Installs the package found in the host folder `packageFolder`. On failure the error names the
// path concerned and the cause, and the device is as before (but an installation whose
// Install_Exit failed is removed whole, an upgraded one too).
ce::Result<InstallResult> installApplication(const ce::DeviceRoot& root,
                                             const std::filesystem::path& packageFolder,
                                             std::u16string_view installFolder);

struct UninstallResult {
    std::u16string installFolder;
    std::size_t filesRemoved = 0;
    bool setupLibraryRan = false;  // false when the kept setup library could not be loaded
};

// Removes the installation in that folder. Fails when nothing is installed there (NotFound) or
// the setup library keeps the product (Refused).
ce::Result<UninstallResult> uninstallApplication(const ce::DeviceRoot& root,
                                                 std::u16string_view installFolder);

}  // namespace orlavo::device
