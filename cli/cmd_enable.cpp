// orlavoctl enable|disable --device DIR --uid N: switches an event on or off.
#include "cli/cli_output.h"
#include "cli/event_command.h"

namespace orlavo::cli {

namespace {

EventChange setEnabled(bool enabled) {
    return [enabled](ORVList&, ORVItem& event, ce::FileTime, std::string&) {
        if ((event.enabled != 0) == enabled) return Edit::kUnchanged;
        event.enabled = enabled ? 1 : 0;
        // A pending skip or snooze belongs to the schedule as it was armed before, as in the
        // editor: switching the event clears the whole run state.
        event.skipNext = 0;
        event.snoozeTime = 0;
        event.snoozeSpare = 0;
        event.snoozeCount = 0;
        return Edit::kChanged;
    };
}

}  // namespace

void addEnableCommands(CLI::App& app, int& exitCode) {
    addEventCommand(app, exitCode, "enable",
                    "Switch the event on (clears its skip and snooze state when it was off)",
                    setEnabled(true), {"switched on", "was on already"});
    addEventCommand(app, exitCode, "disable",
                    "Switch the event off (clears its skip and snooze state when it was on)",
                    setEnabled(false), {"switched off", "was off already"});
}

}  // namespace orlavo::cli
