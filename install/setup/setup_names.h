// The names the setup library works with. Most follow from the installation folder F chosen at
// installation: its last component is the plug-in name P that the engine derives from its own
// folder, so registration, runner and custom tool all follow the folder's name. The shared boot
// check serves every product and has fixed names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/product_names.h"

namespace orlavo::setup {

// The registrations of all products that use the engine, under the current user's root.
using orlavo::kEngineRegistrationsKey;
using orlavo::kRegistrationValueFormat;
using orlavo::kRunnerSuffix;
inline constexpr std::u16string_view kVendorKey = u"\\Software\\Mirelant";
inline constexpr std::u16string_view kPathValueName = u"Path";

inline constexpr std::u16string_view kCheckProgramName = u"QuillonCheck.exe";
inline constexpr std::u16string_view kCustomToolSuffix = u"CustomTool.exe";
inline constexpr std::u16string_view kRemovalListName = u"registry.dat";

// The boot check's home, shared by every product, and its start-up shortcut.
struct SharedNames {
    std::u16string vendorFolder;  // program files + "\Mirelant"
    std::u16string sharedFolder;  // program files + "\Mirelant\Shared"
    std::u16string checkProgram;  // shared folder + "\QuillonCheck.exe"
    std::u16string shortcut;      // start-up folder + "\QuillonCheck.lnk"
};
SharedNames sharedNames();

struct ProductNames {
    std::u16string installFolder;      // F as the installer gave it
    std::u16string pluginName;         // P, the last component of F
    std::u16string registrationValue;  // the registry path string of "Path"
    std::u16string productKey;         // "\Software\Mirelant\Quillon2\" + P
    std::u16string packageCheckProgram;
    std::u16string runner;      // F + "\" + P + "Util.exe"
    std::u16string customTool;  // F + "\" + P + "CustomTool.exe"
    std::u16string removalList;
};

// nullopt when the folder has no last component to name the product after (empty, or "\").
std::optional<ProductNames> productNames(std::u16string_view installFolder);

}  // namespace orlavo::setup
