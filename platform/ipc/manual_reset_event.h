// An unnamed, in-process manual-reset event: once set it releases every wait until reset. The
// engine's worker sets one when it ends, and the unload waits for it with a time limit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/base/wait_timeout.h"

namespace ce {

class ManualResetEvent {
  public:
    explicit ManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set();
    void reset();
    bool isSet() const;
    // True when the event is (or becomes) set within timeoutMs; does not reset it.
    [[nodiscard]] bool wait(std::uint32_t timeoutMs = kInfinite) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_;
};

}  // namespace ce
