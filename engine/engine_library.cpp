// The engine library's entry points: load and unload, and the exports of orlavo_engine_api.h.
//
// Process-wide state lives in a never-destroyed object: when a process ends without unloading
// the library, its worker thread may still be running while the process's static objects are torn
// down, and it must never find its own state destroyed under it.
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <thread>

#include "engine/active_events.h"
#include "engine/engine_identity.h"
#include "engine/engine_worker.h"
#include "engine/next_event_query.h"
#include "engine/orlavo_engine_api.h"
#include "platform/clock.h"
#include "platform/no_destructor.h"

namespace orlavo {
namespace {

struct EngineLibrary {
    std::optional<EngineIdentity> identity;
    std::optional<EngineWorker> worker;
};

EngineLibrary& engineLibrary() {
    static ce::NoDestructor<EngineLibrary> instance;
    return *instance;
}

// Set by an exit handler of this library. At process exit the exit handlers run before the
// libraries' unload code, so the unload code then knows the process is ending and leaves the
// worker alone; at an explicit unload this library's unload code runs before its exit handlers.
std::atomic<bool> processExiting{false};

void onProcessExit() {
    processExiting.store(true);
}

const ce::DeviceRoot* engineDevice() {
    const auto& identity = engineLibrary().identity;
    return identity ? &identity->root() : nullptr;
}

__attribute__((constructor)) void onLibraryLoad() {
    (void)std::atexit(onProcessExit);
    try {
        EngineLibrary& library = engineLibrary();
        library.identity =
            EngineIdentity::ofLoadedLibrary(reinterpret_cast<const void*>(&onLibraryLoad));
        if (!library.identity) return;
        library.worker.emplace(*library.identity);
        if (!library.worker->start()) library.worker.reset();
    } catch (const std::bad_alloc&) {
        // Without a worker CalculateEvents answers 0; the queries still work.
    }
}

__attribute__((destructor)) void onLibraryUnload() {
    if (processExiting.load()) return;
    EngineLibrary& library = engineLibrary();
    // The quit message queues behind the requests already posted: a runner that unloads right
    // after CalculateEvents still gets its recalculation.
    if (library.worker) {
        (void)library.worker->stop(kWorkerStopTimeoutMs);
        library.worker.reset();
    }
    // The library's memory goes with it; what its state holds on the heap must go now.
    library.identity.reset();
}

}  // namespace
}  // namespace orlavo

using orlavo::EngineItem;
using orlavo::engineLibrary;

extern "C" {

std::int32_t CalculateEvents() {
    auto& worker = engineLibrary().worker;
    const bool posted = worker && worker->requestRecalculation();
    std::this_thread::yield();
    return posted ? 1 : 0;
}

std::uint64_t GetNextEventTime(const orlavo::StorageItem* event) {
    if (event == nullptr) return 0;
    return orlavo::nextEventTime(event, ce::localNow(orlavo::engineDevice()));
}

std::int32_t GetActiveEvents(std::uint32_t* count, std::uint32_t* nearestCount,
                             EngineItem*** events) {
    if (count == nullptr || nearestCount == nullptr || events == nullptr) return 0;
    const auto& identity = engineLibrary().identity;
    // Without an identity there is no store to read: an empty store.
    if (!identity) return 1;
    try {
        auto answer = orlavo::queryActiveEvents(*identity, ce::localNow(&identity->root()));
        if (!answer) return 1;
        const auto size = static_cast<std::uint32_t>(answer->entries.size());
        EngineItem** array = orlavo::releaseActiveEventArray(std::move(answer->entries));
        *count = size;
        if (answer->nearestCount) *nearestCount = *answer->nearestCount;
        *events = array;
        return size > 0 ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void FreeActiveEvents(EngineItem** events) {
    orlavo::freeActiveEventArray(events);
}

}  // extern "C"
