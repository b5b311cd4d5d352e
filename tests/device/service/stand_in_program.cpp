// A tiny device program for the service's tests: appends "<pid> <command line>" as one line to
// <device root>/<own file name>.out. A program whose name starts with "sleep" then stays until it
// is killed or its device is removed, so a test can see a reboot end it. One whose name starts
// with "clear" then clears every entry of the device's notification database, as a program that
// re-arms its own entries does.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/notify/notifications.h"
#include "platform/device/device.h"

int main(int argc, char** argv) {
    const char* device = std::getenv("CE_DEVICE");
    if (device == nullptr || argc < 1) return 2;
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    const std::string line = std::to_string(::getpid()) + " " + (argc > 1 ? argv[1] : "") + "\n";
    const std::string out = std::string(device) + "/" + name + ".out";
    const int fd = ::open(out.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 3;
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (name.rfind("clear", 0) == 0) {
        auto own = ce::Device::openOwn();
        if (!own) return 5;
        for (const auto handle : ce::getUserNotificationHandles(*own).toOptional().value_or(
                 std::vector<ce::NotificationHandle>{})) {
            (void)ce::clearUserNotification(*own, handle);
        }
    }
    if (name.rfind("sleep", 0) == 0) {
        for (int i = 0; i < 600 && std::filesystem::exists(device); ++i) ::usleep(100'000);
    }
    return written ? 0 : 4;
}
