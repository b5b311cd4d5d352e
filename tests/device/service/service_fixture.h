// A device made by `cedevice create` in a temporary folder, the stand-in program installed into
// it, and the device service stopped again at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/store/device_log.h"
#include "tests/support/open_device.h"
#include "tests/device/create/cedevice_runner.h"
#include "tests/support/eventually.h"

namespace orlavo::test {

// Generous: on a loaded machine a start by the service can take a while.
inline constexpr auto kWaitLimit = std::chrono::seconds(60);

class ServiceTest : public CedeviceTest {
  protected:
    void SetUp() override { createDevice(); }
    void TearDown() override { (void)cedevice({"stop", device.string()}); }

    ce::DeviceRoot root() const { return ce::DeviceRoot(device); }
    // The device as a program of it holds it; opened on first use.
    ce::Device& dev() {
        if (!device_) device_.emplace(openDevice(device));
        return *device_;
    }

    // Copies the stand-in program to "\Program Files\Test\<name>"; returns its device path.
    std::u16string install(const std::string& name) const {
        const auto folder = device / "fs" / "Program Files" / "Test";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(STAND_IN, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
        return u"\\Program Files\\Test\\" + std::u16string(name.begin(), name.end());
    }

    void writeShortcut(const std::string& name, const std::string& text) const {
        std::ofstream(device / "fs" / "Windows" / "StartUp" / name, std::ios::binary) << text;
    }

    // What the stand-in program <name> wrote: one "<pid> <command line>" per start.
    std::vector<std::string> runs(const std::string& name) const {
        std::vector<std::string> lines;
        std::ifstream in(device / (name + ".out"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    bool waitForRuns(const std::string& name, std::size_t count) const {
        return eventually([&] { return runs(name).size() >= count; }, kWaitLimit);
    }

    // Starts the service and returns its pid.
    pid_t startService() {
        const auto result = cedevice({"start", device.string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return pidIn(result.out);
    }

    static pid_t pidIn(const std::string& text) {
        const auto at = text.find("pid ");
        return at == std::string::npos ? 0 : std::stoi(text.substr(at + 4));
    }

    std::vector<ce::LogEntry> log(const std::string& kind) const {
        std::vector<ce::LogEntry> found;
        const auto db = ce::DeviceDb::open(root());
        const auto entries = db ? ce::readLog(*db) : std::nullopt;
        EXPECT_TRUE(entries.has_value());
        for (const auto& entry : entries.value_or(std::vector<ce::LogEntry>{})) {
            if (entry.kind == kind) found.push_back(entry);
        }
        return found;
    }

    ce::FileTime deviceNow() const {
        const auto db = ce::DeviceDb::open(root());
        return ce::localNow(*db);
    }

  private:
    std::optional<ce::Device> device_;
};

// The children of `parent` that have ended but are not reaped.
inline std::vector<pid_t> zombieChildren(pid_t parent) {
    std::vector<pid_t> zombies;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        // "pid (comm) state ppid ...": the name may hold blanks, so read after the last ")".
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && state == 'Z') zombies.push_back(std::stoi(name));
    }
    return zombies;
}

}  // namespace orlavo::test
