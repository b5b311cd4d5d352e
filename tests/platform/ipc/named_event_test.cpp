/*
 * Exercises NamedEvent across processes, each test in a fresh device root with children driven
 * over pipes. The event acts as an auto-reset signal: a set with nobody waiting is kept once and
 * taken by exactly one later wait, and each set wakes one waiter. Events and mutexes live only
 * while a live process holds them, so killed holders leave nothing behind; names are kept apart by
 * device root and by kind, and files of another layout are refused. waitAny takes the lowest
 * signalled index and accepts 1 to 128 events.
 */
#include "platform/ipc/named_event.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "ipc_test_support.h"
#include "platform/ipc/named_mutex.h"

namespace orlavo::test {
namespace {

using ce::EventWait;
using ce::NamedEvent;
using namespace std::chrono_literals;

// Wait answers carry the result, a timestamp and a duration, so only the first word is compared;
// an answer with no words gives "<empty>".
std::string first(Child& child, const std::string& command) {
    const auto answer = words(child.call(command));
    return answer.empty() ? "<empty>" : answer[0];
}

// Indexes of the children that answered within the time (each answer is read).
std::vector<std::size_t> answered(std::vector<std::unique_ptr<Child>>& children,
                                  const std::vector<bool>& pending, std::chrono::milliseconds time,
                                  bool stopAtFirst) {
    // Polls each still-pending child with 5 ms reads until the deadline. With stopAtFirst it
    // returns on the first answer; otherwise it gathers every child that answers in the window,
    // and each answer read must be "signaled".
    std::vector<std::size_t> who;
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!pending[i]) continue;
            if (const auto line = children[i]->readLine(5ms)) {
                EXPECT_EQ(words(*line)[0], "signaled");
                who.push_back(i);
                if (stopAtFirst) return who;
            }
        }
    }
    return who;
}

class NamedEventTest : public ::testing::Test {
  protected:
    TempDeviceRoot root_;
};

TEST_F(NamedEventTest, ASignalWithoutWaiterIsConsumedByExactlyOneLaterWait) {
    // The test's own handle creates "e", so each child below reports "existed" and the object
    // stays alive throughout.
    auto mine = NamedEvent::create(root_.device(), u"e");
    ASSERT_TRUE(mine.has_value());
    EXPECT_FALSE(mine->alreadyExisted());
    Child setter(root_.path());
    Child a(root_.path());
    Child b(root_.path());
    ASSERT_EQ(setter.call("ecreate e"), "existed");
    ASSERT_EQ(setter.call("eset e"), "ok");
    ASSERT_EQ(a.call("ecreate e"), "existed");
    ASSERT_EQ(b.call("ecreate e"), "existed");
    // The setter signalled with nobody waiting; a's zero-time wait takes that one signal, leaving
    // nothing for b or for the test's handle.
    EXPECT_EQ(first(a, "ewait e 0"), "signaled");
    EXPECT_EQ(first(b, "ewait e 0"), "timeout");
    EXPECT_EQ(mine->wait(0), EventWait::TimedOut);

    // Two sets with nobody waiting are still one signal.
    ASSERT_TRUE(mine->set());
    // The second set lands while the first is still pending and adds nothing, so only the first of
    // the next two waits succeeds.
    ASSERT_TRUE(mine->set());
    EXPECT_EQ(first(b, "ewait e 0"), "signaled");
    EXPECT_EQ(first(a, "ewait e 0"), "timeout");
}

TEST_F(NamedEventTest, EachSetReleasesExactlyOneOfThreeWaiters) {
    auto mine = NamedEvent::create(root_.device(), u"e");
    ASSERT_TRUE(mine.has_value());
    std::vector<std::unique_ptr<Child>> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.push_back(std::make_unique<Child>(root_.path()));
        ASSERT_EQ(waiters.back()->call("ecreate e"), "existed");
        // startWait returns only once the child sleeps, so all three are blocked before the first
        // set.
        waiters.back()->startWait("ewait e inf");
    }
    std::vector<bool> pending(3, true);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(mine->set());
        // Each set must wake exactly one child, and the woken child is dropped from pending. The
        // 300 ms window after it checks that no second child follows on the same signal.
        const auto woken = answered(waiters, pending, 10s, true);
        ASSERT_EQ(woken.size(), 1u) << "round " << round;
        pending[woken[0]] = false;
        // Nobody else may follow on the same signal.
        EXPECT_TRUE(answered(waiters, pending, 300ms, false).empty()) << "round " << round;
    }
    EXPECT_EQ(mine->wait(0), EventWait::TimedOut);
}

TEST_F(NamedEventTest, OpenFindsAnEventOnlyWhileALiveProcessHasIt) {
    Child prober(root_.path());
    // Before any process creates it, open fails rather than making the event.
    EXPECT_EQ(prober.call("eopen ORV_STORAGE_CHANGED"), "failed");
    {
        Child holder(root_.path());
        ASSERT_EQ(holder.call("ecreate ORV_STORAGE_CHANGED"), "created");
        EXPECT_EQ(prober.call("eopen ORV_STORAGE_CHANGED"), "ok");
        // The prober drops its handle so the holder is the only process keeping the event; after
        // the kill, open fails both from the prober and from this process.
        ASSERT_EQ(prober.call("eclose ORV_STORAGE_CHANGED"), "ok");
        holder.kill();
    }
    EXPECT_EQ(prober.call("eopen ORV_STORAGE_CHANGED"), "failed");
    EXPECT_FALSE(NamedEvent::open(root_.device(), u"ORV_STORAGE_CHANGED").has_value());
}

TEST_F(NamedEventTest, AKilledHolderLeavesNothingThatMisleadsTheNextRun) {
    {
        Child killed(root_.path());
        // The killed child dies owning the mutex and with its event set.
        ASSERT_EQ(killed.call("mcreate m"), "created");
        ASSERT_EQ(first(killed, "mwait m 0"), "acquired");
        ASSERT_EQ(killed.call("ecreate e"), "created");
        ASSERT_EQ(killed.call("eset e"), "ok");
        killed.kill();
    }
    EXPECT_FALSE(NamedEvent::open(root_.device(), u"e").has_value());
    EXPECT_FALSE(ce::NamedMutex::open(root_.device(), u"m").has_value());

    Child next(root_.path());
    // The next process must see both objects as new: the event holds no signal, and the mutex
    // comes back Acquired rather than Abandoned, so the dead owner's state did not survive.
    EXPECT_EQ(next.call("ecreate e"), "created");
    EXPECT_EQ(first(next, "ewait e 0"), "timeout") << "a dead process's signal survived";
    EXPECT_EQ(next.call("mcreate m"), "created");
    EXPECT_EQ(first(next, "mwait m 0"), "acquired") << "a dead process's mutex survived";
}

// A process killed at any moment (while creating, owning, signalling or closing) leaves objects
// that the next process can use; the survivor keeps its handles all along.
TEST_F(NamedEventTest, AProcessKilledAtAnyMomentLeavesUsableObjects) {
    // The test keeps the mutex open throughout, so the mutex outlives every churner, while the
    // event exists only in the churner.
    auto keptMutex = ce::NamedMutex::create(root_.device(), u"churn");
    ASSERT_TRUE(keptMutex.has_value());
    for (int round = 0; round < 40; ++round) {
        {
            Child churner(root_.path());
            ASSERT_EQ(churner.call("churn churn"), "churning");
            // Varying the delay moves the kill to different points of the churn loop: round 3
            // sleeps 750 µs, and round 8 wraps back to 0.
            std::this_thread::sleep_for(std::chrono::microseconds(250 * (round % 8)));
            churner.kill();
        }
        // The churner may have been killed while owning the mutex; the kept handle must still gain
        // it within the time-out.
        ASSERT_TRUE(ce::isAcquired(keptMutex->wait(2000))) << "round " << round;
        ASSERT_TRUE(keptMutex->release());
        // The event existed only in the killed process: it must be gone, and rebuilt clean.
        EXPECT_FALSE(NamedEvent::open(root_.device(), u"churn").has_value()) << "round " << round;
        // Recreating the event must start fresh, reporting no earlier object and holding no
        // signal.
        auto event = NamedEvent::create(root_.device(), u"churn");
        ASSERT_TRUE(event.has_value()) << "round " << round;
        EXPECT_FALSE(event->alreadyExisted());
        EXPECT_EQ(event->wait(0), EventWait::TimedOut) << "round " << round;
    }
}

TEST_F(NamedEventTest, TheSameNameInTwoDeviceRootsIsTwoObjects) {
    TempDeviceRoot otherRoot;
    Child there(otherRoot.path());
    ASSERT_EQ(there.call("ecreate e"), "created");
    ASSERT_EQ(there.call("eset e"), "ok");
    ASSERT_EQ(there.call("mcreate m"), "created");
    ASSERT_EQ(first(there, "mwait m 0"), "acquired");

    auto event = NamedEvent::create(root_.device(), u"e");
    auto mutex = ce::NamedMutex::create(root_.device(), u"m");
    ASSERT_TRUE(event && mutex);
    EXPECT_FALSE(event->alreadyExisted());
    EXPECT_FALSE(mutex->alreadyExisted());
    // The objects of the same name here are new, unsignalled and free. The wait here must not take
    // the other root's signal, which the child's own wait still finds afterwards.
    EXPECT_EQ(event->wait(0), EventWait::TimedOut);
    EXPECT_EQ(mutex->wait(0), ce::MutexWait::Acquired);
    EXPECT_TRUE(mutex->release());
    EXPECT_EQ(first(there, "ewait e 0"), "signaled");
}

TEST_F(NamedEventTest, WaitAnyTakesTheLowestSignalledIndexOnly) {
    std::array<std::optional<NamedEvent>, 3> events{NamedEvent::create(root_.device(), u"e0"),
                                                    NamedEvent::create(root_.device(), u"e1"),
                                                    NamedEvent::create(root_.device(), u"e2")};
    for (const auto& event : events) ASSERT_TRUE(event.has_value());
    // waitAny takes raw pointers into the optionals, so the events array must outlive every call.
    std::array<NamedEvent*, 3> list{&*events[0], &*events[1], &*events[2]};

    Child setter(root_.path());
    ASSERT_EQ(setter.call("eopen e1"), "ok");
    ASSERT_EQ(setter.call("eopen e2"), "ok");
    // e2 is set before e1, yet waitAny returns index 1: the lowest signalled index wins whatever
    // the order. Only that event's signal is taken, so the next call still finds e2.
    ASSERT_EQ(setter.call("eset e2"), "ok");
    ASSERT_EQ(setter.call("eset e1"), "ok");
    auto result = ce::waitAny(list, 1000);
    EXPECT_EQ(result.status, EventWait::Signaled);
    EXPECT_EQ(result.index, 1u);
    result = ce::waitAny(list, 1000);
    EXPECT_EQ(result.status, EventWait::Signaled);
    EXPECT_EQ(result.index, 2u) << "the other event lost its signal";
    EXPECT_EQ(ce::waitAny(list, 0).status, EventWait::TimedOut);

    // A blocked wait-any in another process wakes for the event that was set.
    Child waiter(root_.path());
    for (const char* name : {"e0", "e1", "e2"}) {
        ASSERT_EQ(waiter.call(std::string("eopen ") + name), "ok");
    }
    // In the child's parser, the word after the command is the time-out (here inf), and the rest
    // are event names.
    waiter.startWait("ewaitany inf e0 e1 e2");
    ASSERT_TRUE(events[2]->set());
    const auto answer = words(waiter.readLine(10s).value_or("<no answer>"));
    // The answer holds the result, the end time in ns, the duration in µs and the index, so four
    // words with the index of e2 last.
    ASSERT_EQ(answer.size(), 4u);
    EXPECT_EQ(answer[0], "signaled");
    EXPECT_EQ(answer[3], "2");
    // The child's wake took e2's signal, so nothing remains for this process.
    EXPECT_EQ(ce::waitAny(list, 0).status, EventWait::TimedOut);
}

TEST_F(NamedEventTest, WaitAnyRefusesAnEmptyOrTooLongList) {
    EXPECT_EQ(ce::waitAny({}, 0).status, EventWait::Failed);
    auto event = NamedEvent::create(root_.device(), u"e");
    ASSERT_TRUE(event.has_value());
    // The limit is 128 entries: 129 copies of one pointer fail, while 128 are accepted and, with
    // the event set, report Signaled.
    std::vector<NamedEvent*> tooMany(129, &*event);
    EXPECT_EQ(ce::waitAny(tooMany, 0).status, EventWait::Failed);
    ASSERT_TRUE(event->set());
    std::vector<NamedEvent*> many(128, &*event);
    EXPECT_EQ(ce::waitAny(many, 0).status, EventWait::Signaled);
}

// A file of another layout (another build, another ABI) is refused while someone holds it, and
// rebuilt once nobody does.
TEST_F(NamedEventTest, AnObjectOfAnotherLayoutIsRefused) {
    Child holder(root_.path());
    ASSERT_EQ(holder.call("ecreate e"), "created");
    // The child's event "e" is backed by .ipc/e.e under the root, and its first four bytes are
    // overwritten with a different value.
    const auto file = root_.path() / ".ipc" / "e.e";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::uint32_t otherMagic = 0x12345678;
    ASSERT_EQ(::pwrite(fd, &otherMagic, sizeof otherMagic, 0), 4);
    ::close(fd);
    // While the holder lives, both open and create refuse the altered file instead of using or
    // replacing it.
    EXPECT_FALSE(NamedEvent::open(root_.device(), u"e").has_value());
    EXPECT_FALSE(NamedEvent::create(root_.device(), u"e").has_value());

    holder.kill();
    // With no live holder, create rebuilds the file and reports a new object.
    auto rebuilt = NamedEvent::create(root_.device(), u"e");
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_FALSE(rebuilt->alreadyExisted());
}

TEST_F(NamedEventTest, MutexesAndEventsHaveSeparateNames) {
    auto mutex = ce::NamedMutex::create(root_.device(), u"x");
    // A mutex "x" does not make an event "x" exist, and a name never created cannot be opened.
    auto event = NamedEvent::create(root_.device(), u"x");
    ASSERT_TRUE(mutex && event);
    EXPECT_FALSE(event->alreadyExisted());
    EXPECT_FALSE(NamedEvent::open(root_.device(), u"y").has_value());
}

}  // namespace
}  // namespace orlavo::test
