/*
 * Shared plumbing for the commands that change one event chosen by uid. addEventCommand registers
 * a subcommand with --device, a required --uid and a refused --store. Its callback runs
 * runEventChange, which parses the uid, finds the event inside changeDeviceStore's callback and
 * applies the given EventChange there. The Edit that the change returns chooses between the two
 * phrases in EventChangeWords.
 */
#include "cli/event_command.h"

#include <cstdio>
#include <memory>

#include "cli/cli_output.h"
#include "cli/option_values.h"

namespace orlavo::cli {

namespace {

struct EventOptions {
    std::string device;
    std::string store;
    std::string uid;
    CLI::Option* storeOption = nullptr;
};

int runEventChange(const EventOptions& options, const EventChange& change,
                   const EventChangeWords& words) {
    if (given(options.storeOption)) return fail(kChangesNeedDevice);
    const auto uid = parseUid(options.uid);
    if (!uid)
        return fail("--uid takes an event identifier (1 or more), not \"" + options.uid + "\"");
    // edit stays kFailed when the event is not found, because change then never runs.
    Edit edit = Edit::kFailed;
    const int code = changeDeviceStore(
        options.device, [&](ce::Device&, ce::FileTime now, ORVList& list, std::string& error) {
            ORVItem* event = list.find(*uid);
            if (event == nullptr) {
                error = "the device's store has no event with uid " + options.uid;
                return Edit::kFailed;
            }
            edit = change(list, *event, now, error);
            return edit;
        });
    // kExitNotArmed still means the store was written, so the outcome is printed then too. On
    // other codes nothing is printed here.
    if (code == kExitOk || code == kExitNotArmed) {
        const std::string& said = edit == Edit::kChanged ? words.changed : words.unchanged;
        std::printf("Event %u: %s\n", *uid, said.c_str());
    }
    return code;
}

}  // namespace

CLI::Option* addRefusedStoreOption(CLI::App& cmd, std::string& storeFile) {
    return cmd.add_option("--store", storeFile, "Not taken: changes go only through a device")
        ->type_name("FILE");
}

void addEventCommand(CLI::App& app, int& exitCode, const std::string& name,
                     const std::string& description, EventChange change, EventChangeWords words) {
    auto* cmd = app.add_subcommand(name, description);
    auto options = std::make_shared<EventOptions>();
    cmd->add_option("--device", options->device,
                    "The device root (made by cedevice create); default: CE_DEVICE")
        ->type_name("DIR");
    cmd->add_option("--uid", options->uid, "The event's uid")->type_name("N")->required();
    options->storeOption = addRefusedStoreOption(*cmd, options->store);
    // The change and its phrases are moved into the callback, which outlives this call like the
    // shared options.
    cmd->callback([options, change = std::move(change), words = std::move(words), &exitCode] {
        exitCode = runEventChange(*options, change, words);
    });
}

}  // namespace orlavo::cli
