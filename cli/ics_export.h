// The schedule as an iCalendar file (RFC 5545) for calendar programs, written with libical.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_list.h"
#include "platform/base/time.h"

namespace orlavo::cli {

struct IcsExport {
    std::string text;
    // The uids of enabled events left out: their rule gives no occurrence ahead.
    std::vector<std::uint32_t> withoutOccurrence;
};

// One VEVENT per enabled event with an occurrence ahead of `from`. Times are floating local
// times, as the device keeps them. A rule iCalendar can say becomes an RRULE whose DTSTART is the
// rule's first occurrence at or after `from`; the others (the n-th workday or weekend day of a
// month) and a pending repetition become RDATEs over [from, until); a skipped occurrence is an
// EXDATE. `stampUtc` is the DTSTAMP, a UTC time as a FILETIME.
IcsExport exportIcs(const ORVList& list, ce::FileTime from, ce::FileTime until,
                    ce::FileTime stampUtc);

}  // namespace orlavo::cli
