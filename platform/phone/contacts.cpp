/*
 * Reads and appends the phone's contacts in the phone_contacts table; reads order by row id, so
 * contacts come back in the order they were added.
 */
#include "platform/phone/contacts.h"

#include "platform/phone/phone_state.h"
#include "platform/base/text.h"

namespace ce {

std::optional<std::vector<Contact>> readContacts(const DeviceRoot& root) {
    auto phone = PhoneState::open(root);
    if (!phone) return std::nullopt;
    // The read transaction makes the listed rows one consistent view; a failed begin returns
    // nullopt, like a failed prepare.
    auto tx = phone->db().begin(DeviceDb::TransactionKind::Read);
    auto q = tx ? phone->db().prepare("SELECT name, number FROM phone_contacts ORDER BY id")
                : std::nullopt;
    if (!q) return std::nullopt;
    std::vector<Contact> contacts;
    while (q->step() == Query::Step::Row) {
        contacts.push_back({toUtf16(q->columnText(0)), toUtf16(q->columnText(1))});
    }
    return contacts;
}

bool addContact(DeviceDb& db, const Contact& contact) {
    // The schema is ensured before the write transaction begins, so adding also works on a fresh
    // database.
    if (!PhoneState::ensureSchema(db)) return false;
    auto tx = db.begin(DeviceDb::TransactionKind::Write);
    auto q =
        tx ? db.prepare("INSERT INTO phone_contacts(name, number) VALUES (?1, ?2)") : std::nullopt;
    return q && q->bind(1, toUtf8(contact.name)) && q->bind(2, toUtf8(contact.number)) &&
           q->run() && tx->commit();
}

}  // namespace ce
