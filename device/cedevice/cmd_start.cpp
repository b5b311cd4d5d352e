/*
 * Adds `cedevice start`, which launches the device service in the background by handing
 * launchDeviceService the path of this same program, found through /proc/self/exe. It then prints
 * the outcome: Ready and AlreadyRunning both exit 0, and only Failed is an error.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "device/cedevice/cedevice_commands.h"
#include "device/cedevice/device_command.h"
#include "device/service/service_commands.h"
#include "device/service/service_launch.h"

namespace orlavo::device {

void addStartCommand(CLI::App& app, int& exitCode) {
    addDeviceCommand(
        app, "start", "Start the device service in the background; returns once it runs", exitCode,
        [](ce::Device& device, const std::string& dir) {
            std::error_code ec;
            // The running executable's own path, which the launch needs to start the service from
            // the same program. This relies on Linux's /proc.
            const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
            if (ec) return fail("cannot find the cedevice program itself");
            const ServiceStart start = launchDeviceService(device.root(), self);
            switch (start.outcome) {
                case ServiceStart::Outcome::Ready:
                    std::printf("device service started (pid %d)\n", static_cast<int>(start.pid));
                    return 0;
                case ServiceStart::Outcome::AlreadyRunning:
                    // Starting a device that is on is no error: it is on afterwards, as asked.
                    std::printf("the device service of %s already runs (pid %d)\n", dir.c_str(),
                                static_cast<int>(start.pid));
                    return 0;
                case ServiceStart::Outcome::Failed:
                    break;
            }
            // Reached only from Failed, which breaks out of the switch.
            return fail("cannot start the device service: " + start.message);
        });
}

}  // namespace orlavo::device
