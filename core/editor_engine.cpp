/*
 * Binds the engine library: load opens it and looks up both exports, and the EditorEngine keeps
 * the library together with the two function pointers, so the pointers stay usable for as long as
 * it lives.
 */
#include "core/editor_engine.h"

#include <utility>

#include "platform/base/text.h"

namespace orlavo {

ce::Result<EditorEngine> EditorEngine::load(const ce::DeviceRoot& device,
                                            std::u16string_view enginePath) {
    auto library = ce::Library::load(device, enginePath);
    if (!library) return library.error();
    auto* calculate = library->function<CalculateEventsFunction>(kCalculateEventsExport);
    auto* next = library->function<GetNextEventTimeFunction>(kGetNextEventTimeExport);
    // When both exports are missing, the error names only the calculate export, since that one is
    // tested first.
    if (calculate == nullptr || next == nullptr) {
        return ce::Error::of(
            ce::Errc::NotFound, ce::toUtf8(enginePath),
            std::string("no export ") +
                (calculate == nullptr ? kCalculateEventsExport : kGetNextEventTimeExport));
    }
    return EditorEngine(std::move(*library), calculate, next);
}

void EditorEngine::calculateEvents() const {
    (void)calculate_();
}

ce::FileTime EditorEngine::nextEventTime(const StorageItem& event) const {
    return next_(&event);
}

}  // namespace orlavo
