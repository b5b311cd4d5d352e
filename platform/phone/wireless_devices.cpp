/*
 * Keeps the wireless devices (phone radio, Wi-Fi, Bluetooth and others) as rows of the
 * phone_wireless table. Each row has a type, names, a current state, and an optional pending state
 * with its due time. changeRadioState either applies a change at once through setWirelessState or,
 * with a "Change Delay" knob, stores it as pending. Once due, a pending change takes effect when
 * wirelessDevices next runs, before it reads the rows. getWirelessDevices turns the rows into a
 * linked list of heap records that the caller releases with freeDeviceList.
 */
#include "platform/phone/wireless_devices.h"

#include <algorithm>

#include "platform/store/clock.h"
#include "platform/phone/phone_state.h"
#include "platform/phone/sim.h"
#include "platform/base/text.h"

namespace ce {

namespace {

std::uint32_t maxState(std::uint32_t type) {
    // Bluetooth accepts states 0 to 2; every other type accepts 0 or 1.
    return type == kWirelessBluetooth ? 2 : 1;
}

std::optional<std::vector<WirelessDevice>> readRecords(PhoneState& phone) {
    auto tx = phone.db().begin(DeviceDb::TransactionKind::Read);
    auto q = tx ? phone.db().prepare(
                      "SELECT type, name, display_name, state, pending_state, pending_at "
                      "FROM phone_wireless ORDER BY type, name")
                : std::nullopt;
    if (!q) return std::nullopt;
    std::vector<WirelessDevice> records;
    for (;;) {
        const auto step = q->step();
        if (step == Query::Step::Done) break;
        if (step == Query::Step::Error) return std::nullopt;
        WirelessDevice d;
        d.type = static_cast<std::uint32_t>(q->columnInt64(0));
        d.name = toUtf16(q->columnText(1));
        d.displayName = toUtf16(q->columnText(2));
        d.state = static_cast<std::uint32_t>(q->columnInt64(3));
        // A NULL pending_state leaves pending empty, which getWirelessDevices turns into a
        // dwDesired equal to the current state.
        if (!q->columnIsNull(4)) d.pending = static_cast<std::uint32_t>(q->columnInt64(4));
        records.push_back(std::move(d));
    }
    return records;
}

// Changes whose time has come take effect now, in the order of their records.
bool applyDueChanges(PhoneState& phone) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> due;
    {
        auto tx = phone.db().begin(DeviceDb::TransactionKind::Read);
        auto q = tx ? phone.db().prepare(
                          "SELECT type, pending_state FROM phone_wireless "
                          "WHERE pending_state IS NOT NULL AND pending_at <= ?1 ORDER BY type")
                    : std::nullopt;
        // A change is due when its pending_at is at or before the current local time in FileTime
        // ticks.
        if (!q || !q->bind(1, static_cast<std::int64_t>(localNow(phone.db())))) return false;
        while (q->step() == Query::Step::Row) {
            due.emplace_back(static_cast<std::uint32_t>(q->columnInt64(0)),
                             static_cast<std::uint32_t>(q->columnInt64(1)));
        }
    }
    for (const auto& [type, state] : due) {
        // Stops at the first failure; changes applied before it stay applied.
        if (!setWirelessState(phone, type, state, {{"via", "wireless"}})) return false;
    }
    return true;
}

char16_t* copyText(const std::u16string& text) {
    // Allocated with new[] and NUL-terminated; freeDeviceList releases it with delete[].
    auto* copy = new char16_t[text.size() + 1];
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
}

}  // namespace

bool setWirelessState(PhoneState& phone, std::uint32_t type, std::uint32_t state,
                      const nlohmann::json& fields) {
    {
        auto tx = phone.db().begin(DeviceDb::TransactionKind::Write);
        // Updates every row of this type and clears any pending change, so a direct change also
        // cancels a delayed one.
        auto q = tx ? phone.db().prepare(
                          "UPDATE phone_wireless SET state = ?2, pending_state = NULL, "
                          "pending_at = NULL WHERE type = ?1")
                    : std::nullopt;
        if (!q || !q->bind(1, type) || !q->bind(2, state) || !q->run() || !tx->commit()) {
            return false;
        }
    }
    nlohmann::json entry = fields;
    switch (type) {
        case kWirelessPhone: {
            // Switching the phone on through the wireless manager also registers, as far as the
            // SIM lets it.
            if (!phone.setRadioPower(state == 1, fields)) return false;
            // Powering down ends here, with no registration change and no "radio" entry from this
            // function.
            if (state != 1) return true;
            const bool registered = simLockedState(phone) == SIM_LOCKEDSTATE_READY;
            if (!phone.setValue(kRadioRegistered, registered ? 1 : 0)) return false;
            entry["register"] = "automatic";
            entry["registered"] = registered;
            return phone.log("radio", entry);
        }
        case kWirelessWifi:
            entry["on"] = state == 1;
            entry["state"] = state;
            return phone.log("wifi", entry);
        case kWirelessBluetooth:
            entry["mode"] = state;
            return phone.log("bluetooth", entry);
        default:
            // Types without their own case are logged as kind "wireless" with the caller's fields
            // only.
            return phone.log("wireless", entry);
    }
}

bool addWirelessDevice(DeviceDb& db, std::uint32_t type, std::u16string_view name,
                       std::u16string_view displayName, std::uint32_t state) {
    // Called on a bare DeviceDb, so PhoneState::ensureSchema runs first, and its failure stops the
    // insert.
    if (!PhoneState::ensureSchema(db)) return false;
    auto tx = db.begin(DeviceDb::TransactionKind::Write);
    auto q = tx ? db.prepare(
                      "INSERT INTO phone_wireless(type, name, display_name, state) "
                      "VALUES (?1, ?2, ?3, ?4)")
                : std::nullopt;
    return q && q->bind(1, type) && q->bind(2, toUtf8(name)) && q->bind(3, toUtf8(displayName)) &&
           q->bind(4, state) && q->run() && tx->commit();
}

std::optional<std::vector<WirelessDevice>> wirelessDevices(const DeviceRoot& root) {
    auto phone = PhoneState::open(root);
    if (!phone || !applyDueChanges(*phone)) return std::nullopt;
    auto records = readRecords(*phone);
    if (!records) return std::nullopt;
    const bool radioOn = phone->radioOn();
    for (auto& d : *records) {
        // The phone row's stored state is overridden by the live radio power.
        if (d.type == kWirelessPhone) d.state = radioOn ? 1 : 0;
    }
    return records;
}

std::int32_t getWirelessDevices(const DeviceRoot& root, RDD** list, std::uint32_t flags) {
    // A null list pointer or non-zero flags fail before *list is touched; a later failure leaves
    // *list null.
    if (list == nullptr || flags != 0) return kWirelessError;
    *list = nullptr;
    const auto records = wirelessDevices(root);
    if (!records) return kWirelessError;
    // Built back to front so that each record points at the one after it.
    for (auto it = records->rbegin(); it != records->rend(); ++it) {
        auto* rdd = new RDD{};
        rdd->pszDeviceName = copyText(it->name);
        rdd->pszDisplayName = copyText(it->displayName);
        rdd->dwState = it->state;
        // dwDesired is the pending state when one is stored, else the current state.
        rdd->dwDesired = it->pending.value_or(it->state);
        rdd->DeviceType = it->type;
        rdd->pNext = *list;
        *list = rdd;
    }
    return 0;
}

std::int32_t changeRadioState(const DeviceRoot& root, const RDD* device, std::uint32_t state,
                              std::uint32_t saveAction) {
    if (device == nullptr || state > maxState(device->DeviceType)) return kWirelessError;
    auto phone = PhoneState::open(root);
    // A "Never Accepts" knob equal to the device's type refuses that type's changes.
    if (!phone || phone->knob(kWirelessKnobs, u"Never Accepts") == device->DeviceType) {
        return kWirelessError;
    }
    const std::uint32_t delayMs = phone->knob(kWirelessKnobs, u"Change Delay");
    if (delayMs == 0) {
        return setWirelessState(*phone, device->DeviceType, state,
                                {{"via", "wireless"}, {"save", saveAction}})
                   ? 0
                   : kWirelessError;
    }
    // The due time is now plus the delay converted from milliseconds to ticks, e.g. 250 ms gives
    // 250 × (kTicksPerSecond / 1000) ticks.
    const auto due = static_cast<std::int64_t>(localNow(phone->db()) +
                                               FileTime{delayMs} * (kTicksPerSecond / 1000));
    auto tx = phone->db().begin(DeviceDb::TransactionKind::Write);
    auto q = tx ? phone->db().prepare(
                      "UPDATE phone_wireless SET pending_state = ?2, pending_at = ?3 "
                      "WHERE type = ?1")
                : std::nullopt;
    // Only the pending change is stored and 0 returned; the state itself changes when a later
    // wirelessDevices call finds it due.
    return q && q->bind(1, device->DeviceType) && q->bind(2, state) && q->bind(3, due) &&
                   q->run() && tx->commit()
               ? 0
               : kWirelessError;
}

void freeDeviceList(RDD* list) {
    // The records and their texts were allocated by getWirelessDevices, the only producer.
    while (list != nullptr) {
        // The next pointer is read before the record is deleted.
        RDD* next = list->pNext;
        delete[] list->pszDeviceName;
        delete[] list->pszDisplayName;
        delete list;
        list = next;
    }
}

}  // namespace ce
