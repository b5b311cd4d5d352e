// The device service's end of the service channel (platform/service_channel.h): a listening
// socket in .ipc that takes connections from processes of the service's own user; their requests
// are read by a RequestReader (device/request_reader.h).
#pragma once

#include <filesystem>
#include <optional>

#include "platform/files/device_root.h"
#include "platform/base/unique_fd.h"

namespace orlavo::device {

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

    // The next waiting connection of a process of this user, non-blocking, nothing read from it
    // yet; nullopt when none waits. Connections of other users are closed.
    std::optional<ce::UniqueFd> accept();

  private:
    ServiceListener(ce::UniqueFd socket, std::filesystem::path path)
        : socket_(std::move(socket)), path_(std::move(path)) {}

    ce::UniqueFd socket_;
    std::filesystem::path path_;  // empty once moved from
};

}  // namespace orlavo::device
