// Support for the installation tests: a device made by `cedevice create` in a temporary folder,
// packages assembled from the built programs, and the device's state as the tests check it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/files/device_path.h"
#include "platform/notify/notifications.h"
#include "platform/store/registry.h"
#include "platform/base/text.h"
#include "tests/support/open_device.h"
#include "tests/device/create/cedevice_runner.h"
#include "tests/support/child_process.h"
#include "tests/support/device_programs.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {

namespace fs = std::filesystem;

// The programs the tests run or install; the build hands their paths in.
struct BuiltFiles {
    static fs::path cedevice() { return CEDEVICE; }
    static fs::path setupLibrary() { return SETUP_LIBRARY; }
    static fs::path checkProgram() { return CHECK_PROGRAM; }
    static fs::path customTool() { return CUSTOM_TOOL; }
    static fs::path testRunner() { return TEST_RUNNER; }
    // QuillonCheck.exe built with the given version ("1.2", "1.5", "2.0").
    static fs::path checkProgramOfVersion(const std::string& version) {
        return fs::path(CHECK_VERSIONS_DIR) / ("check-" + version) / "QuillonCheck.exe";
    }
};

// The manifest a package folder lists its files in.
inline constexpr const char* kManifestName = "package.manifest";

// The file the test runner appends its command line to, one line per start, in its own folder.
inline constexpr const char* kRunnerStartsFile = "runner-starts.txt";

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto made = cedevice({"create", device.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    ProgramResult cedevice(std::vector<std::string> args) {
        args.insert(args.begin(), BuiltFiles::cedevice().string());
        return runProgram(args, folder.path());
    }

    ce::DeviceRoot root() const { return ce::DeviceRoot(device); }
    // The device as a tool opens it.
    ce::Device openDevice() const { return test::openDevice(device); }

    // The host file of a device path.
    fs::path host(std::u16string_view devicePath) const {
        const auto path = ce::toHostPath(root(), devicePath);
        EXPECT_TRUE(path) << ce::toUtf8(devicePath);
        return path.value_or(fs::path());
    }

    void copyIn(const fs::path& from, std::u16string_view to) const {
        const fs::path target = host(to);
        fs::create_directories(target.parent_path());
        fs::copy_file(from, target, fs::copy_options::overwrite_existing);
    }

    void writeIn(std::u16string_view to, const std::string& bytes) const {
        const fs::path target = host(to);
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << bytes;
    }

    bool exists(std::u16string_view devicePath) const {
        std::error_code ec;
        return fs::exists(host(devicePath), ec);
    }

    ce::Registry registry() const {
        auto opened = ce::Registry::open(root());
        EXPECT_TRUE(opened);
        return std::move(*opened);
    }

    bool keyExists(std::u16string_view key) const {
        return registry().openKey(ce::RegRoot::CurrentUser, key).has_value();
    }

    void setFault(std::u16string_view name, std::uint32_t value) const {
        ASSERT_TRUE(registry().setDword(ce::RegRoot::LocalMachine, ce::kRegFaultsKey, name, value));
    }

    // Registers a product with the engine as the setup library does: "Path" without terminator.
    void registerProduct(const std::u16string& name, const std::u16string& path) const {
        std::vector<std::uint8_t> bytes = ce::stringBytes(path);
        bytes.resize(bytes.size() - 2);
        ASSERT_TRUE(registry().setValue(ce::RegRoot::CurrentUser,
                                        u"Software\\Mirelant\\Quillon2\\" + name, u"Path",
                                        ce::RegType::Sz, bytes));
    }

    std::vector<ce::NotificationTrigger> notifications() const {
        std::vector<ce::NotificationTrigger> all;
        ce::Device device = openDevice();
        auto handles = ce::getUserNotificationHandles(device);
        EXPECT_TRUE(handles);
        for (const auto handle :
             std::move(handles).toOptional().value_or(std::vector<ce::NotificationHandle>{})) {
            if (auto trigger = ce::getUserNotification(device, handle)) all.push_back(*trigger);
        }
        return all;
    }

    // A package folder on the host with the setup library, the custom tool, the test runner as
    // OrlavoUtil.exe and the check program of the given version, and the manifest that lists them
    // (each into the installation folder under its own name).
    fs::path makePackage(const std::string& checkVersion = "1.2") {
        const fs::path package = folder.path() / ("package-" + std::to_string(packages_++));
        fs::create_directories(package);
        fs::copy_file(BuiltFiles::setupLibrary(), package / "QuillonSetup.dll");
        fs::copy_file(BuiltFiles::customTool(), package / "OrlavoCustomTool.exe");
        fs::copy_file(BuiltFiles::testRunner(), package / "OrlavoUtil.exe");
        fs::copy_file(BuiltFiles::checkProgramOfVersion(checkVersion),
                      package / "QuillonCheck.exe");
        std::string manifest = "setup\tQuillonSetup.dll\n";
        for (const char* name :
             {"OrlavoUtil.exe", "QuillonSetup.dll", "QuillonCheck.exe", "OrlavoCustomTool.exe"}) {
            manifest += manifestFileLine(name);
        }
        std::ofstream(package / kManifestName, std::ios::binary) << manifest;
        return package;
    }

    // The manifest line that copies a package's file to `target` (by default its own name in the
    // installation folder).
    static std::string manifestFileLine(const std::string& source, const std::string& target = "") {
        return "file\t" + source + "\t" + (target.empty() ? "%InstallDir%\\" + source : target) +
               "\n";
    }

    // Puts a file with those bytes into a package and lists it at the end of its manifest.
    static void addToPackage(const fs::path& package, const std::string& name,
                             const std::string& bytes, const std::string& target = "") {
        fs::create_directories((package / name).parent_path());
        std::ofstream(package / name, std::ios::binary) << bytes;
        std::ofstream(package / kManifestName, std::ios::binary | std::ios::app)
            << manifestFileLine(name, target);
    }

    // Waits until the runner that an installation starts has been started and has ended, so that
    // nothing changes the device behind the test's back.
    void waitForTheInstalledRunner(std::u16string_view folderPath) const {
        ASSERT_FALSE(runnerStarts(folderPath, 1, std::chrono::seconds(60)).empty());
        ASSERT_TRUE(eventually([&] { return !programOfDeviceRuns(root().fsDir()); }));
    }

    // The command lines the test runner in that device folder was started with, waiting up to
    // `patience` for at least `atLeast` of them.
    std::vector<std::string> runnerStarts(std::u16string_view folderPath, std::size_t atLeast,
                                          std::chrono::milliseconds patience) const {
        const fs::path file = host(folderPath) / kRunnerStartsFile;
        std::vector<std::string> lines;
        (void)eventually(
            [&] {
                lines.clear();
                std::ifstream in(file);
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                return lines.size() >= atLeast;
            },
            patience);
        return lines;
    }

    TempFolder folder;
    fs::path device = folder.path() / "dev";

  private:
    int packages_ = 0;
};

}  // namespace orlavo::test
