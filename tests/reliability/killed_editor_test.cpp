// An editor killed at random points of its handshakes with a runner that writes back over and
// over: the runner waits for the dead editor at most its answer time-out, goes on, meets the next
// editor, and none of its write-backs is lost.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "reliability_device.h"
#include "shared_store.h"

namespace orlavo::reliability {
namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 12;
constexpr long kAnswerTimeoutMs = 1000;
// Beyond the answer time-out: the runner's own work, on a loaded machine. Far below the 180 s of
// a runner that ignored its answer time-out.
constexpr long kSlackMs = 60'000;

struct WriteBack {
    long n = 0;
    bool ok = false;
    long ms = 0;
};

// Takes the runner's "wb N OK MS" lines written so far (all of them once it has ended), so that
// its pipe never fills. A runner still writing back makes new lines all the time: a drain while it
// runs stops after a moment.
void collect(test::ChildProcess& runner, std::vector<WriteBack>& writeBacks) {
    const auto until = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < until || runner.waitExit(0ms).has_value()) {
        const auto line = runner.readLine(10ms);
        if (!line) break;
        std::istringstream words(*line);
        std::string tag;
        WriteBack wb;
        int ok = 0;
        if (words >> tag >> wb.n >> ok >> wb.ms && tag == "wb") {
            wb.ok = ok == 1;
            writeBacks.push_back(wb);
        }
    }
}

TEST(KilledEditor, ReleasesTheRunnerWithinItsAnswerTimeOutAndLosesNothing) {
    ReliabilityDevice device(DeviceSetup::kBare);
    device.saveStore(
        {programEvent(1, device.now() + ce::kTicksPerDay, u"\\Windows\\none.exe", u"")});
    auto runner = device.child("write-backs", {"1", std::to_string(kAnswerTimeoutMs)});
    ASSERT_EQ(runner->readLine(), "ready");

    std::vector<WriteBack> writeBacks;
    std::mt19937 random(11);
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto editor = device.child("editor");
        // The new editor takes the runner's changes, also after its predecessor died mid-way (its
        // listener may do so even before its main thread says "ready").
        ASSERT_TRUE(editor->waitForLine("notice", 30s));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
        editor->signal(SIGKILL);
        ASSERT_TRUE(editor->waitExit(30s).has_value());
        collect(*runner, writeBacks);
    }
    // Without an editor the runner skips the handshake: it neither writes "sync.tmp" nor waits.
    // The write-back after the last one seen may have begun while the editor lived; every one
    // after it began without.
    const long lastWithEditor = (writeBacks.empty() ? 0 : writeBacks.back().n) + 1;
    const auto reached = [&](long n) {
        return eventually([&] {
            collect(*runner, writeBacks);
            return !writeBacks.empty() && writeBacks.back().n >= n;
        });
    };
    ASSERT_TRUE(reached(lastWithEditor));
    const auto syncFile = device.host(std::u16string(kProductFolder) + u"sync.tmp");
    std::filesystem::remove(syncFile);
    ASSERT_TRUE(reached(lastWithEditor + 3));
    ASSERT_TRUE(runner->writeLine("stop"));
    ASSERT_TRUE(runner->waitExit(30s).has_value());
    collect(*runner, writeBacks);

    ASSERT_FALSE(writeBacks.empty());
    long waitedOut = 0;
    long longestMs = 0;
    for (const WriteBack& wb : writeBacks) {
        EXPECT_TRUE(wb.ok) << "write-back " << wb.n;
        EXPECT_LT(wb.ms, kAnswerTimeoutMs + kSlackMs) << "write-back " << wb.n;
        waitedOut += wb.ms >= kAnswerTimeoutMs ? 1 : 0;
        longestMs = std::max(longestMs, wb.ms);
    }
    EXPECT_FALSE(std::filesystem::exists(syncFile)) << "a handshake without an editor";

    ORVList list;
    ASSERT_TRUE(device.lockedStore().lockedLoad(list));
    EXPECT_EQ(list.find(1)->snoozeCount, static_cast<std::uint32_t>(writeBacks.back().n));
    std::printf(
        "[ figures  ] %d editors killed, %zu write-backs, %ld waited out the %ld ms answer "
        "time-out for a dead editor, longest %ld ms\n",
        kRounds, writeBacks.size(), waitedOut, kAnswerTimeoutMs, longestMs);
}

}  // namespace
}  // namespace orlavo::reliability
