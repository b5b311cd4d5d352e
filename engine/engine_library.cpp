// The engine library's entry points: load and unload, and the exports of orlavo_engine_api.h.
//
// Process-wide state lives in a never-destroyed object: when a process ends without unloading
// the library, its worker thread may still be running while the process's static objects are torn
// down, and it must never find its own state destroyed under it.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "engine/active_events.h"
#include "engine/engine_identity.h"
#include "engine/engine_worker.h"
#include "engine/next_event_query.h"
#include "engine/orlavo_engine_api.h"
#include "platform/base/no_destructor.h"
#include "platform/device/device.h"
#include "platform/store/clock.h"

namespace orlavo {
namespace {

struct EngineLibrary {
    EngineLibrary(std::optional<EngineIdentity> id, std::optional<ce::Device> device)
        : identity(std::move(id)), queryDevice(std::move(device)) {}

    const std::optional<EngineIdentity> identity;
    std::optional<EngineWorker> worker;
    // The queries run on their callers' threads, often many times in a row (the event list sorts
    // by next occurrence), so they share one Device of their own, one call at a time, instead of
    // opening the database for every call. The worker has its own.
    std::mutex queryMutex;
    std::optional<ce::Device> queryDevice;
};

// The state lives on the heap and is only ever freed by the unload code, never by the
// destruction of static objects: a worker still busy while the process ends keeps using it, even
// after a late unload took this library's own memory away.
std::unique_ptr<EngineLibrary>& engineState() {
    static ce::NoDestructor<std::unique_ptr<EngineLibrary>> state;
    return *state;
}

EngineLibrary* engineLibrary() {
    return engineState().get();
}

// Set by an exit handler of this library. At process exit the exit handlers run before the
// libraries' unload code, so the unload code then knows the process is ending; at an explicit
// unload this library's unload code runs before its exit handlers.
std::atomic<bool> processExiting{false};

// Its destructor is that exit handler: a static object's destruction is always tied to the
// library that holds it. An exit handler from std::atexit is tied to it only when the C library's
// atexit is the one linked, and the thread sanitizer's run-time brings its own, which tied the
// handler to the process, so that it ran after the unload, in code no longer mapped.
struct ProcessExitMark {
    ~ProcessExitMark() { processExiting.store(true); }
};

// The device's local time; host time for a library that lies in no device. The caller holds the
// query mutex.
ce::FileTime deviceNow(EngineLibrary& library) {
    if (!library.identity || !library.queryDevice) return ce::hostLocalNow();
    return library.queryDevice->clock().passedLocalNow();
}

// The device of the library file that holds `address`; nullopt without one.
std::optional<ce::Device> ownDevice(const void* address) {
    return ce::Device::openModule(address).toOptional();
}

// Ends the worker once it is idle, waiting at most kExitIdleWaitMs for that; false when it is
// still busy then.
constexpr int kExitIdleWaitMs = 2000;
bool stopWorkerSoonIdle(EngineWorker& worker) {
    for (int waited = 0; waited < kExitIdleWaitMs; waited += 5) {
        if (worker.stopIfIdle()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return worker.stopIfIdle();
}

__attribute__((constructor)) void onLibraryLoad() {
    static ProcessExitMark exitMark;
    try {
        auto& state = engineState();
        const auto* self = reinterpret_cast<const void*>(&onLibraryLoad);
        auto identity = EngineIdentity::ofLoadedLibrary(self);
        auto queryDevice = identity ? ownDevice(self) : std::nullopt;
        state = std::make_unique<EngineLibrary>(std::move(identity), std::move(queryDevice));
        if (!state->identity) return;
        auto workerDevice = ownDevice(self);
        if (!workerDevice) return;
        state->worker.emplace(*state->identity, std::move(*workerDevice));
        if (!state->worker->start()) state->worker.reset();
    } catch (const std::bad_alloc&) {
        // Without a worker CalculateEvents answers 0; without any state the exports answer as
        // for a library outside a device.
    }
}

__attribute__((destructor)) void onLibraryUnload() {
    auto& state = engineState();
    if (!state) return;
    if (processExiting.load()) {
        // The process is ending and must not wait for a recalculation. An idle worker is ended
        // all the same, since that costs nothing; a busy one ends with the process, and its
        // state stays with it. A worker still starting up (the process ends right after loading
        // the library) is idle within moments and is waited for briefly: the library's code is
        // unmapped after this, and a thread still running in it would crash.
        if (state->worker && !stopWorkerSoonIdle(*state->worker)) return;
    } else if (state->worker) {
        // The quit message queues behind the requests already posted: a runner that unloads
        // right after CalculateEvents still gets its recalculation.
        (void)state->worker->stop(kWorkerStopTimeoutMs);
    }
    state.reset();
}

}  // namespace
}  // namespace orlavo

using orlavo::EngineItem;
using orlavo::engineLibrary;

extern "C" {

std::int32_t CalculateEvents() {
    orlavo::EngineLibrary* library = engineLibrary();
    const bool posted =
        library != nullptr && library->worker && library->worker->requestRecalculation();
    std::this_thread::yield();
    return posted ? 1 : 0;
}

std::uint64_t GetNextEventTime(const orlavo::StorageItem* event) {
    if (event == nullptr) return 0;
    orlavo::EngineLibrary* library = engineLibrary();
    if (library == nullptr) return orlavo::nextEventTime(event, ce::hostLocalNow());
    std::unique_lock lock(library->queryMutex);
    const ce::FileTime now = orlavo::deviceNow(*library);
    lock.unlock();
    return orlavo::nextEventTime(event, now);
}

std::int32_t GetActiveEvents(std::uint32_t* count, std::uint32_t* nearestCount,
                             EngineItem*** events) {
    if (count == nullptr || nearestCount == nullptr || events == nullptr) return 0;
    orlavo::EngineLibrary* library = engineLibrary();
    // Without an identity there is no store to read: an empty store.
    if (library == nullptr || !library->identity || !library->queryDevice) return 1;
    try {
        std::unique_lock lock(library->queryMutex);
        auto answer = orlavo::queryActiveEvents(*library->identity, *library->queryDevice,
                                                orlavo::deviceNow(*library));
        lock.unlock();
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
