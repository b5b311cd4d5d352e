// `cedevice install DIR [--from FOLDER] [--folder PATH]`: the device's application installer.
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "device/cedevice/cedevice_commands.h"
#include "device/installer/app_installer.h"
#include "device/installer/installer_commands.h"
#include "platform/base/text.h"

namespace orlavo::device {

namespace {

// The build's bin/, where the tool itself lies beside the deliverables.
std::filesystem::path defaultPackageFolder() {
    // Reads the running tool's path through the /proc/self/exe link; if that fails the current
    // directory is used, so the default package folder never causes an error here.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(".") : self.parent_path();
}

std::string joined(const std::vector<std::u16string>& names) {
    std::string text;
    // Names are joined with ", " after UTF-8 conversion; the empty check keeps the separator off
    // the first name, e.g. {a, b} gives "a, b".
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + ce::toUtf8(name);
    return text;
}

}  // namespace

void addInstallCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "install", "Install the product package into a device (upgrading an installation there)");
    auto dir = std::make_shared<std::string>();
    auto from = std::make_shared<std::string>();
    // The default install folder is held as UTF-8 for CLI11, shown in help by capture_default_str,
    // and converted back to UTF-16 when installing.
    auto folder = std::make_shared<std::string>(ce::toUtf8(kDefaultInstallFolder));
    addDirArgument(*cmd, *dir);
    cmd->add_option("--from", *from, "The package folder (default: the folder of this tool)");
    cmd->add_option("--folder", *folder,
                    "The installation folder, a device path (\"/\" may stand for \"\\\")")
        ->capture_default_str();
    cmd->callback([dir, from, folder, &exitCode] {
        auto device = deviceArgument(*dir);
        if (!device) {
            exitCode = 1;
            return;
        }
        // An empty --from counts as not given, so the package is taken from beside the running
        // tool.
        const std::filesystem::path package =
            from->empty() ? defaultPackageFolder() : std::filesystem::path(*from);
        const auto result = installApplication(device->root(), package, ce::toUtf16(*folder));
        if (!result) {
            exitCode = fail(result.error().message());
            return;
        }
        // The result says whether an earlier installation was upgraded, which picks the verb, and
        // names the folder and its files.
        std::printf("%s %s: %s\n", result->upgraded ? "Upgraded" : "Installed",
                    ce::toUtf8(result->installFolder).c_str(), joined(result->files).c_str());
        exitCode = 0;
    });
}

}  // namespace orlavo::device
