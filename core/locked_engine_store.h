// The engine's reading of the store under the store's file mutex. The engine never writes or
// converts the store, and whatever keeps it from reading (the mutex not obtained in time, a missing
// file, a header it refuses) means an empty store to it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/engine_store.h"
#include "core/store_identity.h"

namespace orlavo {

// Takes the file mutex, reads the schedule layer of every record (action layers as opaque blocks,
// up to the first damaged record), releases and closes the mutex.
std::vector<EngineItem> loadEngineStoreLocked(const StoreIdentity& store,
                                              std::uint32_t lockTimeoutMs = kFileLockTimeoutMs);

}  // namespace orlavo
