// The device service: the operating system's part of the simulated phone. One runs per device
// root. It boots (starts the target of every shortcut in "\Windows\StartUp"), starts the program
// of each time notification at its local time, taking every entry due then out of the database
// before it starts any of their programs (entries that fell due while it was down fire once, as
// soon as it runs), starts the programs of the time-change
// notifications at every clock change, and reboots on request: it ends the programs it started,
// counts the boot and boots again.
//
// It sleeps in one poll() until the next entry is due (a monotonic deadline worked out from the
// device clock), a connection or part of a request line comes in on the service channel, a
// requester's time to send its line runs out, the host clock is set, a child ends or a stop
// signal arrives: there is no polling loop, and no requester can hold it up.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/device/device.h"

namespace orlavo::device {

struct ServiceStart {
    enum class Outcome { Ready, AlreadyRunning, Failed };
    Outcome outcome = Outcome::Failed;
    pid_t pid = 0;        // Ready: this process; AlreadyRunning: the other service (0: unknown)
    std::string message;  // Failed: why
};

enum class ServiceEnd { Stopped, AlreadyRunning, Failed };

// Runs the service in this process until a stop request or SIGTERM, SIGINT or SIGHUP, on the
// connection of `device`, which it closes before it answers a stop. `started` is called once:
// after the first boot (Ready), or when the service cannot start.
ServiceEnd runDeviceService(ce::Device& device,
                            const std::function<void(const ServiceStart&)>& started);

}  // namespace orlavo::device
