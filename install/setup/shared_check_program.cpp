/*
 * Decides whether the shared boot check program stays, and otherwise copies the package's program
 * over it. placeSharedCheckProgram reads both file versions, asks keepsExistingCheckProgram, then
 * makes the folder and copies.
 */
#include "install/setup/shared_check_program.h"

#include "core/module_folder.h"
#include "platform/files/device_files.h"

namespace orlavo::setup {

bool keepsExistingCheckProgram(const std::optional<ce::FileVersion>& existing,
                               const std::optional<ce::FileVersion>& package) {
    // With versions 2.5 and 2.3, have is 0x00020005 and offered is 0x00020003. The majors are
    // equal and minor 5 > 3, so the existing copy stays. Equal versions return false, so the
    // package's program is copied again.
    const std::uint32_t have = existing ? existing->mostSignificant() : 0;
    const std::uint32_t offered = package ? package->mostSignificant() : 0xFFFFFFFF;
    const std::uint32_t haveMajor = have >> 16;
    const std::uint32_t offeredMajor = offered >> 16;
    return haveMajor > offeredMajor ||
           (haveMajor == offeredMajor && (have & 0xFFFF) > (offered & 0xFFFF));
}

bool placeSharedCheckProgram(const ce::DeviceRoot& root, std::u16string_view packageProgram,
                             std::u16string_view sharedFolder, std::u16string_view sharedProgram) {
    if (fileExists(root, sharedProgram) &&
        keepsExistingCheckProgram(ce::getFileVersion(root, sharedProgram),
                                  ce::getFileVersion(root, packageProgram))) {
        return true;
    }
    // A folder that cannot be made shows in the copy's failure.
    if (!folderExists(root, sharedFolder)) (void)ce::createFolders(root, sharedFolder);
    return ce::copyFile(root, packageProgram, sharedProgram);
}

}  // namespace orlavo::setup
