#include "device/service/service_listener.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/notify/service_channel.h"

namespace orlavo::device {

namespace {

bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

std::optional<ServiceListener> ServiceListener::open(const ce::DeviceRoot& root) {
    const auto address = ce::ServiceAddress::of(root);
    if (!address) return std::nullopt;
    const auto path = ce::serviceSocketPath(root);
    // Only a service that died leaves a socket behind: the caller holds the service lock.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::nullopt;
    ce::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) return std::nullopt;
    if (::bind(socket.get(), address->data(), address->size()) != 0) return std::nullopt;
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

std::optional<ce::UniqueFd> ServiceListener::accept() {
    for (;;) {
        ce::UniqueFd fd(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return std::nullopt;
        }
        if (sameUser(fd.get())) return fd;
    }
}

}  // namespace orlavo::device
