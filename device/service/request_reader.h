// The device service's connections whose request line has not come in completely yet. They are
// read without blocking, in the service's own poll(), so that a client that hangs (connects and
// says nothing, or only part of a line) holds up neither the firing of notifications nor other
// requesters. Each connection gets a little time to send its line, and only so many are kept.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notify/service_channel.h"
#include "platform/base/unique_fd.h"

namespace orlavo::device {

// One connection whose request line has been read, and the request it carried (nullopt: not a
// request word).
struct ServiceConnection {
    ce::UniqueFd fd;
    std::optional<ce::ServiceRequest> request;

    // Sends one answer line; a requester that has gone away is no error.
    void answer(std::string_view line);
};

class RequestReader {
  public:
    using Clock = std::chrono::steady_clock;

    // A requester writes its word right after connecting.
    static constexpr std::chrono::milliseconds kLineTime{2000};
    // Connections being read at once; one more sheds the oldest of them.
    static constexpr std::size_t kMaxConnections = 64;

    // Takes a connection just accepted (non-blocking) and reads what it has sent so far; a
    // connection whose line is complete goes to `complete` at once.
    void add(ce::UniqueFd fd, std::vector<ServiceConnection>& complete);

    // Appends one entry per connection, in the order readReady() expects them back.
    void appendPollFds(std::vector<pollfd>& fds) const;

    // After poll(): reads the connections whose entries (as appendPollFds() gave them) are ready,
    // moves those with a complete line to `complete` and drops those that went away.
    void readReady(std::span<const pollfd> entries, std::vector<ServiceConnection>& complete);

    // Closes, answered "error", every connection whose time for its line is up.
    void closeExpired();

    // How long poll() may sleep before the next connection's time is up: -1 with none.
    int pollTimeoutMs() const;

    bool empty() const { return pending_.empty(); }

  private:
    struct Pending {
        ce::UniqueFd fd;
        std::string line;
        Clock::time_point until;
    };

    // Reads what has arrived; a connection that is done with (complete or gone) is left without
    // its descriptor.
    static void readAvailable(Pending& pending, std::vector<ServiceConnection>& complete);

    std::vector<Pending> pending_;  // oldest first
};

}  // namespace orlavo::device
