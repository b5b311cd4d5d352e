/*
 * Registers the --at option and turns its text into the time that stands for now, falling back to
 * a given clock value when --at is absent.
 */
#include "cli/at_option.h"

#include "cli/option_values.h"
#include "cli/time_text.h"

namespace orlavo::cli {

void addAtOption(CLI::App& cmd, AtOption& at) {
    at.option = cmd.add_option("--at", at.text,
                               "T, the local time that stands for now: \"YYYY-MM-DD HH:MM:SS\" "
                               "(default: the device's clock, or the host's local time with "
                               "--store)")
                    ->type_name("T");
}

bool checkAtOption(const AtOption& at, std::string& error) {
    if (!given(at.option) || parseTime(at.text)) return true;
    error = "--at takes \"YYYY-MM-DD HH:MM:SS\", not \"" + at.text + "\"";
    return false;
}

ce::FileTime atOrNow(const AtOption& at, ce::FileTime now) {
    // value_or(now) also answers now for text that does not parse, so checkAtOption must run first
    // to report it.
    return given(at.option) ? parseTime(at.text).value_or(now) : now;
}

}  // namespace orlavo::cli
