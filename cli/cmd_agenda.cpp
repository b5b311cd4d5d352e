// orlavoctl agenda (--store FILE | --device DIR) [--from T] [--days N] [--uid N] [--wide] [--json]:
// what the phone will do in the coming days, every occurrence of every enabled event in time order.
#include <cstdio>
#include <memory>

#include "cli/agenda.h"
#include "cli/cli_output.h"
#include "cli/event_rows.h"
#include "cli/event_words.h"
#include "cli/option_values.h"
#include "cli/record_json.h"
#include "cli/store_source.h"
#include "cli/text_table.h"
#include "cli/time_text.h"

namespace orlavo::cli {

namespace {

// The position of WHAT in the four table headers. The same index is passed to render and compared
// in the cell painter.
constexpr std::size_t kWhatColumn = 3;

// days is kept as text with "7" as its default and parsed in runAgenda, so a bad value gets this
// command's own message. The two Option pointers tell whether --from and --uid were given at all.
struct AgendaOptions {
    StoreOptions store;
    std::string from;
    CLI::Option* fromOption = nullptr;
    std::string days = "7";
    std::string uid;
    CLI::Option* uidOption = nullptr;
    bool wide = false;
    bool json = false;
};

// JSON output is written before the empty check in runAgenda, so this also runs with no entries.
// The skipped flag is a field here rather than a "skipped:" prefix.
void printAgendaJson(const std::vector<AgendaEntry>& entries) {
    JsonArrayPrinter array;
    for (const AgendaEntry& entry : entries) {
        Json item = Json::object();
        item["uid"] = entry.event->uid;
        item["time"] = timeJson(entry.time);
        item["skipped"] = entry.skipped;
        item["occurrenceType"] = entry.event->occurrenceType;
        item["actionType"] = entry.event->actionType;
        // Plain English for scripts, whatever the device's language.
        item["what"] = actionWithText(*entry.event);
        array.add(item);
    }
    array.finish();
}

// For example, days 1 gives "... for 1 day" and days 7 gives "... for 7 days".
std::string windowWords(ce::FileTime from, std::int32_t days) {
    return "from " + formatReadableTime(from) + " for " + std::to_string(days) +
           (days == 1 ? " day" : " days");
}

int runAgenda(const AgendaOptions& options) {
    // Out-of-range or non-numeric text yields no value. The message spells out the upper bound as
    // 366.
    const auto days = parseNumber(options.days, 1, kMaxAgendaDays);
    if (!days) {
        return fail(
            "--days takes 1 to 366 (the rules look twelve months ahead, no further), not \"" +
            options.days + "\"");
    }
    // No --uid leaves this empty, which agendaEntries takes to mean every event.
    std::optional<std::uint32_t> uid;
    if (given(options.uidOption)) {
        uid = parseUid(options.uid);
        if (!uid) {
            return fail("--uid takes an event identifier (1 or more), not \"" + options.uid + "\"");
        }
    }
    std::optional<ce::FileTime> from;
    // refusal is scoped to this if. parseFromTime fills it when the text is not a time.
    if (std::string refusal; given(options.fromOption)) {
        from = parseFromTime(options.from, refusal);
        if (!from) return fail(refusal);
    }
    std::string error;
    auto loaded = loadStore(options.store, error);
    if (!loaded) return fail(error);
    // An unknown uid is an error rather than an empty agenda. This also guarantees the find at the
    // "is off" check cannot return null.
    if (uid && loaded->list->find(*uid) == nullptr) {
        return fail("the store has no event with uid " + options.uid);
    }

    const ce::FileTime start = from.value_or(loaded->now());
    // days is widened to FileTime before multiplying, so a long window's tick count is not
    // computed in 32 bits. With no --from and --days 7, the window runs from the store's now to
    // seven days of ticks later.
    const ce::FileTime until = start + static_cast<ce::FileTime>(*days) * ce::kTicksPerDay;
    const auto entries = agendaEntries(*loaded->list, start, until, uid);
    if (options.json) {
        printAgendaJson(entries);
        return kExitOk;
    }
    std::string text;
    if (entries.empty()) {
        text = "Nothing to do " + windowWords(start, *days);
        // An event that is off has no occurrences at all; say so rather than leave it a riddle.
        if (uid && loaded->list->find(*uid)->enabled == 0) {
            text += " (event " + std::to_string(*uid) + " is off)";
        }
        text += ".\n";
        std::fputs(text.c_str(), stdout);
        return kExitOk;
    }
    // With --store there may be no device, and EventRows gets null then.
    const EventRows words(loaded->device ? &*loaded->device : nullptr, start, options.wide);
    TextTable table({"TIME", "LEFT", "UID", "WHAT"});
    for (const AgendaEntry& entry : entries) {
        std::string what = words.what(*entry.event);
        if (entry.skipped) what = "skipped: " + what;
        table.addRow({formatReadableTime(entry.time), formatDistance(start, entry.time),
                      std::to_string(entry.event->uid), std::move(what)});
    }
    const OutputStyle style = stdoutStyle();
    text = std::to_string(entries.size()) +
           (entries.size() == 1 ? " occurrence " : " occurrences ") + windowWords(start, *days) +
           ":\n";
    // The width is 0 with --wide, otherwise the terminal width from stdoutStyle. Only the WHAT
    // column is named to render.
    text += table.render(options.wide ? 0 : style.width, {kWhatColumn},
                         [&](std::size_t row, std::size_t column, const std::string& cell) {
                             // Row 0 is the header, so table row r is entries[r - 1]. For example,
                             // row 1 paints entries[0].
                             if (row == 0) return paint(style, kBold, cell);
                             // Only the WHAT cell of a skipped occurrence turns yellow. Its text
                             // already starts with "skipped: " for output without colour.
                             if (column == kWhatColumn && entries[row - 1].skipped) {
                                 return paint(style, kYellow, cell);
                             }
                             return cell;
                         });
    std::fputs(text.c_str(), stdout);
    return kExitOk;
}

}  // namespace

void addAgendaCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "agenda",
        "Every occurrence of every enabled event in the coming days, in time order, as the "
        "engine computes them (a skipped occurrence shown and marked)");
    // The options are shared with the callback, which runs after this function returns.
    auto options = std::make_shared<AgendaOptions>();
    addStoreOptions(*cmd, options->store);
    options->fromOption =
        cmd->add_option("--from", options->from,
                        "T, where the window begins: \"YYYY-MM-DD HH:MM[:SS]\" (default: the "
                        "device's clock, or the host's local time with --store)")
            ->type_name("T");
    cmd->add_option("--days", options->days, "N, the window's length in days (1..366, default 7)")
        ->type_name("N");
    options->uidOption =
        cmd->add_option("--uid", options->uid, "Only this event's occurrences")->type_name("N");
    cmd->add_flag("--wide", options->wide,
                  "Every field whole, the SMS text in full, however wide the terminal");
    cmd->add_flag("--json", options->json,
                  "[{\"uid\": u, \"time\": t, \"skipped\": false, \"occurrenceType\": n, "
                  "\"actionType\": n, \"what\": \"...\"}, ...]");
    cmd->callback([options, &exitCode] { exitCode = runAgenda(*options); });
}

}  // namespace orlavo::cli
