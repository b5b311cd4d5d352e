// The device service's end of the service channel (platform/service_channel.h): a listening
// socket in .ipc, requests read one line at a time from processes of the service's own user.
#pragma once

#include <optional>
#include <string_view>

#include "core/unique_fd.h"
#include "platform/device_root.h"
#include "platform/service_channel.h"

namespace orlavo::device {

// One accepted connection and the request it carried (nullopt: not a request word).
struct ServiceConnection {
    UniqueFd fd;
    std::optional<ce::ServiceRequest> request;

    // Sends one answer line; a requester that has gone away is no error.
    void answer(std::string_view line);
};

class ServiceListener {
  public:
    // Binds the socket, replacing a stale one of a service that died. Call only while holding
    // the service lock.
    static std::optional<ServiceListener> open(const ce::DeviceRoot& root);

    ServiceListener(ServiceListener&& other) noexcept = default;
    ServiceListener& operator=(ServiceListener&&) = delete;
    ServiceListener(const ServiceListener&) = delete;
    ServiceListener& operator=(const ServiceListener&) = delete;
    // Removes the socket file, so that requesters learn at once that no service runs.
    ~ServiceListener();

    int fd() const { return socket_.get(); }

    // The next waiting connection of a process of this user, with its request line read (waiting
    // at most a moment for it); nullopt when none waits. Connections of other users are closed.
    std::optional<ServiceConnection> accept();

  private:
    ServiceListener(UniqueFd socket, std::filesystem::path path)
        : socket_(std::move(socket)), path_(std::move(path)) {}

    UniqueFd socket_;
    std::filesystem::path path_;  // empty once moved from
};

}  // namespace orlavo::device
