// How a program finds its device and its own path: started by the host (not through the device's
// process start, which would set CE_DEVICE itself), from inside a device's fs/ and from outside.
#include "platform/device/device.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_report.h"
#include "platform/files/device_path.h"
#include "platform/files/module_path.h"
#include "platform/base/text.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_device.h"

namespace fs = std::filesystem;
using orlavo::test::readChildReport;
using orlavo::test::TempDevice;

namespace {

struct HostRun {
    pid_t pid = -1;
    int exitCode = -1;
};

// Runs a host program to its end with the test's environment, CE_DEVICE replaced by `ceDevice`
// (or removed when it is null).
HostRun runHost(const fs::path& program, const char* ceDevice) {
    const orlavo::test::TempFolder output;
    orlavo::test::RunningProgram running(
        {program.string()}, output.path(),
        {ceDevice != nullptr ? std::string("CE_DEVICE=") + ceDevice : std::string("CE_DEVICE")});
    const pid_t pid = running.pid();
    return {pid, running.wait().exitCode};
}

TEST(DeviceDiscovery, AProgramInsideFsBelongsToThatDeviceWhateverCeDeviceSays) {
    TempDevice own;
    TempDevice other;
    own.install(DEVICE_FS_CHILD, "Program Files/Orlavo/OrlavoUtil.exe");

    const auto run = runHost(own.fs("Program Files/Orlavo/OrlavoUtil.exe"), other.path().c_str());
    ASSERT_EQ(run.exitCode, 0);
    const auto report = readChildReport(own.path(), run.pid);
    ASSERT_TRUE(report);
    EXPECT_EQ(fs::path(report->at("root")), fs::canonical(own.path()));
    EXPECT_EQ(ce::toUtf16(report->at("module")), u"\\Program Files\\Orlavo\\OrlavoUtil.exe");
}

TEST(DeviceDiscovery, AProgramOutsideAnyDeviceUsesCeDevice) {
    TempDevice device;
    const auto run = runHost(DEVICE_FS_CHILD, device.path().c_str());
    ASSERT_EQ(run.exitCode, 0);
    const auto report = readChildReport(device.path(), run.pid);
    ASSERT_TRUE(report);
    EXPECT_EQ(fs::path(report->at("root")), device.path());
    EXPECT_EQ(report->count("module"), 0u);  // its own file is not on the device
}

TEST(DeviceDiscovery, NoDeviceWithoutCeDeviceOrWithAFolderThatIsNoDevice) {
    TempDevice device;
    EXPECT_EQ(runHost(DEVICE_FS_CHILD, nullptr).exitCode, 3);
    EXPECT_EQ(runHost(DEVICE_FS_CHILD, "").exitCode, 3);
    fs::remove(device.path() / "device.db");
    EXPECT_EQ(runHost(DEVICE_FS_CHILD, device.path().c_str()).exitCode, 3);
}

TEST(ModulePath, TheTestProgramItselfIsOnNoDevice) {
    EXPECT_EQ(ce::modulePath(), std::nullopt);
    EXPECT_EQ(ce::modulePathOf(reinterpret_cast<const void*>(&runHost)), std::nullopt);
    EXPECT_EQ(ce::modulePathOf(nullptr), std::nullopt);
}

}  // namespace
