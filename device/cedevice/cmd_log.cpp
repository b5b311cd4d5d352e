// `cedevice log DIR [--since T] [--kind K] [--uid N] [-n N] [--verbose] [--json]`: what the
// device's services and programs did, in the order it happened.
#include <cstdio>

#include "device/cedevice/cedevice_commands.h"
#include "device/cedevice/log_view.h"
#include "platform/device/device.h"
#include "platform/store/clock.h"
#include "platform/store/device_log.h"

namespace orlavo::device {

namespace {

// Raw option texts as CLI11 stores them; runLog checks them after parsing, so a bad value ends
// through fail rather than as a usage error with exit code 2.
struct LogOptions {
    std::string dir;
    bool json = false;
    bool verbose = false;
    std::string since;
    std::vector<std::string> kinds;
    std::string uid;
    std::string last;
};

// A whole number from 1 to `max`.
std::optional<std::uint64_t> parseCount(const std::string& text, std::uint64_t max) {
    // Ten digits at most are let through, so value stays at or below 9,999,999,999 and cannot
    // overflow 64 bits before the range check.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Zero and anything above max are refused, e.g. "4294967296" for --uid is one more than
    // 0xFFFFFFFF.
    if (value == 0 || value > max) return std::nullopt;
    return value;
}

// "YYYY-MM-DD HH:MM:SS", or without the seconds.
std::optional<ce::FileTime> parseSince(const std::string& text) {
    if (auto time = ce::parseDeviceTime(text)) return time;
    // A time without seconds fails the first parse and is retried with ":00" appended, so it means
    // the start of that minute.
    return ce::parseDeviceTime(text + ":00");
}

int runLog(const LogOptions& options) {
    LogFilter filter;
    if (!options.since.empty()) {
        filter.since = parseSince(options.since);
        if (!filter.since) {
            return fail("--since takes \"YYYY-MM-DD HH:MM[:SS]\" (device time), not \"" +
                        options.since + "\"");
        }
    }
    filter.kinds = options.kinds;
    if (!options.uid.empty()) {
        const auto uid = parseCount(options.uid, 0xFFFFFFFFu);
        if (!uid)
            return fail("--uid takes an event identifier (1 or more), not \"" + options.uid + "\"");
        filter.uid = static_cast<std::uint32_t>(*uid);
    }
    if (!options.last.empty()) {
        const auto last = parseCount(options.last, 1'000'000'000u);
        if (!last)
            return fail("-n takes a number of entries (1 or more), not \"" + options.last + "\"");
        filter.last = static_cast<std::size_t>(*last);
    }
    filter.verbose = options.verbose;

    // Every option is checked before the device is opened, so a bad option fails without touching
    // the device.
    auto device = deviceArgument(options.dir);
    if (!device) return 1;
    const auto db = device->db();
    // A database that cannot be opened and a log that cannot be read give the same failure.
    const auto entries = db ? ce::readLog(**db) : std::nullopt;
    if (!entries) return fail("cannot read the log of " + device->root().dbPath().string());
    // Any option set, including --verbose (which is part of the filter), makes the output
    // filtered.
    const bool filtered = !options.since.empty() || !options.kinds.empty() ||
                          !options.uid.empty() || !options.last.empty() || options.verbose;
    if (options.json) {
        // Without filters the fixed form: every entry.
        const auto& shown = filtered ? filterLog(*entries, filter) : *entries;
        // Invalid UTF-8 in an entry is replaced instead of making dump throw; the indent of 2
        // spreads the array over several lines.
        const auto text =
            ce::logToJson(shown).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        std::printf("%s\n", text.c_str());
        return 0;
    }
    // The readable form always goes through filterLog, even with no options set.
    for (const auto& entry : filterLog(*entries, filter)) {
        std::printf("%s\n", readableLogLine(entry, options.verbose).c_str());
    }
    return 0;
}

}  // namespace

void addLogCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "log", "Show what the device's services and programs did, in the order it happened");
    auto options = std::make_shared<LogOptions>();
    addDirArgument(*cmd, options->dir);
    cmd->add_option("--since", options->since,
                    "Only entries at or after T, the device's local time \"YYYY-MM-DD HH:MM[:SS]\"")
        ->type_name("T");
    cmd->add_option("--kind", options->kinds,
                    "Only entries of kind K (event, program, notification, sms, volume, ...); "
                    "may be repeated")
        ->type_name("K");
    cmd->add_option("--uid", options->uid, "Only entries about the event with uid N")
        ->type_name("N");
    // -n is kept as text so that parseCount can bound it to 1 through 1,000,000,000.
    cmd->add_option("-n", options->last, "Only the last N entries of those")->type_name("N");
    cmd->add_flag("--verbose", options->verbose,
                  "Also the phone interfaces' low-level entries and fields");
    cmd->add_flag("--json", options->json,
                  "Print a JSON array of {\"time\": t, \"kind\": K, ...fields}");
    // The callback shares ownership of the options, whose fields CLI11 fills during parsing.
    cmd->callback([options, &exitCode] { exitCode = runLog(*options); });
}

}  // namespace orlavo::device
