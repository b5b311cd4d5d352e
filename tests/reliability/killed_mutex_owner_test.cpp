// A process killed while it holds the store's file mutex, the engine's calculation mutex or its
// wait mutex blocks the others only until the mutex is handed on as abandoned: the store loads and
// the engine recalculates right after the kill, far from any time-out.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <random>
#include <thread>

#include "platform/ipc/named_event.h"
#include "platform/base/text.h"
#include "reliability_device.h"
#include "shared_store.h"

namespace orlavo::reliability {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class KilledOwnerTest {
  protected:
    KilledOwnerTest() {
        device.saveStore({programEvent(1, device.now() + ce::kTicksPerDay, u"\\Windows\\none.exe",
                                       u"tomorrow")});
        changed = ce::NamedEvent::create(device.root(), kChangeEventName);
        EXPECT_TRUE(changed);
    }

    // A recalculation that was asked for ends; its signal is consumed.
    bool recalculated(std::chrono::milliseconds patience = 60s) {
        return changed->wait(static_cast<std::uint32_t>(patience.count())) ==
               ce::EventWait::Signaled;
    }

    ReliabilityDevice device{DeviceSetup::kEngineOnly};
    std::optional<ce::NamedEvent> changed;
};

enum class Held { kFile, kCalculation, kWait };

struct HeldCase {
    const char* name;
    Held held;
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name;
}

class KilledMutexOwner : public KilledOwnerTest, public ::testing::TestWithParam<HeldCase> {
  protected:
    std::u16string mutexName() const {
        const std::u16string file = device.storeIdentity().mutexName();
        switch (GetParam().held) {
            case Held::kFile:
                return file;
            case Held::kCalculation:
                return file + u"$CALCULATE";
            case Held::kWait:
                return file + u"$CALCULATE$WAIT";
        }
        return file;
    }
};

TEST_P(KilledMutexOwner, TheOthersGoOnRightAfterTheAbandonedHandOff) {
    const Held held = GetParam().held;
    auto holder = device.child("hold", {ce::toUtf8(mutexName())});
    ASSERT_EQ(holder->readLine(), "held");
    auto engine = device.child("engine");
    ASSERT_EQ(engine->readLine(), "ready");

    // A load waits behind the holder of the file mutex only; the engine's request waits behind
    // the file or calculation mutex, and is dropped while someone holds the wait mutex (that one
    // would recalculate after it).
    auto loader = device.child("load");
    if (held != Held::kFile) {
        EXPECT_TRUE(loader->readLine(30s).value_or("").starts_with("loaded"));
    }
    ASSERT_TRUE(engine->writeLine("calc"));
    ASSERT_EQ(engine->readLine(), "calc 1");
    EXPECT_FALSE(recalculated(500ms));
    if (held == Held::kFile) {
        EXPECT_FALSE(loader->readLine(20ms).has_value());
    }

    const auto killedAt = Clock::now();
    holder->signal(SIGKILL);
    if (held == Held::kFile) {
        EXPECT_TRUE(loader->readLine(60s).value_or("").starts_with("loaded"));
        std::printf("[ figures  ] %s mutex owner killed -> waiting load done: %.1f ms\n",
                    GetParam().name, msSince(killedAt));
    }
    if (held == Held::kWait) {
        // Only a dead owner hands the wait mutex on; asked while it still lives, the request is
        // dropped as before.
        ASSERT_TRUE(holder->waitExit(30s).has_value());
        ASSERT_TRUE(engine->writeLine("calc"));
        ASSERT_EQ(engine->readLine(), "calc 1");
    }
    ASSERT_TRUE(recalculated());
    std::printf("[ figures  ] %s mutex owner killed -> recalculation done: %.1f ms\n",
                GetParam().name, msSince(killedAt));
    EXPECT_EQ(device.runnerNotifications().size(), 2u);

    ASSERT_TRUE(engine->writeLine("quit"));
    EXPECT_TRUE(engine->readLine().value_or("").starts_with("unloaded"));
}

INSTANTIATE_TEST_SUITE_P(EachMutex, KilledMutexOwner,
                         ::testing::Values(HeldCase{"file", Held::kFile},
                                           HeldCase{"calculation", Held::kCalculation},
                                           HeldCase{"wait", Held::kWait}),
                         [](const auto& info) { return std::string(info.param.name); });

// A process that calls CalculateEvents over and over is killed at random points: in its worker's
// wait, calculation or file mutex, or in the middle of arming. Each time, another process loads
// the store and recalculates at once, and the arming ends whole.
class KilledEngineProcess : public KilledOwnerTest, public ::testing::Test {};

TEST_F(KilledEngineProcess, NeverBlocksTheNextLoadOrRecalculation) {
    constexpr int kRounds = 30;
    auto engine = device.child("engine");
    ASSERT_EQ(engine->readLine(), "ready");
    std::mt19937 random(7);
    double longestMs = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            auto calculating = device.child("calc-loop");
            ASSERT_EQ(calculating->readLine(), "ready");
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 40'000));
            calculating->signal(SIGKILL);
            ASSERT_TRUE(calculating->waitExit(30s).has_value());
        }
        const auto killedAt = Clock::now();
        (void)changed->wait(0);  // a signal of the killed process's last recalculation

        auto loader = device.child("load");
        EXPECT_TRUE(loader->readLine(60s).value_or("").starts_with("loaded 1 "));
        ASSERT_TRUE(engine->writeLine("calc"));
        ASSERT_EQ(engine->readLine(), "calc 1");
        ASSERT_TRUE(recalculated());
        longestMs = std::max(longestMs, msSince(killedAt));
        EXPECT_EQ(device.runnerNotifications().size(), 2u);
    }
    std::printf(
        "[ figures  ] %d engine processes killed; longest from kill to the next load and "
        "recalculation: %.1f ms\n",
        kRounds, longestMs);
    ASSERT_TRUE(engine->writeLine("quit"));
    EXPECT_TRUE(engine->readLine().value_or("").starts_with("unloaded"));
}

}  // namespace
}  // namespace orlavo::reliability
