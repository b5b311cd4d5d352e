/*
 * Exercises NamedMutex and MutexLock across processes and threads, in a fresh device root per
 * test. Ownership is recursive and tied to one thread: only the owning thread releases, and each
 * acquire needs its own release. A killed process or an ended thread passes the mutex to the next
 * waiter as Abandoned with one level held. Handles in one process share one object, closing the
 * last handle keeps the ownership, and open finds a mutex only while a live process has it.
 */
#include "platform/ipc/named_mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "ipc_test_support.h"
#include "platform/ipc/mutex_lock.h"

namespace orlavo::test {
namespace {

using ce::MutexLock;
using ce::MutexWait;
using ce::NamedMutex;

class NamedMutexTest : public ::testing::Test {
  protected:
    std::string first(Child& child, const std::string& command) {
        const auto answer = words(child.call(command));
        return answer.empty() ? "<empty>" : answer[0];
    }

    TempDeviceRoot root_;
};

TEST_F(NamedMutexTest, KilledOwnerHandsItToTheWaiterAsAbandoned) {
    Child owner(root_.path());
    Child waiter(root_.path());
    ASSERT_EQ(owner.call("mcreate m"), "created");
    // Three zero-time waits by the same owner each succeed, building a recursion count of 3.
    for (int level = 0; level < 3; ++level) ASSERT_EQ(first(owner, "mwait m 0"), "acquired");
    ASSERT_EQ(waiter.call("mcreate m"), "existed");
    // startWait ensures the waiter is asleep before the kill, so the result reflects a hand-off to
    // a blocked wait.
    waiter.startWait("mwait m inf");

    const std::int64_t killedAt = monotonicNs();
    owner.kill();
    const auto answer = waiter.readLine(std::chrono::seconds(10));
    ASSERT_TRUE(answer.has_value()) << "the waiter never got the mutex";
    const auto result = words(*answer);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0], "abandoned");
    // result[1] is the child's CLOCK_MONOTONIC time when its wait returned, and killedAt is read
    // here on the same clock; dividing the ns difference by 1e6 gives ms, so 1500000 ns prints
    // 1.50 ms. The figure is printed only, never checked.
    const double handOffMs = static_cast<double>(std::stoll(result[1]) - killedAt) / 1e6;
    std::printf("[ figure   ] owner killed -> waiter owns the mutex: %.2f ms\n", handOffMs);

    // The waiter owns one level, not the dead owner's three; after that the mutex is normal again.
    EXPECT_EQ(waiter.call("mrelease m"), "ok");
    // Only one level came with the abandoned hand-off, so a second release fails.
    EXPECT_EQ(waiter.call("mrelease m"), "failed");
    auto mine = NamedMutex::open(root_.device(), u"m");
    ASSERT_TRUE(mine.has_value());
    // After the waiter's release the mutex is free again, and a plain Acquired comes back, not
    // Abandoned.
    EXPECT_EQ(mine->wait(0), MutexWait::Acquired);
    EXPECT_TRUE(mine->release());
}

TEST_F(NamedMutexTest, RecursiveOwnershipAndOnlyTheOwnerReleases) {
    Child owner(root_.path());
    ASSERT_EQ(owner.call("mcreate m"), "created");
    for (int level = 0; level < 3; ++level) ASSERT_EQ(first(owner, "mwait m 0"), "acquired");

    auto mine = NamedMutex::create(root_.device(), u"m");
    ASSERT_TRUE(mine.has_value());
    EXPECT_TRUE(mine->alreadyExisted());
    // A handle in a process that does not own the mutex cannot release it.
    EXPECT_FALSE(mine->release()) << "a process that does not own it released it";
    // Each pass checks that the mutex is still held, then drops one of the owner's three levels;
    // it becomes free only after the third release.
    for (int held = 3; held > 0; --held) {
        EXPECT_EQ(mine->wait(0), MutexWait::TimedOut) << held << " levels still held";
        ASSERT_EQ(owner.call("mrelease m"), "ok");
    }
    EXPECT_EQ(owner.call("mrelease m"), "failed") << "one release more than acquisitions";

    // Ownership now passes to this process, and the child cannot take it until this release.
    EXPECT_EQ(mine->wait(0), MutexWait::Acquired);
    EXPECT_EQ(first(owner, "mwait m 0"), "timeout");
    EXPECT_TRUE(mine->release());
    EXPECT_EQ(first(owner, "mwait m 0"), "acquired");
}

TEST_F(NamedMutexTest, FourProcessesIncrementUnderTheMutexWithoutLosingOne) {
    constexpr int kProcesses = 4;
    constexpr int kEach = 5000;
    // The child's count keeps an int64 at offset 0 of this file; a missing or empty file counts as
    // 0.
    const auto counter = root_.path() / "counter";
    std::vector<std::unique_ptr<Child>> children;
    for (int i = 0; i < kProcesses; ++i) {
        children.push_back(std::make_unique<Child>(root_.path()));
        ASSERT_EQ(children.back()->call("mcreate counter"), i == 0 ? "created" : "existed");
    }
    // All commands are sent before any answer is read, so the four children increment at the same
    // time and contend for the mutex.
    for (auto& child : children) {
        child->send("count counter " + counter.string() + " " + std::to_string(kEach));
    }
    for (auto& child : children) {
        EXPECT_EQ(child->readLine(std::chrono::seconds(120)).value_or("<no answer>"), "done");
    }

    std::int64_t total = 0;
    const int fd = ::open(counter.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::read(fd, &total, sizeof total), static_cast<ssize_t>(sizeof total));
    ::close(fd);
    // 4 × 5000 = 20000; an increment made outside the mutex could overwrite another and leave the
    // total lower.
    EXPECT_EQ(total, kProcesses * kEach);
}

TEST_F(NamedMutexTest, OwnershipBelongsToAThreadAndAThreadThatEndsAbandonsIt) {
    auto mutex = NamedMutex::create(root_.device(), u"m");
    ASSERT_TRUE(mutex.has_value());
    EXPECT_FALSE(mutex->alreadyExisted());

    // The thread takes the mutex through its own handle and ends without releasing it.
    std::thread owner([&] {
        auto own = NamedMutex::create(root_.device(), u"m");
        ASSERT_TRUE(own.has_value());
        EXPECT_TRUE(own->alreadyExisted());
        ASSERT_EQ(own->wait(0), MutexWait::Acquired);
    });
    owner.join();
    // Another thread of the same process neither owns it nor may release it; the owner's end
    // hands it on as abandoned.
    EXPECT_FALSE(mutex->release());
    EXPECT_EQ(mutex->wait(1000), MutexWait::Abandoned);
    EXPECT_TRUE(mutex->release());
    EXPECT_FALSE(mutex->release());
}

TEST_F(NamedMutexTest, HandlesOfOneProcessShareOneObject) {
    auto a = NamedMutex::create(root_.device(), u"m");
    auto b = NamedMutex::create(root_.device(), u"m");
    auto c = NamedMutex::open(root_.device(), u"m");
    ASSERT_TRUE(a && b && c);
    EXPECT_FALSE(a->alreadyExisted());
    EXPECT_TRUE(b->alreadyExisted());
    // a and b reach the same object from the same thread, so the second wait adds a level, making
    // 2. c releases one, b the other, and a's release fails at 0.
    ASSERT_EQ(a->wait(0), MutexWait::Acquired);
    ASSERT_EQ(b->wait(0), MutexWait::Acquired);
    EXPECT_TRUE(c->release());
    EXPECT_TRUE(b->release());
    EXPECT_FALSE(a->release());
}

// Closing the last handle while owning the mutex must not free it under the owner: it stays owned,
// and a new handle can still release it.
TEST_F(NamedMutexTest, ClosingTheLastHandleWhileOwningKeepsItOwned) {
    auto mine = NamedMutex::create(root_.device(), u"m");
    ASSERT_TRUE(mine.has_value());
    ASSERT_EQ(mine->wait(0), MutexWait::Acquired);
    // Dropping the only handle while owning the mutex must neither free nor abandon it.
    mine.reset();

    Child other(root_.path());
    EXPECT_EQ(other.call("mcreate m"), "existed");
    // Another process still finds the mutex and cannot take it.
    EXPECT_EQ(first(other, "mwait m 0"), "timeout");

    auto again = NamedMutex::create(root_.device(), u"m");
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->alreadyExisted());
    // A new handle in the same thread still owns the mutex and can release it, after which the
    // child takes it.
    EXPECT_TRUE(again->release());
    EXPECT_EQ(first(other, "mwait m 0"), "acquired");
}

TEST_F(NamedMutexTest, OpenFindsOnlyAMutexThatALiveProcessHas) {
    EXPECT_FALSE(NamedMutex::open(root_.device(), u"m").has_value());
    {
        Child holder(root_.path());
        ASSERT_EQ(holder.call("mcreate m"), "created");
        // The handle opened here is a temporary and closes at once, so the children alone keep the
        // mutex alive.
        EXPECT_TRUE(NamedMutex::open(root_.device(), u"m").has_value());
        Child prober(root_.path());
        EXPECT_EQ(prober.call("mopen m"), "ok");
    }
    // Both children were killed and reaped when their scope ended, so no live process has the
    // mutex.
    EXPECT_FALSE(NamedMutex::open(root_.device(), u"m").has_value());
}

TEST_F(NamedMutexTest, ScopedLocksReleaseInAnyNestedOrder) {
    auto outer = NamedMutex::create(root_.device(), u"wait");
    auto inner = NamedMutex::create(root_.device(), u"calculate");
    ASSERT_TRUE(outer && inner);
    Child other(root_.path());
    ASSERT_EQ(other.call("mcreate wait"), "existed");
    ASSERT_EQ(other.call("mcreate calculate"), "existed");
    {
        // A MutexLock waits with the given time-out when constructed, and owns() reports whether
        // it gained the mutex.
        MutexLock waitLock(*outer, 0);
        ASSERT_TRUE(waitLock.owns());
        MutexLock calculateLock(*inner, 1000);
        ASSERT_TRUE(calculateLock.owns());
        // The release through waitLock below must still work after outer is gone.
        outer.reset();  // the lock keeps its own handle
        EXPECT_TRUE(waitLock.release());
        // A lock releases only once, so a second call fails.
        EXPECT_FALSE(waitLock.release());
        EXPECT_EQ(first(other, "mwait wait 0"), "acquired");
        EXPECT_EQ(first(other, "mwait calculate 0"), "timeout");
        // Moving hands ownership to the new lock and leaves the source without it; leaving the
        // scope then releases "calculate" through moved.
        MutexLock moved(std::move(calculateLock));
        EXPECT_FALSE(calculateLock.owns());
        EXPECT_TRUE(moved.owns());
    }
    EXPECT_EQ(first(other, "mwait calculate 0"), "acquired");

    // The child now owns "calculate", so a 50 time-out wait fails and result() reports TimedOut.
    MutexLock refused(*inner, 50);
    EXPECT_FALSE(refused.owns());
    EXPECT_EQ(refused.result(), MutexWait::TimedOut);
}

}  // namespace
}  // namespace orlavo::test
