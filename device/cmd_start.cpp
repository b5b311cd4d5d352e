/*
 * Registers `cedevice start DIR`, which checks the device root and finds this program's own
 * executable. It passes that executable with the root to launchDeviceService, then turns the
 * launch's outcome into a message and an exit code. A service that already runs counts as success
 * (0). Only a bad root, an unreadable executable path or a failed launch give a nonzero code.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "device/cedevice_commands.h"
#include "device/service_commands.h"
#include "device/service_launch.h"

namespace orlavo::device {

void addStartCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "start", "Start the device service in the background; returns once it runs");
    auto dir = std::make_shared<std::string>();
    cmd->add_option("DIR", *dir, "The device root")->required();
    cmd->callback([dir, &exitCode] {
        const auto root = deviceRootArgument(*dir);
        if (!root) {
            exitCode = 1;
            return;
        }
        std::error_code ec;
        // The link names the running executable, which launchDeviceService gets along with the
        // root; if the link cannot be read, nothing is launched.
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) {
            exitCode = fail("cannot find the cedevice program itself");
            return;
        }
        // The switch handles all three outcomes, and each one sets exitCode before returning.
        const ServiceStart start = launchDeviceService(*root, self);
        switch (start.outcome) {
            case ServiceStart::Outcome::Ready:
                std::printf("device service started (pid %d)\n", static_cast<int>(start.pid));
                exitCode = 0;
                return;
            case ServiceStart::Outcome::AlreadyRunning:
                // Starting a device that is on is no error: it is on afterwards, as asked.
                std::printf("the device service of %s already runs (pid %d)\n", dir->c_str(),
                            static_cast<int>(start.pid));
                exitCode = 0;
                return;
            case ServiceStart::Outcome::Failed:
                exitCode = fail("cannot start the device service: " + start.message);
                return;
        }
    });
}

}  // namespace orlavo::device
