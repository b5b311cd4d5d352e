// Bad input to the tools cedevice and orlavoctl: each ends with one clear line on stderr, nothing
// on stdout and a non-zero exit, and the device it was pointed at is as it was (its files, its
// store, its log and its notifications).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>

#include "core/orv_list.h"
#include "core/store_format.h"
#include "platform/base/text.h"
#include "reliability_device.h"
#include "shared_store.h"

namespace orlavo::reliability {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Snapshot {
    // Every file below fs/ with its size and time of last change, and the store's bytes.
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> files;
    std::vector<std::uint8_t> store;
    std::size_t logEntries = 0;
    std::vector<ce::NotificationHandle> notifications;

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

class ToolsBadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        device.saveStore(
            {programEvent(1, device.now() + ce::kTicksPerDay, u"\\Windows\\none.exe", u"")});
        std::ofstream(device.scratch() / "plain-file") << "not a device";
        std::filesystem::create_directory(device.scratch() / "empty");
        // A folder that looks like a device but whose device.db is garbage.
        std::filesystem::create_directories(device.scratch() / "bad-db" / "fs");
        const Bytes garbage = randomBytes(8192, 9);
        std::ofstream(device.scratch() / "bad-db" / "device.db", std::ios::binary)
            .write(reinterpret_cast<const char*>(garbage.data()),
                   static_cast<std::streamsize>(garbage.size()));
    }

    void TearDown() override {
        // Whatever a case may have started on the damaged device.
        (void)device.cedevice({"stop", resolve("@bad-db")});
    }

    // "@dev" is the device, "@name" a folder or file of the scratch folder.
    std::string resolve(const std::string& arg) const {
        if (arg == "@dev") return device.dir();
        if (!arg.empty() && arg[0] == '@') return (device.scratch() / arg.substr(1)).string();
        return arg;
    }

    Snapshot snapshot() const {
        Snapshot shot;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(device.root().fsDir())) {
            if (!entry.is_regular_file()) continue;
            shot.files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
        }
        shot.store = device.storeBytes();
        shot.logEntries = device.log().size();
        for (const auto& entry : device.notifications()) shot.notifications.push_back(entry.handle);
        return shot;
    }

    // Runs the tool on each case and checks the common answer to bad input: a non-zero exit,
    // nothing on stdout, and on stderr lines of the tool's own, the last one saying why.
    void expectRefused(const std::string& tool, const std::string& prefix,
                       const std::vector<std::vector<std::string>>& cases,
                       const std::function<void()>& prepare = {}) {
        for (const auto& c : cases) {
            std::vector<std::string> args = {tool};
            std::string line;
            for (const auto& arg : c) {
                args.push_back(resolve(arg));
                line += arg + " ";
            }
            SCOPED_TRACE(line);
            if (prepare) prepare();
            const Snapshot before = snapshot();
            const auto result = device.run(args);
            EXPECT_NE(result.exitCode, 0);
            EXPECT_EQ(result.out, "");
            EXPECT_FALSE(result.err.empty());
            EXPECT_EQ(result.err.back(), '\n');
            for (std::size_t start = 0; start < result.err.size();) {
                EXPECT_EQ(result.err.compare(start, prefix.size(), prefix), 0) << result.err;
                start = result.err.find('\n', start) + 1;
            }
            EXPECT_TRUE(snapshot() == before) << "the device changed";
        }
    }

    ReliabilityDevice device{DeviceSetup::kInstalled};
};

TEST_F(ToolsBadInput, CedeviceRefusesWithOneLineAndLeavesTheDeviceAlone) {
    expectRefused(CEDEVICE, "cedevice: ",
                  {
                      {},
                      {"frobnicate", "@dev"},
                      {"create"},
                      {"create", "@plain-file"},
                      {"create", "@dev"},
                      {"set-clock", "@dev", "2031-02-30 10:00:00"},
                      {"set-clock", "@dev", "yesterday"},
                      {"set-clock", "@dev", "2031-01-01 10:00:00", "extra"},
                      {"set-clock", "@empty", "2031-01-01 10:00:00"},
                      {"set-clock", "@bad-db", "2031-01-01 10:00:00"},
                      {"install", "@dev", "--from", "@empty"},
                      {"install", "@dev", "--from", "@plain-file"},
                      {"install", "@dev", "--folder", "relative\\Orlavo"},
                      {"install", "@dev", "--folder", "\\"},
                      {"install", "@empty"},
                      {"uninstall", "@dev", "--folder", "\\Program Files\\Nothing"},
                      {"log", "@bad-db", "--json"},
                      {"notifications", "@bad-db", "--json"},
                      {"status", "@bad-db"},
                      {"start", "@bad-db"},
                      {"reboot", "@bad-db"},
                      {"reg", "get", "@dev", "HKXX\\Software\\x"},
                      {"reg", "get", "@dev", "HKLM"},
                      {"reg", "set", "@dev", "HKLM\\Software\\x", "dword", "abc"},
                      {"reg", "set", "@dev", "HKLM\\Software\\x", "dword", "99999999999"},
                      {"reg", "set", "@dev", "HKLM\\Software\\x", "weird", "1"},
                      {"reg", "get", "@bad-db", "HKLM\\Software\\x"},
                  });
}

// Changes to a device whose store is damaged fail without touching it (the tool refuses to save a
// store it could not read whole), and bad values of the change options are refused.
TEST_F(ToolsBadInput, OrlavoctlRefusesChangesToDamagedStoresAndLeavesThemAlone) {
    const Bytes good = device.storeBytes();
    Bytes oldFormat(good.begin(), good.end() - 3);  // 0x0103 and cut: the conversion fails
    oldFormat[2] = 0x03;
    Bytes wrongMagic = good;
    wrongMagic[0] = 0xEF;
    Bytes newerFormat = good;
    newerFormat[2] = 0x05;
    const std::vector<Bytes> damaged = {
        wrongMagic,
        newerFormat,
        Bytes(good.begin(), good.begin() + 3),
        oldFormat,
        [&] {
            Bytes bytes(good.begin(), good.begin() + kHeaderSize);
            const Bytes noise = randomBytes(1 << 16, 4);
            bytes.insert(bytes.end(), noise.begin(), noise.end());
            return bytes;
        }(),
        [&] {
            Bytes bytes = good;
            bytes.push_back(0x01);
            return bytes;
        }(),
    };
    const std::vector<std::vector<std::string>> changes = {
        {"add", "--device", "@dev", "--next24h", "09:00", "--restart"},
        {"remove", "--device", "@dev", "--uid", "1"},
        {"disable", "--device", "@dev", "--uid", "1"},
        {"skip", "--device", "@dev", "--uid", "1"},
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE("damaged store " + std::to_string(i));
        expectRefused(ORLAVOCTL, "orlavoctl: ", changes,
                      [&] { device.writeFile(kStoreDevicePath, damaged[i]); });
    }

    // A folder in the store's place.
    std::filesystem::remove(device.host(kStoreDevicePath));
    std::filesystem::create_directory(device.host(kStoreDevicePath));
    expectRefused(ORLAVOCTL, "orlavoctl: ", changes);
    std::filesystem::remove(device.host(kStoreDevicePath));

    device.writeFile(kStoreDevicePath, good);
    expectRefused(ORLAVOCTL, "orlavoctl: ",
                  {
                      {"add", "--device", "@bad-db", "--next24h", "09:00", "--restart"},
                      {"remove", "--device", "@dev", "--uid", "4294967297"},
                      {"remove", "--device", "@dev", "--uid", "-1"},
                      {"remove", "--device", "@dev", "--uid", "99"},
                      {"add", "--device", "@dev", "--once", "1600-12-31 23:59:00", "--restart"},
                      {"add", "--device", "@dev", "--once", "10000-01-01 00:00:00", "--restart"},
                      {"add", "--device", "@dev", "--next24h", "09:00", "--run",
                       "\\Program Files\\Orlavo\\..\\..\\..\\bin\\sh"},
                      {"add", "--device", "@dev", "--next24h", "09:00", "--sms",
                       std::string(100'000, '5'), "--text", "x"},
                  });
}

}  // namespace
}  // namespace orlavo::reliability
