/*
 * Registers `cedevice notifications`, which reads the device's stored notification triggers
 * through checkedNotifications. It prints them as a compact JSON array or as a fixed-width table.
 * Both forms use typeName and startTime, so a trigger type other than Time and Event shows as its
 * number, and an event trigger has no start: null in JSON and "-" in the table. The --json flag is
 * a shared bool read by the callback handed to addDeviceCommand, which receives a device and the
 * DIR text.
 */
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "device/cedevice/cedevice_commands.h"
#include "device/cedevice/device_command.h"
#include "device/service/service_commands.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/notify/notification_check.h"
#include "platform/notify/notification_table.h"
#include "platform/base/text.h"

namespace orlavo::device {

namespace {

std::string typeName(ce::TriggerType type) {
    switch (type) {
        case ce::TriggerType::Time:
            return "time";
        case ce::TriggerType::Event:
            return "event";
    }
    // Reached only for a value that is neither enumerator, e.g. a raw 3 prints as "3".
    return std::to_string(static_cast<std::uint32_t>(type));
}

// The start of a time trigger as a local file time; none for event triggers.
std::optional<ce::FileTime> startTime(const ce::NotificationTrigger& trigger) {
    if (trigger.type != ce::TriggerType::Time) return std::nullopt;
    // Only a time trigger's start is used, converted from its system time to a local file time.
    return ce::systemTimeToFileTime(trigger.start);
}

nlohmann::json toJson(const std::vector<ce::StoredNotification>& entries) {
    auto array = nlohmann::json::array();
    for (const auto& [handle, trigger] : entries) {
        const auto start = startTime(trigger);
        array.push_back({{"handle", handle},
                         {"type", typeName(trigger.type)},
                         {"event", static_cast<std::uint32_t>(trigger.event)},
                         {"application", ce::toUtf8(trigger.application)},
                         {"arguments", ce::toUtf8(trigger.arguments)},
                         {"start", start ? nlohmann::json(*start) : nlohmann::json(nullptr)}});
    }
    return array;
}

void printTable(const std::vector<ce::StoredNotification>& entries) {
    // Left-justified padded columns line up under this header; the start column is 19 wide, and
    // the last column is unpadded, so application and arguments run to the end of the line.
    std::printf("%-8s %-5s %-5s %-19s %s\n", "handle", "type", "event", "start",
                "application and arguments");
    for (const auto& [handle, trigger] : entries) {
        const auto start = startTime(trigger);
        const std::string when = start ? ce::formatDeviceTime(*start) : "-";
        std::printf("%-8u %-5s %-5u %-19s %s %s\n", handle, typeName(trigger.type).c_str(),
                    static_cast<unsigned>(trigger.event), when.c_str(),
                    ce::toUtf8(trigger.application).c_str(), ce::toUtf8(trigger.arguments).c_str());
    }
}

}  // namespace

void addNotificationsCommand(CLI::App& app, int& exitCode) {
    // Shared with the callback, so the flag CLI11 sets at parse time is seen when the command
    // runs.
    auto json = std::make_shared<bool>(false);
    auto* cmd = addDeviceCommand(
        app, "notifications", "List the device's notification database", exitCode,
        [json](ce::Device& device, const std::string& dir) {
            // A damaged device.db is a failure, not a device without notifications.
            const auto entries = ce::checkedNotifications(device);
            if (!entries) {
                return fail("cannot read the notification database of " + dir + ": " +
                            entries.error().message());
            }
            if (*json) {
                // dump(-1) keeps the whole array on one line; invalid UTF-8 is replaced instead of
                // throwing.
                const auto text =
                    toJson(*entries).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                std::printf("%s\n", text.c_str());
            } else {
                printTable(*entries);
            }
            return 0;
        });
    cmd->add_flag("--json", *json,
                  "Print [{\"handle\", \"type\", \"event\", \"application\", \"arguments\", "
                  "\"start\"}] with local file times");
}

}  // namespace orlavo::device
