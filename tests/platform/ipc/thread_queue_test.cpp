/*
 * Tests the per-thread message queue and the manual-reset event. A ThreadQueue registers itself
 * under an id, any thread posts to that id with postThreadMessage or postQuit, and the owning
 * thread drains the queue with getMessage or peekMessage. getMessage gives an empty optional once
 * it reaches the quit message, which ends each worker loop here. An id works only while its queue
 * lives, ids are not handed out again, and each queue holds a bounded number of messages.
 */
#include "platform/ipc/thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/ipc/manual_reset_event.h"

namespace orlavo::test {
namespace {

using ce::Peek;
using ce::ThreadMessage;
using ce::ThreadQueue;

constexpr std::uint32_t kRequest = 0x111;

TEST(ThreadQueueTest, KeepsPostingOrderAcrossThreadsAndEndsOnQuit) {
    // The queue is built on the worker thread itself, so its id comes back through a promise, and
    // the main thread cannot post until get() returns.
    std::promise<ce::ThreadId> published;
    std::vector<ThreadMessage> received;
    std::thread worker([&] {
        ThreadQueue queue;
        published.set_value(queue.id());
        while (auto message = queue.getMessage()) received.push_back(*message);
    });
    const ce::ThreadId id = published.get_future().get();
    ASSERT_NE(id, ce::kNoThread);
    // Codes cycle through 0x400, 0x401 and 0x402 (i = 4 gives 0x401), so swapping two neighbours
    // would change the code as well as the wparam.
    for (std::uintptr_t i = 0; i < 1000; ++i) {
        ASSERT_TRUE(ce::postThreadMessage(id, {static_cast<std::uint32_t>(0x400 + i % 3), i, -1}));
    }
    // The quit goes in behind all 1000 messages, so the worker takes every one of them before
    // getMessage returns empty.
    ASSERT_TRUE(ce::postQuit(id));
    worker.join();

    ASSERT_EQ(received.size(), 1000u);
    for (std::uintptr_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i], (ThreadMessage{static_cast<std::uint32_t>(0x400 + i % 3), i, -1}));
    }
    // The worker's queue was destroyed when its thread function returned, so its id no longer
    // leads anywhere.
    EXPECT_FALSE(ce::postThreadMessage(id, {kRequest, 0, 0})) << "the queue is gone";
}

TEST(ThreadQueueTest, PostsFailWithoutAQueue) {
    EXPECT_FALSE(ce::postThreadMessage(ce::kNoThread, {kRequest, 0, 0}));
    ce::ThreadId id;
    {
        ThreadQueue queue;
        id = queue.id();
        EXPECT_TRUE(ce::postThreadMessage(id, {kRequest, 0, 0}));
        // An id not handed out yet.
        EXPECT_FALSE(ce::postThreadMessage(id + 1000, {kRequest, 0, 0}));
    }
    // Once the scope has ended the queue is unregistered, so both a post and a quit to its id
    // fail.
    EXPECT_FALSE(ce::postThreadMessage(id, {kRequest, 0, 0}));
    EXPECT_FALSE(ce::postQuit(id));
    ThreadQueue next;
    EXPECT_NE(next.id(), id) << "ids are not reused";
}

TEST(ThreadQueueTest, PeekFiltersByCodeAndRemovesOnlyWhenAsked) {
    ThreadQueue queue;
    ASSERT_TRUE(ce::postThreadMessage(queue.id(), {kRequest, 1, 0}));
    ASSERT_TRUE(ce::postThreadMessage(queue.id(), {0x200, 2, 0}));
    ASSERT_TRUE(ce::postThreadMessage(queue.id(), {kRequest, 3, 0}));
    ASSERT_TRUE(ce::postQuit(queue.id()));

    // Without a filter, Keep returns the oldest message (wparam 1) and leaves it queued. With the
    // filter 0x200 it skips over the first kRequest entry to reach the second message.
    EXPECT_EQ(queue.peekMessage(Peek::Keep)->wparam, 1u);
    EXPECT_EQ(queue.peekMessage(Peek::Keep, 0x200)->wparam, 2u);
    EXPECT_EQ(queue.peekMessage(Peek::Remove, kRequest)->wparam, 1u);
    EXPECT_EQ(queue.peekMessage(Peek::Remove, kRequest)->wparam, 3u);
    // Both kRequest messages are gone and the code filter does not match the quit, so 0x200 and
    // the quit stay queued.
    EXPECT_FALSE(queue.peekMessage(Peek::Remove, kRequest).has_value());
    EXPECT_FALSE(queue.peekMessage(Peek::Remove, 0x999).has_value());

    const auto left = queue.getMessage();
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->code, 0x200u);
    EXPECT_FALSE(queue.getMessage().has_value()) << "the quit message ends the loop";
    EXPECT_FALSE(queue.peekMessage(Peek::Keep).has_value());
}

// The engine's worker: requests posted while it is busy are merged into one recalculation, and
// the quit posted behind them lets that recalculation run first.
TEST(ThreadQueueTest, QueuedRequestsMergeAndQuitComesAfterThem) {
    std::promise<ce::ThreadId> published;
    ce::ManualResetEvent go;
    ce::ManualResetEvent ended;
    std::atomic<int> recalculations{0};
    std::thread worker([&] {
        ThreadQueue queue;
        published.set_value(queue.id());
        // The go event holds the worker back until all ten requests and the quit are queued.
        // Without it the worker could take the requests one at a time and count several
        // recalculations.
        ASSERT_TRUE(go.wait(10'000));
        while (auto message = queue.getMessage()) {
            if (message->code != kRequest) continue;
            // Drains the nine requests queued behind the first one and stops at the quit, so ten
            // requests cost one recalculation.
            while (queue.peekMessage(Peek::Remove, kRequest)) {
            }
            ++recalculations;
        }
        ended.set();
    });
    const ce::ThreadId id = published.get_future().get();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(ce::postThreadMessage(id, {kRequest, 0, 0}));
    ASSERT_TRUE(ce::postQuit(id));
    go.set();
    EXPECT_TRUE(ended.wait(10'000));
    worker.join();
    EXPECT_EQ(recalculations.load(), 1);
}

TEST(ThreadQueueTest, GetMessageWaitsForAPost) {
    ThreadQueue queue;
    const ce::ThreadId id = queue.id();
    std::thread poster([id] {
        // The delay lets getMessage most likely block before the post arrives, so the test covers
        // waking a waiting reader.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(ce::postThreadMessage(id, {kRequest, 7, 8}));
    });
    const auto message = queue.getMessage();
    poster.join();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, (ThreadMessage{kRequest, 7, 8}));
}

TEST(ThreadQueueTest, AFullQueueRefusesFurtherPosts) {
    ThreadQueue queue;
    for (std::size_t i = 0; i < ce::kMaxQueuedMessages; ++i) {
        ASSERT_TRUE(ce::postThreadMessage(queue.id(), {kRequest, i, 0}));
    }
    EXPECT_FALSE(ce::postThreadMessage(queue.id(), {kRequest, 0, 0}));
    ASSERT_TRUE(queue.peekMessage(Peek::Remove).has_value());
    EXPECT_TRUE(ce::postThreadMessage(queue.id(), {kRequest, 0, 0}));
}

TEST(ManualResetEventTest, StaysSetForEveryWaiterUntilReset) {
    ce::ManualResetEvent event;
    // A time-out of 0 only polls; a time-out of 100 must block for the full 100 ms before it
    // returns false.
    EXPECT_FALSE(event.wait(0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.wait(100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    std::vector<std::thread> waiters;
    std::atomic<int> released{0};
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (event.wait(ce::kInfinite)) ++released;
        });
    }
    // One set releases all three waiters, and no waiter consumes it: the event stays set.
    event.set();
    for (auto& waiter : waiters) waiter.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_TRUE(event.isSet());
    EXPECT_TRUE(event.wait(0));
    event.reset();
    EXPECT_FALSE(event.wait(0));
}

}  // namespace
}  // namespace orlavo::test
