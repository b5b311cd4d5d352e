/*
 * Drives the cedevice create command end to end: each scenario runs the built tool in a fresh
 * temporary folder through CedeviceTest, then inspects the result with the platform store's own
 * readers. The checks cover the new device's folder layout, the key file's mode and size, the
 * default registry values, and sealing with the new key. They also cover an empty target or
 * missing parents, refusal of anything already in the way, four concurrent creations of one
 * device, and help and usage errors for every command. After a scenario, otherEntries proves that
 * nothing stray was left beside the device.
 */
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <tuple>

#include <gtest/gtest.h>

#include "cedevice_runner.h"
#include "platform/store/clock.h"
#include "platform/store/data_protection.h"
#include "platform/store/device_log.h"
#include "platform/store/locale.h"
#include "platform/store/registry.h"

namespace orlavo::test {
namespace {

namespace fs = std::filesystem;

// Names in `folder` other than the ones given: leftovers of a creation.
std::vector<std::string> otherEntries(const fs::path& folder, std::vector<std::string> expected) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        // Entries named in `expected` and any name starting with "run-" are ignored. For example,
        // with expected {"dev"}, a folder holding dev, run-1 and dev.tmp yields only {"dev.tmp"}.
        if (std::find(expected.begin(), expected.end(), name) == expected.end() &&
            name.rfind("run-", 0) != 0) {
            others.push_back(name);
        }
    }
    return others;
}

using CreateTest = CedeviceTest;

TEST_F(CreateTest, ANewDeviceHasItsFoldersKeyAndRegistryValues) {
    createDevice();
    // The guest file tree lives under fs/, while .ipc sits directly in the device root beside it.
    for (const char* dir : {"fs/Windows", "fs/Windows/StartUp", "fs/Program Files",
                            "fs/My Documents", "fs/Temp", ".ipc"}) {
        EXPECT_TRUE(fs::is_directory(device / dir)) << dir;
    }
    struct stat st {};
    ASSERT_EQ(::stat((device / "device.key").c_str(), &st), 0);
    // Only the permission bits are compared, so 0600 means read and write for the owner alone; the
    // file must also hold exactly 32 bytes.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // Only "dev" may remain in the test folder, so any temporary entries the tool used during
    // creation must already be gone.
    EXPECT_TRUE(otherEntries(folder.path(), {"dev"}).empty()) << "nothing left beside the device";

    // The registry is read back through the same store code the device software uses, so these
    // defaults are checked as that code sees them.
    const ce::DeviceRoot root(device);
    auto registry = ce::Registry::open(root);
    ASSERT_TRUE(registry);
    EXPECT_EQ(ce::localeLanguageName(*registry), u"English");
    EXPECT_EQ(ce::localeShortDate(*registry), u"M/d/yyyy");
    EXPECT_EQ(ce::localeTimeFormat(*registry), u"h:mm:ss tt");
    EXPECT_EQ(ce::localeDateSeparator(*registry), u"/");
    const auto screen = ce::screenInfo(*registry);
    ASSERT_TRUE(screen);
    // std::tie compares width, height and dpi together, so a failure prints the whole triple.
    EXPECT_EQ(std::tie(screen->width, screen->height, screen->dpi),
              std::make_tuple(240u, 320u, 96u));
    EXPECT_EQ(registry->getDword(ce::RegRoot::LocalMachine, u"System\\State\\Phone", u"Status"),
              1u);
    // A fresh device starts with a zero clock offset and an empty device log.
    EXPECT_EQ(ce::clockOffset(registry->db()), 0);
    EXPECT_EQ(ce::readLog(registry->db())->size(), 0u);

    // The key seals on this device.
    const std::vector<std::uint8_t> pin = {'1', 0, '2', 0};
    // The PIN is passed as little-endian UTF-16 bytes of "12". Sealing and then unsealing with the
    // key that was just written must both succeed.
    const auto sealed = ce::seal(root, pin);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(ce::unseal(root, *sealed));
}

TEST_F(CreateTest, AnEmptyFolderAndMissingParentsAreFine) {
    // An existing but empty folder is an acceptable target, and a trailing slash must name the
    // same folder.
    fs::create_directory(device);
    const auto withSlash = cedevice({"create", device.string() + "/"});
    ASSERT_EQ(withSlash.exitCode, 0) << withSlash.err;
    EXPECT_TRUE(fs::exists(device / "device.db"));

    // Neither "a" nor "b" exists yet, so the tool has to create both parents on the way.
    const auto deep = folder.path() / "a" / "b" / "dev";
    const auto result = cedevice({"create", deep.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(deep / "device.key"));
}

TEST_F(CreateTest, AnythingInTheWayIsRefusedAndLeftAsItWas) {
    createDevice();
    const auto keyBefore = readFile(device / "device.key");
    const auto taken = folder.path() / "taken";
    fs::create_directory(taken);
    std::ofstream(taken / "note.txt") << "mine";
    const auto file = folder.path() / "file";
    std::ofstream(file) << "a file";

    // These are three kinds of obstacle: an existing device, a non-empty folder and a plain file.
    // Each must fail with exit code 1 and a single "cedevice: " line.
    for (const auto& target : {device, taken, file}) {
        const auto result = cedevice({"create", target.string()});
        EXPECT_EQ(result.exitCode, 1) << target;
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
    }
    // Byte-for-byte comparisons afterwards show that every refusal happened before anything was
    // written.
    EXPECT_EQ(readFile(device / "device.key"), keyBefore);
    EXPECT_EQ(readFile(taken / "note.txt"), "mine");
    EXPECT_EQ(readFile(file), "a file");
    EXPECT_TRUE(otherEntries(folder.path(), {"dev", "taken", "file"}).empty());
}

TEST_F(CreateTest, OfParallelCreationsOfOneDeviceExactlyOneSucceeds) {
    std::vector<RunningProgram> runs;
    // All four processes are started before any is waited on, so they race for the same target.
    for (int i = 0; i < 4; ++i) {
        runs.emplace_back(std::vector<std::string>{CEDEVICE, "create", device.string()},
                          folder.path());
    }
    int succeeded = 0;
    for (auto& run : runs) {
        const auto result = run.wait();
        if (result.exitCode == 0) {
            ++succeeded;
        } else {
            // The losers must fail with the ordinary refusal code and message rather than crash or
            // report something else.
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
        }
    }
    EXPECT_EQ(succeeded, 1);
    // The one device that was made must open, and the losers must leave no half-made entries in
    // the test folder.
    EXPECT_TRUE(ce::Registry::open(ce::DeviceRoot(device)));
    EXPECT_TRUE(otherEntries(folder.path(), {"dev"}).empty());
}

TEST_F(CreateTest, EveryCommandHasHelp) {
    const std::vector<std::vector<std::string>> commands = {{"--help"},
                                                            {"create", "--help"},
                                                            {"log", "--help"},
                                                            {"reg", "--help"},
                                                            {"reg", "get", "--help"},
                                                            {"reg", "set", "--help"},
                                                            {"reg", "delete", "--help"},
                                                            {"reg", "list", "--help"},
                                                            {"set-clock", "--help"}};
    for (const auto& args : commands) {
        const auto result = cedevice(args);
        // Help goes to stdout with exit code 0. The failure message names only the first argument,
        // so every nested reg command shows as "reg".
        EXPECT_EQ(result.exitCode, 0) << args[0];
        EXPECT_NE(result.out.find("Usage"), std::string::npos) << args[0];
    }
}

TEST_F(CreateTest, BadUsageIsOneLineAndExitCodeTwo) {
    // This covers no command, a command without its target, an unknown command, a command group
    // without a subcommand, and arguments the commands reject. Each must exit with 2, which is
    // kept distinct from the exit code 1 used for refusals at run time.
    const std::vector<std::vector<std::string>> commands = {{},
                                                            {"create"},
                                                            {"frobnicate"},
                                                            {"reg"},
                                                            {"reg", "get", "x"},
                                                            {"log", "a", "b"},
                                                            {"set-clock", "x"}};
    for (const auto& args : commands) {
        const auto result = cedevice(args);
        // The first case has no arguments, so args[0] is guarded.
        EXPECT_EQ(result.exitCode, 2) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
    }
}

}  // namespace
}  // namespace orlavo::test
