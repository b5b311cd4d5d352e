// Where the editor's changes go: the whole store written under its file lock, the engine asked to
// re-arm, the store file deleted when no event is left. An interface, so that the list's commands
// can be tested without a device.
#pragma once

#include <memory>
#include <optional>

#include "core/editor_engine.h"
#include "core/locked_store.h"
#include "core/shared_event_list.h"
#include "platform/base/result.h"

namespace orlavo::editor {

class StoreBackend {
  public:
    virtual ~StoreBackend() = default;
    // Writes the whole list under the store's file lock.
    [[nodiscard]] virtual ce::Status save(const SharedEventList::Access& access) = 0;
    virtual void calculateEvents() = 0;
    // Deletes the store file; false when it could not be deleted (a missing file is deleted).
    virtual bool deleteStore() = 0;
};

// The device's store and engine. The engine may be absent (then nothing is re-armed).
class DeviceStoreBackend final : public StoreBackend {
  public:
    DeviceStoreBackend(const LockedStore& store, const EditorEngine* engine)
        : store_(store), engine_(engine) {}

    ce::Status save(const SharedEventList::Access& access) override;
    void calculateEvents() override;
    bool deleteStore() override;

  private:
    const LockedStore& store_;
    const EditorEngine* engine_;
};

}  // namespace orlavo::editor
