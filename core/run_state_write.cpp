#include "core/run_state_write.h"

#include <fcntl.h>

#include <memory>
#include <new>

#include "core/file_io.h"
#include "core/unique_fd.h"
#include "platform/base/regular_file.h"

namespace orlavo {

namespace {

void copyRunState(const StorageItem& from, StorageItem& to) {
    to.skipNext = from.skipNext;
    to.snoozeTime = from.snoozeTime;
    to.snoozeSpare = from.snoozeSpare;
    to.snoozeCount = from.snoozeCount;
}

// A fresh list of the store as it is now; a load that fails leaves it with what it could read.
std::unique_ptr<ORVList> freshList(const LockedStore& store) {
    try {
        auto list = std::make_unique<ORVList>();
        (void)store.loadWithConversion(*list);
        return list;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Writes the four fields of the block at `offset` of the open store, each on its own, so that a
// failure names the field and what came before it is in the file.
WriteBackResult writeBlock(UniqueFd fd, std::uint64_t offset, const StorageItem& event,
                           std::uint64_t failAtWrite) {
    FileWriter out(std::move(fd));
    out.failAtWrite(failAtWrite);
    if (!out.seek(offset) || !out.writeLe(event.skipNext) || !out.flush()) {
        return WriteBackResult::kSkipNextFailed;
    }
    if (!out.writeLe(event.snoozeTime) || !out.flush()) return WriteBackResult::kSnoozeTimeFailed;
    if (!out.writeLe(event.snoozeSpare) || !out.flush()) {
        return WriteBackResult::kSnoozeSpareFailed;
    }
    if (!out.writeLe(event.snoozeCount) || !out.flush()) {
        return WriteBackResult::kSnoozeCountFailed;
    }
    return WriteBackResult::kWritten;
}

// Existing file only: a store that vanished is not created again as 18 stray bytes.
UniqueFd openForWriteBack(const LockedStore& store) {
    return ce::openRegularFile(store.store().hostPath(), O_WRONLY);
}

}  // namespace

WriteBackResult writeRunState(const LockedStore& store, const StorageItem& event,
                              std::uint64_t failAtWrite) {
    const auto fresh = freshList(store);
    if (!fresh) return WriteBackResult::kNoList;
    const StorageItem* record = fresh->find(event.uid);
    if (record == nullptr) return WriteBackResult::kNotFound;

    UniqueFd fd = openForWriteBack(store);
    if (!fd) return WriteBackResult::kOpenFailed;
    return writeBlock(std::move(fd), record->runStateOffset, event, failAtWrite);
}

WriteBackResult writeRunState(const LockedStore& store, const StorageItem& event,
                              const LoadedStoreFile& loaded, std::uint64_t failAtWrite) {
    UniqueFd fd = openForWriteBack(store);
    if (fd && loaded.sameAs(fd.get())) {
        return writeBlock(std::move(fd), event.runStateOffset, event, failAtWrite);
    }
    // Replaced or changed since that load (or gone): where the block lies is read again.
    return writeRunState(store, event, failAtWrite);
}

bool refreshRunState(const LockedStore& store, ORVList& list, std::uint32_t uid) {
    const auto fresh = freshList(store);
    if (!fresh) return false;
    const StorageItem* from = fresh->find(uid);
    StorageItem* to = list.find(uid);
    if (from == nullptr || to == nullptr) return false;
    copyRunState(*from, *to);
    return true;
}

}  // namespace orlavo
