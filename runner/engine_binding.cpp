/*
 * Wraps the engine library's loading, its CalculateEvents entry and its unloading; rearmOnce runs
 * all three in a row on a temporary binding.
 */
#include "runner/engine_binding.h"

namespace orlavo::runner {

void EngineBinding::load(ce::Device& device, std::u16string_view enginePath) {
    // Frees any earlier library first, so a failed reload leaves no stale entry behind.
    free();
    library_ = ce::Library::load(device.root(), enginePath).toOptional();
    if (library_) calculate_ = library_->function<CalculateEventsFunction>(kCalculateEventsExport);
}

bool EngineBinding::calculateEvents() const {
    if (calculate_ == nullptr) return false;
    return calculate_() != 0;
}

void EngineBinding::free() {
    calculate_ = nullptr;
    library_.reset();
}

void rearmOnce(ce::Device& device, std::u16string_view enginePath) {
    EngineBinding engine;
    engine.load(device, enginePath);
    (void)engine.calculateEvents();
}

}  // namespace orlavo::runner
