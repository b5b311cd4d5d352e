#include "platform/notify/notification_check.h"

namespace ce {

std::optional<std::string> deviceDbProblem(DeviceDb& db) {
    auto tx = db.begin(DeviceDb::TransactionKind::Read);
    if (!tx) return "device.db cannot be read: " + db.lastError();
    // The quick check walks every page of the file, so a file cut short fails it even where the
    // tables read so far looked whole.
    auto check = db.prepare("PRAGMA quick_check(1)");
    if (!check || check->step() != Query::Step::Row) {
        return "device.db cannot be read: " + db.lastError();
    }
    if (const std::string verdict = check->columnText(0); verdict != "ok") {
        return "device.db is damaged: " + verdict;
    }
    auto registry = db.prepare("SELECT 1 FROM device_schema WHERE subsystem = 'registry'");
    if (!registry || registry->step() != Query::Step::Row) {
        return "device.db holds no device (no registry): it was emptied or replaced";
    }
    return std::nullopt;
}

std::optional<std::vector<StoredNotification>> checkedNotifications(const DeviceRoot& root,
                                                                    std::string& error) {
    const auto db = DeviceDb::open(root, DeviceDb::OpenMode::Existing);
    if (!db) {
        error = "device.db of " + root.root().string() + " cannot be opened as a database";
        return std::nullopt;
    }
    if (auto problem = deviceDbProblem(*db)) {
        error = std::move(*problem);
        return std::nullopt;
    }
    auto entries = allNotifications(*db);
    if (!entries)
        error = "the notification database in device.db cannot be read: " + db->lastError();
    return entries;
}

}  // namespace ce
