// The channel between the device's programs and its device service (the operating system's part
// that fires notifications and carries out reboots): a Unix stream socket "service.sock" in the
// device's .ipc folder, on which a program sends one request word and, for most requests, reads
// one answer line. The service holds "service.lock" (flock) for as long as it runs, with its pid
// as the file's text, so there is at most one service per device root.
//
// A socket rather than a named event: requests never merge (two clock changes fire the time-change
// programs twice), the requester learns when its request has been carried out, and the service can
// wait for requests, its deadline and its children's ends in one poll().
//
// Only processes of the service's own user are served; the service checks each peer.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files/device_root.h"

namespace ce {

inline constexpr std::string_view kServiceSocketName = "service.sock";
inline constexpr std::string_view kServiceLockName = "service.lock";

enum class ServiceRequest {
    Wake,        // the notification database changed: plan again (no answer)
    TimeChange,  // the device clock was set: start the time-change programs
    Reboot,      // end the service's programs and boot again
    Stop,        // end the service; answered once the lock is released
};

std::string_view serviceRequestWord(ServiceRequest request);
std::optional<ServiceRequest> parseServiceRequest(std::string_view word);

// The answer line that ends a carried-out request.
inline constexpr std::string_view kServiceDone = "ok";

enum class ServiceAnswer {
    Done,       // carried out (Wake: delivered)
    NoService,  // no service runs for the device
    Failed,     // the service did not answer in time, or answered with an error
};

// Sends a request to the device's service. Wake never blocks: it is dropped when the service's
// queue of connections is full, since a wake is then already pending. The other requests wait up
// to timeoutMs for the answer.
[[nodiscard]] ServiceAnswer requestService(const DeviceRoot& root, ServiceRequest request,
                                           std::uint32_t timeoutMs = 60'000);

// The service's files in the device's .ipc folder.
std::filesystem::path serviceSocketPath(const DeviceRoot& root);
std::filesystem::path serviceLockPath(const DeviceRoot& root);

// A socket address for serviceSocketPath(). A long device path does not fit the address, so the
// folder is then reached through /proc/self/fd of a descriptor this object keeps open; bind and
// connect while it lives.
class ServiceAddress {
  public:
    static std::optional<ServiceAddress> of(const DeviceRoot& root);

    ServiceAddress(ServiceAddress&& other) noexcept;
    ServiceAddress& operator=(ServiceAddress&&) = delete;
    ServiceAddress(const ServiceAddress&) = delete;
    ServiceAddress& operator=(const ServiceAddress&) = delete;
    ~ServiceAddress();

    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return size_; }

  private:
    ServiceAddress() = default;

    int folderFd_ = -1;
    sockaddr_un address_{};
    socklen_t size_ = 0;
};

}  // namespace ce
