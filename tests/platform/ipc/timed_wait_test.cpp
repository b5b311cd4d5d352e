// Timed waits end no earlier than their time-out, and a blocked wait costs no CPU. How soon after
// the time-out a wait ends is up to the machine's load: it is only reported. Each kind of wait runs
// in a child process that measures the wait and its own CPU time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ipc_test_support.h"
#include "platform/ipc/named_mutex.h"

namespace orlavo::test {
namespace {

struct WaitCase {
    const char* label;
    std::vector<std::string> setup;  // commands for the child before the wait
    std::string wait;                // the wait, with a time-out of kTimeoutMs
};

constexpr long kTimeoutMs = 300;
constexpr long kMaxCpuUs = 50'000;  // a spinning wait would burn about 300 ms
constexpr int kAttempts = 3;

class TimedWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(TimedWaitTest, EndsAfterItsTimeOutWithoutBurningCpu) {
    const WaitCase& param = GetParam();
    TempDeviceRoot root;
    // The mutex case waits for a mutex that this process holds.
    auto held = ce::NamedMutex::create(root.device(), u"m");
    ASSERT_TRUE(held.has_value());
    ASSERT_EQ(held->wait(0), ce::MutexWait::Acquired);

    Child child(root.path());
    for (const auto& command : param.setup) ASSERT_NE(child.call(command), "failed") << command;

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const long cpuBefore = std::stol(child.call("cpu"));
        child.send(param.wait);
        ASSERT_EQ(child.readLine().value_or("<no answer>"), "entering");
        const auto result = words(child.readLine().value_or("<no answer>"));
        const long cpuAfter = std::stol(child.call("cpu"));
        ASSERT_GE(result.size(), 3u);
        EXPECT_EQ(result[0], "timeout");
        const long elapsedUs = std::stol(result[2]);
        EXPECT_GE(elapsedUs, kTimeoutMs * 1000) << "the wait ended before its time-out";
        EXPECT_LT(cpuAfter - cpuBefore, kMaxCpuUs) << "the blocked wait used CPU";
        std::printf("[ figure   ] %s: %ld ms wait took %.1f ms, %ld us CPU\n", param.label,
                    kTimeoutMs, elapsedUs / 1000.0, cpuAfter - cpuBefore);
    }
}

const std::string kTimeout = std::to_string(kTimeoutMs);

INSTANTIATE_TEST_SUITE_P(Waits, TimedWaitTest,
                         ::testing::Values(WaitCase{"mutex", {"mcreate m"}, "mwait m " + kTimeout},
                                           WaitCase{"event", {"ecreate e"}, "ewait e " + kTimeout},
                                           WaitCase{"wait-any",
                                                    {"ecreate e", "ecreate f"},
                                                    "ewaitany " + kTimeout + " e f"}),
                         [](const auto& info) {
                             std::string name = info.param.label;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace orlavo::test
