// The occurrences of a store's enabled events in a window of time, as the engine computes them:
// the times `next --count` gives, with a skipped next occurrence kept in its place and marked.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/orv_item.h"
#include "core/orv_list.h"
#include "platform/base/time.h"

namespace orlavo::cli {

// The rules look twelve months ahead: a longer window would show gaps the rules leave, not the
// phone's schedule.
inline constexpr std::int32_t kMaxAgendaDays = 366;

struct AgendaEntry {
    ce::FileTime time = 0;
    const ORVItem* event = nullptr;
    // The runner passes this occurrence over (the event's next occurrence is skipped).
    bool skipped = false;
};

// Every occurrence in [from, until) of each enabled event (only `uid` when given), ordered by time
// and then uid. The list's records must outlive the entries.
std::vector<AgendaEntry> agendaEntries(const ORVList& list, ce::FileTime from, ce::FileTime until,
                                       std::optional<std::uint32_t> uid = std::nullopt);

// The occurrences of one event in [from, until), in time order.
std::vector<AgendaEntry> eventAgenda(const ORVItem& event, ce::FileTime from, ce::FileTime until);

}  // namespace orlavo::cli
