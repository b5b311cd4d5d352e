// Support for the installation tests: a device made by `cedevice create` in a temporary folder,
// packages assembled from the built programs, and the device's state as the tests check it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/device_path.h"
#include "platform/notify/notifications.h"
#include "platform/store/registry.h"
#include "platform/base/text.h"
#include "tests/device/create/cedevice_runner.h"
#include "tests/support/child_process.h"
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
        const auto handles = ce::getUserNotificationHandles(root());
        EXPECT_TRUE(handles);
        for (const auto handle : handles.value_or(std::vector<ce::NotificationHandle>{})) {
            if (auto trigger = ce::getUserNotification(root(), handle)) all.push_back(*trigger);
        }
        return all;
    }

    // A package folder on the host with the setup library, the custom tool, the test runner as
    // OrlavoUtil.exe and the check program of the given version.
    fs::path makePackage(const std::string& checkVersion = "1.2") {
        const fs::path package = folder.path() / ("package-" + std::to_string(packages_++));
        fs::create_directories(package);
        fs::copy_file(BuiltFiles::setupLibrary(), package / "QuillonSetup.dll");
        fs::copy_file(BuiltFiles::customTool(), package / "OrlavoCustomTool.exe");
        fs::copy_file(BuiltFiles::testRunner(), package / "OrlavoUtil.exe");
        fs::copy_file(BuiltFiles::checkProgramOfVersion(checkVersion),
                      package / "QuillonCheck.exe");
        return package;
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
