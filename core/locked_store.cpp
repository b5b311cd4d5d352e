#include "core/locked_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <new>
#include <utility>

#include "core/file_io.h"
#include "core/store_format.h"
#include "core/unique_fd.h"
#include "platform/base/regular_file.h"

namespace orlavo {

LockedStore::LockedStore(StoreIdentity store, ce::Device& device, std::uint32_t lockTimeoutMs)
    : store_(std::move(store)), device_(&device), lockTimeoutMs_(lockTimeoutMs) {}

ce::FileTime LockedStore::now() const {
    return device_->clock().localNow();
}

FileLock LockedStore::createLock() const {
    FileLock lock;
    (void)lock.create(store_);  // a lock without a handle fails its wait, which callers check
    return lock;
}

bool LockedStore::lockedLoad(ORVList& list) const {
    FileLock lock = createLock();
    if (lock.wait(lockTimeoutMs_) != LockWait::kAcquired) return false;
    return loadWithConversion(list);
}

bool LockedStore::lockedSave(StorageList& list) const {
    FileLock lock = createLock();
    if (lock.wait(lockTimeoutMs_) != LockWait::kAcquired) return false;
    list.setPath(store_.hostPath());
    return list.save();
}

bool LockedStore::loadWithConversion(ORVList& list) const {
    if (!list.empty()) return false;
    list.setPath(store_.hostPath());
    std::optional<StoreHeader> header;
    if (auto in = FileReader::open(store_.hostPath())) header = StorageList::readHeader(*in);
    if (!header || header->magic != list.fileMagic()) return false;
    if (header->formatVersion != list.formatVersion() &&
        header->formatVersion == kOldFormatVersion) {
        if (!convert(list)) return false;
        list.clear();
    }
    // The normal load refuses every format but the current one.
    return list.load();
}

// Reads the whole 0x0103 store into a list of its own and saves that in the current format. The
// caller's list then loads the converted file like any other, so its next uid is what a normal
// load gives.
bool LockedStore::convert(ORVList& list) const {
    try {
        ORVList converted;
        {
            UniqueFd fd = ce::openRegularFile(store_.hostPath(), O_RDONLY);
            struct stat st {};
            if (!fd || ::fstat(fd.get(), &st) != 0) return false;
            const auto size = static_cast<std::uint64_t>(st.st_size);
            FileReader in(std::move(fd));
            const auto header = StorageList::readHeader(in);
            if (!header || header->formatVersion != kOldFormatVersion) return false;
            list.convertedStoreVersion = header->storeVersion;

            // The old layout has no repeat block: every N weeks or days becomes every one, counted
            // from now.
            const ce::FileTime conversionTime = now();
            for (;;) {
                auto record = converted.createItem();
                record->repeatWeeks = 1;
                record->repeatDays = 1;
                record->startDate = conversionTime;
                // Unlike a normal load, a damaged record (or none at all) fails the whole
                // conversion: saving what came before it would drop the rest of the store.
                if (!record->read(in, RecordLayout::kFormat0103) || in.error()) return false;
                if (converted.append(std::move(record)) == nullptr) return false;
                if (in.position() == size) break;
            }
        }
        return lockedSave(converted);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace orlavo
