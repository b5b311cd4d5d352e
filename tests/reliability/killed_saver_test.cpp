// A saver killed with SIGKILL at random points, round after round: the store is always one
// complete generation, the one saved last or the one being saved, and the next program gets the
// file mutex (handed on as abandoned when the saver died holding it). 200 rounds; in `make stress`
// rounds go on for ORLAVO_STRESS_SECONDS.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <thread>

#include "platform/ipc/named_mutex.h"
#include "reliability_device.h"
#include "shared_store.h"

namespace orlavo::reliability {
namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 200;

// The number after a prefix of a child's line ("saved 12" -> 12).
std::optional<std::uint32_t> numberAfter(const std::string& line, const std::string& prefix) {
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(line.substr(prefix.size())));
}

TEST(KilledSaver, AlwaysLeavesOneCompleteGenerationTheOldOrTheNew) {
    ReliabilityDevice device(DeviceSetup::kBare);
    {
        ORVList first;
        fillList(first, generationStore(0));
        ASSERT_TRUE(device.lockedStore().lockedSave(first));
    }
    auto fileMutex = ce::NamedMutex::create(device.root(), device.storeIdentity().mutexName());
    ASSERT_TRUE(fileMutex);

    std::mt19937 random(20250101);
    const auto stressUntil = std::chrono::steady_clock::now() + stressDuration();
    int rounds = 0;
    int killedMidSave = 0;
    int newGeneration = 0;
    int abandoned = 0;
    std::uint32_t lastSaved = 0;
    while (rounds < kRounds || (isStressRun() && std::chrono::steady_clock::now() < stressUntil)) {
        ++rounds;
        SCOPED_TRACE("round " + std::to_string(rounds));
        auto saver = device.child("generations");
        ASSERT_EQ(saver->readLine(), "start " + std::to_string(lastSaved));
        // Half the kills come early (waiting for the mutex, loading), half anywhere in the first
        // few saves, where most of the time goes to flushing the new file.
        const auto delay = random() % 2 == 0 ? random() % 1'500 : random() % 30'000;
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        saver->signal(SIGKILL);
        ASSERT_TRUE(saver->waitExit(30s).has_value());

        // Everything the saver said before it died is still in the pipe.
        std::optional<std::uint32_t> saving;
        while (const auto line = saver->readLine(5s)) {
            if (const auto g = numberAfter(*line, "saving ")) saving = g;
            if (const auto g = numberAfter(*line, "saved ")) lastSaved = *g;
            ASSERT_EQ(line->rfind("failed", 0), std::string::npos) << *line;
        }
        const bool midSave = saving && *saving == lastSaved + 1;
        killedMidSave += midSave ? 1 : 0;

        // The next program gets the mutex, whether the saver died holding it or not.
        const ce::MutexWait waited = fileMutex->wait(30'000);
        ASSERT_TRUE(ce::isAcquired(waited));
        abandoned += waited == ce::MutexWait::Abandoned ? 1 : 0;
        const auto generation = generationOfBytes(device.storeBytes());
        ASSERT_TRUE(fileMutex->release());

        ASSERT_TRUE(generation.has_value()) << "the store is no complete generation";
        if (midSave && *generation == lastSaved + 1) {
            ++newGeneration;
            lastSaved = *generation;  // the save was through; only its answer was lost
        }
        ASSERT_EQ(*generation, lastSaved);
    }

    int strayFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(device.host(kProductFolder))) {
        strayFiles += entry.path().filename() != "storage.dat" ? 1 : 0;
    }
    std::printf(
        "[ figures  ] %d rounds, %u generations saved, %d kills mid-save (%d of them after the "
        "new store was in place), %d abandoned file mutexes handed on, %d temporary files left\n",
        rounds, lastSaved, killedMidSave, newGeneration, abandoned, strayFiles);
    EXPECT_GT(killedMidSave, 0);
}

}  // namespace
}  // namespace orlavo::reliability
