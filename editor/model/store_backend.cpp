/*
 * Implements the store backend on the device by delegating to the locked store, the engine when
 * one is present, and the device file calls.
 */
#include "editor/model/store_backend.h"

#include "platform/files/device_files.h"

namespace orlavo::editor {

ce::Status DeviceStoreBackend::save(const SharedEventList::Access& access) {
    return SharedEventList::lockedSave(store_, access);
}

void DeviceStoreBackend::calculateEvents() {
    if (engine_ != nullptr) engine_->calculateEvents();
}

bool DeviceStoreBackend::deleteStore() {
    const auto& identity = store_.store();
    // A file that has no attributes does not exist, so it counts as already deleted.
    if (!ce::fileAttributes(identity.root(), identity.devicePath())) return true;
    return ce::deleteFile(identity.root(), identity.devicePath());
}

}  // namespace orlavo::editor
