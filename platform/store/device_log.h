// The device log: every change a program makes through the phone's services, and every program
// the device starts, appended with the device's local time so that users and tests can see what
// the scheduled actions did. Entries keep the order they were appended in, across processes.
//
// Kinds in use: "notification" (application, arguments, due), "program" (path, arguments),
// "sms" (to, text, via), "call-forwarding", "gprs", "radio", "sim", "bluetooth", "wifi",
// "profile", "volume", "sound", "reboot". Fields are a JSON object; its keys "time" and "kind"
// are taken by the entry itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store/device_db.h"
#include "platform/base/time.h"

namespace ce {

struct LogEntry {
    FileTime time = 0;
    std::string kind;
    nlohmann::json fields = nlohmann::json::object();
};

[[nodiscard]] bool ensureDeviceLogSchema(DeviceDb& db);

// Fails when fields is not a JSON object or the database cannot be written.
[[nodiscard]] bool appendLog(DeviceDb& db, FileTime time, std::string_view kind,
                             const nlohmann::json& fields);
// Stamped with the device's local time now.
[[nodiscard]] bool appendLog(DeviceDb& db, std::string_view kind, const nlohmann::json& fields);

std::optional<std::vector<LogEntry>> readLog(DeviceDb& db);

// The log as `cedevice log --json` prints it: [{"time": t, "kind": K, ...fields}, ...].
nlohmann::json logToJson(const std::vector<LogEntry>& entries);
// One line of the readable form: "YYYY-MM-DD HH:MM:SS kind key=value ...", values as JSON.
std::string formatLogEntry(const LogEntry& entry);

}  // namespace ce
