/*
 * Performs one event's run-state write-back under the store's file mutex, then tells a running
 * editor about it. writeRecalcNotify takes the mutex, writes the block and calls handOver.
 * handOver writes the uid to the sync file, signals the storage-changed event and waits for the
 * editor's answer, and the mutex is released only after that wait. dismissSkipNext clears the
 * snooze fields first and then goes the same way.
 */
#include "runner/write_back.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>

#include "core/file_lock.h"
#include "core/run_state_write.h"
#include "core/unique_fd.h"
#include "platform/files/device_path.h"
#include "platform/files/file_open.h"
#include "platform/ipc/named_event.h"

namespace orlavo::runner {

namespace {

// Writes the uid as 4 little-endian bytes into a file created anew.
bool writeSyncFile(const ce::DeviceRoot& device, std::u16string_view path, std::uint32_t uid) {
    UniqueFd fd = ce::openDeviceFile(device, path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!fd) return false;
    // The bytes are laid out little-endian by hand: uid 0x01020304 gives the bytes 04 03 02 01.
    const std::array<unsigned char, 4> bytes{
        static_cast<unsigned char>(uid), static_cast<unsigned char>(uid >> 8),
        static_cast<unsigned char>(uid >> 16), static_cast<unsigned char>(uid >> 24)};
    std::size_t done = 0;
    // A partial write continues from where it stopped and an interrupted call is retried; a write
    // of 0 bytes fails instead of looping.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    // The result of close counts, so an error reported only at close still fails the write.
    return fd.close();
}

}  // namespace

RunStateWriteBack::RunStateWriteBack(const LockedStore* store, std::u16string_view moduleFolder,
                                     bool testRun, std::uint32_t answerTimeoutMs,
                                     const LoadedStoreFile* loaded)
    : store_(store),
      loaded_(loaded),
      syncFile_(ce::joinPath(moduleFolder, kSyncFileName)),
      testRun_(testRun),
      answerTimeoutMs_(answerTimeoutMs) {}

bool RunStateWriteBack::writeRecalcNotify(const ORVItem& event) const {
    if (testRun_) return true;
    if (store_ == nullptr) return false;

    // The handle is opened once and kept; if the open fails, it is tried again at the next
    // write-back.
    if (!lock_.created()) lock_ = store_->createLock();
    if (!lock_.created() || lock_.wait(store_->lockTimeoutMs()) != LockWait::kAcquired) {
        return false;
    }
    // The file mutex is given back on leaving, after the editor's answer.
    struct Release {
        FileLock& lock;
        ~Release() { (void)lock.release(); }
    } release{lock_};
    const WriteBackResult written = loaded_ != nullptr ? writeRunState(*store_, event, *loaded_)
                                                       : writeRunState(*store_, event);
    if (written != WriteBackResult::kWritten) return false;
    return handOver(event.uid);
}

bool RunStateWriteBack::handOver(std::uint32_t uid) const {
    const ce::DeviceRoot& device = store_->store().root();
    // Without the listener's event no editor runs: nobody to tell, nothing to wait for.
    auto changed = ce::NamedEvent::open(device, kStorageChangedEvent);
    if (!changed) return true;
    auto answer = ce::NamedEvent::create(device, kNotifyContinueEvent);
    if (!answer) return true;
    // The uid is on disk before the editor is woken, so the editor can read which event changed.
    if (!writeSyncFile(device, syncFile_, uid)) return false;
    (void)changed->set();
    // An editor that hangs or dies costs at most this wait; the store is written already.
    (void)answer->wait(answerTimeoutMs_);
    return true;
}

bool RunStateWriteBack::dismissSkipNext(ORVItem& event) const {
    event.skipNext = 0;
    event.snoozeTime = 0;
    event.snoozeSpare = 0;
    event.snoozeCount = 0;
    return writeRecalcNotify(event);
}

}  // namespace orlavo::runner
