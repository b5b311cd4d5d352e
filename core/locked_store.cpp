#include "core/locked_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <string>
#include <utility>

#include "core/file_io.h"
#include "core/performed_journal.h"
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

ce::Result<StoreRead> LockedStore::lockedLoad(ORVList& list) const {
    FileLock lock = createLock();
    if (const LockWait wait = lock.wait(lockTimeoutMs_); wait != LockWait::kAcquired) {
        return lockWaitError(wait, store_.hostPath(), lockTimeoutMs_);
    }
    return loadWithConversion(list);
}

ce::Status LockedStore::lockedSave(StorageList& list) const {
    FileLock lock = createLock();
    if (const LockWait wait = lock.wait(lockTimeoutMs_); wait != LockWait::kAcquired) {
        return lockWaitError(wait, store_.hostPath(), lockTimeoutMs_);
    }
    list.setPath(store_.hostPath());
    if (ce::Status saved = list.save(); !saved) return saved;
    // Removed events and changed schedules lose their entries; a failure here leaves entries that
    // the fingerprint check still tells apart from the new schedule.
    (void)pruneJournal(journalPathFor(store_.hostPath()), list);
    return {};
}

ce::Result<StoreRead> LockedStore::loadWithConversion(ORVList& list) const {
    const std::string what = store_.hostPath().string();
    if (!list.empty()) {
        return ce::Error::of(ce::Errc::Invalid, what, "the list already holds records");
    }
    list.setPath(store_.hostPath());
    std::optional<StoreHeader> header;
    {
        auto in = FileReader::open(store_.hostPath());
        if (!in) return in.error();
        header = StorageList::readHeader(*in);
        if (!header && in->error()) return ce::Error::io(what, in->readError(), "reading failed");
    }
    if (!header) return shortStoreHeader(what);
    if (header->magic != list.fileMagic()) return list.checkHeader(*header).error();
    if (header->formatVersion != list.formatVersion() &&
        header->formatVersion == kOldFormatVersion) {
        if (ce::Status converted = convert(list); !converted) return converted.error();
        list.clear();
    }
    // The normal load refuses every format but the current one.
    return list.load();
}

// Reads the whole 0x0103 store into a list of its own and saves that in the current format. The
// caller's list then loads the converted file like any other, so its next uid is what a normal
// load gives.
ce::Status LockedStore::convert(ORVList& list) const {
    const std::string what = store_.hostPath().string();
    // Unlike a normal load, a damaged record (or none at all) fails the whole conversion: saving
    // what came before it would drop the rest of the store.
    const auto notConverted = [&](ce::Error cause) {
        cause.detail = "not converted from the older format: " + cause.detail;
        return cause;
    };
    try {
        ORVList converted;
        {
            UniqueFd fd = ce::openRegularFile(store_.hostPath(), O_RDONLY);
            if (!fd) return ce::Error::io(what, errno, "cannot open");
            struct stat st {};
            if (::fstat(fd.get(), &st) != 0) {
                return ce::Error::io(what, errno, "cannot read its size");
            }
            const auto size = static_cast<std::uint64_t>(st.st_size);
            FileReader in(std::move(fd));
            const auto header = StorageList::readHeader(in);
            if (!header) return shortStoreHeader(what);
            if (header->formatVersion != kOldFormatVersion) return list.checkHeader(*header);
            list.convertedStoreVersion = header->storeVersion;

            // The old layout has no repeat block: every N weeks or days becomes every one, counted
            // from now.
            const ce::FileTime conversionTime = now();
            for (std::size_t number = 1;; ++number) {
                const std::uint64_t start = in.position();
                auto record = converted.createItem();
                record->repeatWeeks = 1;
                record->repeatDays = 1;
                record->startDate = conversionTime;
                ce::Status read = record->read(in, RecordLayout::kFormat0103);
                if (read && in.error()) read = ce::Error::io({}, in.readError(), "reading failed");
                if (read && converted.append(std::move(record)) == nullptr) {
                    read = recordRefused("it has no uid and every identifier is held");
                }
                if (!read) {
                    auto stop = recordStop(what, number, start, in, read.error());
                    return notConverted(
                        stop ? *stop : ce::Error::damaged(what, start, "it holds no record"));
                }
                if (in.position() == size) break;
            }
        }
        return lockedSave(converted);
    } catch (const std::bad_alloc&) {
        return ce::Error::io(what, ENOMEM, "no memory left to convert it from the older format");
    }
}

}  // namespace orlavo
