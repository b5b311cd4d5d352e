/*
 * Adds `cedevice stop`, which asks the device's running service to stop through requestService. It
 * exits 0 when the service stopped and also when none was running; the programs the service
 * started are not touched here.
 */
#include <cstdio>
#include <string>

#include "device/cedevice/cedevice_commands.h"
#include "device/cedevice/device_command.h"
#include "device/service/service_commands.h"
#include "platform/notify/service_channel.h"

namespace orlavo::device {

void addStopCommand(CLI::App& app, int& exitCode) {
    addDeviceCommand(app, "stop", "Stop the device service; the programs it started keep running",
                     exitCode, [](ce::Device& device, const std::string& dir) {
                         switch (ce::requestService(device.root(), ce::ServiceRequest::Stop)) {
                             case ce::ServiceAnswer::Done:
                                 std::printf("device service stopped\n");
                                 return 0;
                             case ce::ServiceAnswer::NoService:
                                 // Stopping a device that is off is no error: it is off afterwards,
                                 // as asked.
                                 std::printf("no device service runs for %s\n", dir.c_str());
                                 return 0;
                             case ce::ServiceAnswer::Failed:
                                 break;
                         }
                         // Failed is the only answer that exits 1, and it is reported as the
                         // service not stopping in time.
                         return fail("the device service of " + dir + " did not stop in time");
                     });
}

}  // namespace orlavo::device
