// Events described in words for readable output: what is done, when it recurs, and its state.
// They follow what the editor's list rows show, in plain English: the CLI carries no language file.
#pragma once

#include <string>

#include "core/engine_store.h"
#include "core/orv_item.h"
#include "core/storage_item.h"

namespace orlavo::cli {

// "weekly on Mon, Fri at 09:00", "every 3 days at 09:15:30 from 2009-04-10", "monthly on the
// fourth Tue at 09:00 (Apr)", ...
std::string scheduleWords(const StorageItem& event);

// "SMS to 123;456", "call forwarding on (no reply after 20 s) to 123", "Bluetooth discoverable",
// "run prog.exe", ...
std::string actionWords(const ORVItem& event);

// actionWords with an SMS's whole text: `SMS to 123: "Hello"`.
std::string actionWithText(const ORVItem& event);

// The same for an event as the engine holds it, its action layer decoded from the record's action
// block; "?" when the block is not an action layer the editor could read.
std::string actionWords(const EngineItem& event);

// "on" or "off", with ", skip next" and ", snoozed N times" when they apply.
std::string stateWords(const StorageItem& event);

// The names of the set bits of a weekday mask (bit 0 Monday) or a month mask (bit 0 January),
// joined with ", ".
std::string weekdayMaskWords(std::uint32_t mask);
std::string monthMaskWords(std::uint32_t mask);

}  // namespace orlavo::cli
