/*
 * Tests the DeviceDb wrapper over SQLite on one table, t. Opening without Create needs an existing
 * file. Connections use WAL and foreign keys. A write transaction rolls back unless committed and
 * does not nest. Bound text is stored as given. SQL errors come back as failures and leave the
 * connection usable.
 */
#include <gtest/gtest.h>

#include "platform/store/device_db.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {
namespace {

using ce::DeviceDb;
using Kind = DeviceDb::TransactionKind;

class DeviceDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = DeviceDb::open(file, DeviceDb::OpenMode::Create);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->ensureSchema("test", "CREATE TABLE IF NOT EXISTS t(v TEXT);"));
    }

    std::int64_t rows() {
        auto q = db->prepare("SELECT count(*) FROM t");
        // Returns -1 when the query fails, so a broken count is not mistaken for an empty table.
        return q && q->step() == ce::Query::Step::Row ? q->columnInt64(0) : -1;
    }

    bool insert(std::string_view text) {
        auto q = db->prepare("INSERT INTO t(v) VALUES (?1)");
        // The text is bound to ?1 rather than spliced into the SQL.
        return q && q->bind(1, text) && q->run();
    }

    TempFolder folder;
    std::filesystem::path file = folder.path() / "device.db";
    std::unique_ptr<DeviceDb> db;
};

TEST_F(DeviceDbTest, OpeningAMissingDatabaseFailsWithoutCreatingIt) {
    const auto missing = folder.path() / "other.db";
    EXPECT_FALSE(DeviceDb::open(missing));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(DeviceDbTest, TheDatabaseIsInWalModeWithForeignKeys) {
    auto mode = db->prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode && mode->step() == ce::Query::Step::Row);
    EXPECT_EQ(mode->columnText(0), "wal");
    auto fk = db->prepare("PRAGMA foreign_keys");
    ASSERT_TRUE(fk && fk->step() == ce::Query::Step::Row);
    EXPECT_EQ(fk->columnInt64(0), 1);
}

TEST_F(DeviceDbTest, ATransactionRollsBackUnlessCommitted) {
    {
        // Leaving this scope without a commit rolls the insert back.
        auto tx = db->begin(Kind::Write);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(insert("dropped"));
        EXPECT_FALSE(db->begin(Kind::Read)) << "transactions do not nest";
    }
    EXPECT_EQ(rows(), 0);
    {
        auto tx = db->begin(Kind::Write);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(insert("kept"));
        ASSERT_TRUE(tx->commit());
        // A transaction that has committed cannot commit again.
        EXPECT_FALSE(tx->commit());
    }
    EXPECT_EQ(rows(), 1);

    // Another connection sees the committed row and the schema.
    auto other = DeviceDb::open(file);
    ASSERT_TRUE(other);
    auto q = other->prepare("SELECT v FROM t");
    ASSERT_TRUE(q && q->step() == ce::Query::Step::Row);
    EXPECT_EQ(q->columnText(0), "kept");
}

TEST_F(DeviceDbTest, BoundTextIsStoredLiterally) {
    const std::string hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(insert(hostile));
    ASSERT_TRUE(insert(""));
    auto q = db->prepare("SELECT v FROM t ORDER BY rowid");
    ASSERT_TRUE(q && q->step() == ce::Query::Step::Row);
    EXPECT_EQ(q->columnText(0), hostile);
    ASSERT_EQ(q->step(), ce::Query::Step::Row);
    // The empty string is stored as empty text, not as NULL.
    EXPECT_FALSE(q->columnIsNull(0));
    EXPECT_EQ(q->columnText(0), "");
}

TEST_F(DeviceDbTest, BadSqlFailsAsAStatus) {
    EXPECT_FALSE(db->prepare("SELEC nonsense"));
    EXPECT_FALSE(db->exec("INSERT INTO missing VALUES (1)"));
    EXPECT_FALSE(db->ensureSchema("broken", "CREATE TABLE ("));
    EXPECT_EQ(rows(), 0);  // the connection stays usable
}

}  // namespace
}  // namespace orlavo::test
