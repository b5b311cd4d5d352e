// orlavoctl add --device DIR <schedule> <action> [--disabled] [--json]: a new event, checked as the
// editor checks it, appended to the device's store; prints its uid.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/action_options.h"
#include "cli/cli_output.h"
#include "cli/event_command.h"
#include "cli/event_rows.h"
#include "cli/option_values.h"
#include "cli/recipient_check.h"
#include "cli/record_json.h"
#include "cli/schedule_options.h"
#include "cli/store_change.h"
#include "cli/time_text.h"

namespace orlavo::cli {

namespace {

// The parsed command line of add. CLI11 writes each field as it parses, and runAdd reads them once
// the callback fires. storeOption is kept only so that a given --store can be refused.
struct AddOptions {
    std::string device;
    std::string store;
    CLI::Option* storeOption = nullptr;
    ScheduleOptions schedule;
    ActionOptions action;
    bool json = false;
    bool strict = false;
};

// Why the new event will never run, or "" when it will: a once time that has passed, a rule with
// no date in the months the rules search.
std::string neverRunsReason(const ORVItem& event, ce::FileTime now) {
    // `<=` treats a once time equal to the device's current time as already passed. For example, a
    // time of 09:00:00 with the device at 09:00:00 gets this reason.
    if (event.occurrenceType == kOnce && event.eventTime <= now) {
        return "the --once time " + formatTime(event.eventTime) +
               " has passed on the device (now " + formatTime(now) + "): the event will not run";
    }
    // This is reached only when the once case did not apply, so at most one reason is returned for
    // an event.
    if (ruleHasNoOccurrence(event, now)) {
        return "the rule gives no date in the months it searches after " + formatTime(now) +
               ": the event will not run";
    }
    return {};
}

// --store is refused before any device is opened. Every check on the new event runs inside the
// changeDeviceStore callback. Any Edit::kFailed there carries its message in `error`, and the
// footer promises that nothing changed.
int runAdd(const AddOptions& options) {
    if (given(options.storeOption)) return fail(kChangesNeedDevice);
    // The uid stays 0 unless append succeeded, and the output below tests for 0. A stored event
    // never has uid 0, since identifiers run from 1 to kMaxUid.
    std::uint32_t uid = 0;
    std::vector<std::string> warnings;
    const int result = changeDeviceStore(options.device, [&](ce::Device& device, ce::FileTime now,
                                                             ORVList& list, std::string& error) {
        // A new event has the defaults of the record, made at the device's current minute.
        list.setDevice(&device);
        auto event = list.createItem();
        // The editor checks the schedule first, then the action.
        if (!applySchedule(options.schedule, now, *event, error) ||
            !applyAction(options.action, device.root(), *event, error)) {
            // applySchedule and applyAction set `error` themselves. The action is not applied when
            // the schedule was refused.
            return Edit::kFailed;
        }
        // A full store is refused whether or not --strict is given, and before any warning is
        // gathered.
        if (!list.freeUid()) {
            error = "the store holds every event identifier (1 to " + std::to_string(kMaxUid) +
                    "); no uid is free for a new event";
            return Edit::kFailed;
        }
        // Warnings are only collected here. They are printed after the store has been written, so
        // a refused add never shows them alongside its error.
        if (std::string never = neverRunsReason(*event, now); !never.empty()) {
            warnings.push_back(std::move(never));
        }
        for (std::string& recipient : recipientWarnings(*event)) {
            warnings.push_back(std::move(recipient));
        }
        // With --strict only the first warning becomes the error. For a past --once time and a bad
        // SMS recipient together, the refusal names the past time.
        if (!warnings.empty() && options.strict) {
            error = warnings.front() + " (refused with --strict)";
            return Edit::kFailed;
        }
        // The created event is moved into the list. The returned pointer is the stored record,
        // which is where the assigned uid is read from.
        const ORVItem* added = list.append(std::move(event));
        if (added == nullptr) {
            error = "cannot add the event";
            return Edit::kFailed;
        }
        uid = added->uid;
        return Edit::kChanged;
    });
    // The uid is in the store even when the engine could not be asked to re-arm.
    if (uid != 0 && (result == kExitOk || result == kExitNotArmed)) {
        for (const std::string& warning : warnings) warn(warning);
        if (options.json) {
            Json document = Json::object();
            document["uid"] = uid;
            printJson(document);
        } else {
            // A bare number and newline, so a script can capture the uid directly.
            std::printf("%u\n", uid);
        }
    }
    return result;
}

}  // namespace

void addAddCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "add",
        "Add an event to the device's store, checked as the editor checks it; print its uid");
    cmd->footer(
        "Schedule (one): --once \"YYYY-MM-DD HH:MM:SS\" | --next24h HH:MM |\n"
        "  --every-days N --time HH:MM [--start YYYY-MM-DD] |\n"
        "  --weekly DAYS --time HH:MM [--every-weeks N] [--start YYYY-MM-DD] |\n"
        "  --monthly MONTHS --time HH:MM (--day D | --nth ORD:DAY | --workday N | --weekend-day N)"
        " |\n"
        "  --yearly MM-DD --time HH:MM\n"
        "Action (one): --sms NUMBERS --text TEXT [--confirm] |\n"
        "  --call-forward on|off [--reason R] [--number N] [--delay S] |\n"
        "  --volume normal|vibrate|silent [--device-level L] [--ringer-level L] |\n"
        "  --flight-mode on|off | --bluetooth off|on|discoverable | --wifi off|on |\n"
        "  --gprs-off | --run PROGRAM [--params TEXT] | --restart\n"
        "Example: orlavoctl add --device DIR --once \"2030-01-01 09:00:00\" --sms 5550100 "
        "--text hello\n"
        "Exit codes: 0 added, 1 refused (nothing changed), 2 bad command line, 3 added but the "
        "device's engine could not be asked to re-arm.");
    // The options live in a shared_ptr because the callback copies it and runs after this function
    // has returned.
    auto options = std::make_shared<AddOptions>();
    cmd->add_option("--device", options->device,
                    "The device root (made by cedevice create); default: CE_DEVICE")
        ->type_name("DIR");
    // --store is still declared, so that giving it reaches runAdd's kChangesNeedDevice message
    // rather than a parser error about an unknown option.
    options->storeOption = addRefusedStoreOption(*cmd, options->store);
    cmd->add_flag("--strict", options->strict,
                  "Refuse an event that will never run (a past --once time, a rule without a "
                  "date) or an SMS recipient that is not a phone number, instead of adding it "
                  "with a warning");
    addScheduleOptions(*cmd, options->schedule);
    addActionOptions(*cmd, options->action);
    cmd->add_flag("--json", options->json, "Print {\"uid\": N} instead of the bare uid");
    // exitCode is captured by reference, so the caller's variable must outlive parsing.
    cmd->callback([options, &exitCode] { exitCode = runAdd(*options); });
}

}  // namespace orlavo::cli
