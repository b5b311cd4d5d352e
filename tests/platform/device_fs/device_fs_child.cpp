// Test program that the device_fs tests start inside a device. It writes what it sees of itself to
// <its device root>/report.<pid>: its arguments, the command line, CE_DEVICE, its device root, its
// own device path and every descriptor beyond 0-2. Each value is hex-encoded so that blanks,
// quotes and non-ASCII text come through exactly. Without a device it exits with 3 and writes
// nothing. A command line "exit=N" ends with N, "sleep=MS" sleeps first.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/device/device.h"
#include "platform/files/module_path.h"
#include "platform/files/process.h"
#include "platform/base/text.h"

namespace {

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Listed before anything else is opened; the listing's own descriptor is left out.
std::string extraDescriptors() {
    std::string list;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return "?";
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "0" || name == "1" || name == "2" ||
            std::atoi(name.c_str()) == dirfd(dir)) {
            continue;
        }
        list += (list.empty() ? "" : ",") + name;
    }
    closedir(dir);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string fds = extraDescriptors();
    const std::u16string line = ce::commandLine(argc, argv);
    const auto device = ce::Device::openOwn();
    if (!device) return 3;

    std::ofstream report(device->root().root() / ("report." + std::to_string(getpid())));
    report << "argc=" << argc << '\n';
    report << "line=" << hex(ce::toUtf8(line)) << '\n';
    if (const char* named = std::getenv("CE_DEVICE")) report << "env=" << hex(named) << '\n';
    report << "root=" << hex(device->root().root().native()) << '\n';
    if (const auto self = ce::modulePath()) report << "module=" << hex(ce::toUtf8(*self)) << '\n';
    report << "fds=" << fds << '\n';
    report.close();

    const std::string text = ce::toUtf8(line);
    if (text.starts_with("sleep=")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(text.c_str() + 6)));
    }
    if (text.starts_with("exit=")) return std::atoi(text.c_str() + 5);
    return 0;
}
