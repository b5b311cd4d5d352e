/*
 * Each named event is one 32-bit word in a shared object, 1 when signalled. set() stores 1 and
 * wakes the futex on that word. A wait consumes the signal by swapping 1 for 0 and sleeps on the
 * futex while the word reads 0. waitAny() sleeps on several words at once with futex_waitv and
 * consumes only the lowest-indexed signal. Each timed wait turns its timeout into one absolute
 * CLOCK_MONOTONIC deadline before it loops, so wakeups that find no signal do not lengthen it.
 */
#include "platform/ipc/named_event.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/base/monotonic_deadline.h"

namespace ce {

// A friend of NamedEvent, so that waitAny can reach the private word and handle.
struct WaitAnyAccess {
    static std::uint32_t* word(const NamedEvent& event) { return event.word(); }
    static bool valid(const NamedEvent& event) { return static_cast<bool>(event.ref_); }
};

namespace {

// The layout each process maps: the common header, then the futex word.
struct EventObject {
    detail::ObjectHeader header;
    std::uint32_t word;  // 1 signalled, 0 not
};

bool buildEvent(void*) {
    return true;
}  // a zeroed word is "not signalled"

constexpr detail::ObjectType kEventType{'e', 2, sizeof(EventObject), &buildEvent};

// futex2 flag for a 32-bit word; not private, as the words are shared between processes.
constexpr std::uint32_t kFutexSizeU32 = 0x02;
// The kernel's futex_waitv accepts at most 128 entries.
constexpr std::size_t kMaxWaitAny = 128;

// The relaxed load skips the read-modify-write when no signal is visible. Only the exchange of 1
// for 0 consumes, so of two racing waiters exactly one wins.
bool tryConsume(std::uint32_t* word) {
    std::atomic_ref<std::uint32_t> value(*word);
    std::uint32_t expected = 1;
    return value.load(std::memory_order_relaxed) == 1 &&
           value.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

// 0 when woken or the word was no longer 0, else the errno of the wait.
int futexWait(std::uint32_t* word, const std::optional<timespec>& deadline) {
    // FUTEX_WAIT_BITSET takes an absolute CLOCK_MONOTONIC deadline. The kernel sleeps only if the
    // word still holds 0, so a set between a failed tryConsume and this call is not missed.
    const long rc = ::syscall(SYS_futex, word, FUTEX_WAIT_BITSET, 0u,
                              deadline ? &*deadline : nullptr, nullptr, FUTEX_BITSET_MATCH_ANY);
    // EAGAIN and EINTR count as woken: the caller loops and tries to consume again.
    if (rc == 0 || errno == EAGAIN || errno == EINTR) return 0;
    return errno;
}

}  // namespace

std::optional<NamedEvent> NamedEvent::create(const DeviceRoot& root, std::u16string_view name) {
    auto attached = detail::attachObject(root, kEventType, name, detail::AttachMode::CreateOrOpen);
    if (!attached) return std::nullopt;
    return NamedEvent(std::move(attached->ref), attached->existed);
}

std::optional<NamedEvent> NamedEvent::open(const DeviceRoot& root, std::u16string_view name) {
    auto attached = detail::attachObject(root, kEventType, name, detail::AttachMode::OpenExisting);
    if (!attached) return std::nullopt;
    return NamedEvent(std::move(attached->ref), true);
}

std::uint32_t* NamedEvent::word() const {
    return &static_cast<EventObject*>(ref_.object())->word;
}

bool NamedEvent::set() {
    if (!ref_) return false;
    std::uint32_t* target = word();
    // The store comes before the wake, so a woken waiter finds 1. INT_MAX wakes all waiters, and
    // the one that wins the exchange takes the signal.
    std::atomic_ref<std::uint32_t>(*target).store(1, std::memory_order_seq_cst);
    // The call returns the number woken; zero woken is still success.
    return ::syscall(SYS_futex, target, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0) >= 0;
}

EventWait NamedEvent::wait(std::uint32_t timeoutMs) {
    if (!ref_) return EventWait::Failed;
    std::uint32_t* target = word();
    const auto deadline = detail::monotonicDeadline(timeoutMs);
    for (;;) {
        if (tryConsume(target)) return EventWait::Signaled;
        // A zero timeout tries once and never sleeps.
        if (timeoutMs == 0) return EventWait::TimedOut;
        const int error = futexWait(target, deadline);
        // One more try after the timeout, since a set may land between the kernel timing out and
        // this check.
        if (error == ETIMEDOUT)
            return tryConsume(target) ? EventWait::Signaled : EventWait::TimedOut;
        if (error != 0) return EventWait::Failed;
    }
}

WaitAnyResult waitAny(std::span<NamedEvent* const> events, std::uint32_t timeoutMs) {
    // An empty span or more than 128 events yields the default result, Failed.
    if (events.empty() || events.size() > kMaxWaitAny) return {};
    std::vector<futex_waitv> waiters(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i] == nullptr || !WaitAnyAccess::valid(*events[i])) return {};
        // Expected value 0: the kernel sleeps only while every word still reads 0.
        waiters[i].val = 0;
        waiters[i].uaddr = reinterpret_cast<std::uintptr_t>(WaitAnyAccess::word(*events[i]));
        waiters[i].flags = kFutexSizeU32;
        waiters[i].__reserved = 0;
    }
    // In index order, so that the lowest signalled event wins and the others keep their signal.
    const auto consumeFirst = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (tryConsume(WaitAnyAccess::word(*events[i]))) return i;
        }
        return std::nullopt;
    };
    const auto deadline = detail::monotonicDeadline(timeoutMs);
    for (;;) {
        // Each pass rescans all words in index order rather than trusting which futex woke the
        // call.
        if (const auto index = consumeFirst()) return {EventWait::Signaled, *index};
        if (timeoutMs == 0) return {EventWait::TimedOut, 0};
        const long rc = ::syscall(SYS_futex_waitv, waiters.data(), waiters.size(), 0,
                                  deadline ? &*deadline : nullptr, CLOCK_MONOTONIC);
        // rc is the index of a woken futex, which goes unused; EAGAIN means some word was no
        // longer 0. All three cases rescan.
        if (rc >= 0 || errno == EAGAIN || errno == EINTR) continue;
        // Any error other than a timeout yields the default Failed result.
        if (errno != ETIMEDOUT) return {};
        // A last scan after the timeout catches a set that raced with it.
        if (const auto index = consumeFirst()) return {EventWait::Signaled, *index};
        return {EventWait::TimedOut, 0};
    }
}

}  // namespace ce
