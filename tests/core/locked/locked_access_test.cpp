// Whole-store reads and writes take turns on the store's file mutex across processes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "../store/store_test_support.h"
#include "core/file_lock.h"
#include "core/locked_engine_store.h"
#include "core/locked_store.h"
#include "core/run_state_write.h"
#include "locked_test_support.h"
#include "tests/support/fifo_release.h"

namespace orlavo {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class LockedAccess : public ::testing::Test {
  protected:
    void SetUp() override {
        test::saveSampleStore(device);
        before = test::readFile(device.storeFile());
        ASSERT_FALSE(before.empty());
    }

    // A child that holds the file mutex for `ms` and has said so.
    std::unique_ptr<test::StoreChild> holder(long ms) {
        auto child = std::make_unique<test::StoreChild>(
            device, std::vector<std::string>{"hold", std::to_string(ms)});
        EXPECT_EQ(child->readLine().value_or("<none>"), "held");
        return child;
    }

    test::TempStoreDevice device;
    test::Bytes before;
};

TEST_F(LockedAccess, WhileAnotherProcessHoldsTheMutexEverythingFailsAtItsTimeOutAndTouchesNothing) {
    const auto child = holder(600'000);
    const LockedStore store = device.store(300);

    ORVList changed;
    ASSERT_TRUE(device.store().loadWithConversion(changed));  // no lock: reads only
    changed.head()->smsText = u"changed";
    const auto start = steady_clock::now();
    const ce::Status saved = store.lockedSave(changed);
    EXPECT_GE(steady_clock::now() - start, milliseconds(300));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.code(), ce::Errc::TimedOut);
    EXPECT_EQ(test::readFile(device.storeFile()), before);
    EXPECT_TRUE(device.strayFiles().empty());

    ORVList untouched;
    untouched.setPath("/nowhere");
    const auto loaded = store.lockedLoad(untouched);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.code(), ce::Errc::TimedOut);
    EXPECT_EQ(loaded.error().message(),
              device.storeFile().string() + ": locked by another program for longer than 300 ms");
    EXPECT_TRUE(untouched.empty());
    EXPECT_EQ(untouched.path(), "/nowhere");

    // The engine takes a store it cannot lock as empty; the result says why.
    const auto engine = loadEngineStoreLocked(device.identity(), 300);
    ASSERT_FALSE(engine);
    EXPECT_EQ(engine.code(), ce::Errc::TimedOut);
}

TEST_F(LockedAccess, ASaveWaitsForTheHolderAndRunsOnceItReleases) {
    const auto child = holder(1'000);
    ORVList list;
    ASSERT_TRUE(device.store().loadWithConversion(list));
    list.head()->smsText = u"changed";

    const auto start = steady_clock::now();
    ASSERT_TRUE(device.store(60'000).lockedSave(list));
    EXPECT_GE(steady_clock::now() - start, milliseconds(500));
    EXPECT_EQ(child->readLine().value_or("<none>"), "released");

    ORVList reloaded;
    ASSERT_TRUE(device.store().lockedLoad(reloaded));
    EXPECT_EQ(reloaded.head()->smsText, u"changed");
    EXPECT_EQ(loadEngineStoreLocked(device.identity())->events.size(), 3u);
}

TEST_F(LockedAccess, AHolderKilledWithTheMutexHandsItOnAsAbandoned) {
    auto child = holder(600'000);
    child->kill();

    // Neither call could succeed if the dead holder still blocked the mutex.
    ORVList list;
    ASSERT_TRUE(device.store(60'000).lockedLoad(list));
    EXPECT_EQ(list.count(), 3u);
    ASSERT_TRUE(device.store(60'000).lockedSave(list));
    EXPECT_EQ(test::readFile(device.storeFile()), before);
    EXPECT_EQ(loadEngineStoreLocked(device.identity(), 60'000)->events.size(), 3u);
}

TEST_F(LockedAccess, TheLockIsRecursiveForItsThreadAndReleasedWithTheWrapper) {
    const LockedStore store = device.store(300);
    {
        FileLock outer = store.createLock();
        ASSERT_EQ(outer.wait(), LockWait::kAcquired);
        ASSERT_EQ(outer.wait(), LockWait::kAcquired);
        EXPECT_EQ(outer.heldCount(), 2u);
        // The runner's write-back path: locked operations inside its own hold.
        ORVList list;
        EXPECT_TRUE(store.lockedLoad(list));
        EXPECT_TRUE(store.lockedSave(list));
        EXPECT_TRUE(outer.release());
        // Destroyed still holding one level: released with it.
    }
    // Another process gets the mutex at once, so nothing of it is left held.
    test::StoreChild child(device, {"hold", "0"});
    EXPECT_EQ(child.readLine().value_or("<none>"), "held");
    EXPECT_EQ(child.waitExit(), 0);

    FileLock none;
    EXPECT_EQ(none.wait(), LockWait::kFailed);
    EXPECT_FALSE(none.release());
}

TEST_F(LockedAccess, TheEngineReadsTheCurrentFormatOnlyAndNeverWrites) {
    const auto read = loadEngineStoreLocked(device.identity());
    ASSERT_TRUE(read);
    const std::vector<EngineItem>& records = read->events;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].occurrenceType, kWeekly);
    EXPECT_EQ(records[1].repeatWeeks, 3);

    // A store of the older format is no store to the engine, and it stays unconverted.
    auto old = before;
    old[2] = 0x03;
    test::writeFile(device.storeFile(), old);
    const auto refused = loadEngineStoreLocked(device.identity());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.code(), ce::Errc::Damaged);
    EXPECT_EQ(refused.error().offset, 2u) << "the format version";
    EXPECT_EQ(test::readFile(device.storeFile()), old);

    std::filesystem::remove(device.storeFile());
    const auto missing = loadEngineStoreLocked(device.identity());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.code(), ce::Errc::NotFound);
    EXPECT_FALSE(std::filesystem::exists(device.storeFile()));
}

// A FIFO in place of the store kept every reader and writer in open() for good, holding the
// file mutex; each of them now fails at once, and the mutex is free for the next one.
TEST_F(LockedAccess, AStoreThatIsAFifoFailsEveryAccessAtOnce) {
    ORVList stored;
    ASSERT_TRUE(device.store().loadWithConversion(stored));
    const ORVItem event = *stored.head();
    std::filesystem::remove(device.storeFile());
    ASSERT_EQ(::mkfifo(device.storeFile().c_str(), 0600), 0);
    const LockedStore store = device.store();

    ORVList list;
    bool loaded = true;
    EXPECT_TRUE(test::returnsWithoutFifoPeer(device.storeFile(),
                                             [&] { loaded = store.lockedLoad(list).ok(); }));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(list.empty());

    bool engineLoaded = true;
    EXPECT_TRUE(test::returnsWithoutFifoPeer(
        device.storeFile(), [&] { engineLoaded = loadEngineStoreLocked(device.identity()).ok(); }));
    EXPECT_FALSE(engineLoaded);

    WriteBackResult written = WriteBackResult::kWritten;
    EXPECT_TRUE(test::returnsWithoutFifoPeer(device.storeFile(), [&] {
        FileLock lock = store.createLock();
        if (lock.wait(0) == LockWait::kAcquired) written = writeRunState(store, event);
    }));
    EXPECT_NE(written, WriteBackResult::kWritten);

    // Nothing kept the mutex: another process takes it at once.
    const auto child = holder(0);
}

}  // namespace
}  // namespace orlavo
