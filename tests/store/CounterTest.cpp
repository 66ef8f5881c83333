/*
 * Checks how ids and document numbers are handed out from control tables, and what is left in the
 * table afterwards. Plain counters go through takeCounter and start at zero; numbers go through
 * takeNumber, where the rule passed in decides whether the stored value is used or a starting
 * number replaces it. The last two tests cover giving numbers back on rollback and failing when a
 * second connection holds the lock.
 */
#include "store/Counter.h"
#include "store/Error.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"

#include <sqlite3.h>

using testsupport::CompanyFixture;

TEST_F(CompanyFixture, CounterAppendsItsRowOnFirstUseAndCountsFromZero)
{
    EXPECT_EQ(rowCount("JVCtl"), 0);
    EXPECT_EQ(store::takeCounter(*db(), "JVCtl", "NextJVID"), 0);
    EXPECT_EQ(rowCount("JVCtl"), 1);
    // The column holds the next value to hand out, so it reads 1 once 0 has been taken.
    EXPECT_EQ(scalar("SELECT NextJVID FROM JVCtl"), QVariant(qint64(1)));
    EXPECT_TRUE(scalar("SELECT NextJVNumber FROM JVCtl").isNull());
    // Names match whatever their case and with a ".dat" ending; getting 1, with still one row,
    // shows the same counter was reached.
    EXPECT_EQ(store::takeCounter(*db(), "jvctl.dat", "nextjvid"), 1);
    EXPECT_EQ(rowCount("JVCtl"), 1);
}

TEST_F(CompanyFixture, CounterRefusesUnknownNames)
{
    EXPECT_THROW(store::takeCounter(*db(), "NoCtl", "NextID"), store::Error);
    EXPECT_THROW(store::takeCounter(*db(), "JVCtl", "NextID"), store::Error);
}

namespace {

struct NumberCase
{
    const char *name;
    store::NumberRule rule;
    QVariant stored; // null: the table is empty
    qint64 used;
    qint64 left;
};

class Numbering : public testsupport::CompanyFixture,
                  public ::testing::WithParamInterface<NumberCase>
{
};

} // namespace

TEST_P(Numbering, FollowsTheFamilyRule)
{
    const NumberCase &c = GetParam();
    // For a null case no row is inserted, so takeNumber has to create it.
    if (!c.stored.isNull())
        db()->exec("INSERT INTO ARInvCtl (NextInvoiceNo) VALUES (?)", { c.stored });
    EXPECT_EQ(store::takeNumber(*db(), "ARInvCtl", "NextInvoiceNo", c.rule), c.used);
    EXPECT_EQ(scalar("SELECT NextInvoiceNo FROM ARInvCtl").toLongLong(), c.left);
}

// The limits are tested from both sides: a stored 1000 gives 10001 while 1001 is used as it is,
// and 10000000 is still used but 10000001 starts over at 10001.
INSTANTIATE_TEST_SUITE_P(Rules, Numbering,
    ::testing::Values(NumberCase { "InvoiceEmpty", store::invoiceNumbers, {}, 10001, 10002 },
        NumberCase { "Invoice1000", store::invoiceNumbers, qint64(1000), 10001, 10002 },
        NumberCase { "Invoice1001", store::invoiceNumbers, qint64(1001), 1001, 1002 },
        NumberCase {
            "InvoiceCeiling", store::invoiceNumbers, qint64(10000000), 10000000, 10000001 },
        NumberCase { "InvoiceAbove", store::invoiceNumbers, qint64(10000001), 10001, 10002 },
        NumberCase { "DocumentEmpty", store::documentNumbers, {}, 1001, 1002 },
        NumberCase { "Document500", store::documentNumbers, qint64(500), 1001, 1002 },
        NumberCase { "DocumentAbove", store::documentNumbers, qint64(10000001), 1001, 1002 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompanyFixture, CounterFieldsTakenTogetherShareOneTransaction)
{
    {
        store::Transaction tx(*db());
        EXPECT_EQ(store::takeCounter(*db(), "ARInvCtl", "NextInvoiceID"), 0);
        EXPECT_EQ(
            store::takeNumber(*db(), "ARInvCtl", "NextInvoiceNo", store::invoiceNumbers), 10001);
        // not committed
    }
    // Leaving the block without a commit undoes both takes, including the row the first one
    // appended.
    EXPECT_EQ(rowCount("ARInvCtl"), 0);
}

TEST_F(CompanyFixture, CounterHeldByAnotherConnectionFailsWithTheLockCode)
{
    SKIP_ON_SERVER("holds the lock through a SQLite connection of its own");
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(db()->filePath().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without having to write anything.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    db()->setBusyTimeout(50);
    try {
        store::takeCounter(*db(), "JVCtl", "NextJVID");
        ADD_FAILURE() << "no lock failure";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::lockFailed);
    }
    // A failed take must not leave its transaction open, or later work would run inside it.
    EXPECT_EQ(db()->transactionDepth(), 0);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The failed attempt used up no number: the first one is still 0.
    EXPECT_EQ(store::takeCounter(*db(), "JVCtl", "NextJVID"), 0);
}
