/*
 * Accepts connections on the service's Unix socket, keeps only those whose peer runs as the
 * service's effective user, and reads one short request line from each within a brief wait. open()
 * removes a leftover socket file, binds, limits the file to its owner and then listens; the
 * destructor unlinks the file again. accept() skips interrupted, aborted and foreign connections
 * and returns the first other one, with its request set from parseServiceRequest when a line
 * arrived in time. answer() sends one newline-terminated line without blocking and without raising
 * SIGPIPE.
 */
#include "device/service_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace orlavo::device {

namespace {

// A requester writes its word right after connecting; one that does not must not hold up the
// firing of notifications for long.
constexpr int kRequestWaitMs = 500;
// Also the size of each receive buffer, so a single recv reads at most this many bytes.
constexpr std::size_t kMaxRequestLine = 64;

std::optional<std::string> readRequestLine(int fd) {
    std::string line;
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        // Every poll starts a fresh 500 ms wait, so a requester that sends its line in several
        // pieces can take longer in total.
        const int ready = ::poll(&entry, 1, kRequestWaitMs);
        if (ready < 0 && errno == EINTR) continue;
        // A timeout (0) or a poll error ends the read with no line.
        if (ready <= 0) return std::nullopt;
        char buffer[kMaxRequestLine];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes means the peer closed before sending a newline.
        if (got <= 0) return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(got));
        if (const auto end = line.find('\n'); end != std::string::npos) return line.substr(0, end);
        // This runs after the newline search, so a chunk that both crosses the limit and holds a
        // newline still returns its line.
        if (line.size() > kMaxRequestLine) return std::nullopt;
    }
}

// SO_PEERCRED reports the credentials of the connecting process. If getsockopt fails, the peer
// counts as foreign.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

// A connection without a descriptor sends nothing. The send result is discarded, and a partial
// send is not retried.
void ServiceConnection::answer(std::string_view line) {
    if (!fd) return;
    const std::string text = std::string(line) + "\n";
    (void)::send(fd.get(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::optional<ServiceListener> ServiceListener::open(const ce::DeviceRoot& root) {
    const auto address = ce::ServiceAddress::of(root);
    if (!address) return std::nullopt;
    const auto path = ce::serviceSocketPath(root);
    // Only a service that died leaves a socket behind: the caller holds the service lock.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::nullopt;
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) return std::nullopt;
    // On failure the UniqueFd closes the socket. A file that bind may have created is left in
    // place.
    if (::bind(socket.get(), address->data(), address->size()) != 0) return std::nullopt;
    // The listener is built before chmod and listen, so a failure in either still lets its
    // destructor unlink the bound file.
    ServiceListener listener(std::move(socket), path);
    // Other users cannot even connect; the peer check in accept() is the second line.
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(listener.fd(), SOMAXCONN) != 0) {
        return std::nullopt;
    }
    return listener;
}

ServiceListener::~ServiceListener() {
    if (socket_ && !path_.empty()) ::unlink(path_.c_str());
}

std::optional<ServiceConnection> ServiceListener::accept() {
    for (;;) {
        // The listening socket is non-blocking, so when no connection waits, accept4 fails with
        // EAGAIN and the loop returns nullopt. The accepted descriptor is not made non-blocking.
        UniqueFd fd(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return std::nullopt;
        }
        // The foreign connection's UniqueFd closes it when the loop continues.
        if (!sameUser(fd.get())) continue;
        ServiceConnection connection{std::move(fd), std::nullopt};
        if (const auto line = readRequestLine(connection.fd.get())) {
            connection.request = ce::parseServiceRequest(*line);
        }
        // Returned even without a request line, so the caller can still answer or close it.
        return connection;
    }
}

}  // namespace orlavo::device
