/*
 * Keeps the device log in the device_log table of the shared database and turns its entries into
 * JSON or text lines. Each database entry point first has the table ensured, then works in a
 * transaction of its own. An append writes one row and commits only when every step succeeds. A
 * read collects all rows from one snapshot in seq order. logToJson and formatLogEntry work only on
 * the LogEntry values that readLog returns.
 */
#include "platform/store/device_log.h"

#include "platform/store/clock.h"

namespace ce {

namespace {

// seq (AUTOINCREMENT) is the order of appending; fields holds the JSON text of an object.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS device_log(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    time INTEGER NOT NULL,
    kind TEXT NOT NULL,
    fields TEXT NOT NULL);
)sql";

// Text that is not valid UTF-8 is replaced rather than thrown over.
std::string dumpJson(const nlohmann::json& value) {
    // Indent -1 gives the compact one-line form, and ensure_ascii false leaves non-ASCII text as
    // UTF-8 instead of escapes.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool ensureDeviceLogSchema(DeviceDb& db) {
    return db.ensureSchema("device_log", kSchema);
}

bool appendLog(DeviceDb& db, FileTime time, std::string_view kind, const nlohmann::json& fields) {
    // The schema is ensured before begin because ensureSchema may run its own write transaction,
    // and begin fails while this connection already has one open.
    if (!fields.is_object() || !ensureDeviceLogSchema(db)) return false;
    auto tx = db.begin(DeviceDb::TransactionKind::Write);
    if (!tx) return false;
    auto q = db.prepare("INSERT INTO device_log(time, kind, fields) VALUES (?1, ?2, ?3)");
    // Any failing step returns without commit, so the transaction rolls back and leaves no partial
    // row.
    return q && q->bind(1, static_cast<std::int64_t>(time)) && q->bind(2, kind) &&
           q->bind(3, dumpJson(fields)) && q->run() && tx->commit();
}

bool appendLog(DeviceDb& db, std::string_view kind, const nlohmann::json& fields) {
    return appendLog(db, localNow(db), kind, fields);
}

std::optional<std::vector<LogEntry>> readLog(DeviceDb& db) {
    if (!ensureDeviceLogSchema(db)) return std::nullopt;
    auto tx = db.begin(DeviceDb::TransactionKind::Read);
    if (!tx) return std::nullopt;
    auto q = db.prepare("SELECT time, kind, fields FROM device_log ORDER BY seq");
    if (!q) return std::nullopt;
    std::vector<LogEntry> entries;
    for (;;) {
        switch (q->step()) {
            case Query::Step::Row: {
                LogEntry entry;
                entry.time = static_cast<FileTime>(q->columnInt64(0));
                entry.kind = q->columnText(1);
                // Rows are only written by appendLog, but a damaged one must not stop the reader.
                auto fields = nlohmann::json::parse(q->columnText(2), nullptr, false);
                if (fields.is_object()) entry.fields = std::move(fields);
                entries.push_back(std::move(entry));
                continue;
            }
            case Query::Step::Done:
                return entries;
            case Query::Step::Error:
                return std::nullopt;
        }
    }
}

nlohmann::json logToJson(const std::vector<LogEntry>& entries) {
    auto array = nlohmann::json::array();
    for (const auto& entry : entries) {
        // Time and kind are written after the fields, so they replace fields of the same names:
        // for kind "sms", {"to":"5","time":1} becomes {"to":"5","time":t,"kind":"sms"}, and
        // kNoTime becomes null.
        nlohmann::json object = entry.fields;
        object["time"] =
            entry.time == kNoTime ? nlohmann::json(nullptr) : nlohmann::json(entry.time);
        object["kind"] = entry.kind;
        array.push_back(std::move(object));
    }
    return array;
}

std::string formatLogEntry(const LogEntry& entry) {
    std::string line = formatDeviceTime(entry.time) + ' ' + entry.kind;
    for (const auto& [key, value] : entry.fields.items()) {
        line += ' ';
        line += key;
        line += '=';
        line += dumpJson(value);
    }
    return line;
}

}  // namespace ce
