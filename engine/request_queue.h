// The worker's mailbox: recalculation requests and the quit message, taken in posting order.
//
// It belongs to the worker alone rather than to a process-wide registry of thread queues: the
// library can be unloaded and loaded again many times in one process, and anything a registry in
// the library's static storage kept on the heap would be lost at every unload.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace orlavo {

class RequestQueue {
  public:
    enum class Message { Recalculate, Quit };

    // Queued requests beyond this are refused until the worker catches up.
    static constexpr std::size_t kMaxQueued = 10'000;

    RequestQueue() = default;
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // Accepts requests from now on (a new queue refuses them until opened).
    void open();
    // Queues a request; false while the queue is not open, after the quit, or when full.
    [[nodiscard]] bool postRequest();
    // Queues the quit message behind every request already queued and refuses further requests.
    void postQuit();
    // Queues the quit message only when the consumer waits on an empty queue, so that it ends at
    // once; false (and nothing queued) while it is busy.
    [[nodiscard]] bool postQuitIfIdle();

    // Waits for the next message and takes it.
    Message take();
    // Takes every request still queued (not the quit behind them); returns how many.
    std::size_t dropQueuedRequests();

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Message> messages_;
    bool open_ = false;
    bool consumerWaiting_ = false;
};

}  // namespace orlavo
