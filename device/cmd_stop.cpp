/*
 * Registers `cedevice stop DIR`, which sends a Stop request over the device's service channel and
 * turns each of the three answers into a message and an exit code. A device with no running
 * service counts as stopped (0). Only a bad root or a service that fails to stop gives a nonzero
 * code.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "device/cedevice_commands.h"
#include "device/service_commands.h"
#include "platform/service_channel.h"

namespace orlavo::device {

void addStopCommand(CLI::App& app, int& exitCode) {
    auto* cmd =
        app.add_subcommand("stop", "Stop the device service; the programs it started keep running");
    auto dir = std::make_shared<std::string>();
    cmd->add_option("DIR", *dir, "The device root")->required();
    cmd->callback([dir, &exitCode] {
        const auto root = deviceRootArgument(*dir);
        if (!root) {
            exitCode = 1;
            return;
        }
        // The Failed answer is reported as the service not stopping in time.
        switch (ce::requestService(*root, ce::ServiceRequest::Stop)) {
            case ce::ServiceAnswer::Done:
                std::printf("device service stopped\n");
                exitCode = 0;
                return;
            case ce::ServiceAnswer::NoService:
                // Stopping a device that is off is no error: it is off afterwards, as asked.
                std::printf("no device service runs for %s\n", dir->c_str());
                exitCode = 0;
                return;
            case ce::ServiceAnswer::Failed:
                exitCode = fail("the device service of " + *dir + " did not stop in time");
                return;
        }
    });
}

}  // namespace orlavo::device
