// orlavoctl active (--store FILE | --device DIR) [--at T] [--wide] [--json]: the engine's active
// set, each enabled event's next occurrence after T + 1 tick, in firing order, over the store as
// the engine's own reader takes it.
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/at_option.h"
#include "cli/cli_output.h"
#include "cli/event_rows.h"
#include "cli/record_json.h"
#include "cli/store_source.h"
#include "cli/time_text.h"
#include "engine/active_set.h"

namespace orlavo::cli {

namespace {

struct ActiveOptions {
    StoreOptions store;
    AtOption at;
    bool json = false;
    bool wide = false;
};

int runActive(const ActiveOptions& options) {
    std::string error;
    if (!checkAtOption(options.at, error)) return fail(error);
    // The engine's own reader, not the editor's: the two differ on odd stores (another magic, an
    // action layer of length 0), and this is the set the engine arms.
    auto loaded = loadEngineView(options.store, error);
    if (!loaded) return fail(error);

    // The engine arms for the time just after now, so that an event due this very tick has gone.
    const ce::FileTime reference = atOrNow(options.at, loaded->now()) + 1;
    std::vector<const StorageItem*> events;
    for (const EngineItem& event : loaded->events) events.push_back(&event);
    const ActiveSet set = computeActiveSet(events, reference);

    if (options.json) {
        Json document = Json::object();
        document["reference"] = reference;
        document["nearest"] = timeJson(set.nearest);
        document["nearestCount"] = set.nearestCount;
        Json entries = Json::array();
        for (const ActiveEntry& entry : set.entries) {
            Json item = Json::object();
            item["uid"] = entry.uid;
            item["next"] = timeJson(entry.next);
            entries.push_back(std::move(item));
        }
        document["events"] = std::move(entries);
        printJson(document);
        return kExitOk;
    }

    std::string text = "Reference: " + formatTime(reference) + " (+1 tick)\n";
    if (set.entries.empty()) {
        text += "No active events.\n";
    } else {
        text += "Nearest:   " + formatTime(set.nearest) + " (" + std::to_string(set.nearestCount) +
                (set.nearestCount == 1 ? " event)\n" : " events)\n");
        EventRows rows(loaded->device ? &*loaded->device : nullptr, reference, options.wide);
        for (const ActiveEntry& entry : set.entries) {
            const auto& event = static_cast<const EngineItem&>(*entry.item);
            if (auto decoded = editorView(event)) {
                rows.add(*decoded, entry.next);
            } else {
                rows.addUnreadable(event, entry.next);
            }
        }
        text += rows.render(stdoutStyle());
    }
    std::fputs(text.c_str(), stdout);
    return kExitOk;
}

}  // namespace

void addActiveCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "active",
        "The active set: each enabled event's next occurrence after T + 1 tick, in the "
        "engine's order (time, then uid), from the store as the engine reads it");
    auto options = std::make_shared<ActiveOptions>();
    addStoreOptions(*cmd, options->store);
    addAtOption(*cmd, options->at);
    cmd->add_flag("--json", options->json,
                  "{\"reference\": R, \"nearest\": t|null, \"nearestCount\": n, \"events\": "
                  "[{\"uid\": u, \"next\": t}, ...]}");
    cmd->add_flag("--wide", options->wide,
                  "Every field whole, the SMS text in full, however wide the terminal");
    cmd->callback([options, &exitCode] { exitCode = runActive(*options); });
}

}  // namespace orlavo::cli
