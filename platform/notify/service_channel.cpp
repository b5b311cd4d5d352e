/*
 * Client side of the service channel: builds the socket address, connects, sends one request word
 * and, except for Wake, reads one answer line before a deadline. The word table serves both
 * directions: serviceRequestWord encodes for sending and parseServiceRequest decodes by trying
 * each request against it. ServiceAddress may own a folder descriptor that a long path needs, so
 * it must outlive the connect.
 */
#include "platform/notify/service_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/base/fd_io.h"
#include "platform/base/unique_fd.h"

namespace ce {

namespace {

// One answer line (without its "\n"); nullopt when the service closed the connection first or the
// time ran out. An answer is a word, so anything longer is refused rather than collected.
std::optional<std::string> readAnswer(int fd, std::uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers every poll and recv, so several partial reads together still wait at
    // most timeoutMs.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
        // Rounded up so that a remaining 0.4 ms polls for 1 ms instead of giving up with time
        // still left.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        // A signal interrupts poll or recv without ending the wait; the loop retries with the time
        // that is left.
        if (ready < 0 && errno == EINTR) continue;
        // Zero is poll's timeout; other negative results are errors.
        if (ready <= 0) return std::nullopt;
        char buffer[64];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes means the service closed the connection before a whole line.
        if (got <= 0) return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(got));
        // Bytes after the first newline of the same read are dropped.
        if (const auto end = line.find('\n'); end != std::string::npos) return line.substr(0, end);
        // Checked after the newline search, so a line whose newline arrives in the same read may
        // be longer; without one the buffer stops at most at 256 + 64 bytes.
        if (line.size() > 256) return std::nullopt;
    }
}

}  // namespace

std::string_view serviceRequestWord(ServiceRequest request) {
    switch (request) {
        case ServiceRequest::Wake:
            return "wake";
        case ServiceRequest::TimeChange:
            return "time-change";
        case ServiceRequest::Reboot:
            return "reboot";
        case ServiceRequest::Stop:
            return "stop";
    }
    // Reached only for a value outside the enum; the empty word matches no request when parsed.
    return {};
}

std::optional<ServiceRequest> parseServiceRequest(std::string_view word) {
    for (const auto request : {ServiceRequest::Wake, ServiceRequest::TimeChange,
                               ServiceRequest::Reboot, ServiceRequest::Stop}) {
        if (word == serviceRequestWord(request)) return request;
    }
    return std::nullopt;
}

std::filesystem::path serviceSocketPath(const DeviceRoot& root) {
    return root.ipcDir() / kServiceSocketName;
}

std::filesystem::path serviceLockPath(const DeviceRoot& root) {
    return root.ipcDir() / kServiceLockName;
}

std::optional<ServiceAddress> ServiceAddress::of(const DeviceRoot& root) {
    ServiceAddress address;
    address.address_.sun_family = AF_UNIX;
    std::string path = serviceSocketPath(root).native();
    // sun_path has a fixed size; a path that does not fit with its terminator is reached through
    // /proc/self/fd and an O_PATH descriptor of the folder, which gives a short path.
    if (path.size() >= sizeof address.address_.sun_path) {
        address.folderFd_ = ::open(root.ipcDir().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (address.folderFd_ < 0) return std::nullopt;
        path = "/proc/self/fd/" + std::to_string(address.folderFd_) + "/" +
               std::string(kServiceSocketName);
    }
    std::memcpy(address.address_.sun_path, path.c_str(), path.size() + 1);
    // The length counts the family field, the path and its terminating NUL.
    address.size_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return address;
}

ServiceAddress::ServiceAddress(ServiceAddress&& other) noexcept
    : folderFd_(other.folderFd_), address_(other.address_), size_(other.size_) {
    // The moved-from object gives up the descriptor, so only one destructor closes it.
    other.folderFd_ = -1;
}

ServiceAddress::~ServiceAddress() {
    if (folderFd_ >= 0) ::close(folderFd_);
}

ServiceAnswer requestService(const DeviceRoot& root, ServiceRequest request,
                             std::uint32_t timeoutMs) {
    const auto address = ServiceAddress::of(root);
    if (!address) return ServiceAnswer::NoService;
    // Wake uses a non-blocking socket so neither connect nor send can stall the caller.
    const bool wake = request == ServiceRequest::Wake;
    const UniqueFd socket(
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (wake ? SOCK_NONBLOCK : 0), 0));
    if (socket.get() < 0) return ServiceAnswer::Failed;
    if (!wake) {
        // A connect waits while the service's queue is full; not longer than the request may.
        const timeval limit{static_cast<time_t>(timeoutMs / 1000),
                            static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
        (void)::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    if (::connect(socket.get(), address->data(), address->size()) != 0) {
        // ENOENT and ENOTDIR mean no socket file; ECONNREFUSED means a socket file that no service
        // listens on.
        if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR) {
            return ServiceAnswer::NoService;
        }
        // A full queue holds wakes already: the service will plan again anyway.
        return wake && errno == EAGAIN ? ServiceAnswer::Done : ServiceAnswer::Failed;
    }
    const std::string line = std::string(serviceRequestWord(request)) + "\n";
    if (!sendAll(socket.get(), line)) {
        // A wake whose send fails with EAGAIN counts as delivered, in the same way as a full
        // connection queue.
        return wake && errno == EAGAIN ? ServiceAnswer::Done : ServiceAnswer::Failed;
    }
    // Wake reads no answer; the service sends none.
    if (wake) return ServiceAnswer::Done;
    const auto answer = readAnswer(socket.get(), timeoutMs);
    // Any answer other than exactly "ok" is Failed.
    return answer && *answer == kServiceDone ? ServiceAnswer::Done : ServiceAnswer::Failed;
}

}  // namespace ce
