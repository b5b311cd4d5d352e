/*
 * Keeps a small messaging store in device.db behind an API of sessions, stores, folders, tables
 * and messages, plus the device's side that creates the stores and takes submitted messages out. A
 * process-wide count of live MapiInitialization objects gates the object methods: all except
 * logoff fail while it is zero. Logon opens the database and gives a session; the session lists
 * stores and opens one by entry id, the store opens folders by entry id, and a writable folder
 * creates messages. A message keeps its properties and recipients in memory and writes them in one
 * transaction on submit, into its store's outbox; takeOutbox later moves them to the sent folder.
 */
#include "platform/phone/message_store.h"

#include <atomic>

#include "platform/base/text.h"
#include "platform/store/clock.h"

namespace ce {

namespace {

// Stores, their folders (by role: drafts, outbox, sent), the named properties of each store,
// and the messages with their properties and recipients. A property's value column holds an
// integer (PT_LONG, PT_BOOLEAN), text (PT_UNICODE) or bytes (PT_BINARY), as its tag's type says.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS msg_stores(
    id INTEGER PRIMARY KEY,
    display_name TEXT NOT NULL,
    entry_id BLOB NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS msg_folders(
    id INTEGER PRIMARY KEY,
    store_id INTEGER NOT NULL REFERENCES msg_stores(id),
    name TEXT NOT NULL,
    role TEXT NOT NULL,
    entry_id BLOB NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS msg_named_props(
    store_id INTEGER NOT NULL REFERENCES msg_stores(id),
    guid BLOB NOT NULL,
    name TEXT NOT NULL,
    prop_id INTEGER NOT NULL,
    PRIMARY KEY(store_id, guid, name));
CREATE TABLE IF NOT EXISTS msg_messages(
    id INTEGER PRIMARY KEY,
    folder_id INTEGER NOT NULL REFERENCES msg_folders(id),
    submitted_at INTEGER NOT NULL,
    sent_at INTEGER);
CREATE TABLE IF NOT EXISTS msg_props(
    message_id INTEGER NOT NULL REFERENCES msg_messages(id) ON DELETE CASCADE,
    tag INTEGER NOT NULL,
    value,
    PRIMARY KEY(message_id, tag));
CREATE TABLE IF NOT EXISTS msg_recipients(
    message_id INTEGER NOT NULL REFERENCES msg_messages(id) ON DELETE CASCADE,
    row INTEGER NOT NULL,
    recipient_type INTEGER NOT NULL,
    address_type TEXT NOT NULL,
    address TEXT NOT NULL,
    PRIMARY KEY(message_id, row));
)sql";

// Named-property identifiers are handed out from here up, per store.
constexpr std::int64_t kFirstNamedId = 0x8000;

// Atomic so that initializations and their ends on different threads keep an exact count.
std::atomic<int> g_initializations{0};

bool initialized() {
    return g_initializations.load() > 0;
}

// The schema is ensured on every open, so logon works on a database where createMessageStores
// never ran, though the session then finds no stores.
std::unique_ptr<DeviceDb> openDb(const DeviceRoot& root) {
    auto db = DeviceDb::open(root);
    if (!db || !db->ensureSchema("phone_messaging", kSchema)) return nullptr;
    return db;
}

// Entry identifiers: a fixed prefix, the kind of object and its row id.
std::vector<std::uint8_t> entryId(std::uint8_t kind, std::int64_t id) {
    // Thirteen bytes: the four prefix bytes, the kind, then the row id low byte first; e.g. folder
    // row 5 gives the prefix, 2, 5 and seven zero bytes.
    std::vector<std::uint8_t> bytes{'O', 'R', 'L', 'V', kind};
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    return bytes;
}
constexpr std::uint8_t kStoreEntry = 1;
constexpr std::uint8_t kFolderEntry = 2;

// Returns a copy of the first property with the tag; later duplicates are never seen.
std::optional<SPropValue> findProp(const std::vector<SPropValue>& props, std::uint32_t tag) {
    for (const auto& p : props) {
        if (p.ulPropTag == tag) return p;
    }
    return std::nullopt;
}

// Accepted only when the variant holds the C++ type that the tag's type part names; tags of any
// other property type are refused.
bool valueMatchesType(const SPropValue& p) {
    switch (PROP_TYPE(p.ulPropTag)) {
        case PT_LONG:
            return std::holds_alternative<std::uint32_t>(p.value);
        case PT_BOOLEAN:
            return std::holds_alternative<bool>(p.value);
        case PT_UNICODE:
            return std::holds_alternative<std::u16string>(p.value);
        case PT_BINARY:
            return std::holds_alternative<std::vector<std::uint8_t>>(p.value);
        default:
            return false;
    }
}

// Booleans are stored as the integers 0 and 1 and text as UTF-8; a variant holding none of the
// four alternatives fails the bind.
bool bindProp(Query& q, int index, const SPropValue& p) {
    if (const auto* v = std::get_if<std::uint32_t>(&p.value)) return q.bind(index, *v);
    if (const auto* b = std::get_if<bool>(&p.value)) return q.bind(index, *b ? 1 : 0);
    if (const auto* t = std::get_if<std::u16string>(&p.value)) return q.bind(index, toUtf8(*t));
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&p.value)) {
        return q.bindBlob(index, *bytes);
    }
    return false;
}

// Decoded by the tag's type rather than by what the column holds: a PT_LONG keeps only the low 32
// bits, and an unknown type becomes an error property.
SPropValue readProp(const Query& q, std::uint32_t tag, int column) {
    switch (PROP_TYPE(tag)) {
        case PT_LONG:
            return SPropValue::longValue(tag, static_cast<std::uint32_t>(q.columnInt64(column)));
        case PT_BOOLEAN:
            return SPropValue::boolValue(tag, q.columnInt64(column) != 0);
        case PT_UNICODE:
            return SPropValue::text(tag, toUtf16(q.columnText(column)));
        case PT_BINARY:
            return SPropValue::binary(tag, q.columnBlob(column));
        default:
            return SPropValue::error(tag);
    }
}

// Binds the texts as ?1, ?2 and so on in order, and returns the new row id; the caller supplies
// the transaction.
std::optional<std::int64_t> insertRow(DeviceDb& db, std::string_view sql,
                                      const std::vector<std::string>& texts) {
    auto q = db.prepare(sql);
    if (!q) return std::nullopt;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!q->bind(static_cast<int>(i + 1), texts[i])) return std::nullopt;
    }
    if (!q->run()) return std::nullopt;
    return db.lastInsertId();
}

// kStoreEntry updates a store row; any other kind updates a folder row.
bool setEntryId(DeviceDb& db, std::uint8_t kind, std::int64_t id) {
    auto q = db.prepare(kind == kStoreEntry ? "UPDATE msg_stores SET entry_id = ?1 WHERE id = ?2"
                                            : "UPDATE msg_folders SET entry_id = ?1 WHERE id = ?2");
    return q && q->bindBlob(1, entryId(kind, id)) && q->bind(2, id) && q->run();
}

// Takes the first matching row only; createMessageStores makes one folder of each role per store,
// and a missing role gives nullopt.
std::optional<std::int64_t> folderOfRole(DeviceDb& db, std::int64_t storeId,
                                         std::string_view role) {
    auto q = db.prepare("SELECT id FROM msg_folders WHERE store_id = ?1 AND role = ?2");
    if (!q || !q->bind(1, storeId) || !q->bind(2, role) || q->step() != Query::Step::Row) {
        return std::nullopt;
    }
    return q->columnInt64(0);
}

}  // namespace

// ---- MapiInitialization ----

std::optional<MapiInitialization> MapiInitialization::initialize() {
    // Never fails; each call raises the count that initialized() tests.
    ++g_initializations;
    return MapiInitialization();
}

MapiInitialization::~MapiInitialization() {
    // active_ decides whether this object still holds a count to give back.
    if (active_) --g_initializations;
}

// ---- MapiSession ----

std::int32_t MapiSession::logonEx(const DeviceRoot& root, std::unique_ptr<MapiSession>& session) {
    // NOT_INITIALIZED when no initialization lives; LOGON_FAILED when the database cannot be
    // opened or its schema made.
    if (!initialized()) return MAPI_E_NOT_INITIALIZED;
    // Held as shared_ptr so that the session and the stores, folders and messages opened from it
    // share one connection.
    std::shared_ptr<DeviceDb> db = openDb(root);
    if (!db) return MAPI_E_LOGON_FAILED;
    session.reset(new MapiSession(std::move(db)));
    return S_OK;
}

std::int32_t MapiSession::getMsgStoresTable(std::uint32_t flags,
                                            std::unique_ptr<MapiTable>& table) {
    (void)flags;
    // After logoff the session refuses new lists and opens, but objects it already opened keep the
    // shared connection and go on working.
    if (!loggedOn_ || !initialized()) return MAPI_E_CALL_FAILED;
    const auto& db = db_;
    auto tx = db ? db->begin(DeviceDb::TransactionKind::Read) : std::nullopt;
    // Ordered by id, so after createMessageStores the ActiveSync store comes before SMS.
    auto q = tx ? db->prepare("SELECT display_name, entry_id FROM msg_stores ORDER BY id")
                : std::nullopt;
    if (!q) return MAPI_E_CALL_FAILED;
    std::vector<SRow> rows;
    while (q->step() == Query::Step::Row) {
        rows.push_back({SPropValue::text(PR_DISPLAY_NAME, toUtf16(q->columnText(0))),
                        SPropValue::binary(PR_ENTRYID, q->columnBlob(1))});
    }
    // The table holds a copy of every row, so later database changes do not show in it.
    table.reset(new MapiTable(std::move(rows)));
    return S_OK;
}

std::int32_t MapiSession::openMsgStore(const std::vector<std::uint8_t>& entry, std::uint32_t flags,
                                       std::unique_ptr<MsgStore>& store) {
    (void)flags;
    if (!loggedOn_ || !initialized()) return MAPI_E_CALL_FAILED;
    const auto& db = db_;
    auto tx = db ? db->begin(DeviceDb::TransactionKind::Read) : std::nullopt;
    auto q = tx ? db->prepare("SELECT id FROM msg_stores WHERE entry_id = ?1") : std::nullopt;
    if (!q || !q->bindBlob(1, entry)) return MAPI_E_CALL_FAILED;
    // An entry id that matches no store gives NOT_FOUND, apart from a database failure.
    if (q->step() != Query::Step::Row) return MAPI_E_NOT_FOUND;
    store.reset(new MsgStore(db_, q->columnInt64(0)));
    return S_OK;
}

std::int32_t MapiSession::logoff(std::uint32_t window, std::uint32_t flags) {
    (void)window;
    (void)flags;
    // A second logoff fails.
    if (!loggedOn_) return MAPI_E_CALL_FAILED;
    loggedOn_ = false;
    return S_OK;
}

// ---- MapiTable ----

std::int32_t MapiTable::setColumns(std::vector<std::uint32_t> tags) {
    if (!initialized()) return MAPI_E_CALL_FAILED;
    // Rows already returned stay as they were; later queryRows calls use the new column list.
    columns_ = std::move(tags);
    return S_OK;
}

std::int32_t MapiTable::queryRows(std::uint32_t count, std::vector<SRow>& rows) {
    if (!initialized()) return MAPI_E_CALL_FAILED;
    rows.clear();
    // next_ persists across calls, so each call goes on where the last stopped; e.g. 5 rows with
    // count 2 give 2, 2, 1 and then 0 rows.
    for (; next_ < all_.size() && rows.size() < count; ++next_) {
        SRow row;
        for (const auto tag : columns_) {
            // A requested tag missing from the row gives an error property in its place, so column
            // positions hold.
            row.push_back(findProp(all_[next_], tag).value_or(SPropValue::error(tag)));
        }
        rows.push_back(std::move(row));
    }
    return S_OK;
}

// ---- MsgStore ----

std::int32_t MsgStore::getProps(const std::vector<std::uint32_t>& tags,
                                std::vector<SPropValue>& props) {
    if (!initialized()) return MAPI_E_CALL_FAILED;
    const auto& db = db_;
    auto tx = db ? db->begin(DeviceDb::TransactionKind::Read) : std::nullopt;
    auto q = tx ? db->prepare("SELECT display_name, entry_id FROM msg_stores WHERE id = ?1")
                : std::nullopt;
    if (!q || !q->bind(1, id_) || q->step() != Query::Step::Row) return MAPI_E_CALL_FAILED;
    const SRow own{SPropValue::text(PR_DISPLAY_NAME, toUtf16(q->columnText(0))),
                   SPropValue::binary(PR_ENTRYID, q->columnBlob(1))};
    props.clear();
    for (const auto tag : tags) {
        // The drafts entry id is built from the row id, matching what setEntryId stored; with no
        // drafts folder the tag falls through to the store's own properties and comes back as an
        // error.
        if (tag == PR_CE_IPM_DRAFTS_ENTRYID) {
            if (const auto drafts = folderOfRole(*db, id_, "drafts")) {
                props.push_back(SPropValue::binary(tag, entryId(kFolderEntry, *drafts)));
                continue;
            }
        }
        // The store itself has only a display name and an entry id; every other tag gives an error
        // property.
        props.push_back(findProp(own, tag).value_or(SPropValue::error(tag)));
    }
    return S_OK;
}

std::int32_t MsgStore::openEntry(const std::vector<std::uint8_t>& entry, std::uint32_t flags,
                                 std::unique_ptr<MapiFolder>& folder) {
    if (!initialized()) return MAPI_E_CALL_FAILED;
    const auto& db = db_;
    auto tx = db ? db->begin(DeviceDb::TransactionKind::Read) : std::nullopt;
    auto q = tx ? db->prepare("SELECT id FROM msg_folders WHERE entry_id = ?1 AND store_id = ?2")
                : std::nullopt;
    // Binding the store id keeps a folder of another store from opening through this one.
    if (!q || !q->bindBlob(1, entry) || !q->bind(2, id_)) return MAPI_E_CALL_FAILED;
    if (q->step() != Query::Step::Row) return MAPI_E_NOT_FOUND;
    // MAPI_MODIFY in the flags decides whether the folder may create messages.
    folder.reset(new MapiFolder(db_, id_, (flags & MAPI_MODIFY) != 0));
    return S_OK;
}

// ---- MapiFolder ----

std::int32_t MapiFolder::createMessage(std::unique_ptr<MapiMessage>& message) {
    if (!initialized()) return MAPI_E_CALL_FAILED;
    if (!writable_) return MAPI_E_NO_ACCESS;
    // The message keeps only the store; on submit it goes into that store's outbox, whichever
    // folder created it.
    message.reset(new MapiMessage(db_, store_));
    return S_OK;
}

// ---- MapiMessage ----

std::int32_t MapiMessage::getIDsFromNames(const MapiGuid& guid, std::u16string_view name,
                                          std::uint32_t flags, std::uint32_t& tag) {
    if (!initialized()) return MAPI_E_CALL_FAILED;
    if (name.empty()) return MAPI_E_INVALID_PARAMETER;
    const auto& db = db_;
    // A write transaction even for a lookup, so reading the highest id and inserting the next
    // happen in one transaction.
    auto tx = db ? db->begin(DeviceDb::TransactionKind::Write) : std::nullopt;
    auto find = tx ? db->prepare(
                         "SELECT prop_id FROM msg_named_props "
                         "WHERE store_id = ?1 AND guid = ?2 AND name = ?3")
                   : std::nullopt;
    const std::string utf8 = toUtf8(name);
    if (!find || !find->bind(1, store_) || !find->bindBlob(2, guid) || !find->bind(3, utf8)) {
        return MAPI_E_CALL_FAILED;
    }
    if (find->step() == Query::Step::Row) {
        // The tag carries type 0, so a caller adds its own type, as takeOutbox does with
        // PT_BOOLEAN.
        tag = PROP_TAG(0, static_cast<std::uint32_t>(find->columnInt64(0)));
        return S_OK;
    }
    // Without MAPI_CREATE an unknown name gives NOT_FOUND and nothing is written.
    if ((flags & MAPI_CREATE) == 0) return MAPI_E_NOT_FOUND;
    // One past the store's highest id, or kFirstNamedId when the store has none; e.g. existing
    // 0x8000 and 0x8001 give 0x8002. Ids count per store, so two stores may give one name
    // different ids.
    auto next = db->prepare(
        "SELECT COALESCE(MAX(prop_id) + 1, ?2) FROM msg_named_props WHERE store_id = ?1");
    if (!next || !next->bind(1, store_) || !next->bind(2, kFirstNamedId) ||
        next->step() != Query::Step::Row) {
        return MAPI_E_CALL_FAILED;
    }
    const std::int64_t id = next->columnInt64(0);
    // Ids above 0xFFFE are refused and nothing is added.
    if (id > 0xFFFE) return MAPI_E_CALL_FAILED;
    auto insert = db->prepare(
        "INSERT INTO msg_named_props(store_id, guid, name, prop_id) VALUES (?1, ?2, ?3, ?4)");
    if (!insert || !insert->bind(1, store_) || !insert->bindBlob(2, guid) ||
        !insert->bind(3, utf8) || !insert->bind(4, id) || !insert->run() || !tx->commit()) {
        return MAPI_E_CALL_FAILED;
    }
    tag = PROP_TAG(0, static_cast<std::uint32_t>(id));
    return S_OK;
}

std::int32_t MapiMessage::modifyRecipients(std::uint32_t flags,
                                           const std::vector<SRow>& recipients) {
    if (!initialized() || submitted_) return MAPI_E_CALL_FAILED;
    // Only MODRECIP_ADD alone is accepted; any other value, including MODRECIP_ADD combined with
    // other bits, is refused.
    if (flags != MODRECIP_ADD) return MAPI_E_INVALID_PARAMETER;
    // Every row is checked before any is kept, so a refused call leaves the recipients as they
    // were; each row needs an email address property of the right type.
    for (const auto& row : recipients) {
        const auto address = findProp(row, PR_EMAIL_ADDRESS);
        if (!address || !valueMatchesType(*address)) return MAPI_E_INVALID_PARAMETER;
        for (const auto& p : row) {
            if (!valueMatchesType(p)) return MAPI_E_INVALID_PARAMETER;
        }
    }
    // Recipients accumulate across calls; their order becomes the stored row numbers.
    recipients_.insert(recipients_.end(), recipients.begin(), recipients.end());
    return S_OK;
}

std::int32_t MapiMessage::setProps(const std::vector<SPropValue>& props) {
    if (!initialized() || submitted_) return MAPI_E_CALL_FAILED;
    // Checked in full before any change, so a refused call keeps the old properties.
    for (const auto& p : props) {
        if (!valueMatchesType(p)) return MAPI_E_INVALID_PARAMETER;
    }
    for (const auto& p : props) {
        // A later value for the same tag replaces the earlier one and moves to the end of the
        // list.
        std::erase_if(props_, [&](const SPropValue& old) { return old.ulPropTag == p.ulPropTag; });
        props_.push_back(p);
    }
    return S_OK;
}

std::int32_t MapiMessage::submitMessage(std::uint32_t flags) {
    (void)flags;
    if (!initialized() || submitted_) return MAPI_E_CALL_FAILED;
    // Refused before the database is touched.
    if (recipients_.empty()) return MAPI_E_NO_RECIPIENTS;
    const auto& db = db_;
    auto tx = db ? db->begin(DeviceDb::TransactionKind::Write) : std::nullopt;
    // A failed begin also ends here as CALL_FAILED, because outbox stays empty.
    const auto outbox = tx ? folderOfRole(*db, store_, "outbox") : std::nullopt;
    if (!outbox) return MAPI_E_CALL_FAILED;
    auto message = db->prepare("INSERT INTO msg_messages(folder_id, submitted_at) VALUES (?1, ?2)");
    if (!message || !message->bind(1, *outbox) ||
        !message->bind(2, static_cast<std::int64_t>(localNow(*db))) || !message->run()) {
        return MAPI_E_CALL_FAILED;
    }
    // Read right after the insert, it is the new message's row id.
    const std::int64_t id = db->lastInsertId();
    for (const auto& p : props_) {
        auto q = db->prepare("INSERT INTO msg_props(message_id, tag, value) VALUES (?1, ?2, ?3)");
        if (!q || !q->bind(1, id) || !q->bind(2, p.ulPropTag) || !bindProp(*q, 3, p) || !q->run()) {
            return MAPI_E_CALL_FAILED;
        }
    }
    for (std::size_t row = 0; row < recipients_.size(); ++row) {
        const auto& r = recipients_[row];
        const auto type = findProp(r, PR_RECIPIENT_TYPE);
        const auto addressType = findProp(r, PR_ADDRTYPE);
        const auto address = findProp(r, PR_EMAIL_ADDRESS);
        auto q = db->prepare(
            "INSERT INTO msg_recipients(message_id, row, recipient_type, address_type, address) "
            "VALUES (?1, ?2, ?3, ?4, ?5)");
        // A missing recipient type defaults to MAPI_TO and a missing address type to empty text;
        // modifyRecipients ensured the address is present and holds text.
        if (!q || !q->bind(1, id) || !q->bind(2, static_cast<std::int64_t>(row)) ||
            !q->bind(3, type ? std::get<std::uint32_t>(type->value) : MAPI_TO) ||
            !q->bind(4, addressType ? toUtf8(std::get<std::u16string>(addressType->value)) : "") ||
            !q->bind(5, toUtf8(std::get<std::u16string>(address->value))) || !q->run()) {
            return MAPI_E_CALL_FAILED;
        }
    }
    // submitted_ is set only after the commit, so a failed submit can be repeated, while a
    // successful one freezes the message.
    if (!tx->commit()) return MAPI_E_CALL_FAILED;
    submitted_ = true;
    return S_OK;
}

// ---- The device's side ----

bool createMessageStores(DeviceDb& db) {
    // Schema first, then every store and folder inside one write transaction.
    if (!db.ensureSchema("phone_messaging", kSchema)) return false;
    auto tx = db.begin(DeviceDb::TransactionKind::Write);
    if (!tx) return false;
    // The SMS store is not the first row, so a reader has to look for it by name.
    for (const std::string_view store : {"ActiveSync", "SMS"}) {
        // entry_id is NOT NULL UNIQUE and the id it is built from is known only after the insert,
        // so a random placeholder fills it until setEntryId replaces it.
        const auto storeId = insertRow(
            db, "INSERT INTO msg_stores(display_name, entry_id) VALUES (?1, randomblob(8))",
            {std::string(store)});
        if (!storeId || !setEntryId(db, kStoreEntry, *storeId)) return false;
        for (const auto& [name, role] :
             {std::pair{"Drafts", "drafts"}, std::pair{"Outbox", "outbox"},
              std::pair{"Sent Items", "sent"}}) {
            auto q = db.prepare(
                "INSERT INTO msg_folders(store_id, name, role, entry_id) "
                "VALUES (?1, ?2, ?3, randomblob(8))");
            if (!q || !q->bind(1, *storeId) || !q->bind(2, name) || !q->bind(3, role) ||
                !q->run() || !setEntryId(db, kFolderEntry, db.lastInsertId())) {
                return false;
            }
        }
    }
    return tx->commit();
}

// Points into props, so the pointer is valid while the message is not changed.
const SPropValue* StoredMessage::prop(std::uint32_t tag) const {
    for (const auto& p : props) {
        if (p.ulPropTag == tag) return &p;
    }
    return nullptr;
}

// Opens through openDb, which also ensures the schema.
std::optional<std::vector<StoredMessage>> takeOutbox(const DeviceRoot& root) {
    auto db = openDb(root);
    if (!db) return std::nullopt;
    return takeOutbox(*db);
}

// Moves every outbox message of every store to its store's sent folder in one write transaction
// and returns them with their properties, recipients and unicode flag; any failed step returns
// nullopt before the commit.
std::optional<std::vector<StoredMessage>> takeOutbox(DeviceDb& connection) {
    if (!connection.ensureSchema("phone_messaging", kSchema)) return std::nullopt;
    DeviceDb* db = &connection;
    auto tx = db->begin(DeviceDb::TransactionKind::Write);
    auto list = tx ? db->prepare(
                         "SELECT m.id, s.id, s.display_name FROM msg_messages m "
                         "JOIN msg_folders f ON f.id = m.folder_id "
                         "JOIN msg_stores s ON s.id = f.store_id "
                         "WHERE f.role = 'outbox' ORDER BY m.id")
                   : std::nullopt;
    if (!list) return std::nullopt;
    // Ids and store ids are collected first, so the listing query has finished before its messages
    // are queried and updated.
    std::vector<std::pair<StoredMessage, std::int64_t>> taken;
    while (list->step() == Query::Step::Row) {
        StoredMessage m;
        m.id = list->columnInt64(0);
        m.store = toUtf16(list->columnText(2));
        taken.emplace_back(std::move(m), list->columnInt64(1));
    }
    // One timestamp for every message moved by this call.
    const auto now = static_cast<std::int64_t>(localNow(*db));
    std::vector<StoredMessage> result;
    for (auto& [m, storeId] : taken) {
        auto props = db->prepare("SELECT tag, value FROM msg_props WHERE message_id = ?1");
        if (!props || !props->bind(1, m.id)) return std::nullopt;
        while (props->step() == Query::Step::Row) {
            const auto tag = static_cast<std::uint32_t>(props->columnInt64(0));
            // Each value is decoded by its stored tag's type.
            m.props.push_back(readProp(*props, tag, 1));
        }
        auto recipients = db->prepare(
            "SELECT recipient_type, address_type, address FROM msg_recipients "
            "WHERE message_id = ?1 ORDER BY row");
        if (!recipients || !recipients->bind(1, m.id)) return std::nullopt;
        // Each recipient comes back as three properties, in stored row order.
        while (recipients->step() == Query::Step::Row) {
            m.recipients.push_back(
                {SPropValue::longValue(PR_RECIPIENT_TYPE,
                                       static_cast<std::uint32_t>(recipients->columnInt64(0))),
                 SPropValue::text(PR_ADDRTYPE, toUtf16(recipients->columnText(1))),
                 SPropValue::text(PR_EMAIL_ADDRESS, toUtf16(recipients->columnText(2)))});
        }
        // The unicode flag is a named property looked up per store, so its tag can differ between
        // stores; when the store never named it, unicode keeps its default, and a named but absent
        // property gives false.
        auto named = db->prepare(
            "SELECT prop_id FROM msg_named_props WHERE store_id = ?1 AND guid = ?2 AND name = ?3");
        if (!named || !named->bind(1, storeId) || !named->bindBlob(2, PS_MAPI) ||
            !named->bind(3, toUtf8(kSmsUnicodeProperty))) {
            return std::nullopt;
        }
        if (named->step() == Query::Step::Row) {
            const auto tag =
                PROP_TAG(PT_BOOLEAN, static_cast<std::uint32_t>(named->columnInt64(0)));
            const auto* p = m.prop(tag);
            m.unicode = p != nullptr && std::get<bool>(p->value);
        }
        // A store without a sent folder fails the whole call.
        const auto sent = folderOfRole(*db, storeId, "sent");
        auto move =
            db->prepare("UPDATE msg_messages SET folder_id = ?1, sent_at = ?2 WHERE id = ?3");
        if (!sent || !move || !move->bind(1, *sent) || !move->bind(2, now) ||
            !move->bind(3, m.id) || !move->run()) {
            return std::nullopt;
        }
        // A sent message is no longer unsent.
        for (auto& flags : m.props) {
            if (flags.ulPropTag != PR_MESSAGE_FLAGS) continue;
            // Only MSGFLAG_UNSENT is cleared, in both the returned copy and the stored row; the
            // other flag bits stay.
            const std::uint32_t cleared = std::get<std::uint32_t>(flags.value) & ~MSGFLAG_UNSENT;
            flags.value = cleared;
            auto update =
                db->prepare("UPDATE msg_props SET value = ?1 WHERE message_id = ?2 AND tag = ?3");
            if (!update || !update->bind(1, cleared) || !update->bind(2, m.id) ||
                !update->bind(3, PR_MESSAGE_FLAGS) || !update->run()) {
                return std::nullopt;
            }
        }
        result.push_back(std::move(m));
    }
    if (!tx->commit()) return std::nullopt;
    // An empty outbox gives an empty vector, not nullopt.
    return result;
}

// Counts are grouped by role across all stores; other roles such as drafts are read but dropped,
// and a role without messages keeps the MessageCounts default.
std::optional<MessageCounts> messageCounts(const DeviceRoot& root) {
    auto db = openDb(root);
    auto tx = db ? db->begin(DeviceDb::TransactionKind::Read) : std::nullopt;
    auto q = tx ? db->prepare(
                      "SELECT f.role, COUNT(*) FROM msg_messages m "
                      "JOIN msg_folders f ON f.id = m.folder_id GROUP BY f.role")
                : std::nullopt;
    if (!q) return std::nullopt;
    MessageCounts counts;
    while (q->step() == Query::Step::Row) {
        const std::string role = q->columnText(0);
        if (role == "outbox") counts.outbox = q->columnInt64(1);
        if (role == "sent") counts.sent = q->columnInt64(1);
    }
    return counts;
}

}  // namespace ce
