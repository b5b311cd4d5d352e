// Reading the notification database only from a device.db that is sound. SQLite opens a file that
// was emptied as a new database and reads some pages of one that was cut short, so a damaged
// device.db could otherwise read as a device without notifications, and a program that arms would
// have no way to tell that nothing was set.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/device/device.h"
#include "platform/store/device_db.h"
#include "platform/notify/notification_table.h"

namespace ce {

// Why the database cannot serve the device: it fails SQLite's quick check, or it holds no registry
// (the device's first tables, made by `cedevice create`); nullopt when it is sound.
std::optional<std::string> deviceDbProblem(DeviceDb& db);

// Every entry of the device's notification database after the checks above; the cause (Damaged
// for a database that fails them) in one line otherwise.
Result<std::vector<StoredNotification>> checkedNotifications(Device& device);

}  // namespace ce
