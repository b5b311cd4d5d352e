// The engine library "Orlavo.dll" as the runner binds it: loaded from the runner's folder at run
// time, with only CalculateEvents looked up. A missing library or entry is not an error: the
// re-arm calls are then skipped and the pass goes on.
#pragma once

#include <optional>
#include <string_view>

#include "engine/orlavo_engine_api.h"
#include "platform/device/device.h"
#include "platform/files/library.h"

namespace orlavo::runner {

class EngineBinding {
  public:
    EngineBinding() = default;
    EngineBinding(EngineBinding&&) = default;
    EngineBinding& operator=(EngineBinding&&) = default;
    EngineBinding(const EngineBinding&) = delete;
    EngineBinding& operator=(const EngineBinding&) = delete;

    // Loads the library at the device path (a library loaded before is freed first).
    void load(ce::Device& device, std::u16string_view enginePath);
    bool loaded() const { return library_.has_value(); }

    // Asks the engine to re-arm; false when the library or its entry is missing.
    bool calculateEvents() const;

    // Unloads the library and forgets the entry.
    void free();

  private:
    std::optional<ce::Library> library_;
    CalculateEventsFunction* calculate_ = nullptr;
};

// Load, CalculateEvents, free: the re-arm of the passes that perform nothing.
void rearmOnce(ce::Device& device, std::u16string_view enginePath);

}  // namespace orlavo::runner
