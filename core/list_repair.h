// What the editor does to its freshly loaded event list before it shows it: identifiers shared by
// two events are made unique, and outdated events go when the user asked for that.
#pragma once

#include <cstddef>

#include "core/storage_list.h"
#include "platform/base/time.h"

namespace orlavo {

// Walks the events in list order; an event whose uid (not 0) an earlier event already holds is
// given the list's free identifier (StorageList::renumber). True when any event was renumbered.
bool repairDuplicateUids(StorageList& list);

// Removes every event that is outdated at `now` (isOutdated); how many were removed.
std::size_t removeOutdated(StorageList& list, ce::FileTime now);

}  // namespace orlavo
