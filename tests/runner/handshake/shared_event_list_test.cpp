// The editor's shared list: a run state delivered while the main thread holds the list waits and
// is copied in when the list is taken next, or by a save that waited for the file mutex; the
// listener answers a runner even when "sync.tmp" is missing.
#include "core/shared_event_list.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/change_handshake.h"
#include "core/change_listener.h"
#include "core/run_state_write.h"
#include "core/stored_run_states.h"
#include "platform/ipc/named_event.h"
#include "runner_device.h"

namespace orlavo::test {
namespace {

RunState clearedState(std::uint32_t uid) {
    return RunState{uid, 0, 0, 0, 0};
}

class SharedEventListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ORVItem event = programEvent(1);
        event.skipNext = 1;
        event.snoozeCount = 4;
        device.saveStore({event});
        auto access = list.access();
        access->setPath(device.host(kStorePath));
        ASSERT_TRUE(access->load());
    }

    LockedStore store() const {
        return LockedStore(*StoreIdentity::at(device.root(), kStorePath), device.device());
    }

    RunnerDevice device;
    SharedEventList list;
};

TEST_F(SharedEventListTest, DeliveryToAFreeListIsCopiedAtOnce) {
    list.deliver(clearedState(1));
    EXPECT_EQ(list.pendingCount(), 0u);
    EXPECT_EQ(list.access()->find(1)->skipNext, 0);
}

TEST_F(SharedEventListTest, DeliveryWhileTheListIsHeldWaitsForTheNextAccess) {
    {
        auto held = list.access();
        std::thread listener([&] { list.deliver(clearedState(1)); });
        listener.join();  // returns although the list is held
        EXPECT_EQ(held->find(1)->skipNext, 1);
        EXPECT_EQ(list.pendingCount(), 1u);
    }
    EXPECT_EQ(list.access()->find(1)->snoozeCount, 0u);
}

TEST_F(SharedEventListTest, LockedSaveWritesTheRunStateThatArrivedMeanwhile) {
    auto held = list.access();
    std::thread listener([&] { list.deliver(clearedState(1)); });
    listener.join();
    ASSERT_TRUE(SharedEventList::lockedSave(store(), held));
    const ORVItem saved = device.loadStore().front();
    EXPECT_EQ(saved.skipNext, 0);
    EXPECT_EQ(saved.snoozeCount, 0u);
}

TEST(StoredRunState, ReadsTheBlockOfOneEvent) {
    RunnerDevice device;
    ORVItem event = programEvent(5);
    event.snoozeSpare = 9;
    device.saveStore({programEvent(4), event});
    const auto identity = *StoreIdentity::at(device.root(), kStorePath);
    EXPECT_EQ(readStoredRunState(identity, 5), (RunState{5, 0, 0, 9, 0}));
    EXPECT_EQ(readStoredRunState(identity, 6), std::nullopt);
}

TEST(StoredRunState, ReadsAtTheLoadedOffsetUntilASaveReplacesTheFile) {
    RunnerDevice device;
    ORVItem event = programEvent(5);
    device.saveStore({programEvent(4), event});
    const auto identity = *StoreIdentity::at(device.root(), kStorePath);
    StoredRunStates states(identity);
    EXPECT_EQ(states.read(5), (RunState{5, 0, 0, 0, 0}));
    EXPECT_FALSE(states.lastReadWasDirect());

    // The runner's write-back in place: the block is read where the load found it.
    event.skipNext = 1;
    event.snoozeCount = 3;
    const LockedStore store(identity, device.device());
    ASSERT_EQ(writeRunState(store, event), WriteBackResult::kWritten);
    EXPECT_EQ(states.read(5), (RunState{5, 1, 0, 0, 3}));
    EXPECT_TRUE(states.lastReadWasDirect());

    // A save of the same size with the records swapped: the old offset now holds uid 4's block.
    ORVItem moved = programEvent(5);
    moved.snoozeSpare = 7;
    device.saveStore({moved, programEvent(4)});
    EXPECT_EQ(states.read(5), (RunState{5, 0, 0, 7, 0}));
    EXPECT_FALSE(states.lastReadWasDirect());
    EXPECT_EQ(states.read(4), (RunState{4, 0, 0, 0, 0}));
    EXPECT_TRUE(states.lastReadWasDirect());
    EXPECT_EQ(states.read(6), std::nullopt);
}

TEST_F(SharedEventListTest, ListenerAnswersEvenWithoutSyncFile) {
    int notices = 0;
    const auto identity = *StoreIdentity::at(device.root(), kStorePath);
    auto listener = ChangeListener::start(identity, std::u16string(kOrlavoFolder), list,
                                          [&notices] { ++notices; });
    ASSERT_NE(listener, nullptr);
    auto answer = ce::NamedEvent::create(device.root(), kNotifyContinueEvent);
    auto changed = ce::NamedEvent::open(device.root(), kStorageChangedEvent);
    ASSERT_TRUE(answer && changed);
    ASSERT_TRUE(changed->set());
    EXPECT_EQ(answer->wait(60'000), ce::EventWait::Signaled);
    listener.reset();  // ends and joins the thread
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(list.access()->find(1)->skipNext, 1);
}

}  // namespace
}  // namespace orlavo::test
