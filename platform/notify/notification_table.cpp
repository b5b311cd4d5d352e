/*
 * Stores notification triggers in the notifications table of device.db and answers the device
 * service's planning queries. Each function first makes sure the schema exists, then works in its
 * own transaction, which lasts as long as the function. A time trigger also gets a due column, its
 * start as a FileTime, reached through a partial index on (due, handle). Event triggers keep due
 * NULL and are found by type and event. Start and end are 16-byte blobs in the platform layout,
 * and the handle is the AUTOINCREMENT row id.
 */
#include "platform/notify/notification_table.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "platform/base/text.h"

namespace ce {

namespace {

// AUTOINCREMENT keeps SQLite from reusing the rowid of a deleted row, so a cleared handle is never
// handed out again. The partial index holds only the rows with a due time, exactly the ones
// nextDueTime and claimDueNotifications read.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS notifications(
    handle INTEGER PRIMARY KEY AUTOINCREMENT,
    size INTEGER NOT NULL,
    type INTEGER NOT NULL,
    event INTEGER NOT NULL,
    application TEXT NOT NULL,
    arguments TEXT NOT NULL,
    start BLOB NOT NULL,
    end_time BLOB NOT NULL,
    due INTEGER);
CREATE INDEX IF NOT EXISTS notifications_due ON notifications(due, handle) WHERE due IS NOT NULL;
)sql";

using Tx = DeviceDb::TransactionKind;

// The platform's 16-byte calendar layout: eight little-endian 16-bit fields in order.
std::array<std::uint8_t, 16> systemTimeBytes(const SystemTime& st) {
    // The fields go in the layout's order; a value of 0x0102 is stored as the bytes 02 01.
    const std::uint16_t fields[8] = {st.year, st.month,  st.dayOfWeek, st.day,
                                     st.hour, st.minute, st.second,    st.milliseconds};
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(fields[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(fields[i] >> 8);
    }
    return bytes;
}

SystemTime systemTimeFromBytes(std::span<const std::uint8_t> bytes) {
    std::uint16_t fields[8] = {};
    // Reads only whole pairs: a 5-byte blob fills fields 0 and 1, leaving the rest 0. Bytes past
    // 16 are ignored.
    for (std::size_t i = 0; i < 8 && 2 * i + 1 < bytes.size(); ++i) {
        fields[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return SystemTime{fields[0], fields[1], fields[2], fields[3],
                      fields[4], fields[5], fields[6], fields[7]};
}

// A row of the columns "handle, size, type, event, application, arguments, start, end_time".
StoredNotification rowOf(const Query& q) {
    StoredNotification stored;
    // Casts truncate, with no check that the stored values fit the enums or 32 bits.
    stored.handle = static_cast<NotificationHandle>(q.columnInt64(0));
    NotificationTrigger& t = stored.trigger;
    t.size = static_cast<std::uint32_t>(q.columnInt64(1));
    t.type = static_cast<TriggerType>(static_cast<std::uint32_t>(q.columnInt64(2)));
    t.event = static_cast<SystemEvent>(static_cast<std::uint32_t>(q.columnInt64(3)));
    t.application = toUtf16(q.columnText(4));
    t.arguments = toUtf16(q.columnText(5));
    t.start = systemTimeFromBytes(q.columnBlob(6));
    t.end = systemTimeFromBytes(q.columnBlob(7));
    return stored;
}

// Runs a query of those columns to its end.
std::optional<std::vector<StoredNotification>> collect(Query& q) {
    std::vector<StoredNotification> rows;
    for (;;) {
        // Each Row is appended and stepping goes on; Done ends the list, and Error discards what
        // was read.
        switch (q.step()) {
            case Query::Step::Row:
                rows.push_back(rowOf(q));
                continue;
            case Query::Step::Done:
                return rows;
            case Query::Step::Error:
                return std::nullopt;
        }
    }
}

}  // namespace

bool ensureNotificationSchema(DeviceDb& db) {
    return db.ensureSchema("notifications", kSchema);
}

Result<NotificationHandle> insertNotification(DeviceDb& db, const NotificationTrigger& trigger) {
    constexpr const char* kWhat = "setting a notification";
    // The schema is made before the write transaction starts.
    if (!ensureNotificationSchema(db)) return db.failure(kWhat);
    auto tx = db.begin(Tx::Write);
    if (!tx) return db.failure(kWhat);
    {
        auto q = db.prepare(
            "INSERT INTO notifications(size, type, event, application, arguments, start, "
            "end_time, due) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        const auto start = systemTimeBytes(trigger.start);
        const auto end = systemTimeBytes(trigger.end);
        // Only time triggers get a due time. A start that systemTimeToFileTime cannot convert also
        // leaves due NULL, so that entry is never claimed as due.
        const auto due =
            trigger.type == TriggerType::Time ? systemTimeToFileTime(trigger.start) : std::nullopt;
        if (!q || !q->bind(1, static_cast<std::int64_t>(trigger.size)) ||
            !q->bind(2, static_cast<std::int64_t>(static_cast<std::uint32_t>(trigger.type))) ||
            !q->bind(3, static_cast<std::int64_t>(static_cast<std::uint32_t>(trigger.event))) ||
            !q->bind(4, toUtf8(trigger.application)) || !q->bind(5, toUtf8(trigger.arguments)) ||
            !q->bindBlob(6, start) || !q->bindBlob(7, end) ||
            !(due ? q->bind(8, static_cast<std::int64_t>(*due)) : q->bindNull(8)) || !q->run()) {
            return db.failure(kWhat);
        }
    }
    // Read on the same connection before the commit, so it is this insert's id.
    const std::int64_t handle = db.lastInsertId();
    // Handles are 32 bits wide; rather than wrap to one in use, the database is full.
    if (handle <= 0 || handle > std::numeric_limits<NotificationHandle>::max()) {
        return Error::of(Errc::Refused, kWhat, "every notification handle has been used");
    }
    if (!tx->commit()) return db.failure(kWhat);
    return static_cast<NotificationHandle>(handle);
}

Result<NotificationTrigger> readNotification(DeviceDb& db, NotificationHandle handle) {
    const std::string what = "notification " + std::to_string(handle);
    if (!ensureNotificationSchema(db)) return db.failure(what);
    auto tx = db.begin(Tx::Read);
    if (!tx) return db.failure(what);
    auto q = db.prepare(
        "SELECT handle, size, type, event, application, arguments, start, end_time "
        "FROM notifications WHERE handle = ?1");
    if (!q || !q->bind(1, static_cast<std::int64_t>(handle))) return db.failure(what);
    // handle is the primary key, so one step finds at most one row.
    switch (q->step()) {
        case Query::Step::Row:
            return rowOf(*q).trigger;
        case Query::Step::Done:
            return Error::of(Errc::NotFound, what, "no such notification");
        case Query::Step::Error:
            break;
    }
    return db.failure(what);
}

Result<std::vector<NotificationHandle>> notificationHandles(DeviceDb& db) {
    constexpr const char* kWhat = "the notification handles";
    if (!ensureNotificationSchema(db)) return db.failure(kWhat);
    auto tx = db.begin(Tx::Read);
    if (!tx) return db.failure(kWhat);
    auto q = db.prepare("SELECT handle FROM notifications ORDER BY handle");
    if (!q) return db.failure(kWhat);
    std::vector<NotificationHandle> handles;
    for (;;) {
        switch (q->step()) {
            case Query::Step::Row:
                handles.push_back(static_cast<NotificationHandle>(q->columnInt64(0)));
                continue;
            case Query::Step::Done:
                return handles;
            case Query::Step::Error:
                return db.failure(kWhat);
        }
    }
}

Status deleteNotification(DeviceDb& db, NotificationHandle handle) {
    const std::string what = "notification " + std::to_string(handle);
    if (!ensureNotificationSchema(db)) return db.failure(what);
    auto tx = db.begin(Tx::Write);
    if (!tx) return db.failure(what);
    {
        // RETURNING makes the first step tell the cases apart: Row means a row was deleted, Done
        // means none matched.
        auto q = db.prepare("DELETE FROM notifications WHERE handle = ?1 RETURNING handle");
        if (!q || !q->bind(1, static_cast<std::int64_t>(handle))) return db.failure(what);
        const auto step = q->step();
        if (step == Query::Step::Error) return db.failure(what);
        if (step == Query::Step::Done) {
            return Error::of(Errc::NotFound, what, "no such notification");
        }
        // The second step finishes the statement once the returned row has been read.
        if (q->step() == Query::Step::Error) return db.failure(what);
    }
    if (!tx->commit()) return db.failure(what);
    return {};
}

std::optional<std::vector<StoredNotification>> allNotifications(DeviceDb& db) {
    if (!ensureNotificationSchema(db)) return std::nullopt;
    auto tx = db.begin(Tx::Read);
    if (!tx) return std::nullopt;
    auto q = db.prepare(
        "SELECT handle, size, type, event, application, arguments, start, end_time "
        "FROM notifications ORDER BY handle");
    if (!q) return std::nullopt;
    return collect(*q);
}

std::optional<FileTime> nextDueTime(DeviceDb& db) {
    if (!ensureNotificationSchema(db)) return std::nullopt;
    auto tx = db.begin(Tx::Read);
    if (!tx) return std::nullopt;
    // MIN always returns one row, NULL when no entry has a due time, which becomes kNoTime.
    auto q = db.prepare("SELECT MIN(due) FROM notifications WHERE due IS NOT NULL");
    if (!q || q->step() != Query::Step::Row) return std::nullopt;
    return q->columnIsNull(0) ? kNoTime : static_cast<FileTime>(q->columnInt64(0));
}

bool claimDueNotifications(DeviceDb& db, FileTime now, std::vector<StoredNotification>& claimed) {
    claimed.clear();
    if (!ensureNotificationSchema(db)) return false;
    // A write transaction from the start: nobody sets or clears an entry between the read and
    // the delete.
    auto tx = db.begin(Tx::Write);
    if (!tx) return false;
    std::optional<std::vector<StoredNotification>> rows;
    {
        auto q = db.prepare(
            "SELECT handle, size, type, event, application, arguments, start, end_time "
            "FROM notifications WHERE due IS NOT NULL AND due <= ?1 ORDER BY due, handle");
        // Every failure returns false with claimed still empty, from the clear above.
        if (!q || !q->bind(1, static_cast<std::int64_t>(now))) return false;
        rows = collect(*q);
        if (!rows) return false;
    }
    // Nothing due: success without any write, and claimed stays empty.
    if (rows->empty()) return true;
    {
        // Same predicate and same now inside the same write transaction, so the deleted rows are
        // exactly the ones just read.
        auto q = db.prepare("DELETE FROM notifications WHERE due IS NOT NULL AND due <= ?1");
        if (!q || !q->bind(1, static_cast<std::int64_t>(now)) || !q->run()) return false;
    }
    if (!tx->commit()) return false;
    // claimed is filled only after the commit, so the caller never starts an entry that stayed in
    // the table.
    claimed = std::move(*rows);
    return true;
}

std::optional<std::vector<StoredNotification>> eventNotifications(DeviceDb& db, SystemEvent event) {
    if (!ensureNotificationSchema(db)) return std::nullopt;
    auto tx = db.begin(Tx::Read);
    if (!tx) return std::nullopt;
    auto q = db.prepare(
        "SELECT handle, size, type, event, application, arguments, start, end_time "
        "FROM notifications WHERE type = ?1 AND event = ?2 ORDER BY handle");
    // Only event triggers for that system event; time triggers never match, whatever their event
    // field holds.
    if (!q ||
        !q->bind(1, static_cast<std::int64_t>(static_cast<std::uint32_t>(TriggerType::Event))) ||
        !q->bind(2, static_cast<std::int64_t>(static_cast<std::uint32_t>(event)))) {
        return std::nullopt;
    }
    return collect(*q);
}

}  // namespace ce
