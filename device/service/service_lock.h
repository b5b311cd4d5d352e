// One device service per device root: the service holds a write lock on ".ipc/service.lock" (an
// open-file-description lock, so the kernel drops it when the service dies, and no child inherits
// it) and writes its pid into the file. Others ask without taking the lock, so asking never makes
// a starting service believe another one runs.
#pragma once

#include <sys/types.h>

#include <optional>

#include "platform/files/device_root.h"
#include "platform/base/unique_fd.h"

namespace orlavo::device {

class ServiceLock {
  public:
    // Takes the lock. When another process holds it, `holder` gets that service's pid (0 when it
    // has not written it yet) and the result is nullopt; on any other failure `holder` stays empty.
    static std::optional<ServiceLock> acquire(const ce::DeviceRoot& root,
                                              std::optional<pid_t>& holder);

    // The pid of the device's running service (0 when it has not written it yet); nullopt when
    // none runs.
    static std::optional<pid_t> runningService(const ce::DeviceRoot& root);

    ServiceLock(ServiceLock&&) noexcept = default;
    ServiceLock& operator=(ServiceLock&&) noexcept = default;
    ServiceLock(const ServiceLock&) = delete;
    ServiceLock& operator=(const ServiceLock&) = delete;

    // Lets the next service start; also done by the destructor.
    void release() { fd_.reset(); }

  private:
    explicit ServiceLock(ce::UniqueFd fd) : fd_(std::move(fd)) {}

    ce::UniqueFd fd_;
};

}  // namespace orlavo::device
