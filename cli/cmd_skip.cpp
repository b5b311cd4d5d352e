// orlavoctl skip|unskip --device DIR --uid N: skips the event's next occurrence, or takes the skip
// back. As in the editor, only an event that is on and not past has a next occurrence to skip.
#include "cli/cli_output.h"
#include "cli/event_command.h"
#include "core/orv_list.h"

namespace orlavo::cli {

namespace {

EventChange setSkipNext(bool skip) {
    return [skip](ORVList&, ORVItem& event, ce::FileTime now, std::string& error) {
        const std::string name = "event " + std::to_string(event.uid);
        if (event.enabled == 0) {
            error = name + " is off: it has no next occurrence to skip";
            return Edit::kFailed;
        }
        if (isOutdated(event, now)) {
            error = name + " is past: it has no next occurrence to skip";
            return Edit::kFailed;
        }
        if ((event.skipNext != 0) == skip) return Edit::kUnchanged;
        event.skipNext = skip ? 1 : 0;
        return Edit::kChanged;
    };
}

}  // namespace

void addSkipCommands(CLI::App& app, int& exitCode) {
    addEventCommand(app, exitCode, "skip", "Skip the event's next occurrence", setSkipNext(true),
                    {"its next occurrence is skipped", "its next occurrence was skipped already"});
    addEventCommand(app, exitCode, "unskip", "Take back the skip of the next occurrence",
                    setSkipNext(false),
                    {"its next occurrence runs again", "its next occurrence was not skipped"});
}

}  // namespace orlavo::cli
