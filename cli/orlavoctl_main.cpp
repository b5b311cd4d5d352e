// orlavoctl: lists a store's events and their coming occurrences, and changes a device's events.
#include <cstdio>
#include <exception>

#include "cli/cli_output.h"
#include "cli/usage_hint.h"
#include "platform/base/heap_growth.h"

namespace {

using namespace orlavo::cli;

// Every command of the tool; a new command adds its line here.
constexpr AddCommand kCommands[] = {
    addListCommand,   addActiveCommand,  addNextCommand,  addAgendaCommand, addAddCommand,
    addRemoveCommand, addEnableCommands, addSkipCommands, addExportCommand,
};

int run(int argc, char** argv) {
    CLI::App app{
        "Lists and changes the events of an Orlavo store.\n"
        "Exit codes: 0 done, 1 refused (bad input or a failed operation; nothing changed), "
        "2 bad command line, "
        "3 changed but not re-armed.",
        "orlavoctl"};
    app.require_subcommand(1);
    int exitCode = kExitOk;
    for (const AddCommand add : kCommands) add(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return kExitOk;
        // One line, not CLI11's two: scripts read stderr.
        fail(usageErrorLine(app, e, argc, argv, "orlavoctl"));
        return kExitUsage;
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    ce::growHeapInLargeSteps();
    // Nothing may escape as an exception: JSON and option handling throw on exhaustion.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
