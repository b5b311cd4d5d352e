// The engine library "Orlavo.dll" as the editor binds it: loaded once from the editor's folder at
// start, with both CalculateEvents and GetNextEventTime looked up; the editor refuses to start
// without either. Kept loaded while the editor runs; unloaded when the binding goes.
#pragma once

#include <string_view>

#include "core/storage_item.h"
#include "engine/orlavo_engine_api.h"
#include "platform/base/result.h"
#include "platform/base/time.h"
#include "platform/files/device_root.h"
#include "platform/files/library.h"

namespace orlavo {

class EditorEngine {
  public:
    // Loads the library at the device path. Fails with the loader's cause, or NotFound naming the
    // export that the library lacks.
    static ce::Result<EditorEngine> load(const ce::DeviceRoot& device,
                                         std::u16string_view enginePath);

    EditorEngine(EditorEngine&&) noexcept = default;
    EditorEngine& operator=(EditorEngine&&) noexcept = default;
    EditorEngine(const EditorEngine&) = delete;
    EditorEngine& operator=(const EditorEngine&) = delete;

    // Asks the engine to re-arm; the editor never reads the answer.
    void calculateEvents() const;

    // The event's next occurrence as the engine reports it (0 when it has none to give).
    ce::FileTime nextEventTime(const StorageItem& event) const;

  private:
    EditorEngine(ce::Library library, CalculateEventsFunction* calculate,
                 GetNextEventTimeFunction* next)
        : library_(std::move(library)), calculate_(calculate), next_(next) {}

    ce::Library library_;
    CalculateEventsFunction* calculate_;
    GetNextEventTimeFunction* next_;
};

}  // namespace orlavo
