#include "device/service/request_reader.h"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace orlavo::device {

namespace {

// A request is a word: anything longer without its newline is not one.
constexpr std::size_t kMaxRequestLine = 64;

}  // namespace

void ServiceConnection::answer(std::string_view line) {
    if (!fd) return;
    const std::string text = std::string(line) + "\n";
    (void)::send(fd.get(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void RequestReader::readAvailable(Pending& pending, std::vector<ServiceConnection>& complete) {
    for (;;) {
        std::array<char, kMaxRequestLine> buffer{};
        const ssize_t got = ::recv(pending.fd.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            return pending.fd.reset();  // reset by the requester: nobody to answer
        }
        if (got == 0) {
            // Ended without a line: answered as a bad request unless nothing was sent at all.
            if (pending.line.empty()) return pending.fd.reset();
            return complete.push_back({std::move(pending.fd), std::nullopt});
        }
        pending.line.append(buffer.data(), static_cast<std::size_t>(got));
        if (const auto end = pending.line.find('\n'); end != std::string::npos) {
            pending.line.resize(end);
            return complete.push_back(
                {std::move(pending.fd), ce::parseServiceRequest(pending.line)});
        }
        if (pending.line.size() > kMaxRequestLine) {
            return complete.push_back({std::move(pending.fd), std::nullopt});
        }
    }
}

void RequestReader::add(ce::UniqueFd fd, std::vector<ServiceConnection>& complete) {
    Pending pending{std::move(fd), {}, Clock::now() + kLineTime};
    readAvailable(pending, complete);
    if (!pending.fd) return;
    // Every connection kept here has yet to complete a request; the one that has waited longest
    // makes room, closed without an answer as if the queue had been full.
    if (pending_.size() >= kMaxConnections) pending_.erase(pending_.begin());
    pending_.push_back(std::move(pending));
}

void RequestReader::appendPollFds(std::vector<pollfd>& fds) const {
    for (const auto& pending : pending_) fds.push_back({pending.fd.get(), POLLIN, 0});
}

void RequestReader::readReady(std::span<const pollfd> entries,
                              std::vector<ServiceConnection>& complete) {
    const std::size_t count = std::min(entries.size(), pending_.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (entries[i].revents != 0) readAvailable(pending_[i], complete);
    }
    std::erase_if(pending_, [](const Pending& pending) { return !pending.fd; });
}

void RequestReader::closeExpired() {
    const auto now = Clock::now();
    std::erase_if(pending_, [&](Pending& pending) {
        if (now < pending.until) return false;
        ServiceConnection{std::move(pending.fd), std::nullopt}.answer("error");
        return true;
    });
}

int RequestReader::pollTimeoutMs() const {
    if (pending_.empty()) return -1;
    // The oldest connection is the first whose time is up; rounded up, so that the wake-up
    // never comes before it.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(pending_.front().until - Clock::now());
    return static_cast<int>(
        std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, kLineTime.count()));
}

}  // namespace orlavo::device
