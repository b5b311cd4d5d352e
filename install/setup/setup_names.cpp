#include "install/setup/setup_names.h"

#include "core/text_format.h"
#include "platform/files/device_path.h"
#include "platform/files/special_folders.h"

namespace orlavo::setup {

SharedNames sharedNames() {
    SharedNames names;
    names.vendorFolder = std::u16string(ce::kProgramFilesFolder) + u"\\Mirelant";
    names.sharedFolder = names.vendorFolder + u"\\Shared";
    names.checkProgram = names.sharedFolder + u"\\" + std::u16string(kCheckProgramName);
    names.shortcut = std::u16string(ce::kStartUpFolder) + u"\\QuillonCheck.lnk";
    return names;
}

std::optional<ProductNames> productNames(std::u16string_view installFolder) {
    std::u16string plugin = ce::lastComponent(installFolder);
    if (plugin.empty()) return std::nullopt;
    // F is used as given: the runner path must read exactly as the engine writes it into its
    // notifications, which is how removal finds them again.
    const std::u16string folder(installFolder);
    ProductNames names;
    names.installFolder = folder;
    names.registrationValue = formatText(kRegistrationValueFormat, {plugin});
    names.productKey = u"\\" + std::u16string(kEngineRegistrationsKey) + u"\\" + plugin;
    names.packageCheckProgram = folder + u"\\" + std::u16string(kCheckProgramName);
    names.runner = folder + u"\\" + plugin + std::u16string(kRunnerSuffix);
    names.customTool = folder + u"\\" + plugin + std::u16string(kCustomToolSuffix);
    names.removalList = folder + u"\\" + std::u16string(kRemovalListName);
    names.pluginName = std::move(plugin);
    return names;
}

}  // namespace orlavo::setup
