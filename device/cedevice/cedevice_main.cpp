// cedevice: makes and inspects simulated phones (device roots).
#include <cstdio>

#include "cli/usage_hint.h"
#include "device/cedevice/cedevice_commands.h"
#include "device/service/service_commands.h"
#include "device/installer/installer_commands.h"
#include "device/phone/phone_commands.h"

namespace {

using namespace orlavo::device;

// Every command of the tool; a new command adds its line here.
constexpr AddCommand kCommands[] = {
    addCreateCommand,
    addClockCommand,
    addLogCommand,
    addRegCommand,
    addSetClockCommand,
    addSetScreenCommand,
    addSetTimeZoneCommand,
    addStartCommand,
    addStopCommand,
    addRunCommand,
    addRebootCommand,
    addNotificationsCommand,
    addInstallCommand,
    addUninstallCommand,
    addStatusCommand,
    addPhoneCommand,
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Makes and inspects simulated phones (device roots). A command without DIR works on the "
        "device CE_DEVICE names.\n"
        "Exit codes: 0 done, 1 refused (bad input or a failed operation), 2 bad command line.",
        "cedevice"};
    app.require_subcommand(1);
    int exitCode = 0;
    for (const AddCommand add : kCommands) add(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line, not CLI11's two: scripts read stderr. Usage errors end with 2, failed
        // commands with 1.
        if (e.get_exit_code() == 0) return 0;
        fail(orlavo::cli::usageErrorLine(app, e, argc, argv, "cedevice"));
        return 2;
    }
    return exitCode;
}
