// The numbers and keys of new items from ItemCtl: floors, starts, keys in use, a counter that
// cannot be taken.
#include "inventory/ItemNumbering.h"
#include "support/CompanyFixture.h"

#include <sqlite3.h>

#include <optional>

namespace {

using testsupport::CompanyFixture;

// Checks which number and key takeItemNumbers hands out from the single row of ItemCtl, and what
// it leaves there for the next item. The parameterised cases start from given counters or an empty
// table; two further tests cover keys already present in Item and a counter locked by another
// connection.
struct NumberingCase
{
    const char *name;
    std::optional<qint64> nextNo; // nothing: ItemCtl empty
    // Set exactly when nextNo is, because the test reads it whenever nextNo has a value.
    std::optional<qint64> nextId;
    const char *itemNo;
    qint64 itemId;
    qint64 leftNo;
    qint64 leftId;
};

class ItemNumberingTest : public CompanyFixture, public ::testing::WithParamInterface<NumberingCase>
{
};

TEST_P(ItemNumberingTest, TakesTheNumberAndKeyAndLeavesTheNextOnes)
{
    const NumberingCase &c = GetParam();
    if (c.nextNo)
        db()->exec(QStringLiteral("INSERT INTO ItemCtl (NextItemNo, NextItemID) VALUES (?, ?)"),
            { *c.nextNo, *c.nextId });
    const inventory::ItemKey key = inventory::takeItemNumbers(*db());
    EXPECT_EQ(key.itemNo, QString::fromLatin1(c.itemNo));
    EXPECT_EQ(key.itemId, c.itemId);
    // An empty table must gain its row, and an existing row must be updated, not joined by a
    // second.
    EXPECT_EQ(rowCount("ItemCtl"), 1);
    EXPECT_EQ(scalar("SELECT NextItemNo FROM ItemCtl").toLongLong(), c.leftNo);
    EXPECT_EQ(scalar("SELECT NextItemID FROM ItemCtl").toLongLong(), c.leftId);
}

// Numbers from 1001 to 10000000 are used as they stand, and others restart at 1001. The ceiling
// case leaves 10000001, which the next call would turn into 1001. For keys only 0 restarts, at
// 10000; -3 is used and leaves -2.
INSTANTIATE_TEST_SUITE_P(Counters, ItemNumberingTest,
    ::testing::Values(NumberingCase { "EmptyTable", {}, {}, "1001", 10000, 1002, 10001 },
        NumberingCase { "ZeroNumber", 0, 5, "1001", 5, 1002, 6 },
        NumberingCase { "NegativeNumber", -7, 5, "1001", 5, 1002, 6 },
        NumberingCase { "BelowFloor", 1000, 5, "1001", 5, 1002, 6 },
        NumberingCase { "AtFloor", 1001, 5, "1001", 5, 1002, 6 },
        NumberingCase { "AtCeiling", 10000000, 5, "10000000", 5, 10000001, 6 },
        NumberingCase { "AboveCeiling", 10000001, 5, "1001", 5, 1002, 6 },
        NumberingCase { "ZeroKey", 2000, 0, "2000", 10000, 2001, 10001 },
        NumberingCase { "NegativeKey", 2000, -3, "2000", -3, 2001, -2 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompanyFixture, ItemKeysInUseArePassedOver)
{
    db()->exec(QStringLiteral("INSERT INTO ItemCtl (NextItemNo, NextItemID) VALUES (1001, 10000)"));
    for (int id : { 10000, 10001, 10003 })
        db()->exec(QStringLiteral("INSERT INTO Item (ItemID, ItemNo, ItemDescription,"
                                  " SalesGLAccountID) VALUES (?, 'x', 'x', 1)"),
            { id });
    // 10000 and 10001 are taken, so this gives 10002 and leaves 10003. That one is taken too, so
    // the second call gives 10004 and leaves 10005.
    EXPECT_EQ(inventory::takeItemNumbers(*db()).itemId, 10002);
    EXPECT_EQ(inventory::takeItemNumbers(*db()).itemId, 10004);
    EXPECT_EQ(scalar("SELECT NextItemID FROM ItemCtl").toLongLong(), 10005);
}

TEST_F(CompanyFixture, ACounterHeldElsewhereGivesNoNumbersAfterTheRetries)
{
    SKIP_ON_SERVER("holds the lock through a SQLite connection of its own");
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(db()->filePath().toUtf8().constData(), &other), SQLITE_OK);
    // Holds the write lock, so the counter cannot be updated through the fixture's connection.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    db()->setBusyTimeout(20);
    // A counter that stays locked gives an empty result, not an exception.
    EXPECT_EQ(inventory::tryTakeItemNumbers(*db(), 3, 1), std::nullopt);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const auto key = inventory::tryTakeItemNumbers(*db(), 3, 1);
    ASSERT_TRUE(key);
    // Still the first number: the failed attempts used none up.
    EXPECT_EQ(key->itemNo, QStringLiteral("1001"));
}

} // namespace
