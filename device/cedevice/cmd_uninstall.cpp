// `cedevice uninstall DIR [--folder PATH]`: removes an installation through its setup library.
#include <cstdio>

#include "device/cedevice/cedevice_commands.h"
#include "device/installer/app_installer.h"
#include "device/installer/installer_commands.h"
#include "platform/base/text.h"

namespace orlavo::device {

void addUninstallCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("uninstall", "Remove an installed product from a device");
    auto dir = std::make_shared<std::string>();
    // Without --folder the default install folder is used. It is held as UTF-8 for the command
    // line and turned back into UTF-16 for the device.
    auto folder = std::make_shared<std::string>(ce::toUtf8(kDefaultInstallFolder));
    addDirArgument(*cmd, *dir);
    cmd->add_option("--folder", *folder,
                    "The installation folder, a device path (\"/\" may stand for \"\\\")")
        ->capture_default_str();
    cmd->callback([dir, folder, &exitCode] {
        auto device = deviceArgument(*dir);
        if (!device) {
            exitCode = 1;
            return;
        }
        // On success the result holds the folder removed, the number of files removed and whether
        // the setup library ran.
        const auto result = uninstallApplication(device->root(), ce::toUtf16(*folder));
        if (!result) {
            exitCode = fail(result.error().message());
            return;
        }
        std::printf("Removed %s (%zu files)\n", ce::toUtf8(result->installFolder).c_str(),
                    result->filesRemoved);
        // The files are removed even so: the exit code stays 0, and only this note tells that the
        // setup library did not run.
        if (!result->setupLibraryRan) {
            std::printf("Its setup library could not be loaded: nothing else was cleaned up\n");
        }
        exitCode = 0;
    });
}

}  // namespace orlavo::device
