// GetData: which events this pass performs. A scheduled start names them by "/ID=" and the time by
// "/T=", and they are read back from the store under its file mutex; a test run ("/TEST=" not
// empty) reads them from the editor's test-run file named by "/F=" and deletes that file.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/loaded_store_file.h"
#include "core/locked_store.h"
#include "core/orv_item.h"
#include "runner/runner_state.h"

namespace orlavo::runner {

// Sets state.testRun and state.eventTime and fills `due` in storage (or file) order, each event
// carrying the event time in its firedTime. False when nothing is to be performed: no test-run
// file (or one the runner must not touch), no readable event in it, an empty or unreadable store,
// or no stored event with a listed identifier. `store` may be null when the store cannot be named;
// a scheduled run then selects nothing. A scheduled run sets `loaded` (when not null) to the
// store file it read, whose offsets the events carry.
[[nodiscard]] bool getData(RunnerState& state, std::u16string_view commandLine,
                           const LockedStore* store, std::vector<ORVItem>& due,
                           std::optional<LoadedStoreFile>* loaded = nullptr);

}  // namespace orlavo::runner
