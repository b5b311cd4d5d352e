// orlavoctl list (--store FILE | --device DIR) [--wide] [--json]: every event in store order.
#include <cstdio>
#include <memory>

#include "cli/cli_output.h"
#include "cli/event_rows.h"
#include "cli/record_json.h"
#include "cli/store_source.h"
#include "core/byte_io.h"

namespace orlavo::cli {

namespace {

struct ListOptions {
    StoreOptions store;
    bool json = false;
    bool wide = false;
};

void printJson(const ORVList& list) {
    JsonArrayPrinter events;
    for (const ORVItem& event : list) events.add(recordJson(event));
    events.finish();
}

// The store's records printed from its bytes one at a time: a large store never lies in memory as
// a list, which costs several times its size.
int printJson(const StoreSnapshot& snapshot) {
    ORVList reader;
    reader.setPath(snapshot.file);
    // A record stored without a uid is given one by a list load, from the records before it. That
    // rare store is loaded whole and printed as the list; the first pass only looks for one.
    bool withoutUid = false;
    MemoryReader looked(snapshot.bytes);
    const auto read = reader.readEach(looked, [&](const ORVItem& event) {
        if (event.uid == 0) withoutUid = true;
    });
    if (!read) return fail(read.error().message());
    if (withoutUid) {
        ORVList list;
        list.setPath(snapshot.file);
        MemoryReader in(snapshot.bytes);
        const auto loaded = list.load(in);
        if (!loaded) return fail(loaded.error().message());
        warnAboutUnreadBytes(snapshot.bytes.size(), *loaded);
        printJson(list);
        return kExitOk;
    }
    // Warned of before the output, as when the store is loaded first.
    warnAboutUnreadBytes(snapshot.bytes.size(), *read);
    JsonArrayPrinter events;
    MemoryReader in(snapshot.bytes);
    (void)reader.readEach(in, [&](const ORVItem& event) { events.add(recordJson(event)); });
    events.finish();
    return kExitOk;
}

int runList(const ListOptions& options) {
    std::string error;
    if (options.json) {
        const auto snapshot = snapshotStore(options.store, error);
        if (!snapshot) return fail(error);
        if (!snapshot->loaded) return printJson(*snapshot);
        printJson(*snapshot->loaded->list);
        return kExitOk;
    }
    auto loaded = loadStore(options.store, error);
    if (!loaded) return fail(error);
    const ORVList& list = *loaded->list;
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
