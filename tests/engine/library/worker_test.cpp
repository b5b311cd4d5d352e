// The worker thread across calls and processes: merged requests, the wait mutex that lets only
// one more recalculation queue, unload and process exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "engine/orlavo_engine_api.h"
#include "engine_test_support.h"
#include "platform/ipc/mutex_lock.h"
#include "platform/ipc/named_mutex.h"

namespace orlavo::test {
namespace {

using namespace std::chrono_literals;

class WorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device.setClockToStart();
        device.writeStore({onceEvent(1, minutesAfterStart(30))});
    }

    // Each recalculation with an event to arm sets two entries.
    static int recalculationsBetween(ce::NotificationHandle before, ce::NotificationHandle after) {
        return static_cast<int>(after - before - 1) / 2;
    }

    // Holds a named mutex of the device on the calling thread until reset.
    std::optional<ce::MutexLock> hold(const std::u16string& name) {
        auto mutex = ce::NamedMutex::create(device.root(), name);
        EXPECT_TRUE(mutex);
        std::optional<ce::MutexLock> lock(std::in_place, *mutex, 0);
        EXPECT_TRUE(lock->owns());
        return lock;
    }

    // Whether a worker has taken up a request and waits for the calculation mutex (or is about
    // to): from then until it has that mutex, only the worker has the wait mutex open.
    bool aWorkerWaitsToRecalculate() const {
        return ce::NamedMutex::open(device.root(), device.waitMutexName()).has_value();
    }

    EngineDevice device;
};

TEST_F(WorkerTest, TenQuickRequestsMakeOneOrTwoRecalculations) {
    ce::NamedEvent listener = device.listen();
    auto library = device.load();
    ASSERT_TRUE(library);
    auto* calculate = library->function<CalculateEventsFunction>(kCalculateEventsExport);
    ASSERT_NE(calculate, nullptr);

    // The requests come in while a recalculation is held up, as when the worker meets a busy
    // engine: however the threads are scheduled, the worker waits with the first request it took
    // and serves every later one with a single further recalculation.
    auto running = hold(device.calculationMutexName());
    const auto before = device.probeHandle();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(calculate(), 1);
    running.reset();
    ASSERT_EQ(listener.wait(60'000), ce::EventWait::Signaled);
    // The unload lets every queued request be served first, so the count is final afterwards.
    EXPECT_TRUE(library->unload());
    const int recalculations = recalculationsBetween(before, device.probeHandle());
    EXPECT_GE(recalculations, 1);
    EXPECT_LE(recalculations, 2);
    EXPECT_EQ(device.runnerNotifications().size(), 2u);
}

// While a recalculation runs (here: someone holds the calculation mutex), the editor and the
// runner both ask: one of them waits behind it, the other's request is dropped.
TEST_F(WorkerTest, WhileOneRunsOnlyOneMoreRecalculationQueuesAcrossProcesses) {
    EngineChild editor(device, device.libraryPath());
    EngineChild runner(device, device.libraryPath());
    ce::NamedEvent listener = device.listen();

    auto running = hold(device.calculationMutexName());
    const auto before = device.probeHandle();
    editor.send("calc");
    runner.send("calc");
    EXPECT_EQ(editor.readLine(), "calc 1");
    EXPECT_EQ(runner.readLine(), "calc 1");
    // An unload lets the worker serve its request first: the one whose request is dropped ends
    // while the recalculation still runs, the one waiting behind it holds its unload up.
    editor.send("unload");
    runner.send("unload");
    EngineChild* dropped = nullptr;
    const auto oneUnloaded = [&] {
        for (EngineChild* child : {&editor, &runner}) {
            if (const auto line = child->readLine(10ms)) {
                EXPECT_EQ(*line, "unloaded");
                dropped = child;
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(eventually(oneUnloaded)) << "neither request was dropped";
    EngineChild& waiting = dropped == &editor ? runner : editor;
    EXPECT_EQ(waiting.readLine(10ms), std::nullopt) << "both requests were dropped";
    running.reset();

    EXPECT_EQ(waiting.readLine(), "unloaded");
    ASSERT_EQ(listener.wait(60'000), ce::EventWait::Signaled);
    EXPECT_EQ(recalculationsBetween(before, device.probeHandle()), 1);
}

// The runner unloads the engine right after CalculateEvents: the unload waits for that
// recalculation (here held up by the store's file mutex) to end.
TEST_F(WorkerTest, UnloadRightAfterCalculateEventsLetsTheRecalculationFinish) {
    EngineChild runner(device, device.libraryPath());
    auto store = hold(device.storeMutexName());
    runner.send("calc");
    EXPECT_EQ(runner.readLine(), "calc 1");
    runner.send("unload");
    EXPECT_EQ(runner.readLine(1s), std::nullopt) << "the unload did not wait";
    EXPECT_TRUE(device.runnerNotifications().empty());

    store.reset();
    EXPECT_EQ(runner.readLine(), "unloaded");
    EXPECT_EQ(device.runnerNotifications().size(), 2u);
    runner.send("quit");
    EXPECT_EQ(runner.waitExit(60s), 0);
}

// A process that ends without unloading does not wait for its worker, even one that waits for
// the calculation mutex for minutes, and ends cleanly.
TEST_F(WorkerTest, ProcessExitWithoutUnloadNeitherWaitsNorCrashes) {
    auto running = hold(device.calculationMutexName());
    EngineChild child(device, device.libraryPath());
    child.send("calc");
    EXPECT_EQ(child.readLine(), "calc 1");
    ASSERT_TRUE(eventually([&] { return aWorkerWaitsToRecalculate(); }));
    child.send("exit");
    EXPECT_EQ(child.waitExit(20s), 0);
}

// A library that is unloaded only while the process ends (a handle of static duration) does not
// hold the end up either, whether its worker idles or waits for a recalculation.
TEST_F(WorkerTest, AnUnloadDuringProcessExitNeitherWaitsNorCrashes) {
    for (const bool busy : {false, true}) {
        std::optional<ce::MutexLock> running;
        if (busy) running = hold(device.calculationMutexName());
        // A busy worker keeps what it holds to the end, beyond the unloaded library's reach: in
        // a sanitizer build that is a leak by design, not one to report.
        EngineChild child(device, device.libraryPath(),
                          busy ? std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0"}
                               : std::vector<std::string>{});
        if (busy) {
            child.send("calc");
            EXPECT_EQ(child.readLine(), "calc 1");
            ASSERT_TRUE(eventually([&] { return aWorkerWaitsToRecalculate(); }));
        }
        child.send("keep");
        EXPECT_EQ(child.readLine(), "kept");
        child.send("quit");
        EXPECT_EQ(child.waitExit(20s), 0) << (busy ? "busy" : "idle");
    }
}

// Without any request the worker idles; an unload then is immediate and a later load starts a
// fresh worker.
TEST_F(WorkerTest, ReloadingStartsAFreshWorker) {
    ce::NamedEvent listener = device.listen();
    for (int round = 0; round < 3; ++round) {
        auto library = device.load();
        ASSERT_TRUE(library);
        auto* calculate = library->function<CalculateEventsFunction>(kCalculateEventsExport);
        ASSERT_NE(calculate, nullptr);
        EXPECT_EQ(calculate(), 1);
        ASSERT_EQ(listener.wait(60'000), ce::EventWait::Signaled) << "round " << round;
    }
}

// A FIFO where the store belongs: the recalculation treats it as an empty store instead of
// waiting in open() for a writer for good while it holds the store's mutex, so the unload (the
// runner's at a clock change) is not held up and the next recalculation does not wait.
TEST_F(WorkerTest, AStoreThatIsAFifoHoldsUpNeitherTheUnloadNorTheNextRecalculation) {
    const std::filesystem::path store = device.hostFolder() / "storage.dat";
    std::filesystem::remove(store);
    ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
    {
        EngineChild runner(device, device.libraryPath());
        runner.send("calc");
        EXPECT_EQ(runner.readLine(), "calc 1");
        runner.send("unload");
        EXPECT_EQ(runner.readLine(), "unloaded");
        EXPECT_TRUE(device.runnerNotifications().empty());
        runner.send("quit");
        EXPECT_EQ(runner.waitExit(60s), 0);
    }

    std::filesystem::remove(store);
    device.writeStore({onceEvent(1, minutesAfterStart(30))});
    EngineChild next(device, device.libraryPath());
    next.send("calc");
    EXPECT_EQ(next.readLine(), "calc 1");
    next.send("unload");
    EXPECT_EQ(next.readLine(), "unloaded");
    EXPECT_EQ(device.runnerNotifications().size(), 2u);
}

}  // namespace
}  // namespace orlavo::test
