/*
 * Before the notifications are read, device.db is checked: within one read transaction SQLite's
 * quick check runs, then the registry row in device_schema is looked for. checkedNotifications
 * opens the database and turns a problem into a Damaged error. Only then does it read every entry,
 * so an emptied or truncated file cannot pass as a device without notifications.
 */
#include "platform/notify/notification_check.h"

namespace ce {

std::optional<std::string> deviceDbProblem(DeviceDb& db) {
    auto tx = db.begin(DeviceDb::TransactionKind::Read);
    if (!tx) return "device.db cannot be read: " + db.lastError();
    // The quick check walks every page of the file, so a file cut short fails it even where the
    // tables read so far looked whole.
    auto check = db.prepare("PRAGMA quick_check(1)");
    // quick_check(1) reports at most one problem; a sound file gives a single row reading "ok".
    if (!check || check->step() != Query::Step::Row) {
        return "device.db cannot be read: " + db.lastError();
    }
    if (const std::string verdict = check->columnText(0); verdict != "ok") {
        return "device.db is damaged: " + verdict;
    }
    // A missing row means the file lacks the tables that cedevice create writes first.
    auto registry = db.prepare("SELECT 1 FROM device_schema WHERE subsystem = 'registry'");
    if (!registry || registry->step() != Query::Step::Row) {
        return "device.db holds no device (no registry): it was emptied or replaced";
    }
    return std::nullopt;
}

Result<std::vector<StoredNotification>> checkedNotifications(Device& device) {
    auto db = device.db();
    if (!db) {
        return Error::of(db.code(), "",
                         "device.db of " + device.root().root().string() +
                             " cannot be opened as a database");
    }
    // A database that opened but fails the checks is Damaged, not an I/O error.
    if (auto problem = deviceDbProblem(**db)) return Error::of(Errc::Damaged, "", *problem);
    auto entries = allNotifications(**db);
    if (!entries) {
        return Error::of(Errc::Io, "",
                         "the notification database in device.db cannot be read: " +
                             (*db)->lastError());
    }
    return std::move(*entries);
}

}  // namespace ce
