// Layout in device.db:
// - reg_keys: one row per key; the four roots are the rows 1..4 (RegRoot + 1) with no parent.
//   Ids come from AUTOINCREMENT, so they are never reused (a stale RegKey never lands on a new
//   key) and their order is the order of creation.
// - reg_values: one row per value, its rowid in creation order; deleting a key deletes its
//   values through the foreign key.
// Names are kept as spelled at creation; `fold` holds the upper-cased form that lookups match.
#include "platform/store/registry.h"

#include <array>

#include "platform/base/text.h"

namespace ce {

namespace {

// INSERT OR IGNORE with fixed ids lets the script run again without duplicating the roots. The
// unique index makes sibling names unique by their folded form. Because SQLite treats NULLs in a
// UNIQUE index as distinct, it puts no limit on the parentless root rows. The ON DELETE CASCADE
// depends on foreign keys being on, which every connection enables.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES reg_keys(id),
    name TEXT NOT NULL,
    fold TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS reg_keys_child ON reg_keys(parent, fold);
INSERT OR IGNORE INTO reg_keys(id, parent, name, fold) VALUES
    (1, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
    (2, NULL, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),
    (3, NULL, 'HKEY_USERS', 'HKEY_USERS'),
    (4, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER');
CREATE TABLE IF NOT EXISTS reg_values(
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, fold));
)sql";

// A RegRoot's value is its index here: regRootName indexes this array, and rootId adds 1 to reach
// the row that holds the same name.
constexpr std::array<std::u16string_view, 4> kRootNames = {
    u"HKEY_LOCAL_MACHINE", u"HKEY_CLASSES_ROOT", u"HKEY_USERS", u"HKEY_CURRENT_USER"};

// A knob set to this value refuses every write and is never counted down.
constexpr std::uint32_t kFailEveryWrite = 0xFFFFFFFF;

using Tx = DeviceDb::TransactionKind;

// For example, the root at index 2, HKEY_USERS, is row 3 of reg_keys.
std::int64_t rootId(RegRoot root) {
    return static_cast<std::int64_t>(root) + 1;
}

// "Software" and "SOFTWARE" give the same fold, so lookups ignore case while the stored name keeps
// its spelling.
std::string folded(std::u16string_view name) {
    return toUtf8(toUpper(name));
}

// Empty parts are dropped, so leading, trailing and doubled backslashes are ignored: "\A\\B\"
// gives {A, B}, and an empty path gives no parts, which means the root itself.
std::vector<std::u16string_view> splitPath(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    while (!path.empty()) {
        const auto cut = path.find(u'\\');
        const auto part = path.substr(0, cut);
        if (!part.empty()) parts.push_back(part);
        if (cut == std::u16string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

// nullopt covers both a missing child and a failed query; callers cannot tell the two apart.
std::optional<std::int64_t> findChild(DeviceDb& db, std::int64_t parent, std::u16string_view name) {
    auto q = db.prepare("SELECT id FROM reg_keys WHERE parent = ?1 AND fold = ?2");
    if (!q || !q->bind(1, parent) || !q->bind(2, folded(name))) return std::nullopt;
    if (q->step() != Query::Step::Row) return std::nullopt;
    return q->columnInt64(0);
}

// The key at path below root, or nullopt when some name of it is missing.
std::optional<std::int64_t> findKey(DeviceDb& db, RegRoot root, std::u16string_view path) {
    // With no parts the root id comes back without any query.
    std::int64_t id = rootId(root);
    for (const auto part : splitPath(path)) {
        const auto child = findChild(db, id, part);
        if (!child) return std::nullopt;
        id = *child;
    }
    return id;
}

// A RegKey holds only an id, and another process may delete the key after it was opened, so each
// use checks again.
bool keyExists(DeviceDb& db, std::int64_t id) {
    auto q = db.prepare("SELECT 1 FROM reg_keys WHERE id = ?1");
    return q && q->bind(1, id) && q->step() == Query::Step::Row;
}

// The type is stored as the uint32 widened to int64 and is narrowed back through uint32 here.
std::optional<RegValue> readValue(DeviceDb& db, std::int64_t key, std::u16string_view name) {
    auto q = db.prepare("SELECT type, data FROM reg_values WHERE key = ?1 AND fold = ?2");
    if (!q || !q->bind(1, key) || !q->bind(2, folded(name))) return std::nullopt;
    if (q->step() != Query::Step::Row) return std::nullopt;
    return RegValue{static_cast<RegType>(static_cast<std::uint32_t>(q->columnInt64(0))),
                    q->columnBlob(1)};
}

bool writeValue(DeviceDb& db, std::int64_t key, std::u16string_view name, RegType type,
                std::span<const std::uint8_t> data) {
    // An existing value keeps its row (so its place in the order) and its spelling.
    auto q = db.prepare(
        "INSERT INTO reg_values(key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    // The name is bound with its spelling and its fold, but on conflict only type and data change,
    // so the first spelling stays.
    return q && q->bind(1, key) && q->bind(2, toUtf8(name)) && q->bind(3, folded(name)) &&
           q->bind(4, static_cast<std::int64_t>(static_cast<std::uint32_t>(type))) &&
           q->bindBlob(5, data) && q->run();
}

// The test knob: decides whether a write to targetKey may go ahead, counting the knob down when
// it refuses. Runs inside the caller's write transaction; the caller commits the count-down.
bool writeAllowed(DeviceDb& db, std::optional<std::int64_t> targetKey) {
    // With no faults key everything is allowed. A write to the faults key itself is always
    // allowed, so a test can change or reset the knob even while it refuses other writes.
    const auto faults = findKey(db, RegRoot::LocalMachine, kRegFaultsKey);
    if (!faults || targetKey == faults) return true;
    const auto knob = readValue(db, *faults, kRegWriteFailuresValue);
    const auto count = knob ? dwordFromValue(*knob) : std::nullopt;
    // A knob that is missing, not a DWORD or zero lets the write go ahead.
    if (!count || *count == 0) return true;
    // Counting down: a knob of 2 refuses the next write and stores 1, refuses the one after and
    // stores 0, and then writes go ahead again.
    if (*count != kFailEveryWrite) {
        (void)writeValue(db, *faults, kRegWriteFailuresValue, RegType::Dword,
                         dwordBytes(*count - 1));
    }
    return false;
}

// Ends a write that the knob refused: the count-down is kept, the call fails.
bool refuse(DeviceDb::Transaction& tx) {
    (void)tx.commit();
    // Returns false so callers can write `return refuse(tx);`.
    return false;
}

// Finds or creates the key at path; nullopt on failure (or when the knob refuses the creation).
std::optional<std::int64_t> createKey(DeviceDb& db, RegRoot root, std::u16string_view path,
                                      bool& refused) {
    // Reset first so a failure return never leaves a stale true from an earlier call.
    refused = false;
    std::int64_t id = rootId(root);
    // The knob is consulted once per call, at the first missing name: creating A\B\C from nothing
    // uses one count, and a path that already exists uses none.
    bool checked = false;
    for (const auto part : splitPath(path)) {
        if (const auto child = findChild(db, id, part)) {
            id = *child;
            continue;
        }
        if (!checked) {
            checked = true;
            // The key to be created has no id yet, so nullopt is passed and the faults-key
            // exemption cannot apply to it.
            if (!writeAllowed(db, std::nullopt)) {
                refused = true;
                return std::nullopt;
            }
        }
        auto q = db.prepare("INSERT INTO reg_keys(parent, name, fold) VALUES (?1, ?2, ?3)");
        if (!q || !q->bind(1, id) || !q->bind(2, toUtf8(part)) || !q->bind(3, folded(part)) ||
            !q->run()) {
            // Keys already inserted by this call stay uncommitted, so they vanish when the
            // caller's transaction ends without commit.
            return std::nullopt;
        }
        // The new row's id becomes the parent of the next name in the path.
        id = db.lastInsertId();
    }
    return id;
}

std::optional<std::vector<std::u16string>> listNames(DeviceDb& db, std::string_view sql,
                                                     std::int64_t key) {
    // Checking existence first tells a deleted key (nullopt) apart from a key with no entries
    // (empty list).
    if (!keyExists(db, key)) return std::nullopt;
    auto q = db.prepare(sql);
    if (!q || !q->bind(1, key)) return std::nullopt;
    std::vector<std::u16string> names;
    for (;;) {
        switch (q->step()) {
            case Query::Step::Row:
                names.push_back(toUtf16(q->columnText(0)));
                continue;
            case Query::Step::Done:
                return names;
            case Query::Step::Error:
                return std::nullopt;
        }
    }
}

std::optional<std::vector<std::u16string>> listSubkeys(DeviceDb& db, std::int64_t key) {
    // AUTOINCREMENT ids follow creation order, so subkeys come back in the order they were
    // created.
    return listNames(db, "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY id", key);
}

std::optional<std::size_t> countSubkeys(DeviceDb& db, std::int64_t key) {
    // As with listNames, a missing key gives nullopt rather than a count of 0.
    if (!keyExists(db, key)) return std::nullopt;
    auto q = db.prepare("SELECT count(*) FROM reg_keys WHERE parent = ?1");
    if (!q || !q->bind(1, key) || q->step() != Query::Step::Row) return std::nullopt;
    return static_cast<std::size_t>(q->columnInt64(0));
}

// The rest of a value write once its key is known (nullopt: the key is missing).
bool setValueIn(DeviceDb& db, DeviceDb::Transaction& tx, std::optional<std::int64_t> key,
                std::u16string_view name, RegType type, std::span<const std::uint8_t> data) {
    // A missing key fails before the knob is consulted, so it uses no count, and the uncommitted
    // transaction rolls back.
    if (!key) return false;
    if (!writeAllowed(db, key)) return refuse(tx);
    return writeValue(db, *key, name, type, data) && tx.commit();
}

bool deleteValueIn(DeviceDb& db, DeviceDb::Transaction& tx, std::optional<std::int64_t> key,
                   std::u16string_view name) {
    // Deleting a value that does not exist also fails without touching the knob.
    if (!key || !readValue(db, *key, name)) return false;
    if (!writeAllowed(db, key)) return refuse(tx);
    auto q = db.prepare("DELETE FROM reg_values WHERE key = ?1 AND fold = ?2");
    return q && q->bind(1, *key) && q->bind(2, folded(name)) && q->run() && tx.commit();
}

std::optional<std::int64_t> existing(DeviceDb& db, std::int64_t key) {
    // Turns a stale RegKey id into nullopt, so its writes fail the same way as a missing path.
    return keyExists(db, key) ? std::optional(key) : std::nullopt;
}

template <typename Result, typename Read>
Result readIn(DeviceDb& db, Read read) {
    // Within a caller's transaction (the clock reads the zone inside the store's), read in it.
    if (db.inTransaction()) return read();
    // Result must be constructible from nullopt, which every instantiation here is, since all are
    // optionals.
    auto tx = db.begin(Tx::Read);
    if (!tx) return std::nullopt;
    Result result = read();
    (void)tx->commit();  // ends the read snapshot; nothing to lose
    return result;
}

}  // namespace

// ---- roots and byte forms ----

std::optional<RegRoot> regRootFromName(std::u16string_view name) {
    // Root names match exactly and case-sensitively, unlike key names: "hkey_users" gives nullopt.
    for (std::size_t i = 0; i < kRootNames.size(); ++i) {
        if (name == kRootNames[i]) return static_cast<RegRoot>(i);
    }
    return std::nullopt;
}

std::u16string_view regRootName(RegRoot root) {
    return kRootNames[static_cast<std::size_t>(root)];
}

std::vector<std::uint8_t> dwordBytes(std::uint32_t value) {
    // Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::optional<std::uint32_t> dwordFromValue(const RegValue& value) {
    // Only a Dword value of exactly four bytes converts; any other type or size gives nullopt.
    if (value.type != RegType::Dword || value.data.size() != 4) return std::nullopt;
    const auto& d = value.data;
    return static_cast<std::uint32_t>(d[0]) | static_cast<std::uint32_t>(d[1]) << 8 |
           static_cast<std::uint32_t>(d[2]) << 16 | static_cast<std::uint32_t>(d[3]) << 24;
}

std::vector<std::uint8_t> stringBytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    // UTF-16LE with a two-byte terminator: "AB" gives 41 00 42 00 00 00, six bytes, which the
    // reserve covers exactly.
    bytes.reserve(2 * (text.size() + 1));
    for (const char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::u16string stringFromBytes(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    // Stops at the first zero unit or at the end; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// Each string keeps its own terminator and one more closes the list: {"A","B"} gives 41 00 00 00
// 42 00 00 00 00 00.
std::vector<std::uint8_t> multiStringBytes(const std::vector<std::u16string>& texts) {
    std::vector<std::uint8_t> bytes;
    for (const auto& text : texts) {
        const auto one = stringBytes(text);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::vector<std::u16string> multiStringFromBytes(std::span<const std::uint8_t> bytes) {
    std::vector<std::u16string> texts;
    std::u16string current;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Pairs are read little-endian, as stringBytes writes them; a zero unit ends the current
        // string.
        const auto c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (c != 0) {
            current.push_back(c);
            continue;
        }
        if (current.empty()) return texts;  // the empty string ends the list
        texts.push_back(std::move(current));
        current.clear();
    }
    if (!current.empty()) texts.push_back(std::move(current));  // stored without terminators
    return texts;
}

// ---- RegKey ----

std::optional<RegValue> RegKey::getValue(std::u16string_view name) const {
    // Each RegKey read runs in its own read transaction unless the caller already holds one, where
    // it reads within it.
    return readIn<std::optional<RegValue>>(*db_, [&] { return readValue(*db_, id_, name); });
}

bool RegKey::setValue(std::u16string_view name, RegType type, std::span<const std::uint8_t> data) {
    // existing() makes a write through a key deleted since it was opened fail instead of inserting
    // a value under a dead id.
    auto tx = db_->begin(Tx::Write);
    return tx && setValueIn(*db_, *tx, existing(*db_, id_), name, type, data);
}

bool RegKey::deleteValue(std::u16string_view name) {
    auto tx = db_->begin(Tx::Write);
    return tx && deleteValueIn(*db_, *tx, existing(*db_, id_), name);
}

std::optional<std::vector<std::u16string>> RegKey::subkeys() const {
    return readIn<std::optional<std::vector<std::u16string>>>(
        *db_, [&] { return listSubkeys(*db_, id_); });
}

std::optional<std::size_t> RegKey::subkeyCount() const {
    return readIn<std::optional<std::size_t>>(*db_, [&] { return countSubkeys(*db_, id_); });
}

std::optional<std::vector<std::u16string>> RegKey::valueNames() const {
    return readIn<std::optional<std::vector<std::u16string>>>(*db_, [&] {
        // ORDER BY id is creation order, and an update keeps the row, so rewriting a value does
        // not move it in the list.
        return listNames(*db_, "SELECT name FROM reg_values WHERE key = ?1 ORDER BY id", id_);
    });
}

// ---- Registry ----

bool Registry::ensureSchema(DeviceDb& db) {
    return db.ensureSchema("registry", kSchema);
}

std::optional<Registry> Registry::open(const DeviceRoot& root) {
    return open(DeviceDb::open(root));
}

// The raw pointer is taken before the move, so the Registry both owns the connection and reaches
// it through db_.
std::optional<Registry> Registry::open(std::unique_ptr<DeviceDb> db) {
    if (!db || !ensureSchema(*db)) return std::nullopt;
    DeviceDb* connection = db.get();
    return Registry(std::move(db), connection);
}

// Owns nothing: the caller's DeviceDb must outlive the Registry and every RegKey opened through
// it.
std::optional<Registry> Registry::over(DeviceDb& db) {
    if (!ensureSchema(db)) return std::nullopt;
    return Registry(nullptr, &db);
}

std::optional<RegKey> Registry::openKey(RegRoot root, std::u16string_view path, bool create) {
    DeviceDb& db = *db_;
    if (!create) {
        const auto id =
            readIn<std::optional<std::int64_t>>(db, [&] { return findKey(db, root, path); });
        if (!id) return std::nullopt;
        return RegKey(&db, *id);
    }
    // Creation runs in a write transaction, so the lookups and inserts of two processes creating
    // the same path cannot interleave.
    auto tx = db.begin(Tx::Write);
    if (!tx) return std::nullopt;
    bool refused = false;
    const auto id = createKey(db, root, path, refused);
    // A refusal still commits so the knob's count-down is kept, though no key was created.
    if (refused) {
        (void)tx->commit();
        return std::nullopt;
    }
    if (!id || !tx->commit()) return std::nullopt;
    return RegKey(&db, *id);
}

std::optional<RegValue> Registry::getValue(RegRoot root, std::u16string_view keyPath,
                                           std::u16string_view name) {
    DeviceDb& db = *db_;
    return readIn<std::optional<RegValue>>(db, [&]() -> std::optional<RegValue> {
        const auto key = findKey(db, root, keyPath);
        if (!key) return std::nullopt;
        return readValue(db, *key, name);
    });
}

bool Registry::setValue(RegRoot root, std::u16string_view keyPath, std::u16string_view name,
                        RegType type, std::span<const std::uint8_t> data, bool createKey) {
    DeviceDb& db = *db_;
    auto tx = db.begin(Tx::Write);
    if (!tx) return false;
    std::optional<std::int64_t> key;
    if (createKey) {
        bool refused = false;
        // The bool parameter createKey hides the function of that name, so the call needs the ce::
        // qualification.
        key = ce::createKey(db, root, keyPath, refused);
        if (refused) return refuse(*tx);
    } else {
        // Without createKey, a missing key makes setValueIn fail without consulting the knob.
        key = findKey(db, root, keyPath);
    }
    return setValueIn(db, *tx, key, name, type, data);
}

bool Registry::deleteValue(RegRoot root, std::u16string_view keyPath, std::u16string_view name) {
    DeviceDb& db = *db_;
    auto tx = db.begin(Tx::Write);
    return tx && deleteValueIn(db, *tx, findKey(db, root, keyPath), name);
}

bool Registry::deleteKey(RegRoot root, std::u16string_view keyPath) {
    DeviceDb& db = *db_;
    auto tx = db.begin(Tx::Write);
    if (!tx) return false;
    const auto key = findKey(db, root, keyPath);
    // A root cannot be deleted; a missing key or a root fails with the transaction rolled back.
    if (!key || *key == rootId(root)) return false;
    if (!writeAllowed(db, key)) return refuse(*tx);
    // The whole subtree in one statement, without recursion depth limits; the values follow
    // through their foreign key.
    auto q = db.prepare(
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
        "SELECT k.id FROM reg_keys k JOIN sub ON k.parent = sub.id) "
        "DELETE FROM reg_keys WHERE id IN sub");
    // For A with child B and grandchild C, sub yields A, B and C, and all three rows go in one
    // DELETE; their values go with them through ON DELETE CASCADE.
    return q && q->bind(1, *key) && q->run() && tx->commit();
}

std::optional<std::vector<std::u16string>> Registry::subkeys(RegRoot root,
                                                             std::u16string_view keyPath) {
    DeviceDb& db = *db_;
    return readIn<std::optional<std::vector<std::u16string>>>(
        db, [&]() -> std::optional<std::vector<std::u16string>> {
            const auto key = findKey(db, root, keyPath);
            if (!key) return std::nullopt;
            return listSubkeys(db, *key);
        });
}

std::optional<std::size_t> Registry::subkeyCount(RegRoot root, std::u16string_view keyPath) {
    DeviceDb& db = *db_;
    return readIn<std::optional<std::size_t>>(db, [&]() -> std::optional<std::size_t> {
        const auto key = findKey(db, root, keyPath);
        if (!key) return std::nullopt;
        return countSubkeys(db, *key);
    });
}

std::optional<std::uint32_t> Registry::getDword(RegRoot root, std::u16string_view keyPath,
                                                std::u16string_view name) {
    // A value that exists but is not a four-byte DWORD gives nullopt, the same as a missing one.
    const auto value = getValue(root, keyPath, name);
    return value ? dwordFromValue(*value) : std::nullopt;
}

bool Registry::setDword(RegRoot root, std::u16string_view keyPath, std::u16string_view name,
                        std::uint32_t value) {
    return setValue(root, keyPath, name, RegType::Dword, dwordBytes(value));
}

std::optional<std::u16string> Registry::getString(RegRoot root, std::u16string_view keyPath,
                                                  std::u16string_view name) {
    const auto value = getValue(root, keyPath, name);
    // Only type Sz converts; any other type gives nullopt even when its bytes would decode as
    // text.
    if (!value || value->type != RegType::Sz) return std::nullopt;
    return stringFromBytes(value->data);
}

bool Registry::setString(RegRoot root, std::u16string_view keyPath, std::u16string_view name,
                         std::u16string_view value) {
    return setValue(root, keyPath, name, RegType::Sz, stringBytes(value));
}

}  // namespace ce
