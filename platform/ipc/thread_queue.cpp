/*
 * Every live ThreadQueue sits in a process-wide registry that maps its id to a shared State. A
 * poster looks the id up under the registry lock, then pushes under the queue's own mutex, holding
 * only one of the two at a time. The shared_ptr keeps a State a poster has found alive after its
 * queue closes. close() unregisters the id before setting closed, so a later post either misses
 * the id or sees closed and fails.
 */
#include "platform/ipc/thread_queue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/base/no_destructor.h"

namespace ce {

// All fields but id are guarded by mutex; id is set once, under the registry lock, in the
// constructor.
struct ThreadQueue::State {
    ThreadId id = kNoThread;
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<ThreadMessage> messages;
    bool closed = false;
};

namespace {

struct QueueRegistry {
    std::mutex mutex;
    // Starts at kNoThread (0), so the first id handed out is 1.
    ThreadId lastId = kNoThread;
    std::unordered_map<ThreadId, std::shared_ptr<ThreadQueue::State>> queues;
};

// Never destroyed, so that threads still running during exit can post safely.
QueueRegistry& registry() {
    static NoDestructor<QueueRegistry> instance;
    return *instance;
}

}  // namespace

ThreadQueue::ThreadQueue() : state_(std::make_shared<State>()) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    // Ids come only from this increment, so two live queues never share one.
    state_->id = ++reg.lastId;
    reg.queues.emplace(state_->id, state_);
}

// The current queue is closed and unregistered first; the moved-from side is left with a null
// state_.
ThreadQueue& ThreadQueue::operator=(ThreadQueue&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}

ThreadQueue::~ThreadQueue() {
    close();
}

void ThreadQueue::close() {
    // A moved-from queue has no state and nothing to close.
    if (!state_) return;
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        reg.queues.erase(state_->id);
    }
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    // Drops the messages nobody will read.
    state_->messages.clear();
}

ThreadId ThreadQueue::id() const {
    return state_ ? state_->id : kNoThread;
}

std::optional<ThreadMessage> ThreadQueue::getMessage() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    // The predicate rechecks after each wakeup, so a spurious one keeps waiting.
    state_->posted.wait(lock, [this] { return !state_->messages.empty(); });
    const ThreadMessage message = state_->messages.front();
    state_->messages.pop_front();
    // The quit message is taken out of the queue too, so a second getMessage waits for the next
    // post.
    if (message.code == kQuitMessage) return std::nullopt;
    return message;
}

std::optional<ThreadMessage> ThreadQueue::peekMessage(Peek mode,
                                                      std::optional<std::uint32_t> code) {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    auto& messages = state_->messages;
    // Without a code, the first message of any code matches.
    const auto it = std::find_if(messages.begin(), messages.end(),
                                 [&](const ThreadMessage& m) { return !code || m.code == *code; });
    if (it == messages.end()) return std::nullopt;
    const ThreadMessage message = *it;
    if (mode == Peek::Remove) messages.erase(it);
    return message;
}

bool postThreadMessage(ThreadId thread, const ThreadMessage& message) {
    std::shared_ptr<ThreadQueue::State> state;
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        const auto it = reg.queues.find(thread);
        if (it == reg.queues.end()) return false;
        state = it->second;
    }
    {
        std::lock_guard lock(state->mutex);
        // A full queue fails at 10,000 messages rather than growing.
        if (state->closed || state->messages.size() >= kMaxQueuedMessages) return false;
        state->messages.push_back(message);
    }
    // Notifies after the lock is dropped, so the woken owner does not block on it; the owner is
    // the only consumer.
    state->posted.notify_one();
    return true;
}

bool postQuit(ThreadId thread, int exitCode) {
    // A negative exit code wraps: -1 becomes the largest uintptr_t.
    return postThreadMessage(thread,
                             ThreadMessage{kQuitMessage, static_cast<std::uintptr_t>(exitCode), 0});
}

}  // namespace ce
