// orlavoctl list (--store FILE | --device DIR) [--wide] [--json]: every event in store order.
#include <cstdio>
#include <memory>

#include "cli/cli_output.h"
#include "cli/event_rows.h"
#include "cli/record_json.h"
#include "cli/store_source.h"

namespace orlavo::cli {

namespace {

struct ListOptions {
    StoreOptions store;
    bool json = false;
    bool wide = false;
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
    EventRows rows(loaded->device ? &*loaded->device : nullptr, loaded->now(), options.wide);
    for (const ORVItem& event : list) rows.add(event);
    std::fputs(rows.render(stdoutStyle()).c_str(), stdout);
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
    cmd->add_flag("--wide", options->wide,
                  "Every field whole, the SMS text in full, however wide the terminal");
    cmd->callback([options, &exitCode] { exitCode = runList(*options); });
}

}  // namespace orlavo::cli
