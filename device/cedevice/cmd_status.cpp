// `cedevice status DIR [--json]`: the phone's state in a few lines, or as one JSON object.
#include <cstdio>

#include "device/cedevice/cedevice_commands.h"
#include "device/installer/app_installer.h"
#include "device/phone/phone_commands.h"
#include "device/phone/phone_status.h"
#include "device/service/service_lock.h"
#include "platform/base/text.h"
#include "platform/store/clock.h"

namespace orlavo::device {

namespace {

// What runs on the device besides the phone: the service and the installed products.
nlohmann::json systemStatus(const ce::DeviceRoot& root) {
    // pid stays null unless a running service is found, so both keys are always present.
    nlohmann::json service = {{"running", false}, {"pid", nullptr}};
    // The service lock yields the pid of a running service, if there is one.
    if (const auto pid = ServiceLock::runningService(root)) {
        service = {{"running", true}, {"pid", *pid}};
    }
    nlohmann::json installed = nlohmann::json::array();
    // Each product is given as its name, its folder in UTF-8 and its file count, not the file
    // names.
    for (const InstalledApplication& app : installedApplications(root)) {
        installed.push_back({{"name", ce::toUtf8(app.name)},
                             {"folder", ce::toUtf8(app.installFolder)},
                             {"files", app.files.size()}});
    }
    return {{"service", service}, {"installed", installed}};
}

// Turns systemStatus's JSON into text lines. It relies on the exact keys systemStatus writes, and
// get<bool> or get<std::string> throws on any other shape.
std::string formatSystemStatus(const nlohmann::json& system) {
    std::string text = "Service:   ";
    text += system["service"]["running"].get<bool>()
                ? "running (pid " + system["service"]["pid"].dump() + ")\n"
                : "not running\n";
    // An empty list still gets one Installed line, so the section never vanishes.
    if (system["installed"].empty()) text += "Installed: nothing\n";
    for (const auto& app : system["installed"]) {
        text += "Installed: " + app["name"].get<std::string>() + " in " +
                app["folder"].get<std::string>() + " (" + app["files"].dump() + " files)\n";
    }
    return text;
}

}  // namespace

// The device's clock: its zone, the zone's offset from UTC now, the clock's offset from the
// host's UTC (seconds) and the local time.
nlohmann::json clockStatus(ce::Device& device) {
    ce::DeviceClock& clock = device.clock();
    const ce::TimeZone zone = clock.zone();
    const ce::FileTime instant = clock.instantNow();
    // An empty offset becomes JSON null below, and formatClockStatus then leaves out the clock
    // part.
    const auto offset = clock.offset();
    // Both offsets are in ticks and are divided down to whole seconds. The instant is read once,
    // so the zone offset and the local time describe the same moment.
    return {{"zone", zone.name()},
            {"utcOffset", zone.offsetAt(instant) / static_cast<std::int64_t>(ce::kTicksPerSecond)},
            {"clockOffset",
             offset ? nlohmann::json(*offset / static_cast<std::int64_t>(ce::kTicksPerSecond))
                    : nlohmann::json(nullptr)},
            {"localTime", ce::formatDeviceTime(zone.toLocal(instant))},
            {"local", zone.toLocal(instant)}};
}

namespace {

// Formats an offset in seconds as UTC±hh:mm and drops any leftover seconds. For example, -12600
// gives sign '-' and magnitude 12600; 12600/3600 is 3 hours and 12600%3600/60 is 30 minutes, so
// the result is "UTC-03:30". Zero gives "UTC+00:00".
std::string utcOffsetText(std::int64_t seconds) {
    const char sign = seconds < 0 ? '-' : '+';
    const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
    char text[32];
    std::snprintf(text, sizeof text, "UTC%c%02lld:%02lld", sign,
                  static_cast<long long>(magnitude / 3600),
                  static_cast<long long>(magnitude % 3600 / 60));
    return text;
}

}  // namespace

std::string formatClockStatus(const nlohmann::json& clock) {
    std::string text = "Time:      " + clock["localTime"].get<std::string>() + " " +
                       clock["zone"].get<std::string>() + " (" +
                       utcOffsetText(clock["utcOffset"].get<std::int64_t>()) + ")";
    // Only a numeric clockOffset is printed; a null one adds nothing.
    if (clock["clockOffset"].is_number()) {
        text += ", clock set " + clock["clockOffset"].dump() + " s from the host's";
    }
    return text + "\n";
}

void addStatusCommand(CLI::App& app, int& exitCode) {
    auto* cmd =
        app.add_subcommand("status",
                           "Show the device: service, installed products, and the phone's "
                           "radio, SIM, forwarding, GPRS, Bluetooth, Wi-Fi, sound, messages");
    auto dir = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    addDirArgument(*cmd, *dir);
    cmd->add_flag("--json", *json, "Print one JSON object");
    cmd->callback([dir, json, &exitCode] {
        auto device = deviceArgument(*dir);
        if (!device) {
            exitCode = 1;
            return;
        }
        // The phone status is the base object, and the JSON form adds system and clock to it as
        // two more keys.
        auto status = phoneStatus(device->root());
        if (!status) {
            exitCode = fail("cannot read the phone of " + device->root().dbPath().string());
            return;
        }
        const nlohmann::json system = systemStatus(device->root());
        const nlohmann::json clock = clockStatus(*device);
        if (*json) {
            (*status)["system"] = system;
            (*status)["clock"] = clock;
            // Indent 2 with no ASCII escaping. Invalid UTF-8 in stored text is replaced rather
            // than throwing.
            std::printf(
                "%s\n",
                status->dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        } else {
            // Text order is clock, then service and products, then phone. Each formatter ends its
            // own lines with newlines, so nothing is added between them.
            std::printf("%s%s%s", formatClockStatus(clock).c_str(),
                        formatSystemStatus(system).c_str(), formatPhoneStatus(*status).c_str());
        }
        exitCode = 0;
    });
}

}  // namespace orlavo::device
