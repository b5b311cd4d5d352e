/*
 * Carries out one change to a device's store. It resolves and opens the device, finds the store
 * and checks the product folder. editAndSave then loads, edits and saves while holding the store's
 * file lock. Only a completed save, made after that lock is released, leads to asking the engine
 * to re-arm. Each failing step prints its reason and returns an exit code.
 */
#include "cli/store_change.h"

#include "cli/cli_output.h"
#include "cli/engine_rearm.h"
#include "cli/store_check.h"
#include "cli/store_source.h"
#include "core/file_lock.h"
#include "core/locked_store.h"
#include "platform/files/device_files.h"

namespace orlavo::cli {

namespace {

// The part of a change that runs under the file mutex; `saved` tells whether the store was
// written.
int editAndSave(ce::Device& device, const StoreIdentity& identity, const StoreEdit& edit,
                bool& saved) {
    std::string error;
    const LockedStore store(identity, device);
    FileLock lock = store.createLock();
    // The wait is bounded by the store's own timeout. On any result other than acquired, the store
    // is never read.
    if (const LockWait wait = lock.wait(store.lockTimeoutMs()); wait != LockWait::kAcquired) {
        return fail(lockWaitError(wait, identity.hostPath(), store.lockTimeoutMs()).message() +
                    "; nothing changed");
    }
    ORVList list;
    const auto read = loadHeldStore(store, list, error);
    if (!read) return fail(error);
    // A partly readable store is refused before the edit runs, with the unread byte count filled
    // into the message.
    if (const auto message = unreadMessage(identity.hostPath(), *read,
                                           "not changing the store, which would drop %")) {
        return fail(*message);
    }
    // The edit sees the device's local time, read once. kUnchanged returns success without saving,
    // so saved stays false and no re-arm follows.
    switch (edit(device, device.clock().localNow(), list, error)) {
        case Edit::kFailed:
            return fail(error);
        case Edit::kUnchanged:
            return kExitOk;
        case Edit::kChanged:
            break;
    }
    if (const ce::Status saved = store.lockedSave(list); !saved) {
        return fail("cannot save the store " + saved.error().message() + "; nothing changed");
    }
    saved = true;
    if (list.empty()) {
        std::error_code ec;
        // A failed removal is only recorded in ec, because the save itself has already succeeded.
        std::filesystem::remove(identity.hostPath(), ec);  // an empty saved store means the same
    }
    return kExitOk;
}

}  // namespace

int changeDeviceStore(const std::string& deviceDir, const StoreEdit& edit) {
    const std::string dir = deviceDir.empty() ? deviceFromEnvironment() : deviceDir;
    if (dir.empty()) {
        fail("--device DIR is required (or set CE_DEVICE)");
        return kExitUsage;
    }
    std::string error;
    auto device = openDevice(dir, error);
    if (!device) return fail(error);
    const auto identity = deviceStore(device->root(), error);
    if (!identity) return fail(error);
    const auto folder = ce::fileAttributes(device->root(), kProductFolder);
    if (!folder || (*folder & ce::kFileAttributeDirectory) == 0) {
        return fail("Orlavo is not installed on the device " + device->root().root().string() +
                    " (it has no \\Program Files\\Orlavo); install it with: cedevice install " +
                    device->root().root().string());
    }

    bool saved = false;
    const int result = editAndSave(*device, *identity, edit, saved);
    // A failure, or an edit that saved nothing, returns its code directly and skips the re-arm.
    if (result != kExitOk || !saved) return result;
    // The file mutex is released by now: the engine's worker takes it for its recalculation.
    if (!rearmEngine(*device, error)) {
        fail("the change is saved, but " + error + ": nothing is re-armed");
        return kExitNotArmed;
    }
    return kExitOk;
}

}  // namespace orlavo::cli
