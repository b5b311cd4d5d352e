// Savers, write-backs and crashes in parallel processes never damage the store or lose a write.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "core/locked_store.h"
#include "locked_test_support.h"

namespace orlavo {
namespace {

// The editor's saves move every record on each save, and the test kills the saver at random
// moments. Each write-back process checks under the lock that its previous write is still in the
// store; in between the test checks that the store loads whole.
TEST(ConcurrentStore, SaversWriteBacksAndKilledSaversNeitherDamageTheStoreNorLoseAWrite) {
    test::TempStoreDevice device;
    test::saveSampleStore(device);
    const LockedStore store = device.store(60'000);
    constexpr std::uint32_t kWrites = 300;

    std::vector<std::unique_ptr<test::StoreChild>> writers;
    for (const std::uint32_t uid : test::kSampleUids) {
        writers.push_back(std::make_unique<test::StoreChild>(
            device,
            std::vector<std::string>{"write-back", std::to_string(uid), std::to_string(kWrites)}));
    }
    const auto allDone = [&] {
        for (const auto& writer : writers) {
            if (!writer->waitExit(std::chrono::milliseconds(0))) return false;
        }
        return true;
    };

    std::mt19937 random(20240301);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int kills = 0;
    while (!allDone() && std::chrono::steady_clock::now() < deadline) {
        {
            test::StoreChild saver(device, {"save-loop"});
            ASSERT_EQ(saver.readLine().value_or("<none>"), "saving");
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
            saver.kill();  // SIGKILL, often while it holds the mutex or is mid-save
            ++kills;
        }
        ORVList list;
        ASSERT_TRUE(store.lockedLoad(list)) << "after kill " << kills;
        ASSERT_EQ(list.count(), 3u) << "after kill " << kills;
        EXPECT_EQ(list.find(3)->program, u"\\Windows\\calc.exe");
    }

    for (std::size_t i = 0; i < writers.size(); ++i) {
        EXPECT_EQ(writers[i]->waitExit(std::chrono::seconds(60)), 0)
            << "writer " << i << ": " << writers[i]->readLine(std::chrono::seconds(1)).value_or("");
    }
    EXPECT_GT(kills, 0);
    ORVList list;
    ASSERT_TRUE(store.lockedLoad(list));
    ASSERT_EQ(list.count(), 3u);
    for (const std::uint32_t uid : test::kSampleUids) {
        EXPECT_TRUE(test::holdsRunState(*list.find(uid), uid, kWrites)) << uid;
    }
}

}  // namespace
}  // namespace orlavo
