// Absolute deadlines on the monotonic clock for the named objects' timed waits: a deadline, unlike
// a relative time-out, does not grow when a wait is woken early and has to sleep again.
#pragma once

#include <time.h>

#include <cstdint>
#include <optional>

#include "platform/base/wait_timeout.h"

namespace ce::detail {

// nullopt for kInfinite.
inline std::optional<timespec> monotonicDeadline(std::uint32_t timeoutMs) {
    if (timeoutMs == kInfinite) return std::nullopt;
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    at.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1'000'000L;
    if (at.tv_nsec >= 1'000'000'000L) {
        at.tv_sec += 1;
        at.tv_nsec -= 1'000'000'000L;
    }
    return at;
}

}  // namespace ce::detail
