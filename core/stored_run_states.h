// The run-state blocks of the store's records, read where a load of the store found them.
//
// The editor's change listener reads one block for every write-back a runner hands over, while
// that runner holds the store's file mutex and waits. Loading the whole store for each of them held
// every runner's mutex for the time of a whole load; here the first read loads the store once and
// keeps each record's block offset, and later reads take the 18 bytes at that offset as long as the
// store is still the file that was loaded (same device, inode and size: a save replaces the file,
// the runners' in-place write-backs change neither).
//
// Used by one thread; takes no lock (the runner holds the file mutex during the handshake).
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/loaded_store_file.h"
#include "core/shared_event_list.h"
#include "core/store_identity.h"

namespace orlavo {

class StoredRunStates {
  public:
    explicit StoredRunStates(StoreIdentity store) : store_(std::move(store)) {}

    // The run state of the event with that uid as the store holds it now; nullopt when the store
    // cannot be read or lacks the uid. Never converts the file.
    std::optional<RunState> read(std::uint32_t uid);

    // Whether the last read took its block at a known offset rather than loading the store.
    bool lastReadWasDirect() const { return lastDirect_; }

  private:
    std::optional<RunState> readAtOffset(int fd, std::uint32_t uid) const;
    std::optional<RunState> loadAndIndex(std::uint32_t uid);

    StoreIdentity store_;
    std::optional<LoadedStoreFile> file_;
    std::unordered_map<std::uint32_t, std::uint64_t> offsets_;
    bool lastDirect_ = false;
};

}  // namespace orlavo
