// The exports of the engine library "Orlavo.dll". Editor, runner and tools load the library from
// their own folder at run time and look the exports up by name, with the function types below.
//
// Records cross as the shared in-memory record types of the core (StorageItem, EngineItem), so
// callers must be built against the same core headers as the library. Memory handed out by
// GetActiveEvents comes from the library and goes back with FreeActiveEvents, before the library
// is unloaded.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/engine_store.h"
#include "core/storage_item.h"

#define ORLAVO_ENGINE_EXPORT __attribute__((visibility("default")))

extern "C" {

// Asks the engine's worker thread for a recalculation and returns at once: non-zero when the
// request was posted, 0 without a worker. The result says nothing about the recalculation.
ORLAVO_ENGINE_EXPORT std::int32_t CalculateEvents();

// When the event occurs next as the event list shows it (skipped occurrences and pending snoozes
// honoured), at the device's current local time. Reads the schedule layer only; 0 for null.
ORLAVO_ENGINE_EXPORT std::uint64_t GetNextEventTime(const orlavo::StorageItem* event);

// The store's active set. Returns 1 without writing any out-parameter when the store is empty or
// unreadable, the product inactive or no event enabled (callers initialise them first).
// Otherwise writes `count` and `events` (an array of `count` entry pointers, then a null pointer)
// and, for a set that is not empty, `nearestCount`; returns 1 when count is above 0, else 0. Each
// entry is a copy of one event with its action block and its computed time in `nextOccurrence`.
// Returns 0 and writes nothing when an out-parameter is null or memory runs out.
ORLAVO_ENGINE_EXPORT std::int32_t GetActiveEvents(std::uint32_t* count, std::uint32_t* nearestCount,
                                                  orlavo::EngineItem*** events);

// Frees an array from GetActiveEvents with every entry in it; null does nothing.
ORLAVO_ENGINE_EXPORT void FreeActiveEvents(orlavo::EngineItem** events);

}  // extern "C"

namespace orlavo {

inline constexpr std::u16string_view kEngineLibraryName = u"Orlavo.dll";

inline constexpr const char* kCalculateEventsExport = "CalculateEvents";
inline constexpr const char* kGetNextEventTimeExport = "GetNextEventTime";
inline constexpr const char* kGetActiveEventsExport = "GetActiveEvents";
inline constexpr const char* kFreeActiveEventsExport = "FreeActiveEvents";

// For ce::Library::function<...>(name).
using CalculateEventsFunction = std::int32_t();
using GetNextEventTimeFunction = std::uint64_t(const StorageItem*);
using GetActiveEventsFunction = std::int32_t(std::uint32_t*, std::uint32_t*, EngineItem***);
using FreeActiveEventsFunction = void(EngineItem**);

}  // namespace orlavo
