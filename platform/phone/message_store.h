// The messaging store: message stores (the "SMS" store with its Drafts, Outbox and Sent Items
// folders, and the "ActiveSync" store), messages with properties and recipients, and submitting a
// message for the mail program ("\Windows\tmail.exe -sync") to transmit.
//
// The objects follow the platform's messaging interfaces: a session (after initialisation and
// logon) lists the stores in a table and opens one by entry identifier; a store gives its
// properties (among them the drafts folder's entry identifier) and opens a folder; a folder
// creates a message; a message takes recipients, properties and named-property identifiers, and
// is written to the store only when it is submitted (it then waits in the Outbox folder).
// Every call returns an HRESULT-like status: 0 (S_OK) or a negative error.
//
// Lifetime: every object works on its own connection to device.db and may outlive the others, but
// calls need an initialised messaging subsystem (MapiInitialization alive in the process).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/files/device_root.h"
#include "platform/store/device_db.h"

namespace ce {

inline constexpr std::int32_t S_OK = 0;
inline constexpr std::int32_t MAPI_E_CALL_FAILED = static_cast<std::int32_t>(0x80004005);
inline constexpr std::int32_t MAPI_E_INVALID_PARAMETER = static_cast<std::int32_t>(0x80070057);
inline constexpr std::int32_t MAPI_E_NO_ACCESS = static_cast<std::int32_t>(0x80070005);
inline constexpr std::int32_t MAPI_E_NOT_FOUND = static_cast<std::int32_t>(0x8004010F);
inline constexpr std::int32_t MAPI_E_NOT_INITIALIZED = static_cast<std::int32_t>(0x80040605);
inline constexpr std::int32_t MAPI_E_NO_RECIPIENTS = static_cast<std::int32_t>(0x80040607);
inline constexpr std::int32_t MAPI_E_LOGON_FAILED = static_cast<std::int32_t>(0x80040111);

constexpr bool mapiFailed(std::int32_t hr) {
    return hr < 0;
}

// Property types and tags.
inline constexpr std::uint32_t PT_LONG = 0x0003;
inline constexpr std::uint32_t PT_ERROR = 0x000A;
inline constexpr std::uint32_t PT_BOOLEAN = 0x000B;
inline constexpr std::uint32_t PT_UNICODE = 0x001F;
inline constexpr std::uint32_t PT_BINARY = 0x0102;
constexpr std::uint32_t PROP_TYPE(std::uint32_t tag) {
    return tag & 0xFFFF;
}
constexpr std::uint32_t PROP_ID(std::uint32_t tag) {
    return tag >> 16;
}
constexpr std::uint32_t PROP_TAG(std::uint32_t type, std::uint32_t id) {
    return (id << 16) | type;
}

inline constexpr std::uint32_t PR_ENTRYID = 0x0FFF0102;
inline constexpr std::uint32_t PR_DISPLAY_NAME = 0x3001001F;
inline constexpr std::uint32_t PR_CE_IPM_DRAFTS_ENTRYID = 0x81040102;
inline constexpr std::uint32_t PR_RECIPIENT_TYPE = 0x0C150003;
inline constexpr std::uint32_t PR_ADDRTYPE = 0x3002001F;
inline constexpr std::uint32_t PR_EMAIL_ADDRESS = 0x3003001F;
inline constexpr std::uint32_t PR_MESSAGE_CLASS = 0x001A001F;
inline constexpr std::uint32_t PR_MESSAGE_FLAGS = 0x0E070003;
inline constexpr std::uint32_t PR_MSG_STATUS = 0x0E170003;
inline constexpr std::uint32_t PR_PROOF_OF_DELIVERY_REQUESTED = 0x0C12000B;
inline constexpr std::uint32_t PR_SUBJECT = 0x0037001F;

// Flags.
inline constexpr std::uint32_t MAPI_UNICODE = 0x80000000;
inline constexpr std::uint32_t MAPI_MODIFY = 0x00000001;
inline constexpr std::uint32_t MAPI_BEST_ACCESS = 0x00000010;
inline constexpr std::uint32_t MDB_NO_DIALOG = 0x00000001;
inline constexpr std::uint32_t MAPI_CREATE = 0x00000002;
inline constexpr std::uint32_t MODRECIP_ADD = 0x00000002;
inline constexpr std::uint32_t FORCE_SUBMIT = 0x00000001;
inline constexpr std::uint32_t MAPI_TO = 1;
inline constexpr std::uint32_t MSGFLAG_UNSENT = 0x08;
inline constexpr std::uint32_t MSGFLAG_FROMME = 0x20;
inline constexpr std::uint32_t MSGSTATUS_RECTYPE_SMS = 0x40000;

// Named properties of messages live in property sets named by a GUID (16 bytes, in the
// platform's byte order).
using MapiGuid = std::array<std::uint8_t, 16>;
// {00020328-0000-0000-C000-000000000046}
inline constexpr MapiGuid PS_MAPI = {0x28, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
inline constexpr std::u16string_view kSmsUnicodeProperty = u"SMS:Unicode";
inline constexpr std::u16string_view kSmsStoreName = u"SMS";
inline constexpr std::u16string_view kSmsMessageClass = u"IPM.SMStext";

// One property: its tag and a value of the tag's type. A property that is not there comes back
// with type PT_ERROR and no value.
struct SPropValue {
    std::uint32_t ulPropTag = 0;
    std::variant<std::monostate, std::uint32_t, bool, std::u16string, std::vector<std::uint8_t>>
        value;

    static SPropValue longValue(std::uint32_t tag, std::uint32_t v) { return {tag, v}; }
    static SPropValue boolValue(std::uint32_t tag, bool v) { return {tag, v}; }
    static SPropValue text(std::uint32_t tag, std::u16string v) { return {tag, std::move(v)}; }
    static SPropValue binary(std::uint32_t tag, std::vector<std::uint8_t> v) {
        return {tag, std::move(v)};
    }
    static SPropValue error(std::uint32_t tag) { return {PROP_TAG(PT_ERROR, PROP_ID(tag)), {}}; }
};
using SRow = std::vector<SPropValue>;

// The messaging subsystem is initialised while at least one of these lives in the process.
class MapiInitialization {
  public:
    static std::optional<MapiInitialization> initialize();
    MapiInitialization(MapiInitialization&& other) noexcept : active_(other.active_) {
        other.active_ = false;
    }
    MapiInitialization& operator=(MapiInitialization&&) = delete;
    MapiInitialization(const MapiInitialization&) = delete;
    MapiInitialization& operator=(const MapiInitialization&) = delete;
    ~MapiInitialization();

  private:
    MapiInitialization() = default;
    bool active_ = true;
};

class MapiTable {
  public:
    std::int32_t setColumns(std::vector<std::uint32_t> tags);
    // Up to `count` further rows with the columns set; an empty result at the end of the table.
    std::int32_t queryRows(std::uint32_t count, std::vector<SRow>& rows);

  private:
    friend class MapiSession;
    explicit MapiTable(std::vector<SRow> all) : all_(std::move(all)) {}

    std::vector<SRow> all_;
    std::vector<std::uint32_t> columns_;
    std::size_t next_ = 0;
};

class MapiMessage {
  public:
    // The identifier of a named property, creating it with MAPI_CREATE; the tag comes back with
    // the type left open (0), for the caller to combine with its type.
    std::int32_t getIDsFromNames(const MapiGuid& guid, std::u16string_view name,
                                 std::uint32_t flags, std::uint32_t& tag);
    // MODRECIP_ADD: appends one recipient per row (each needs PR_EMAIL_ADDRESS).
    std::int32_t modifyRecipients(std::uint32_t flags, const std::vector<SRow>& recipients);
    std::int32_t setProps(const std::vector<SPropValue>& props);
    // Writes the message to the store's Outbox for the mail program; it needs a recipient.
    std::int32_t submitMessage(std::uint32_t flags);

  private:
    friend class MapiFolder;
    MapiMessage(std::shared_ptr<DeviceDb> db, std::int64_t storeId)
        : db_(std::move(db)), store_(storeId) {}

    std::shared_ptr<DeviceDb> db_;
    std::int64_t store_;
    std::vector<SRow> recipients_;
    std::vector<SPropValue> props_;
    bool submitted_ = false;
};

class MapiFolder {
  public:
    std::int32_t createMessage(std::unique_ptr<MapiMessage>& message);

  private:
    friend class MsgStore;
    MapiFolder(std::shared_ptr<DeviceDb> db, std::int64_t storeId, bool writable)
        : db_(std::move(db)), store_(storeId), writable_(writable) {}

    std::shared_ptr<DeviceDb> db_;
    std::int64_t store_;
    bool writable_;
};

class MsgStore {
  public:
    std::int32_t getProps(const std::vector<std::uint32_t>& tags, std::vector<SPropValue>& props);
    // Opens a folder of this store by its entry identifier; MAPI_MODIFY for writing.
    std::int32_t openEntry(const std::vector<std::uint8_t>& entryId, std::uint32_t flags,
                           std::unique_ptr<MapiFolder>& folder);

  private:
    friend class MapiSession;
    MsgStore(std::shared_ptr<DeviceDb> db, std::int64_t id) : db_(std::move(db)), id_(id) {}

    std::shared_ptr<DeviceDb> db_;
    std::int64_t id_;
};

class MapiSession {
  public:
    // Logon without profile, password or flags; fails unless the subsystem is initialised.
    static std::int32_t logonEx(const DeviceRoot& root, std::unique_ptr<MapiSession>& session);

    // The stores with PR_DISPLAY_NAME and PR_ENTRYID (MAPI_UNICODE).
    std::int32_t getMsgStoresTable(std::uint32_t flags, std::unique_ptr<MapiTable>& table);
    std::int32_t openMsgStore(const std::vector<std::uint8_t>& entryId, std::uint32_t flags,
                              std::unique_ptr<MsgStore>& store);
    std::int32_t logoff(std::uint32_t window, std::uint32_t flags);

  private:
    explicit MapiSession(std::shared_ptr<DeviceDb> db) : db_(std::move(db)) {}

    // One connection to device.db for the session and everything opened through it: opening one
    // reads the whole schema, which each call would otherwise pay again. Each call still runs in
    // its own transaction.
    std::shared_ptr<DeviceDb> db_;
    bool loggedOn_ = true;
};

// ---- The device's side: setting up the stores, the mail program's transmission, the summary.

// The "ActiveSync" and "SMS" stores with their folders, on a device being created.
[[nodiscard]] bool createMessageStores(DeviceDb& db);

// A message as the store keeps it.
struct StoredMessage {
    std::int64_t id = 0;
    std::u16string store;
    std::vector<SPropValue> props;
    std::vector<SRow> recipients;
    bool unicode = false;  // the named property "SMS:Unicode" is set and true

    const SPropValue* prop(std::uint32_t tag) const;
};

// Takes every message waiting in an Outbox: moves it to its store's Sent Items, clears
// MSGFLAG_UNSENT, and returns the messages in the order they were submitted. One transaction, so
// two mail programs never send one message twice. nullopt when device.db cannot be used.
std::optional<std::vector<StoredMessage>> takeOutbox(const DeviceRoot& root);
// The same on a connection the caller has open to the device's database.
std::optional<std::vector<StoredMessage>> takeOutbox(DeviceDb& db);

struct MessageCounts {
    std::int64_t outbox = 0;
    std::int64_t sent = 0;
};
std::optional<MessageCounts> messageCounts(const DeviceRoot& root);

}  // namespace ce
