// orlavoctl remove --device DIR --uid N: deletes the event.
#include "cli/cli_output.h"
#include "cli/event_command.h"

namespace orlavo::cli {

void addRemoveCommand(CLI::App& app, int& exitCode) {
    addEventCommand(app, exitCode, "remove", "Delete the event from the device's store",
                    [](ORVList& list, ORVItem& event, ce::FileTime, std::string&) {
                        (void)list.remove(&event);  // found in this list just before
                        return Edit::kChanged;
                    },
                    {"removed", "removed"});
}

}  // namespace orlavo::cli
