/*
 * Adds `cedevice run`, which runs the device service in the foreground through runDeviceService
 * and reports how its start went in one of two ways. When --report-fd is given, the start is
 * written as one formatted line to that descriptor, which `cedevice start` passes, and the
 * descriptor is then closed. Otherwise say prints it for a person or reports the refusal. The exit
 * code is 0 only if the start was Ready and the service ended as Stopped.
 */
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "device/cedevice/cedevice_commands.h"
#include "device/cedevice/device_command.h"
#include "device/service/device_service.h"
#include "device/service/service_commands.h"
#include "device/service/service_launch.h"

namespace orlavo::device {

namespace {

// Hands the start's outcome to `cedevice start` over its pipe, then lets go of the pipe so that
// the starter sees its end.
void report(int fd, const ServiceStart& start) {
    // The newline ends the one line the starter reads. The write's result is discarded on purpose,
    // and the `!` keeps the unused-result warning quiet.
    const std::string line = formatServiceStart(start) + "\n";
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

// Only the two refusals touch exitCode, so a Ready start leaves the caller's 0 in place.
void say(const std::string& dir, const ServiceStart& start, int& exitCode) {
    switch (start.outcome) {
        case ServiceStart::Outcome::Ready:
            std::printf("device service of %s runs (pid %d); end it with `cedevice stop`\n",
                        dir.c_str(), static_cast<int>(start.pid));
            std::fflush(stdout);
            return;
        case ServiceStart::Outcome::AlreadyRunning:
            exitCode = fail("the device service of " + dir + " already runs (pid " +
                            std::to_string(start.pid) + ")");
            return;
        case ServiceStart::Outcome::Failed:
            exitCode = fail("cannot start the device service: " + start.message);
            return;
    }
}

}  // namespace

void addRunCommand(CLI::App& app, int& exitCode) {
    // Shared because CLI11 stores the parsed --report-fd into *reportFd after this function
    // returns, and the callback must read that later value. -1 means the option was not given.
    auto reportFd = std::make_shared<int>(-1);
    auto* cmd = addDeviceCommand(
        app, "run", "Run the device service in the foreground until `cedevice stop` or Ctrl-C",
        exitCode, [reportFd](ce::Device& device, const std::string& dir) {
            // Shadows the outer exitCode: this one records the start's outcome and becomes the
            // callback's return value, which addDeviceCommand then stores in the outer one.
            int exitCode = 0;
            const auto end = runDeviceService(device, [&](const ServiceStart& start) {
                if (*reportFd >= 0) {
                    report(*reportFd, start);
                    // The starter learns of a refusal from the reported line, so here only the
                    // exit code records it.
                    if (start.outcome != ServiceStart::Outcome::Ready) exitCode = 1;
                } else {
                    say(dir, start, exitCode);
                }
            });
            // Any end other than Stopped counts as failure, even after a Ready start.
            return end == ServiceEnd::Stopped ? exitCode : 1;
        });
    // Used by `cedevice start` only; not part of the documented command line.
    cmd->add_option("--report-fd", *reportFd)->check(CLI::Range(3, 1 << 20))->group("");
}

}  // namespace orlavo::device
