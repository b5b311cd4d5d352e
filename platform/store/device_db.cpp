#include "platform/store/device_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace ce {

namespace {
// Long enough for any other process's short transaction, short enough that a stuck writer shows
// up as a failed call rather than a hang.
constexpr auto kBusyTimeout = std::chrono::milliseconds(10'000);

// SQLite's own busy timeout sleeps 1, 2, 5, 10 ... 100 ms between tries. The device's writers hold
// the database for a fraction of a millisecond, so when a few dozen processes log at once those
// sleeps outlast the holds many times over and the database stands idle while everyone sleeps.
// Waiters here try again after 20 us, doubling up to 1 ms.
int retryWhileBusy(void* context, int tries) {
    auto& since = *static_cast<std::chrono::steady_clock::time_point*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) since = now;
    if (now - since >= kBusyTimeout) return 0;
    const auto step = std::chrono::microseconds(20 << std::min(tries, 6));
    std::this_thread::sleep_for(
        std::min<std::chrono::microseconds>(step, std::chrono::milliseconds(1)));
    return 1;
}
}  // namespace

// ---- Query ----

Query::Query(Query&& other) noexcept : stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

Query::~Query() {
    if (stmt_ != nullptr) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

bool Query::bind(int index, std::int64_t value) {
    return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool Query::bind(int index, std::string_view text) {
    // A zero-length text is bound as '' (not NULL): SQLite takes a non-null pointer for that.
    return sqlite3_bind_text64(stmt_, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool Query::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kEmpty = 0;
    return sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kEmpty : bytes.data(), bytes.size(),
                               SQLITE_TRANSIENT) == SQLITE_OK;
}

bool Query::bindNull(int index) {
    return sqlite3_bind_null(stmt_, index) == SQLITE_OK;
}

Query::Step Query::step() {
    switch (sqlite3_step(stmt_)) {
        case SQLITE_ROW:
            return Step::Row;
        case SQLITE_DONE:
            return Step::Done;
        default:
            return Step::Error;
    }
}

bool Query::run() {
    for (;;) {
        switch (step()) {
            case Step::Row:
                continue;
            case Step::Done:
                return true;
            case Step::Error:
                return false;
        }
    }
}

std::int64_t Query::columnInt64(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

std::string Query::columnText(int index) const {
    const auto* text = sqlite3_column_text(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::vector<std::uint8_t> Query::columnBlob(int index) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
    const int size = sqlite3_column_bytes(stmt_, index);
    if (data == nullptr) return {};
    return std::vector<std::uint8_t>(data, data + size);
}

bool Query::columnIsNull(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

// ---- DeviceDb ----

std::unique_ptr<DeviceDb> DeviceDb::open(const std::filesystem::path& file, OpenMode mode) {
    sqlite3* raw = nullptr;
    // FULLMUTEX: the connection may be shared by threads (the Transaction lock orders them, the
    // library's own mutex guards the rest). SQLite opens its files close-on-exec.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::Create) flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    std::unique_ptr<DeviceDb> db(new DeviceDb(raw));
    if (rc != SQLITE_OK) return nullptr;

    sqlite3_extended_result_codes(raw, 1);
    if (sqlite3_busy_handler(raw, retryWhileBusy, &db->busySince_) != SQLITE_OK) return nullptr;
    // WAL is a property of the file and stays once set. NORMAL sync in WAL mode never corrupts the
    // database and loses nothing when a process dies; only a host power cut may drop the last
    // commits.
    if (!db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;")) {
        return nullptr;
    }
    return db;
}

DeviceDb::DeviceDb(sqlite3* db) : db_(db) {
    static std::atomic<std::uint64_t> opened{0};
    id_ = ++opened;
}

std::optional<DeviceDb::Stamp> DeviceDb::stamp() {
    std::lock_guard lock(mutex_);
    auto query = prepare("PRAGMA data_version");
    if (!query || query->step() != Query::Step::Row) return std::nullopt;
    return Stamp{query->columnInt64(0), sqlite3_total_changes64(db_)};
}

DeviceDb::~DeviceDb() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

bool DeviceDb::exec(std::string_view sql) {
    std::lock_guard lock(mutex_);
    const std::string text(sql);
    return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<Query> DeviceDb::prepare(std::string_view sql) {
    std::lock_guard lock(mutex_);
    std::string key(sql);
    if (auto it = statements_.find(key); it != statements_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return Query(it->second);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr) != SQLITE_OK ||
        stmt == nullptr) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    statements_.emplace(std::move(key), stmt);
    return Query(stmt);
}

std::optional<DeviceDb::Transaction> DeviceDb::begin(TransactionKind kind) {
    std::unique_lock lock(mutex_);
    if (sqlite3_get_autocommit(db_) == 0) return std::nullopt;  // already inside one
    const char* sql = kind == TransactionKind::Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED";
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
    return Transaction(*this, std::move(lock));
}

bool DeviceDb::inTransaction() {
    std::lock_guard lock(mutex_);
    return sqlite3_get_autocommit(db_) == 0;
}

void DeviceDb::endTransaction(bool commit, bool& ok) {
    if (commit) {
        ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok) return;
    }
    // A failed COMMIT may leave the transaction open; roll it back so the connection stays usable.
    if (sqlite3_get_autocommit(db_) == 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool DeviceDb::ensureSchema(std::string_view subsystem, std::string_view ddl) {
    std::lock_guard lock(mutex_);
    if (schemas_.find(subsystem) != schemas_.end()) return true;
    // Most opens find the schema in place: a read says so without taking the write lock. The
    // statements are kept beside their subsystem's name, so a changed schema runs again.
    bool current = false;
    if (auto tx = begin(TransactionKind::Read)) {
        auto q = prepare("SELECT ddl FROM device_schema WHERE subsystem = ?1");
        current =
            q && q->bind(1, subsystem) && q->step() == Query::Step::Row && q->columnText(0) == ddl;
    }
    if (!current) {
        auto tx = begin(TransactionKind::Write);
        if (!tx ||
            !exec("CREATE TABLE IF NOT EXISTS device_schema("
                  "subsystem TEXT PRIMARY KEY, ddl TEXT NOT NULL)") ||
            !exec(ddl)) {
            return false;
        }
        auto q = prepare(
            "INSERT INTO device_schema(subsystem, ddl) VALUES (?1, ?2) "
            "ON CONFLICT(subsystem) DO UPDATE SET ddl = excluded.ddl");
        if (!q || !q->bind(1, subsystem) || !q->bind(2, ddl) || !q->run() || !tx->commit()) {
            return false;
        }
    }
    schemas_.emplace(subsystem);
    return true;
}

std::int64_t DeviceDb::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

std::string DeviceDb::lastError() const {
    return sqlite3_errmsg(db_);
}

Error DeviceDb::failure(std::string what) const {
    const int code = sqlite3_errcode(db_) & 0xFF;
    return Error::of(code == SQLITE_BUSY || code == SQLITE_LOCKED ? Errc::Busy : Errc::Io,
                     std::move(what), lastError());
}

// ---- Transaction ----

DeviceDb::Transaction::Transaction(Transaction&& other) noexcept
    : db_(other.db_), lock_(std::move(other.lock_)), open_(other.open_) {
    other.open_ = false;
}

DeviceDb::Transaction::~Transaction() {
    if (open_) {
        bool ignored = false;
        db_->endTransaction(false, ignored);
    }
}

bool DeviceDb::Transaction::commit() {
    if (!open_) return false;
    open_ = false;
    bool ok = false;
    db_->endTransaction(true, ok);
    return ok;
}

}  // namespace ce
