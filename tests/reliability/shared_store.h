// The stores that the reliability tests and their child processes build and check, so that both
// sides agree on every byte without talking to each other.
//
// - The shared store of the concurrency run: four runner events (uids 101..104), each written back
//   by its own runner, and two records for each of four savers (uids 201 + 10 * saver + slot),
//   which each saver rewrites with a new generation on every save. Both records of a saver always
//   carry the same generation, and their texts change length with it, so a store mixed of two
//   saves, or cut, does not pass the check.
// - The generation stores of the killed-saver rounds: generation g is five records whose order,
//   texts and lengths all depend on g, so the bytes on disk name exactly one generation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_store.h"
#include "core/orv_item.h"
#include "core/orv_list.h"

namespace orlavo::reliability {

inline constexpr std::u16string_view kProductFolder = u"\\Program Files\\Orlavo\\";
inline constexpr std::u16string_view kStoreDevicePath = u"\\Program Files\\Orlavo\\storage.dat";
inline constexpr std::u16string_view kEngineDevicePath = u"\\Program Files\\Orlavo\\Orlavo.dll";
inline constexpr std::u16string_view kRunnerDevicePath = u"\\Program Files\\Orlavo\\OrlavoUtil.exe";
// The engine's change event for the product folder "Orlavo".
inline constexpr std::u16string_view kChangeEventName = u"OrlavoPluginChangeEvent";

inline constexpr int kSavers = 4;
inline constexpr int kRunners = 4;
inline constexpr int kSaverSlots = 2;
inline constexpr std::size_t kSharedStoreRecords = kRunners + kSavers * kSaverSlots;

std::uint32_t runnerUid(int runner);
std::uint32_t saverUid(int saver, int slot);

// A runner's event as the store starts with it, run state cleared. Enabled, of a different
// occurrence type per runner, with its times fixed (no clock is read).
ORVItem runnerEvent(int runner);
// A saver's record of one generation: a disabled SMS event whose text names saver, slot and
// generation and is padded to a length that changes with the generation.
ORVItem saverRecord(int saver, int slot, std::uint32_t generation);
// Every runner event and every saver record of generation 0.
std::vector<ORVItem> sharedStore();

// The generation that a saver's records carry; nullopt when its slot 0 record is missing or its
// text is not one of saverRecord's.
std::optional<std::uint32_t> saverGeneration(const std::vector<ORVItem>& records, int saver);

// nullopt when the records are exactly a shared store: every uid once, each runner event as
// runnerEvent() apart from its run state, each saver's two records those of one generation.
// Otherwise what is wrong, in one line.
std::optional<std::string> checkSharedStore(const std::vector<ORVItem>& records);

// The records of a list, and the engine's records read back as full records (their opaque action
// blocks parsed as the editor would), for checkSharedStore.
std::vector<ORVItem> recordsOf(const ORVList& list);
std::optional<std::vector<ORVItem>> recordsOf(const std::vector<EngineItem>& engineItems);

// Generation g of the killed-saver rounds, and the exact bytes a save of it writes.
std::vector<ORVItem> generationStore(std::uint32_t generation);
std::vector<std::uint8_t> generationBytes(std::uint32_t generation);
// The generation whose bytes these are exactly; nullopt for anything else.
std::optional<std::uint32_t> generationOfBytes(const std::vector<std::uint8_t>& bytes);
// The generation of a loaded list, from its first record's text (the saver reads it so).
std::optional<std::uint32_t> generationOfList(const ORVList& list);

// Fills a list with the records (uids kept).
void fillList(ORVList& list, const std::vector<ORVItem>& records);

}  // namespace orlavo::reliability
