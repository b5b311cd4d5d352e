/*
 * Keeps the phone's state on one database connection that the registry owns. open builds the
 * Registry, makes sure the phone tables and the device log tables exist, and only then hands out a
 * PhoneState. Knobs are read as registry DWORD or string values, and named scalars live in the
 * phone_state table, one row per name. setRadioPower ties the two stores together: it writes the
 * equipment scalar and the "Status" bit, then logs the change. Each scalar read or write runs in
 * its own transaction, begun inside the method.
 */
#include "platform/phone/phone_state.h"

#include "platform/store/device_log.h"
#include "platform/store/locale.h"

namespace ce {

namespace {

// phone_state holds named scalars of any SQLite type. The other tables belong to one service
// each: call forwarding per reason, the wireless devices, the waveform output devices and the
// contacts.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS phone_state(
    name TEXT PRIMARY KEY,
    value NOT NULL);
CREATE TABLE IF NOT EXISTS phone_forwarding(
    reason INTEGER PRIMARY KEY,
    size INTEGER NOT NULL,
    param_mask INTEGER NOT NULL,
    status INTEGER NOT NULL,
    info_classes INTEGER NOT NULL,
    address_size INTEGER NOT NULL,
    address_mask INTEGER NOT NULL,
    address_type INTEGER NOT NULL,
    address_plan INTEGER NOT NULL,
    address TEXT NOT NULL,
    delay INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS phone_wireless(
    type INTEGER NOT NULL,
    name TEXT NOT NULL,
    display_name TEXT NOT NULL,
    state INTEGER NOT NULL,
    pending_state INTEGER,
    pending_at INTEGER,
    PRIMARY KEY(type, name));
CREATE TABLE IF NOT EXISTS phone_wave_out(
    id INTEGER PRIMARY KEY,
    volume INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS phone_contacts(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    number TEXT NOT NULL);
)sql";

}  // namespace

bool PhoneState::ensureSchema(DeviceDb& db) {
    // The device log's tables are created only after the phone's tables succeed, because && stops
    // at the first false.
    return db.ensureSchema("phone", kSchema) && ensureDeviceLogSchema(db);
}

std::optional<PhoneState> PhoneState::open(const DeviceRoot& root) {
    auto registry = Registry::open(root);
    // A registry that opens but whose schema cannot be ensured also gives nullopt, so every
    // PhoneState has both sets of tables.
    if (!registry || !ensureSchema(registry->db())) return std::nullopt;
    return PhoneState(root, std::move(*registry));
}

std::uint32_t PhoneState::knob(std::u16string_view facility, std::u16string_view name,
                               std::uint32_t fallback) {
    // getDword yields nothing for an absent or non-DWORD value, and the fallback takes its place.
    // For example, an unset "Answer Delay" reads as 0.
    return registry_.getDword(RegRoot::LocalMachine, facility, name).value_or(fallback);
}

std::optional<std::u16string> PhoneState::knobText(std::u16string_view facility,
                                                   std::u16string_view name) {
    return registry_.getString(RegRoot::LocalMachine, facility, name);
}

std::int64_t PhoneState::value(std::string_view name, std::int64_t fallback) {
    // The read transaction stays open until return and covers the query. If it cannot begin, q
    // stays empty and the fallback is returned, just as when the name has no row.
    auto tx = db().begin(DeviceDb::TransactionKind::Read);
    auto q = tx ? db().prepare("SELECT value FROM phone_state WHERE name = ?1") : std::nullopt;
    if (!q || !q->bind(1, name) || q->step() != Query::Step::Row) return fallback;
    return q->columnInt64(0);
}

std::optional<std::string> PhoneState::text(std::string_view name) {
    auto tx = db().begin(DeviceDb::TransactionKind::Read);
    // Same lookup as value, but an unknown name gives nullopt. The value column has no declared
    // type, so it holds whatever setText or setValue stored last.
    auto q = tx ? db().prepare("SELECT value FROM phone_state WHERE name = ?1") : std::nullopt;
    if (!q || !q->bind(1, name) || q->step() != Query::Step::Row) return std::nullopt;
    return q->columnText(0);
}

bool PhoneState::setValue(std::string_view name, std::int64_t value) {
    auto tx = db().begin(DeviceDb::TransactionKind::Write);
    // The upsert keeps one row per name. The first write inserts, and later writes replace the
    // value, so a setText after setValue on the same name turns the integer into text.
    auto q = tx ? db().prepare(
                      "INSERT INTO phone_state(name, value) VALUES (?1, ?2) "
                      "ON CONFLICT(name) DO UPDATE SET value = excluded.value")
                : std::nullopt;
    // The chain stops at the first false, so commit is reached only after both binds and the
    // statement succeeded.
    return q && q->bind(1, name) && q->bind(2, value) && q->run() && tx->commit();
}

bool PhoneState::setText(std::string_view name, std::string_view text) {
    auto tx = db().begin(DeviceDb::TransactionKind::Write);
    auto q = tx ? db().prepare(
                      "INSERT INTO phone_state(name, value) VALUES (?1, ?2) "
                      "ON CONFLICT(name) DO UPDATE SET value = excluded.value")
                : std::nullopt;
    return q && q->bind(1, name) && q->bind(2, text) && q->run() && tx->commit();
}

bool PhoneState::removeValue(std::string_view name) {
    auto tx = db().begin(DeviceDb::TransactionKind::Write);
    auto q = tx ? db().prepare("DELETE FROM phone_state WHERE name = ?1") : std::nullopt;
    // The delete commits only if binding and running succeeded. Afterwards value falls back and
    // text gives nullopt for this name.
    return q && q->bind(1, name) && q->run() && tx->commit();
}

bool PhoneState::hasPhone() {
    return phonePresent(registry_);
}

bool PhoneState::radioOn() {
    // A radio.equipment that was never set reads as full, so a new device counts its radio as on.
    // Only exactly 5 counts as on; 1 or any other number is off.
    return value(kRadioEquipment, kEquipmentFull) == kEquipmentFull;
}

bool PhoneState::setRadioPower(bool on, const nlohmann::json& fields) {
    const std::uint32_t status =
        registry_.getDword(RegRoot::LocalMachine, kPhoneStateKey, kPhoneStatusValue).value_or(0);
    const std::uint32_t newStatus =
        on ? (status & ~kPhoneStatusRadioOff) : (status | kPhoneStatusRadioOff);
    if (!setValue(kRadioEquipment, on ? kEquipmentFull : kEquipmentMinimum) ||
        !registry_.setDword(RegRoot::LocalMachine, kPhoneStateKey, kPhoneStatusValue, newStatus)) {
        return false;
    }
    // Without power the phone leaves the network, and a PIN-locked SIM wants its PIN again at the
    // next power-up.
    if (!on && (!setValue(kRadioRegistered, 0) || !setValue(kSimUnlocked, 0))) return false;
    // The caller's fields are copied, and "on" and "equipmentState" overwrite any keys of the same
    // name it passed.
    nlohmann::json entry = fields;
    entry["on"] = on;
    entry["equipmentState"] = on ? kEquipmentFull : kEquipmentMinimum;
    return log("radio", entry);
}

bool PhoneState::log(std::string_view kind, const nlohmann::json& fields) {
    return appendLog(db(), kind, fields);
}

}  // namespace ce
