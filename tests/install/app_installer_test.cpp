// The device's installer as users run it: `cedevice install` and `cedevice uninstall` on a device,
// with test packages whose runner is the test runner.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "install_test_support.h"
#include "platform/files/file_version.h"

namespace orlavo::test {
namespace {

const std::u16string kFolder = u"\\Program Files\\Orlavo";
const std::u16string kShared = u"\\Program Files\\Mirelant\\Shared\\QuillonCheck.exe";
const std::u16string kShortcut = u"\\Windows\\StartUp\\QuillonCheck.lnk";

// What an installation may change on a device: every file and folder below fs/ with its bytes,
// and every registry value under the two roots that the installer and the setup library write.
struct DeviceState {
    std::map<std::string, std::string> files;   // host path below fs/ ("/" ends a folder)
    std::map<std::string, std::string> values;  // root, key path and value name; type and bytes

    // The names whose entries differ between the two states, for a readable failure.
    static std::vector<std::string> differences(const DeviceState& a, const DeviceState& b) {
        std::vector<std::string> names;
        const auto compare = [&](const auto& x, const auto& y) {
            for (const auto& [name, bytes] : x) {
                const auto other = y.find(name);
                if (other == y.end() || other->second != bytes) names.push_back(name);
            }
            for (const auto& [name, bytes] : y) {
                if (!x.contains(name)) names.push_back(name);
            }
        };
        compare(a.files, b.files);
        compare(a.values, b.values);
        return names;
    }
};

class AppInstallerTest : public InstallTest {
  protected:
    DeviceState deviceState() const {
        DeviceState state;
        const fs::path top = root().fsDir();
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            const std::string name = entry.path().lexically_relative(top).string();
            if (entry.is_directory()) {
                state.files[name + "/"] = "";
            } else {
                state.files[name] = readFile(entry.path());
            }
        }
        auto reg = registry();
        for (const auto regRoot : {ce::RegRoot::LocalMachine, ce::RegRoot::CurrentUser}) {
            addValues(reg, regRoot, std::u16string(ce::regRootName(regRoot)), u"", state);
        }
        return state;
    }

    static void addValues(ce::Registry& reg, ce::RegRoot regRoot, const std::u16string& label,
                          const std::u16string& keyPath, DeviceState& state) {
        const auto key = reg.openKey(regRoot, keyPath);
        ASSERT_TRUE(key) << ce::toUtf8(keyPath);
        for (const auto& name : key->valueNames().value_or(std::vector<std::u16string>{})) {
            const auto value = key->getValue(name);
            ASSERT_TRUE(value);
            state.values[ce::toUtf8(label + u"\\" + keyPath + u"\\" + name)] =
                std::to_string(static_cast<std::uint32_t>(value->type)) + ":" +
                std::string(value->data.begin(), value->data.end());
        }
        for (const auto& sub : key->subkeys().value_or(std::vector<std::u16string>{})) {
            addValues(reg, regRoot, label, keyPath.empty() ? sub : keyPath + u"\\" + sub, state);
        }
    }

    ProgramResult install(const fs::path& package, const std::string& folderPath = "") {
        std::vector<std::string> args{"install", device.string(), "--from", package.string()};
        if (!folderPath.empty()) args.insert(args.end(), {"--folder", folderPath});
        return cedevice(args);
    }
    ProgramResult uninstall(const std::string& folderPath = "") {
        std::vector<std::string> args{"uninstall", device.string()};
        if (!folderPath.empty()) args.insert(args.end(), {"--folder", folderPath});
        return cedevice(args);
    }
};

TEST_F(AppInstallerTest, InstallRunsTheSetupLibraryAndUninstallTakesItAllAway) {
    const auto installed = install(makePackage());
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_EQ(installed.err, "");
    EXPECT_NE(installed.out.find("Installed \\Program Files\\Orlavo"), std::string::npos)
        << installed.out;
    for (const auto* file : {u"\\QuillonSetup.dll", u"\\OrlavoCustomTool.exe", u"\\OrlavoUtil.exe",
                             u"\\QuillonCheck.exe"}) {
        EXPECT_TRUE(exists(kFolder + file)) << ce::toUtf8(file);
    }
    EXPECT_TRUE(keyExists(u"Software\\Mirelant\\Quillon2\\Orlavo"));
    EXPECT_TRUE(exists(kShared));
    EXPECT_TRUE(exists(kShortcut));
    // The custom tool started the runner once, without arguments.
    EXPECT_EQ(runnerStarts(kFolder, 1, std::chrono::seconds(30)), std::vector<std::string>{""});

    // What the product makes itself stays after its removal, and with it the folder.
    writeIn(kFolder + u"\\storage.dat", "events");
    const auto removed = uninstall();
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_FALSE(exists(kFolder + u"\\QuillonSetup.dll"));
    EXPECT_FALSE(exists(kFolder + u"\\OrlavoUtil.exe"));
    EXPECT_TRUE(exists(kFolder + u"\\storage.dat"));
    EXPECT_FALSE(exists(kShared));
    EXPECT_FALSE(exists(kShortcut));
    EXPECT_FALSE(exists(u"\\Program Files\\Mirelant"));
    EXPECT_FALSE(exists(u"\\Windows\\AppMgr\\Orlavo"));
    EXPECT_FALSE(keyExists(u"Software\\Mirelant"));
    EXPECT_FALSE(registry().openKey(ce::RegRoot::LocalMachine, u"Software\\Apps\\Orlavo"));

    const auto again = uninstall();
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(again.err)) << again.err;
}

TEST_F(AppInstallerTest, RemovingOneOfTwoProductsKeepsTheSharedCheckAndItsShortcut) {
    ASSERT_EQ(install(makePackage()).exitCode, 0);
    const auto demo = install(makePackage(), "/Program Files/Demo");
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    EXPECT_TRUE(keyExists(u"Software\\Mirelant\\Quillon2\\Demo"));

    ASSERT_EQ(uninstall().exitCode, 0);
    EXPECT_TRUE(exists(kShared));
    EXPECT_TRUE(exists(kShortcut));
    EXPECT_FALSE(keyExists(u"Software\\Mirelant\\Quillon2\\Orlavo"));

    const auto removed = uninstall("\\Program Files\\Demo");
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_FALSE(exists(kShared));
    EXPECT_FALSE(exists(kShortcut));
    EXPECT_FALSE(exists(u"\\Program Files\\Demo\\QuillonSetup.dll"));
}

TEST_F(AppInstallerTest, AFailedInstallExitRemovesTheInstallationAgain) {
    fs::remove_all(host(u"\\Windows\\StartUp"));
    const auto result = install(makePackage());
    EXPECT_EQ(result.exitCode, 1);
    // The setup library's message box, then the installer's own line.
    EXPECT_EQ(result.err.rfind("Error: Can't create startup shortcut!\ncedevice: ", 0), 0u)
        << result.err;
    EXPECT_FALSE(exists(kFolder));
    EXPECT_FALSE(exists(u"\\Windows\\AppMgr\\Orlavo"));
    EXPECT_FALSE(registry().openKey(ce::RegRoot::LocalMachine, u"Software\\Apps\\Orlavo"));
}

// A file of the package that cannot be put in place (something is in its way, after every other
// file of the package) fails the installation with its path and cause, and the device is as it
// was: an older installation byte for byte with its record and registration, no trace of the new
// one.
TEST_F(AppInstallerTest, AFailedCopyChangesNothingAndSaysWhy) {
    struct Case {
        const char* name;
        const char* target;        // of the package's last file, in the manifest
        std::u16string installed;  // the same as a device path
        std::u16string blocked;    // what is in the way
        bool blockedByFolder;      // a folder, or else a file
        int cause;                 // the errno the message gives
    };
    const Case cases[] = {
        {"a folder where the file goes", "%InstallDir%\\help.html", kFolder + u"\\help.html",
         kFolder + u"\\help.html", true, EISDIR},
        {"a file where its folder goes", "%InstallDir%\\Data\\help.html",
         kFolder + u"\\Data\\help.html", kFolder + u"\\Data", false, ENOTDIR},
    };
    int devices = 0;
    for (const Case& c : cases) {
        for (const bool overAnInstallation : {true, false}) {
            SCOPED_TRACE(std::string(c.name) +
                         (overAnInstallation ? ", over an installation" : ", on a new device"));
            device = folder.path() / ("dev-" + std::to_string(devices++));
            ASSERT_EQ(cedevice({"create", device.string()}).exitCode, 0);
            if (overAnInstallation) {
                ASSERT_EQ(install(makePackage("1.2")).exitCode, 0);
                waitForTheInstalledRunner(kFolder);
            }
            // Every file of the new package differs from the installed one.
            const fs::path package = makePackage("2.0");
            for (const char* name :
                 {"QuillonSetup.dll", "OrlavoUtil.exe", "OrlavoCustomTool.exe"}) {
                std::ofstream(package / name, std::ios::binary | std::ios::app) << "new";
            }
            addToPackage(package, "help.html", "new help", c.target);
            if (c.blockedByFolder) {
                fs::create_directories(host(c.blocked));
            } else {
                writeIn(c.blocked, "in the way");
            }
            const DeviceState before = deviceState();

            const auto result = install(package);
            EXPECT_EQ(result.exitCode, 1) << result.out;
            EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
            EXPECT_NE(result.err.find(ce::toUtf8(c.blocked) + ": "), std::string::npos)
                << result.err;
            EXPECT_NE(result.err.find(std::strerror(c.cause)), std::string::npos) << result.err;
            EXPECT_EQ(DeviceState::differences(before, deviceState()), std::vector<std::string>{});

            // Nothing of the failed attempt is in the way of the next one.
            fs::remove(host(c.blocked));
            const auto again = install(package);
            ASSERT_EQ(again.exitCode, 0) << again.err;
            EXPECT_EQ(readFile(host(c.installed)), "new help");
            EXPECT_EQ(readFile(host(u"\\Windows\\AppMgr\\Orlavo\\QuillonSetup.dll")),
                      readFile(package / "QuillonSetup.dll"));
        }
    }
}

TEST_F(AppInstallerTest, InstallingOverAnInstallationUpgradesIt) {
    const fs::path first = makePackage("1.2");
    addToPackage(first, "help.html", "old help");
    ASSERT_EQ(install(first).exitCode, 0);
    writeIn(kFolder + u"\\storage.dat", "events");
    ASSERT_TRUE(
        registry().setDword(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo", u"Notify", 1));

    const auto upgraded = install(makePackage("2.0"));
    ASSERT_EQ(upgraded.exitCode, 0) << upgraded.err;
    EXPECT_NE(upgraded.out.find("Upgraded"), std::string::npos) << upgraded.out;
    EXPECT_EQ(ce::getFileVersion(root(), kFolder + u"\\QuillonCheck.exe"),
              (ce::FileVersion{2, 0, 0, 0}));
    EXPECT_EQ(ce::getFileVersion(root(), kShared), (ce::FileVersion{2, 0, 0, 0}));
    EXPECT_FALSE(exists(kFolder + u"\\help.html")) << "no longer in the package";
    EXPECT_EQ(readFile(host(kFolder + u"\\storage.dat")), "events");
    EXPECT_EQ(
        registry().getDword(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo", u"Notify"),
        1u);
}

TEST_F(AppInstallerTest, TheSetupLibraryCanKeepTheProductInstalled) {
    ASSERT_EQ(install(makePackage()).exitCode, 0);
    ce::NotificationTrigger trigger;
    trigger.application = kFolder + u"\\OrlavoUtil.exe";
    trigger.start = {2030, 1, 2, 1, 9, 0, 0, 0};
    ce::Device device = openDevice();
    ASSERT_TRUE(ce::setUserNotification(device, trigger));
    ASSERT_TRUE(registry().setString(ce::RegRoot::LocalMachine, ce::kRegFaultsKey,
                                     ce::kNotificationClearApplicationValue, trigger.application));
    setFault(ce::kNotificationClearFailuresValue, 0xFFFFFFFF);

    const auto result = uninstall();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Orlavo: Setup can't properly cleanup program notifications."),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(exists(kFolder + u"\\OrlavoUtil.exe"));
    EXPECT_TRUE(registry().openKey(ce::RegRoot::LocalMachine, u"Software\\Apps\\Orlavo"));
}

TEST_F(AppInstallerTest, BadRequestsAreRefusedWithOneLine) {
    const fs::path package = makePackage();
    fs::path noSetup = folder.path() / "no-setup";
    fs::create_directories(noSetup);
    struct Case {
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"install", device.string(), "--from", noSetup.string()}},
        {{"install", device.string(), "--from", package.string(), "--folder", "Program Files"}},
        {{"install", device.string(), "--from", package.string(), "--folder", "\\"}},
        {{"install", (folder.path() / "none").string(), "--from", package.string()}},
        {{"uninstall", device.string(), "--folder", "\\Program Files\\Nothing"}},
    };
    for (const auto& c : cases) {
        const auto result = cedevice(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.args[0] << " " << c.args.back();
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
    }
    // The same product name in another folder is another installation of it.
    ASSERT_EQ(install(package).exitCode, 0);
    const auto elsewhere = install(package, "\\Storage Card\\Orlavo");
    EXPECT_EQ(elsewhere.exitCode, 1);
    EXPECT_NE(elsewhere.err.find("uninstall it first"), std::string::npos) << elsewhere.err;
}

}  // namespace
}  // namespace orlavo::test
