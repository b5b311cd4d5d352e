#include "platform/store/clock.h"

#include <cstdio>
#include <ctime>

namespace ce {

namespace {

// One row: the offset of the device's clock from the host's local time, in ticks.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS device_clock(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    offset_ticks INTEGER NOT NULL);
)sql";

bool ensureClockSchema(DeviceDb& db) {
    return db.ensureSchema("clock", kSchema);
}

std::optional<std::int64_t> readOffset(DeviceDb& db) {
    auto q = db.prepare("SELECT offset_ticks FROM device_clock WHERE id = 1");
    if (!q) {
        // Without the table (a clock never set, read inside a caller's transaction that cannot
        // make it) the offset is 0.
        auto table = db.prepare(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'device_clock'");
        if (!table || table->step() != Query::Step::Row || table->columnInt64(0) != 0) {
            return std::nullopt;
        }
        return 0;
    }
    switch (q->step()) {
        case Query::Step::Row:
            return q->columnInt64(0);
        case Query::Step::Done:
            return 0;
        case Query::Step::Error:
            return std::nullopt;
    }
    return std::nullopt;
}

bool parseDigits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// 1601-01-01 to 1970-01-01 in ticks.
constexpr FileTime kUnixEpoch = 116'444'736'000'000'000ULL;

}  // namespace

FileTime utcNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return kUnixEpoch + static_cast<FileTime>(now.tv_sec) * kTicksPerSecond +
           static_cast<FileTime>(now.tv_nsec / 100);
}

FileTime deviceLocalTime(FileTime utc, std::int64_t offset) {
    const time_t seconds = static_cast<time_t>((utc - kUnixEpoch) / kTicksPerSecond);
    const FileTime fraction = (utc - kUnixEpoch) % kTicksPerSecond;
    tm fields{};
    localtime_r(&seconds, &fields);
    SystemTime st;
    st.year = static_cast<std::uint16_t>(fields.tm_year + 1900);
    st.month = static_cast<std::uint16_t>(fields.tm_mon + 1);
    st.day = static_cast<std::uint16_t>(fields.tm_mday);
    st.hour = static_cast<std::uint16_t>(fields.tm_hour);
    st.minute = static_cast<std::uint16_t>(fields.tm_min);
    // A leap second is folded into the second before it: the calendar form has no 60th second.
    st.second = static_cast<std::uint16_t>(fields.tm_sec > 59 ? 59 : fields.tm_sec);
    const auto whole = systemTimeToFileTime(st);
    // Unsigned wrap adds a negative offset.
    return whole.value_or(0) + fraction + static_cast<FileTime>(offset);
}

FileTime hostLocalNow() {
    return deviceLocalTime(utcNow(), 0);
}

std::optional<std::int64_t> clockOffset(DeviceDb& db) {
    // Inside a caller's transaction no second one can begin on the connection, and the offset is
    // read within the caller's. Callers compare the time with device times stored in the same
    // transaction, so reading no offset there would put host time against device time.
    if (db.inTransaction()) return readOffset(db);
    if (!ensureClockSchema(db)) return std::nullopt;
    auto tx = db.begin(DeviceDb::TransactionKind::Read);
    if (!tx) return std::nullopt;
    return readOffset(db);
}

bool setClockOffset(DeviceDb& db, std::int64_t ticks) {
    if (!ensureClockSchema(db)) return false;
    auto tx = db.begin(DeviceDb::TransactionKind::Write);
    if (!tx) return false;
    auto q = db.prepare(
        "INSERT INTO device_clock(id, offset_ticks) VALUES (1, ?1) "
        "ON CONFLICT(id) DO UPDATE SET offset_ticks = excluded.offset_ticks");
    return q && q->bind(1, ticks) && q->run() && tx->commit();
}

FileTime localNow(DeviceDb& db) {
    return deviceLocalTime(utcNow(), clockOffset(db).value_or(0));
}

std::int64_t clockOffsetFor(FileTime newLocalNow, FileTime utc) {
    return static_cast<std::int64_t>(newLocalNow - deviceLocalTime(utc, 0));
}

std::optional<FileTime> parseDeviceTime(std::string_view text) {
    // Exactly "YYYY-MM-DD HH:MM:SS".
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!parseDigits(text, 0, 4, year) || !parseDigits(text, 5, 2, month) ||
        !parseDigits(text, 8, 2, day) || !parseDigits(text, 11, 2, hour) ||
        !parseDigits(text, 14, 2, minute) || !parseDigits(text, 17, 2, second)) {
        return std::nullopt;
    }
    return makeFileTime(year, month, day, hour, minute, second);
}

std::string formatDeviceTime(FileTime time) {
    const SystemTime st = fileTimeToSystemTime(time);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{st.year},
                  unsigned{st.month}, unsigned{st.day}, unsigned{st.hour}, unsigned{st.minute},
                  unsigned{st.second});
    return text;
}

}  // namespace ce
