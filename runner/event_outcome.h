// What became of each event a scheduled pass handles, for the device's log (kind "event": uid,
// due, outcome, error), and the journal step that makes each occurrence run at most once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/locked_store.h"
#include "core/orv_item.h"
#include "platform/base/time.h"
#include "platform/device/device.h"

namespace orlavo::runner {

inline constexpr std::string_view kOutcomePerformed = "performed";
inline constexpr std::string_view kOutcomeSkipped = "skipped";
inline constexpr std::string_view kOutcomeStale = "stale";
inline constexpr std::string_view kOutcomeAlreadyPerformed = "already-performed";
inline constexpr std::string_view kOutcomeFailed = "failed";

// Appends one "event" entry to the device's log; `due` is the occurrence's local time.
void logEventOutcome(ce::Device& device, const ORVItem& event, ce::FileTime due,
                     std::string_view outcome, const std::optional<std::string>& error = {});

// Under the store's file mutex: drops from `due` the events whose occurrence at `occurrence` was
// taken on before (logged as already performed) and marks the others in the journal, before any
// of them is performed. When the journal cannot be read or written, or the mutex not obtained,
// none is performed: all are logged as failed with the cause and `due` is emptied.
void takeOccurrences(ce::Device& device, const LockedStore& store, ce::FileTime occurrence,
                     std::vector<ORVItem>& due);

}  // namespace orlavo::runner
