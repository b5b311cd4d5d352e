// Time-outs of the platform's waits, in milliseconds as the callers count them.
#pragma once

#include <cstdint>

namespace ce {

// Wait without a time limit.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

}  // namespace ce
