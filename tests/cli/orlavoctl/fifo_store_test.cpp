// A FIFO where the store belongs: orlavoctl refuses it with an error and ends, instead of waiting
// in open() for a writer for good while it holds the store's mutex.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "cli_test_support.h"
#include "tests/support/eventually.h"

namespace orlavo::test {
namespace {

// The result once orlavoctl has ended; nullopt when it still runs after a generous bound (it is
// killed then), so that a hang fails the test instead of stalling it.
std::optional<CtlResult> runBounded(const std::vector<std::string>& args) {
    CtlProcess process(args);
    if (!eventually([&] { return !process.running(); }, std::chrono::seconds(60))) {
        return std::nullopt;
    }
    return process.finish();
}

TEST(FifoStore, EveryCommandRefusesItAndTheNextOneDoesNotWait) {
    TestDevice device;
    std::filesystem::remove(device.storeFile());
    ASSERT_EQ(::mkfifo(device.storeFile().c_str(), 0600), 0);

    const std::vector<std::vector<std::string>> commands = {
        {"list", "--device", device.dir()},
        {"list", "--store", device.storeFile().string()},
        {"add", "--device", device.dir(), "--next24h", "09:00", "--restart"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const auto result = runBounded(args);
        ASSERT_TRUE(result) << "still running";
        EXPECT_NE(result->exitCode, 0);
        EXPECT_EQ(result->out, "");
        EXPECT_NE(result->err.find(device.storeFile().string()), std::string::npos) << result->err;
    }

    std::filesystem::remove(device.storeFile());
    const auto added =
        runBounded({"add", "--device", device.dir(), "--next24h", "09:00", "--restart"});
    ASSERT_TRUE(added);
    // Saved; without an engine in the build it cannot be re-armed, which has its own exit code.
    EXPECT_EQ(added->exitCode, TestDevice::hasEngine() ? 0 : 3) << added->err;
    const auto listed = runBounded({"list", "--device", device.dir()});
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->exitCode, 0) << listed->err;
}

}  // namespace
}  // namespace orlavo::test
