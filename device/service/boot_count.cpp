/*
 * Keeps the device's boot count in a one-row table of device.db. countBoot reads the count and
 * writes it back plus one inside a write transaction, while bootCount only reads it inside a read
 * transaction.
 */
#include "device/service/boot_count.h"

namespace orlavo::device {

namespace {

// The CHECK limits the table to the single row with id 1.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS device_boot(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    count INTEGER NOT NULL);
)sql";

using Tx = ce::DeviceDb::TransactionKind;

// Inside a transaction.
std::optional<std::uint32_t> readCount(ce::DeviceDb& db) {
    auto q = db.prepare("SELECT count FROM device_boot WHERE id = 1");
    if (!q) return std::nullopt;
    // No row yet means no boot so far, so Done gives 0; only a failed step gives nullopt.
    switch (q->step()) {
        case ce::Query::Step::Row:
            return static_cast<std::uint32_t>(q->columnInt64(0));
        case ce::Query::Step::Done:
            return 0;
        case ce::Query::Step::Error:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> countBoot(ce::DeviceDb& db) {
    if (!db.ensureSchema("device_boot", kSchema)) return std::nullopt;
    auto tx = db.begin(Tx::Write);
    if (!tx) return std::nullopt;
    const auto count = readCount(db);
    if (!count) return std::nullopt;
    {
        // Inserts the first row, or overwrites the existing one with the new count.
        auto q = db.prepare(
            "INSERT INTO device_boot(id, count) VALUES (1, ?1) "
            "ON CONFLICT(id) DO UPDATE SET count = excluded.count");
        if (!q || !q->bind(1, static_cast<std::int64_t>(*count) + 1) || !q->run()) {
            return std::nullopt;
        }
    }
    if (!tx->commit()) return std::nullopt;
    return *count + 1;
}

std::optional<std::uint32_t> bootCount(ce::DeviceDb& db) {
    if (!db.ensureSchema("device_boot", kSchema)) return std::nullopt;
    auto tx = db.begin(Tx::Read);
    if (!tx) return std::nullopt;
    return readCount(db);
}

}  // namespace orlavo::device
