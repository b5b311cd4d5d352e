// device.db: the one SQLite database of a device root that holds the registry, the notification
// database, the phone's state and the device log. Many processes of one device use it at once.
//
// Invariants:
// - The database is in WAL mode, so readers never wait for a writer; writers wait for each other
//   up to the busy timeout (10 s) and then fail (a status, never an exception).
// - Every write happens inside a write Transaction (BEGIN IMMEDIATE): the write lock is taken up
//   front, so two processes never both read and then collide on the upgrade to writing.
// - Every SQL text is a constant; input only ever reaches SQLite as a bound parameter.
// - Foreign keys are enforced on every connection.
// - One connection may be shared by the threads of a process: a Transaction holds the
//   connection's lock for its whole life, and queries are only used inside one. A program keeps
//   its connection in its Device (platform/device/device.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/result.h"
#include "platform/files/device_root.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ce {

class DeviceDb;

// A prepared statement borrowed from the connection's cache for one use: bindings are cleared and
// the statement reset when the Query ends, so a finished read never pins an old snapshot.
// A Query must not outlive its DeviceDb.
class Query {
  public:
    enum class Step { Row, Done, Error };

    Query(Query&& other) noexcept;
    Query& operator=(Query&&) = delete;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    // Parameters are numbered from 1, as in the SQL text (?1, ?2, ...).
    [[nodiscard]] bool bind(int index, std::int64_t value);
    [[nodiscard]] bool bind(int index, std::string_view text);
    [[nodiscard]] bool bindBlob(int index, std::span<const std::uint8_t> bytes);
    [[nodiscard]] bool bindNull(int index);

    Step step();
    // Runs a statement that returns no rows (or whose rows are of no interest) to its end.
    [[nodiscard]] bool run();

    // Columns of the current row, numbered from 0.
    std::int64_t columnInt64(int index) const;
    std::string columnText(int index) const;
    std::vector<std::uint8_t> columnBlob(int index) const;
    bool columnIsNull(int index) const;

  private:
    friend class DeviceDb;
    explicit Query(sqlite3_stmt* stmt) : stmt_(stmt) {}

    sqlite3_stmt* stmt_;  // owned by the connection's cache
};

class DeviceDb {
  public:
    enum class OpenMode { Existing, Create };
    enum class TransactionKind { Read, Write };

    // nullptr when the file cannot be opened (or, for Existing, does not exist) or set up.
    static std::unique_ptr<DeviceDb> open(const std::filesystem::path& file,
                                          OpenMode mode = OpenMode::Existing);
    static std::unique_ptr<DeviceDb> open(const DeviceRoot& root,
                                          OpenMode mode = OpenMode::Existing) {
        return open(root.dbPath(), mode);
    }

    DeviceDb(const DeviceDb&) = delete;
    DeviceDb& operator=(const DeviceDb&) = delete;
    ~DeviceDb();

    // A transaction rolls back unless committed. Transactions do not nest: begin fails while this
    // connection already has one open (on this thread; other threads wait for it to end).
    class Transaction {
      public:
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();

        [[nodiscard]] bool commit();

      private:
        friend class DeviceDb;
        Transaction(DeviceDb& db, std::unique_lock<std::recursive_mutex> lock)
            : db_(&db), lock_(std::move(lock)) {}

        DeviceDb* db_;
        std::unique_lock<std::recursive_mutex> lock_;
        bool open_ = true;
    };

    [[nodiscard]] std::optional<Transaction> begin(TransactionKind kind);

    // Whether this thread has a transaction open on the connection (another thread's is waited
    // for): a helper called inside a caller's transaction reads within it instead of beginning one.
    bool inTransaction();

    // A cached prepared statement for one constant SQL text; nullopt when it does not compile.
    [[nodiscard]] std::optional<Query> prepare(std::string_view sql);

    // Runs constant SQL without parameters (schema statements), possibly several statements.
    [[nodiscard]] bool exec(std::string_view sql);

    // Each subsystem keeps its own tables: it calls this with its name and its CREATE ... IF NOT
    // EXISTS statements before it first uses the connection. The statements run in a write
    // transaction when the database does not hold them yet for that name (table device_schema),
    // so changed statements run again; afterwards a read finds them in place.
    [[nodiscard]] bool ensureSchema(std::string_view subsystem, std::string_view ddl);

    // The row id of the last INSERT on this connection.
    std::int64_t lastInsertId() const;
    // Where the database stands: SQLite's data version, which moves with every commit of another
    // connection, and the rows this connection has changed. A value derived from the database
    // stays right while the stamp stays the same. Read in a read transaction of its own.
    struct Stamp {
        std::int64_t dataVersion = 0;
        std::int64_t ownChanges = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    std::optional<Stamp> stamp();
    // This connection among all the process has opened; never reused.
    std::uint64_t id() const { return id_; }

    // SQLite's message for the last failure, for tools that report it.
    std::string lastError() const;
    // The last failure as a cause: Busy when another party held the database past the busy
    // timeout, Io for anything else; `what` names what was being done.
    Error failure(std::string what) const;

  private:
    explicit DeviceDb(sqlite3* db);
    void endTransaction(bool commit, bool& ok);

    sqlite3* db_;
    std::uint64_t id_;
    // When the current wait for another writer began (the busy handler's).
    std::chrono::steady_clock::time_point busySince_;
    std::recursive_mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::set<std::string, std::less<>> schemas_;
};

}  // namespace ce
