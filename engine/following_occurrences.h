// The next few times an event occurs, for tools that list a schedule ahead.
#pragma once

#include <cstddef>
#include <vector>

#include "core/storage_item.h"
#include "platform/base/time.h"

namespace orlavo {

// Up to `count` times: first the answer of nextEventTime at `now`, then each following occurrence
// of the event's rule after the previous time. The list ends early when the rule has no further
// occurrence (always so for once and next-24-hours events). Pure: reads no clock.
std::vector<ce::FileTime> followingOccurrences(const StorageItem& event, ce::FileTime now,
                                               std::size_t count);

}  // namespace orlavo
