// The receipt counter shared by receipts, returns and distributor purchase records.
#include "inventory/ReceiptNumbering.h"
#include "support/CompanyFixture.h"

#include <optional>

namespace {

using inventory::AllocateReceiptNo;
using inventory::ReceiptKey;

// Runs the receipt counter twice from a prepared ItemCtl state and checks both answers, so the
// second call proves what the first one stored. A case holds the starting row, if there is one,
// and the two keys expected; a separate test fills the document tables to check that used keys are
// skipped.
struct CounterCase
{
    const char *name;
    std::optional<qint64> nextId; // nothing: ItemCtl empty
    std::optional<qint64> nextNo;
    ReceiptKey first, second;
};

class ReceiptNumberingTest : public testsupport::CompanyFixture,
                             public ::testing::WithParamInterface<CounterCase>
{
};

TEST_P(ReceiptNumberingTest, TakesConsecutiveKeysAndNumbers)
{
    const CounterCase &c = GetParam();
    // Only nextId is tested before both values are dereferenced, so a case must set both or leave
    // both empty.
    if (c.nextId) {
        db()->exec(QStringLiteral(
                       "INSERT INTO ItemCtl (NextInvReceiptID, NextInvReceiptNo) VALUES (?, ?)"),
            { *c.nextId, *c.nextNo });
    }
    EXPECT_EQ(AllocateReceiptNo(*db()), c.first);
    EXPECT_EQ(AllocateReceiptNo(*db()), c.second);
    EXPECT_EQ(rowCount("ItemCtl"), 1);
}

// The number runs from 1001 to 10000000: 10000000 is still handed out and 1001 follows it, while
// 10000001 and 1000 both restart at 1001. The key goes on from 40 to 41 regardless.
INSTANTIATE_TEST_SUITE_P(Counter, ReceiptNumberingTest,
    ::testing::Values(
        CounterCase { "FreshCompany", std::nullopt, std::nullopt, { 0, "1001" }, { 1, "1002" } },
        CounterCase { "NumberPastTheCeiling", 40, 10000001, { 40, "1001" }, { 41, "1002" } },
        CounterCase { "NumberAtTheCeiling", 40, 10000000, { 40, "10000000" }, { 41, "1001" } },
        CounterCase { "NumberBelowTheFloor", 40, 1000, { 40, "1001" }, { 41, "1002" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReceiptNumberingTest, AKeyAnyOfTheThreeTablesHoldsIsPassedOver)
{
    db()->exec(QStringLiteral(
        "INSERT INTO ItemCtl (NextInvReceiptID, NextInvReceiptNo) VALUES (5, 1005)"));
    db()->exec(QStringLiteral("INSERT INTO IReceipt (ReceiptID) VALUES (5)"));
    db()->exec(QStringLiteral("INSERT INTO UnIReceipt (UnReceiptID) VALUES (6)"));
    db()->exec(QStringLiteral("INSERT INTO CIReceipt (ReceiptID) VALUES (7)"));
    // Keys 5, 6 and 7 are each taken in a different table, so 8 is given; skipping keys uses up no
    // numbers, and 1005 stays.
    EXPECT_EQ(AllocateReceiptNo(*db()), (ReceiptKey { 8, "1005" }));
    EXPECT_EQ(scalar("SELECT NextInvReceiptID FROM ItemCtl").toLongLong(), 9);
}

} // namespace
