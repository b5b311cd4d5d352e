#include <cstdio>

#include "device/cedevice/cedevice_commands.h"
#include "platform/device/device.h"
#include "platform/store/device_log.h"

namespace orlavo::device {

void addLogCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("log", "Show what the device's services did, oldest first");
    auto dir = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    cmd->add_option("DIR", *dir, "The device root")->required();
    cmd->add_flag("--json", *json, "Print a JSON array of {\"time\": t, \"kind\": K, ...fields}");
    cmd->callback([dir, json, &exitCode] {
        auto device = deviceArgument(*dir);
        if (!device) {
            exitCode = 1;
            return;
        }
        const auto db = device->db();
        const auto entries = db ? ce::readLog(**db) : std::nullopt;
        if (!entries) {
            exitCode = fail("cannot read the log of " + device->root().dbPath().string());
            return;
        }
        if (*json) {
            const auto text = ce::logToJson(*entries).dump(
                2, ' ', false, nlohmann::json::error_handler_t::replace);
            std::printf("%s\n", text.c_str());
        } else {
            for (const auto& entry : *entries) {
                std::printf("%s\n", ce::formatLogEntry(entry).c_str());
            }
        }
        exitCode = 0;
    });
}

}  // namespace orlavo::device
