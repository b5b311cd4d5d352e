// The commands that change one event of a device, "<name> --device DIR --uid N".
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "cli/store_change.h"
#include "core/orv_item.h"

namespace orlavo::cli {

// Changes the event in its list (which also owns it); `now` is the device's local time.
using EventChange =
    std::function<Edit(ORVList& list, ORVItem& event, ce::FileTime now, std::string& error)>;

// Adds the command; its callback finds the event by uid under the store's file mutex and runs
// `change` on it, then saves and re-arms (store_change.h).
// What the command says when it is done, about "event N": `changed` when it changed the event (also
// when the engine could not be re-armed), `unchanged` when the event was so already.
struct EventChangeWords {
    std::string changed;
    std::string unchanged;
};
void addEventCommand(CLI::App& app, int& exitCode, const std::string& name,
                     const std::string& description, EventChange change, EventChangeWords words);

// Adds --store to a changing command only to say that changes go through a device.
CLI::Option* addRefusedStoreOption(CLI::App& cmd, std::string& storeFile);

// The one line that --store on a changing command gets.
inline constexpr const char* kChangesNeedDevice =
    "changes go only through a device, under its store's file lock: use --device DIR";

}  // namespace orlavo::cli
