// `cedevice status DIR [--json]`: the phone's state in a few lines, or as one JSON object.
#include <cstdio>

#include "device/cedevice_commands.h"
#include "device/phone_commands.h"
#include "device/phone_status.h"

namespace orlavo::device {

// Registers `cedevice status DIR [--json]`. phoneStatus yields a JSON value, which is printed
// either indented as JSON or as text through formatPhoneStatus.
void addStatusCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("status",
                                   "Show the phone's state: radio, SIM, forwarding, "
                                   "GPRS, Bluetooth, Wi-Fi, sound, messages");
    auto dir = std::make_shared<std::string>();
    // Both option targets live in shared_ptrs, so the callback, run after parsing, still reaches
    // them once this function has returned.
    auto json = std::make_shared<bool>(false);
    cmd->add_option("DIR", *dir, "The device root")->required();
    cmd->add_flag("--json", *json, "Print one JSON object");
    cmd->callback([dir, json, &exitCode] {
        const auto root = deviceRootArgument(*dir);
        if (!root) {
            exitCode = 1;
            return;
        }
        const auto status = phoneStatus(*root);
        if (!status) {
            exitCode = fail("cannot read the phone of " + root->dbPath().string());
            return;
        }
        if (*json) {
            // Indent 2 with ensure_ascii false writes UTF-8 as it is. The replace handler puts
            // U+FFFD in place of invalid UTF-8 in stored strings instead of throwing.
            std::printf(
                "%s\n",
                status->dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        } else {
            std::printf("%s", formatPhoneStatus(*status).c_str());
        }
        exitCode = 0;
    });
}

}  // namespace orlavo::device
