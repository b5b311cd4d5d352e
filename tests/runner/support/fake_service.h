// A stand-in for the device service on a test device: answers every request on the service's
// socket, counts them, and notes each reboot in the device log (kind "reboot") as the service
// does, without ending or booting anything.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/files/device_root.h"

namespace orlavo::test {

class FakeService {
  public:
    explicit FakeService(const ce::DeviceRoot& root);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    bool listening() const { return listener_ >= 0; }
    // How many requests of that word ("reboot", "wake", ...) came in.
    int requests(const std::string& word) const;

  private:
    void serve();

    ce::DeviceRoot root_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::map<std::string, int> counts_;
    std::thread thread_;
};

}  // namespace orlavo::test
