// orlavoctl export --ics (--store FILE | --device DIR) [--from T]: the schedule as an iCalendar
// file on stdout, for calendar programs to import.
#include <cstdio>
#include <memory>

#include "cli/agenda.h"
#include "cli/cli_output.h"
#include "cli/ics_export.h"
#include "cli/option_values.h"
#include "cli/store_source.h"
#include "cli/time_text.h"
#include "platform/store/clock.h"

namespace orlavo::cli {

namespace {

struct ExportOptions {
    StoreOptions store;
    bool ics = false;
    std::string from;
    CLI::Option* fromOption = nullptr;
};

int runExport(const ExportOptions& options) {
    // The flag is also marked required. This check keeps runExport from writing anything without
    // --ics.
    if (!options.ics) return fail("export needs a format: --ics");
    std::optional<ce::FileTime> from;
    // --from is parsed before the store is loaded, so a bad time fails without reading the device.
    if (std::string refusal; given(options.fromOption)) {
        from = parseFromTime(options.from, refusal);
        if (!from) return fail(refusal);
    }
    std::string error;
    auto loaded = loadStore(options.store, error);
    if (!loaded) return fail(error);
    const ce::FileTime start = from.value_or(loaded->now());
    // The dates iCalendar cannot say as a rule are listed for as far as the rules look ahead.
    const ce::FileTime until = start + static_cast<ce::FileTime>(kMaxAgendaDays) * ce::kTicksPerDay;
    // The host's UTC clock is passed separately from the local start, which stays in the device's
    // floating local time.
    const IcsExport exported = exportIcs(*loaded->list, start, until, ce::utcNow());
    // An event without an occurrence in the window is warned of and left out, but the export still
    // succeeds.
    for (const std::uint32_t uid : exported.withoutOccurrence) {
        warn("event " + std::to_string(uid) + " is left out: it has no occurrence from " +
             formatTime(start) + " on");
    }
    // Empty text is taken as a failed export, and nothing is written to stdout.
    if (exported.text.empty()) return fail("the calendar could not be written");
    std::fputs(exported.text.c_str(), stdout);
    // Flushing reports a failed write to stdout, such as a closed pipe, as an error exit instead
    // of a silent success.
    return std::fflush(stdout) == 0 ? kExitOk : fail("cannot write the calendar to stdout");
}

}  // namespace

void addExportCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "export",
        "The enabled events as an iCalendar file (RFC 5545) on stdout: one VEVENT per event, "
        "its rule as an RRULE where iCalendar can say it, else its dates over the next 366 "
        "days; a skipped occurrence as an EXDATE; floating local times, as the device keeps them");
    auto options = std::make_shared<ExportOptions>();
    addStoreOptions(*cmd, options->store);
    cmd->add_flag("--ics", options->ics, "iCalendar, the one format there is")->required();
    options->fromOption =
        cmd->add_option("--from", options->from,
                        "T, where the schedule begins: \"YYYY-MM-DD HH:MM[:SS]\" (default: the "
                        "device's clock, or the host's local time with --store)")
            ->type_name("T");
    cmd->callback([options, &exitCode] { exitCode = runExport(*options); });
}

}  // namespace orlavo::cli
