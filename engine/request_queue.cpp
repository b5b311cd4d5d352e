/*
 * Keeps one deque of messages behind one mutex and wakes the waiting consumer through one
 * condition variable after every post. open_ gates requests only: postQuit and postQuitIfIdle
 * queue the quit without checking it and then close the queue, so later requests are refused.
 * consumerWaiting_ is set only inside take(), which lets postQuitIfIdle tell a worker blocked on
 * an empty queue from a busy one.
 */
#include "engine/request_queue.h"

#include <algorithm>

namespace orlavo {

void RequestQueue::open() {
    std::lock_guard lock(mutex_);
    open_ = true;
}

bool RequestQueue::postRequest() {
    {
        std::lock_guard lock(mutex_);
        if (!open_ || messages_.size() >= kMaxQueued) return false;
        messages_.push_back(Message::Recalculate);
    }
    posted_.notify_one();
    return true;
}

void RequestQueue::postQuit() {
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        messages_.push_back(Message::Quit);
    }
    posted_.notify_one();
}

bool RequestQueue::postQuitIfIdle() {
    {
        std::lock_guard lock(mutex_);
        // Both conditions together mean the consumer is blocked in take() with nothing to do; a
        // queued message means it is about to wake, so it does not count as idle.
        if (!consumerWaiting_ || !messages_.empty()) return false;
        open_ = false;
        messages_.push_back(Message::Quit);
    }
    posted_.notify_one();
    return true;
}

RequestQueue::Message RequestQueue::take() {
    std::unique_lock lock(mutex_);
    consumerWaiting_ = true;
    // The predicate guards against spurious wake-ups; consumerWaiting_ stays true while the wait
    // releases the lock.
    posted_.wait(lock, [this] { return !messages_.empty(); });
    consumerWaiting_ = false;
    const Message message = messages_.front();
    messages_.pop_front();
    return message;
}

std::size_t RequestQueue::dropQueuedRequests() {
    std::lock_guard lock(mutex_);
    // std::erase returns how many requests it removed; a queued quit keeps its place.
    return static_cast<std::size_t>(std::erase(messages_, Message::Recalculate));
}

}  // namespace orlavo
