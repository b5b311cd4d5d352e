// The engine's reading of the store under the store's file mutex. The engine never writes or
// converts the store, and whatever keeps it from reading (the mutex not obtained in time, a missing
// file, a header it refuses) means an empty store to it; the result says which it was.
#pragma once

#include <cstdint>

#include "core/engine_store.h"
#include "core/store_identity.h"
#include "platform/base/result.h"

namespace orlavo {

// Takes the file mutex, reads the schedule layer of every record (action layers as opaque blocks,
// up to the first damaged record, where the read says it stopped), releases and closes the mutex.
// Fails with the cause: the mutex timed out or could not be had, or nothing of the store was read.
ce::Result<EngineStore> loadEngineStoreLocked(const StoreIdentity& store,
                                              std::uint32_t lockTimeoutMs = kFileLockTimeoutMs);

}  // namespace orlavo
