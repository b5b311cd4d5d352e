// Per-thread message queues inside one process. A thread creates its queue, then publishes the
// queue's id; other threads post to that id. A post to an id whose queue does not exist (yet, or
// any more) fails, as the engine's CalculateEvents relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace ce {

using ThreadId = std::uint32_t;
inline constexpr ThreadId kNoThread = 0;

// The quit message: getMessage() returns nothing once it takes it. Its wparam is the exit code.
inline constexpr std::uint32_t kQuitMessage = 0x0012;
// A queue holds at most this many messages; further posts fail until the owner catches up.
inline constexpr std::size_t kMaxQueuedMessages = 10'000;

struct ThreadMessage {
    std::uint32_t code = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;

    friend bool operator==(const ThreadMessage&, const ThreadMessage&) = default;
};

enum class Peek { Keep, Remove };

class ThreadQueue {
  public:
    // Registers a new queue under a fresh id (never reused within the process).
    ThreadQueue();
    ThreadQueue(ThreadQueue&&) noexcept = default;
    ThreadQueue& operator=(ThreadQueue&&) noexcept;
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;
    // Unregisters the queue; later posts to its id fail and queued messages are dropped.
    ~ThreadQueue();

    ThreadId id() const;

    // Waits for the next message in posting order; nothing once the quit message is taken.
    std::optional<ThreadMessage> getMessage();
    // The first queued message (with that code, when given) without waiting; Remove takes it out.
    std::optional<ThreadMessage> peekMessage(Peek mode,
                                             std::optional<std::uint32_t> code = std::nullopt);

    struct State;

  private:
    void close();
    std::shared_ptr<State> state_;
};

[[nodiscard]] bool postThreadMessage(ThreadId thread, const ThreadMessage& message);
// Queues the quit message behind the messages already posted.
[[nodiscard]] bool postQuit(ThreadId thread, int exitCode = 0);

}  // namespace ce
