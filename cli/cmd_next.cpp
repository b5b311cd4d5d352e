// orlavoctl next (--store FILE | --device DIR) --uid N [--at T] [--count K] [--json]: when one
// event occurs next as the event list shows it, and the occurrences after that.
#include <cstdio>
#include <memory>

#include "cli/at_option.h"
#include "cli/cli_output.h"
#include "cli/event_rows.h"
#include "cli/event_words.h"
#include "cli/option_values.h"
#include "cli/record_json.h"
#include "cli/store_source.h"
#include "cli/time_text.h"
#include "engine/following_occurrences.h"

namespace orlavo::cli {

namespace {

// More would only be a way to make the tool run for long.
constexpr std::int32_t kMaxCount = 100'000;

struct NextOptions {
    StoreOptions store;
    std::string uid;
    AtOption at;
    std::string count = "1";
    bool json = false;
};

int runNext(const NextOptions& options) {
    const auto uid = parseUid(options.uid);
    if (!uid)
        return fail("--uid takes an event identifier (1 or more), not \"" + options.uid + "\"");
    const auto count = parseNumber(options.count, 1, kMaxCount);
    if (!count) return fail("--count takes 1 to 100000, not \"" + options.count + "\"");
    std::string error;
    if (!checkAtOption(options.at, error)) return fail(error);
    auto loaded = loadStore(options.store, error);
    if (!loaded) return fail(error);
    const ORVItem* event = loaded->list->find(*uid);
    if (event == nullptr) return fail("the store has no event with uid " + options.uid);

    const ce::FileTime at = atOrNow(options.at, loaded->now());
    const auto times = followingOccurrences(*event, at, static_cast<std::size_t>(*count));
    if (options.json) {
        Json document = Json::object();
        document["uid"] = *uid;
        Json next = Json::array();
        for (const ce::FileTime time : times) next.push_back(timeJson(time));
        document["next"] = std::move(next);
        printJson(document);
        return kExitOk;
    }
    std::string text = "Event " + std::to_string(*uid) + " (" + stateWords(*event) +
                       "): " + scheduleWords(*event) + "; " + actionWords(*event) + "\n";
    if (ruleHasNoOccurrence(*event, at)) {
        // The engine still answers the stored time for such an event; it is not a next run.
        text += "No occurrence: the rule gives no date in the months it searches after " +
                formatTime(at) + " (stored time " + formatTime(event->eventTime) + ")\n";
    } else {
        for (const ce::FileTime time : times) text += formatTime(time) + "\n";
    }
    std::fputs(text.c_str(), stdout);
    return kExitOk;
}

}  // namespace

void addNextCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "next",
        "When one event occurs next (skip and snooze honoured), then its following "
        "occurrences");
    auto options = std::make_shared<NextOptions>();
    addStoreOptions(*cmd, options->store);
    cmd->add_option("--uid", options->uid, "The event's uid")->type_name("N")->required();
    addAtOption(*cmd, options->at);
    cmd->add_option("--count", options->count,
                    "K, how many times to give (1..100000, default 1); fewer when the event has "
                    "no more")
        ->type_name("K");
    cmd->add_flag("--json", options->json, "{\"uid\": N, \"next\": [t, ...]}");
    cmd->callback([options, &exitCode] { exitCode = runNext(*options); });
}

}  // namespace orlavo::cli
