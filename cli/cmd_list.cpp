// orlavoctl list (--store FILE | --device DIR) [--json]: every event in store order.
#include <cstdio>
#include <memory>

#include "cli/cli_output.h"
#include "cli/event_words.h"
#include "cli/record_json.h"
#include "cli/store_source.h"
#include "cli/text_table.h"
#include "cli/time_text.h"
#include "engine/next_event_query.h"

namespace orlavo::cli {

namespace {

struct ListOptions {
    StoreOptions store;
    bool json = false;
};

int runList(const ListOptions& options) {
    std::string error;
    auto loaded = loadStore(options.store, error);
    if (!loaded) return fail(error);
    const ORVList& list = *loaded->list;

    if (options.json) {
        JsonArrayPrinter events;
        for (const ORVItem& event : list) events.add(recordJson(event));
        events.finish();
        return kExitOk;
    }
    if (list.empty()) {
        std::puts("No events.");
        return kExitOk;
    }
    const ce::FileTime now = loaded->now();
    TextTable table({"UID", "STATE", "NEXT", "SCHEDULE", "ACTION"});
    for (const ORVItem& event : list) {
        table.addRow({std::to_string(event.uid), stateWords(event),
                      formatTime(nextEventTime(&event, now)), scheduleWords(event),
                      actionWords(event)});
    }
    std::fputs(table.render().c_str(), stdout);
    return kExitOk;
}

}  // namespace

void addListCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("list", "Every event of the store, in store order");
    auto options = std::make_shared<ListOptions>();
    addStoreOptions(*cmd, options->store);
    cmd->add_flag("--json", options->json,
                  "An array of records with every field by its name (times as local FILETIME "
                  "integers, none and absent strings as null)");
    cmd->callback([options, &exitCode] { exitCode = runList(*options); });
}

}  // namespace orlavo::cli
