#include "platform/store/clock.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>

#include "platform/base/no_destructor.h"
#include "platform/store/registry.h"

namespace ce {

namespace {

// device_utc_clock: the device clock's offset from the host's UTC, in ticks. device_clock: the
// offset from the host's local time that devices kept before they had a zone of their own; read
// once to convert it.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS device_clock(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    offset_ticks INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS device_utc_clock(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    offset_ticks INTEGER NOT NULL);
)sql";

bool ensureClockSchema(DeviceDb& db) {
    return db.ensureSchema("clock", kSchema);
}

bool tableExists(DeviceDb& db, std::string_view table) {
    auto q = db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    return q && q->bind(1, table) && q->step() == Query::Step::Row && q->columnInt64(0) != 0;
}

// The row of one offset table: nullopt on a read error, an empty inner value without a row.
std::optional<std::optional<std::int64_t>> readOffsetRow(DeviceDb& db, std::string_view table) {
    // Without the table (read inside a caller's transaction that cannot make it) there is no row.
    if (!tableExists(db, table)) return std::optional<std::int64_t>();
    auto q = db.prepare(table == "device_clock"
                            ? "SELECT offset_ticks FROM device_clock WHERE id = 1"
                            : "SELECT offset_ticks FROM device_utc_clock WHERE id = 1");
    if (!q) return std::nullopt;
    switch (q->step()) {
        case Query::Step::Row:
            return std::optional<std::int64_t>(q->columnInt64(0));
        case Query::Step::Done:
            return std::optional<std::int64_t>();
        case Query::Step::Error:
            return std::nullopt;
    }
    return std::nullopt;
}

bool writeUtcOffset(DeviceDb& db, std::int64_t ticks) {
    auto q = db.prepare(
        "INSERT INTO device_utc_clock(id, offset_ticks) VALUES (1, ?1) "
        "ON CONFLICT(id) DO UPDATE SET offset_ticks = excluded.offset_ticks");
    return q && q->bind(1, ticks) && q->run();
}

std::optional<std::string> readZoneName(DeviceDb& db) {
    // A database without a registry (an emptied one) does not get one from a clock read: whatever
    // checks device.db for damage tells it by that.
    if (!tableExists(db, "reg_keys")) return std::nullopt;
    auto registry = Registry::over(db);
    if (!registry) return std::nullopt;
    auto name = registry->getString(RegRoot::LocalMachine, kRegClockKey, kRegTimeZoneValue);
    if (!name) return std::nullopt;
    std::string text;
    for (const char16_t c : *name) {
        if (c > 0x7F) return std::string("?");  // no zone name; loads as no zone
        text.push_back(static_cast<char>(c));
    }
    return text;
}

std::u16string wide(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// The offset from the host's UTC that keeps the local time of an old offset (from the host's
// local time) when the device takes the host's zone.
std::int64_t convertedOffset(std::int64_t oldOffset, const TimeZone& host, FileTime utc) {
    const FileTime local = host.toLocal(utc) + static_cast<FileTime>(oldOffset);
    return static_cast<std::int64_t>(host.firstInstant(local) - utc);
}

TimeZone hostZone() {
    auto zone = TimeZone::load(hostZoneName());
    return zone ? *zone : TimeZone::utc();
}

// A device that kept no zone takes the host's, in one write transaction for the offset and then
// the zone's value: a program stopped between the two finds the offset converted and only sets
// the zone.
bool adoptHostZone(DeviceDb& db, const TimeZone& host) {
    bool hasZone = false;
    {
        auto tx = db.begin(DeviceDb::TransactionKind::Write);
        if (!tx) return false;
        // Read again under the write lock: another program may have done it meanwhile, and a
        // zone read that failed earlier must not be taken for a missing one.
        hasZone = readZoneName(db).has_value();
        const auto current = readOffsetRow(db, "device_utc_clock");
        if (!current) return false;
        if (!*current) {
            const auto old = readOffsetRow(db, "device_clock");
            if (!old) return false;
            if (!writeUtcOffset(db, convertedOffset(old->value_or(0), host, utcNow()))) {
                return false;
            }
        }
        if (!tx->commit()) return false;
    }
    if (hasZone) return true;
    auto registry = Registry::over(db);
    return registry && registry->setString(RegRoot::LocalMachine, kRegClockKey, kRegTimeZoneValue,
                                           wide(host.name()));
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

FileTime deviceLocalTime(FileTime utc, std::int64_t offset, const TimeZone& zone) {
    // Unsigned wrap adds a negative offset.
    return zone.toLocal(utc + static_cast<FileTime>(offset));
}

FileTime hostLocalNow() {
    const FileTime utc = utcNow();
    const time_t seconds = static_cast<time_t>((utc - kUnixEpoch) / kTicksPerSecond);
    const FileTime fraction = (utc - kUnixEpoch) % kTicksPerSecond;
    tm fields{};
    localtime_r(&seconds, &fields);
    // A leap second is folded into the second before it: the calendar form has no 60th second.
    const auto whole =
        makeFileTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                     fields.tm_min, fields.tm_sec > 59 ? 59 : fields.tm_sec);
    return whole.value_or(0) + fraction;
}

namespace {

// The last setting read, with the connection and the database's stamp it was read at. Every clock
// read took several queries of the registry and the clock table; a program that asks the time for
// each of a thousand events (the editor sorting its list through the engine) spent most of its
// start there. A change of the zone or the offset by anybody moves the stamp, so it is seen at the
// next read as before.
struct ClockMemo {
    std::mutex mutex;
    std::uint64_t connection = 0;
    DeviceDb::Stamp stamp;
    std::optional<ClockSetting> setting;
};

ClockMemo& clockMemo() {
    static NoDestructor<ClockMemo> memo;
    return *memo;
}

// `stored` tells whether the setting is the device's stored one rather than one made up for a
// device that keeps none yet (which depends on the moment and the host).
std::optional<ClockSetting> readClockSetting(DeviceDb& db, bool inTransaction,
                                             bool* stored = nullptr);

}  // namespace

std::optional<ClockSetting> clockSetting(DeviceDb& db) {
    // Inside a caller's transaction no second one can begin on the connection, and the setting
    // is read within the caller's: callers compare the time with device times stored in the same
    // transaction.
    if (db.inTransaction()) return readClockSetting(db, true);
    const auto stamp = db.stamp();
    ClockMemo& memo = clockMemo();
    if (stamp) {
        std::lock_guard lock(memo.mutex);
        if (memo.setting && memo.connection == db.id() && memo.stamp == *stamp) return memo.setting;
    }
    bool stored = false;
    auto setting = readClockSetting(db, false, &stored);
    if (setting && stored && stamp) {
        std::lock_guard lock(memo.mutex);
        memo.connection = db.id();
        memo.stamp = *stamp;
        memo.setting = setting;
    }
    return setting;
}

namespace {

std::optional<ClockSetting> readClockSetting(DeviceDb& db, bool inTransaction, bool* stored) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<std::optional<std::int64_t>> offset;
        std::optional<std::string> name;
        if (inTransaction) {
            offset = readOffsetRow(db, "device_utc_clock");
            name = readZoneName(db);
        } else {
            if (!ensureClockSchema(db)) return std::nullopt;
            {
                auto tx = db.begin(DeviceDb::TransactionKind::Read);
                if (!tx) return std::nullopt;
                offset = readOffsetRow(db, "device_utc_clock");
            }
            name = readZoneName(db);
        }
        if (!offset) return std::nullopt;
        if (name && *offset) {
            auto zone = TimeZone::load(*name);
            if (stored != nullptr) *stored = true;
            return ClockSetting{**offset, zone ? *zone : TimeZone::utc()};
        }
        const TimeZone host = hostZone();
        if (inTransaction || attempt > 0 || !tableExists(db, "reg_keys") ||
            !adoptHostZone(db, host)) {
            // Not stored (yet): the same answer as once it is.
            std::int64_t converted = offset->value_or(0);
            if (!*offset) {
                const auto old = readOffsetRow(db, "device_clock");
                converted = convertedOffset(old && *old ? **old : 0, host, utcNow());
            }
            auto zone = name ? TimeZone::load(*name) : Result<TimeZone>(host);
            return ClockSetting{converted, zone ? *zone : TimeZone::utc()};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> clockOffset(DeviceDb& db) {
    const auto setting = clockSetting(db);
    if (!setting) return std::nullopt;
    return setting->offset;
}

bool setClockOffset(DeviceDb& db, std::int64_t ticks) {
    // A device that kept no zone takes one first: the new offset is one from UTC.
    if (!clockSetting(db) || !ensureClockSchema(db)) return false;
    auto tx = db.begin(DeviceDb::TransactionKind::Write);
    return tx && writeUtcOffset(db, ticks) && tx->commit();
}

bool setClockZone(DeviceDb& db, const TimeZone& zone) {
    if (!clockSetting(db)) return false;
    auto registry = Registry::over(db);
    return registry && registry->setString(RegRoot::LocalMachine, kRegClockKey, kRegTimeZoneValue,
                                           wide(zone.name()));
}

FileTime localNow(DeviceDb& db) {
    const auto setting = clockSetting(db);
    if (!setting) return hostLocalNow();
    return deviceLocalTime(utcNow(), setting->offset, setting->zone);
}

std::int64_t clockOffsetFor(FileTime newLocalNow, FileTime utc, const TimeZone& zone) {
    return static_cast<std::int64_t>(zone.firstInstant(newLocalNow) - utc);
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
