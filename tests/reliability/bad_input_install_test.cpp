// Bad input to the programs of the installation: registrations the boot check reads at boot, the
// start-up shortcuts the device boots from, and the custom tool's command line. The boot check ends
// quietly with 0 and arms only what its Part says; the device starts nothing that a damaged
// shortcut or registration names outside the device, and keeps running.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/store/clock.h"
#include "platform/store/registry.h"
#include "platform/base/text.h"
#include "reliability_device.h"
#include "shared_store.h"

namespace orlavo::reliability {
namespace {

using namespace std::chrono_literals;

constexpr std::u16string_view kRegistrations = u"Software\\Mirelant\\Quillon2";
constexpr std::u16string_view kSharedCheck = u"\\Program Files\\Mirelant\\Shared\\QuillonCheck.exe";

class InstallBadInput : public ::testing::Test {
  protected:
    ce::Registry registry() const { return ce::Registry::open(device.root()).value(); }

    // The paths of the programs the device started since the log held `since` entries.
    std::vector<std::string> startedSince(std::size_t since) const {
        std::vector<std::string> paths;
        const auto log = device.log();
        for (std::size_t i = since; i < log.size(); ++i) {
            if (log[i].kind == "program") paths.push_back(log[i].fields.value("path", ""));
        }
        return paths;
    }

    bool serviceStops() {
        const auto stopped = device.cedevice({"stop", device.dir()});
        return stopped.exitCode == 0 && stopped.out.find("device service stopped") == 0;
    }

    ReliabilityDevice device{DeviceSetup::kInstalled};
};

// Registrations beside the product's own: without "Path", empty, too long for the buffer, of the
// wrong type, odd-sized, leaving the device, and a name too long to enumerate.
TEST_F(InstallBadInput, BootCheckArmsOnlyUsableRegistrationsAndTheDeviceSurvivesThem) {
    auto reg = registry();
    const auto set = [&](std::u16string_view name, ce::RegType type,
                         std::vector<std::uint8_t> data) {
        ASSERT_TRUE(reg.setValue(ce::RegRoot::CurrentUser,
                                 std::u16string(kRegistrations) + u"\\" + std::u16string(name),
                                 u"Path", type, data));
    };
    ASSERT_TRUE(
        reg.openKey(ce::RegRoot::CurrentUser, std::u16string(kRegistrations) + u"\\NoPath", true));
    set(u"Empty", ce::RegType::Sz, ce::stringBytes(u""));
    set(u"Huge", ce::RegType::Sz, ce::stringBytes(std::u16string(600, u'h')));
    set(u"Dword", ce::RegType::Dword, ce::dwordBytes(0x00420041));  // the bytes of "AB"
    set(u"Odd", ce::RegType::Binary, {0x5C, 0x00, 0x7A});           // "\" and half a character
    set(u"Escape", ce::RegType::Sz, ce::stringBytes(u"\\..\\..\\bin"));
    set(std::u16string(300, u'n'), ce::RegType::Sz, ce::stringBytes(u"\\Program Files\\Orlavo"));
    set(u"Second", ce::RegType::Sz, ce::stringBytes(u"\\Storage Card\\Second"));

    const ce::FileTime before = device.now();
    const auto result = device.run({device.host(kSharedCheck).string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");

    // "Path" is read as the bytes it holds, whatever its type; a registration whose path cannot be
    // read whole, or is empty, takes no slot.
    const std::vector<std::u16string> expected = {
        u"\\Program Files\\Orlavo\\OrlavoUtil.exe", u"AB\\ABUtil.exe", u"\\\\Util.exe",
        u"\\..\\..\\bin\\binUtil.exe", u"\\Storage Card\\Second\\SecondUtil.exe"};
    const auto armed = device.notifications();
    ASSERT_EQ(armed.size(), expected.size());
    for (std::size_t i = 0; i < armed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(armed[i].trigger.application, expected[i]);
        EXPECT_EQ(armed[i].trigger.arguments, u"");
        const auto start = ce::systemTimeToFileTime(armed[i].trigger.start).value_or(0);
        EXPECT_GE(start, before + (40 + 20 * i) * ce::kTicksPerSecond);
    }

    // When they fall due, the device starts the product's runner and nothing of the others. The
    // boot check of the boot arms the same five once more before the clock moves.
    device.startService();
    const std::size_t logMark = device.log().size();
    ASSERT_TRUE(eventually([&] { return device.notifications().size() == 2 * expected.size(); }));
    const auto later = device.cedevice(
        {"set-clock", device.dir(), ce::formatDeviceTime(device.now() + 10 * ce::kTicksPerMinute)});
    ASSERT_EQ(later.exitCode, 0) << later.err;
    ASSERT_TRUE(eventually([&] {
        const auto started = startedSince(logMark);
        return std::count(started.begin(), started.end(), ce::toUtf8(kRunnerDevicePath)) >= 2;
    }));
    EXPECT_TRUE(eventually([&] { return device.notifications().empty(); }));
    for (const auto& path : startedSince(logMark)) {
        EXPECT_TRUE(path == ce::toUtf8(kRunnerDevicePath)) << path;
    }
    EXPECT_TRUE(serviceStops());
}

TEST_F(InstallBadInput, DamagedStartUpShortcutsStartNothingAndTheDeviceBoots) {
    std::filesystem::copy_file(RECORDER, device.host(u"\\Windows") / "recorder.exe");
    const auto startup = device.host(u"\\Windows\\StartUp");
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(startup / name, std::ios::binary) << text;
    };
    write("good.lnk", "23#\"\\Windows\\recorder.exe\"");
    write("count.lnk", "99#\"\\Windows\\recorder.exe\"");
    write("escape.lnk", "20#\"\\..\\..\\..\\bin\\true\"");
    write("host.lnk", "11#\"/bin/true\"");
    write("relative.lnk", "14#\"recorder.exe\"");
    write("huge.lnk", "9000#\"\\Windows\\" + std::string(8990, 'r') + "\"");
    write("binary.lnk", std::string("\0\xff\xfe#\"\\\0\"", 8));
    write("newlines.lnk", "23#\"\\Windows\\recorder.exe\"\n\n\n");
    write("nul.lnk", std::string("24#\"\\Windows\\recorder.exe\0\"", 27));
    write("empty.lnk", "");
    std::filesystem::create_directory(startup / "folder.lnk");

    const std::size_t logMark = device.log().size();
    device.startService();
    const std::string check = ce::toUtf8(kSharedCheck);
    const std::string recorder = "\\Windows\\recorder.exe";
    ASSERT_TRUE(eventually([&] {
        const auto started = startedSince(logMark);
        return std::count(started.begin(), started.end(), recorder) == 1 &&
               std::count(started.begin(), started.end(), check) == 1;
    }));
    std::this_thread::sleep_for(500ms);
    const auto started = startedSince(logMark);
    EXPECT_EQ(started.size(), 2u) << testing::PrintToString(started);
    EXPECT_TRUE(serviceStops());
}

// The custom tool's command line at its extremes: the exit code of the action it finds, and the
// runner started only for "install".
TEST_F(InstallBadInput, CustomToolCommandLinesGiveTheirExitCodeAndStartOnlyForInstall) {
    struct Case {
        std::string line;
        int exitCode;
        bool startsRunner;
    };
    const std::vector<Case> cases = {
        {std::string(10'000, 'x') + " /A=install", 0, true},
        {"/A=\"install", 0, true},
        {"/A=" + std::string(300, 'i'), 2, false},
        {"/A=install" + std::string(300, ' '), 0, true},
        {"/A=\"" + std::string(258, ' ') + "install\"", 2, false},
        {"/A=install\t", 2, false},
        {"\xff\xfe/A=install", 3, false},
        {"/A=\xff\xfe", 2, false},
        {"/A=\"\"install", 3, false},
        {"   ", 3, false},
    };
    const std::string tool = device.host(u"\\Program Files\\Orlavo\\OrlavoCustomTool.exe").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        const std::size_t logMark = device.log().size();
        const auto result = device.run({tool, c.line});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        const auto runnerStarted = [&] {
            const auto started = startedSince(logMark);
            return std::count(started.begin(), started.end(), ce::toUtf8(kRunnerDevicePath)) > 0;
        };
        if (c.startsRunner) {
            EXPECT_TRUE(eventually(runnerStarted));
        } else {
            std::this_thread::sleep_for(300ms);
            EXPECT_FALSE(runnerStarted());
        }
    }
}

}  // namespace
}  // namespace orlavo::reliability
