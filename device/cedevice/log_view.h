// The readable device log of `cedevice log`: which entries to show (--since, --kind, --uid, -n)
// and one line each with the fields a person needs first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/device_log.h"

namespace orlavo::device {

struct LogFilter {
    std::optional<ce::FileTime> since;  // device local time; entries at or after it
    std::vector<std::string> kinds;     // any of them; empty: every kind
    std::optional<std::uint32_t> uid;   // entries about this event
    std::optional<std::size_t> last;    // the last N of those left
    bool verbose = false;               // the phone interfaces' low-level entries as well
};

// The entries the filter keeps, in the order they happened (the order they were written).
std::vector<ce::LogEntry> filterLog(const std::vector<ce::LogEntry>& entries,
                                    const LogFilter& filter);

// "2026-12-17 09:00:00  event     uid=3 outcome=performed due=2026-12-17 09:00:00": the time, the
// kind, then the kind's main fields first; text as it is (no JSON escapes), quoted only when it
// holds blanks; times in the device's form. Without `verbose` the internals of the phone's
// interfaces are left out.
std::string readableLogLine(const ce::LogEntry& entry, bool verbose);

}  // namespace orlavo::device
