// Party numbering over a family's counter: the number and key rules, the defaults after them,
// a counter held by another copy, and two processes taking numbers at once.
#include "core/PartyNumbers.h"
#include "store/Error.h"
#include "store/LockError.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/OtherCopyLocks.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// A family with a callback for its defaults, so a test can see that a new row gets them as well as
// its number and key.
core::PartyFamily vendors()
{
    // The values go by position: counter table with its next number and next key fields, then
    // party table with its number and key fields, then the defaults callback. Two swapped strings
    // would still compile.
    return { QStringLiteral("VendCtl"), QStringLiteral("NextVendorNo"),
        QStringLiteral("NextVendorID"), QStringLiteral("Vendor"), QStringLiteral("VendorNo"),
        QStringLiteral("VendorID"), [](store::Database &, store::Dataset &row) {
            row.fieldByName(QStringLiteral("Suspended"))->setAsBool(false);
        } };
}

// The second family has an empty callback, so the cases also cover a family without defaults of
// its own.
core::PartyFamily buyers()
{
    return { QStringLiteral("BuyerCtl"), QStringLiteral("NextBuyerNo"),
        QStringLiteral("NextBuyerID"), QStringLiteral("Buyer"), QStringLiteral("BuyerNo"),
        QStringLiteral("BuyerID"), {} };
}

struct CounterCase
{
    const char *name;
    bool buyerFamily;
    // A typed null is still a valid QVariant, so it stands for a counter row whose field is NULL,
    // which is different from having no row.
    QVariant nextNo; // invalid: an empty counter table
    QVariant nextId;
    const char *number;
    qint64 id;
    qint64 nextNoAfter;
    qint64 nextIdAfter;
};

void PrintTo(const CounterCase &c, std::ostream *os)
{
    *os << c.name;
}

class AllocatePartyNoCases : public testsupport::CompanyFixture,
                             public ::testing::WithParamInterface<CounterCase>
{
};

// Runs one allocation against a prepared counter and checks both what the caller gets and what the
// counter holds afterwards. Number and key follow separate rules, so each has its own expectation.
TEST_P(AllocatePartyNoCases, TakesNumberAndKeyByTheFamilyRule)
{
    const CounterCase &c = GetParam();
    const core::PartyFamily family = c.buyerFamily ? buyers() : vendors();
    // With an invalid nextNo no row is inserted and the allocation has to create it.
    // BuyerNullFields passes this test and inserts a row of two NULLs.
    if (c.nextNo.isValid()) {
        db()->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                       .arg(family.counterTable, family.nextNoField, family.nextIdField),
            { c.nextNo, c.nextId });
    }
    const core::PartyNo taken = core::AllocatePartyNo(*db(), family);
    EXPECT_EQ(taken.number, QString::fromLatin1(c.number));
    EXPECT_EQ(taken.id, c.id);
    // One row in every case: an empty table gains its row, and an existing row is updated without
    // a second one being added beside it.
    EXPECT_EQ(rowCount(family.counterTable), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT %1 FROM %2").arg(family.nextNoField, family.counterTable))
            .toLongLong(),
        c.nextNoAfter);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT %1 FROM %2").arg(family.nextIdField, family.counterTable))
            .toLongLong(),
        c.nextIdAfter);
}

// A number below the floor or above the ceiling starts again at 1001: 37 gives 1001 and leaves
// 1002. 10000000 is still given out and leaves 10000001, which the next case turns back into 1001.
// The key has no such floor: 12 is used as it stands, while 0 or NULL becomes 10000.
INSTANTIATE_TEST_SUITE_P(Counter, AllocatePartyNoCases,
    ::testing::Values(CounterCase { "VendorEmpty", false, {}, {}, "1001", 10000, 1002, 10001 },
        CounterCase { "BuyerEmpty", true, {}, {}, "1001", 10000, 1002, 10001 },
        CounterCase { "VendorBelowFloor", false, 37, 20417, "1001", 20417, 1002, 20418 },
        CounterCase { "BuyerBelowFloorNegative", true, -5, 12, "1001", 12, 1002, 13 },
        CounterCase {
            "VendorAtCeiling", false, 10000000, 10044, "10000000", 10044, 10000001, 10045 },
        CounterCase { "BuyerAboveCeiling", true, 10000001, 10044, "1001", 10044, 1002, 10045 },
        CounterCase { "VendorKeyZero", false, 2345, 0, "2345", 10000, 2346, 10001 },
        CounterCase { "BuyerNullFields", true, QVariant(QMetaType(QMetaType::LongLong)),
            QVariant(QMetaType(QMetaType::LongLong)), "1001", 10000, 1002, 10001 }),
    [](const auto &info) { return std::string(info.param.name); });

class PartyNumbers : public testsupport::CompanyFixture
{
};

// The empty counter would start at key 10000, but 10000 and 10001 are in use, so the key moves on
// to 10002. The number is not affected and stays 1001.
TEST_F(PartyNumbers, PassesOverAKeyTheTableHoldsAndFillsTheRowAfterwards)
{
    db()->exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo) VALUES (10000, '77')"));
    db()->exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo) VALUES (10001, '78')"));
    const core::PartyNo taken = core::AllocatePartyNo(*db(), vendors());
    EXPECT_EQ(taken, (core::PartyNo { QStringLiteral("1001"), 10002 }));

    // The hook has to be set before append, which is what makes the new record. It captures by
    // reference, so the number taken must outlive the table's use of it.
    store::Table vendor(db(), QStringLiteral("Vendor"));
    vendor.hooks.newRecord
        = [&](store::Dataset &row) { core::fillNewParty(*db(), vendors(), taken, row); };
    vendor.open();
    vendor.append();
    EXPECT_EQ(vendor.fieldByName(QStringLiteral("VendorNo"))->asString(), QStringLiteral("1001"));
    EXPECT_EQ(vendor.fieldByName(QStringLiteral("VendorID"))->asLargeInt(), 10002);
    // A value here shows that the family's callback ran, since neither the number nor the key
    // touches this field.
    EXPECT_FALSE(vendor.fieldByName(QStringLiteral("Suspended"))->isNull());
    EXPECT_FALSE(vendor.modified()) << "numbers and defaults are no change of the user's";
    // Drops the appended record, so nothing of it is posted to the table.
    vendor.cancel();
}

TEST_F(PartyNumbers, AHeldCounterFailsWithTheLockCodeAndLeavesItUntouched)
{
    db()->exec(
        QStringLiteral("INSERT INTO BuyerCtl (NextBuyerNo, NextBuyerID) VALUES (1500, 10500)"));
    {
        // The inner block limits the life of the other copy's lock. It must end before the last
        // check, which takes a number from the same counter.
        testsupport::OtherCopyLocks other(dir());
        ASSERT_TRUE(other.tryLockTable(u"BuyerCtl", store::LockMode::Exclusive));
        // A short wait lets the refused lock surface quickly; the workers of the two-process test
        // use a long one instead.
        db()->setBusyTimeout(50);
        try {
            core::AllocatePartyNo(*db(), buyers());
            // Reached when the call returns normally, which would otherwise let the test pass
            // without any lock error.
            ADD_FAILURE() << "no lock failure";
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), store::code::lockFailed);
        }
        // The failed call must close whatever transaction it opened, or later work on this
        // connection would run inside it.
        EXPECT_EQ(db()->transactionDepth(), 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT NextBuyerNo FROM BuyerCtl")).toLongLong(), 1500);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NextBuyerID FROM BuyerCtl")).toLongLong(), 10500);
    // The text for a locked counter must be the same as the lock error's own text for that table.
    EXPECT_EQ(core::partyCounterLockedText(buyers()),
        store::LockError::forTable(QStringLiteral("BuyerCtl")).text());
    // Once the other copy lets go the counter is there again.
    EXPECT_EQ(core::AllocatePartyNo(*db(), buyers()).number, QStringLiteral("1500"));
}

// The worker half of the two-process test: started by the test below with the company and an
// output file in its environment, it takes numbers and writes them down one per line.
TEST(PartyNumbersWorker, TakesNumbersForTheTwoProcessTest)
{
    // In an ordinary run of the suite the variable is unset and the test skips itself.
    const QString dir = qEnvironmentVariable("VELMORA_PARTY_WORKER_COMPANY");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the second process of TwoProcessesNeverShareANumber";
    const int count = qEnvironmentVariableIntValue("VELMORA_PARTY_WORKER_COUNT");
    QFile out(qEnvironmentVariable("VELMORA_PARTY_WORKER_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream lines(&out);
    store::DatabasePtr db = store::Database::open(dir);
    // Both workers compete for one counter, so each must wait for the other. With a short timeout
    // a normal wait would become an exception and fail the worker.
    db->setBusyTimeout(20000);
    // Each number is a separate call, so the other process can take its turn between any two of
    // them.
    for (int i = 0; i < count; ++i) {
        const core::PartyNo taken = core::AllocatePartyNo(*db, vendors());
        lines << taken.number << ' ' << taken.id << '\n';
    }
}

// Starts this same test program twice, each time filtered to the worker test. Two processes
// reading the counter before either stored it would both take 1001, which the sets below would
// reveal.
TEST_F(PartyNumbers, TwoProcessesNeverShareANumber)
{
    constexpr int each = 150;
    testsupport::TempDir outDir;
    QList<QProcess *> workers;
    for (int w = 0; w < 2; ++w) {
        auto *p = new QProcess;
        // Starts from the parent's environment, because setting a new one replaces what the child
        // would inherit.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_PARTY_WORKER_COMPANY"), dir());
        env.insert(QStringLiteral("VELMORA_PARTY_WORKER_COUNT"), QString::number(each));
        // One file per worker, so their output cannot mix.
        env.insert(QStringLiteral("VELMORA_PARTY_WORKER_OUT"),
            outDir.path() + QStringLiteral("/w%1.txt").arg(w));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Both are started before either is waited for; otherwise they would run one after the
        // other and never compete.
        p->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=PartyNumbersWorker.*"),
                QStringLiteral("--gtest_brief=1") });
        workers.append(p);
    }
    for (QProcess *p : workers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        // A skipped test also exits with 0, so the line count further down is what proves that the
        // workers really took numbers.
        EXPECT_EQ(p->exitCode(), 0);
        delete p;
    }
    // Sets drop duplicates, so a set as large as the line count means that no value was given
    // twice, within a worker or across both.
    QSet<QString> numbers;
    QSet<QString> ids;
    int lines = 0;
    for (int w = 0; w < 2; ++w) {
        QFile in(outDir.path() + QStringLiteral("/w%1.txt").arg(w));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
        QTextStream text(&in);
        while (!text.atEnd()) {
            const QStringList parts = text.readLine().split(QLatin1Char(' '));
            ASSERT_EQ(parts.size(), 2);
            numbers.insert(parts[0]);
            ids.insert(parts[1]);
            ++lines;
        }
    }
    EXPECT_EQ(lines, 2 * each);
    EXPECT_EQ(numbers.size(), 2 * each);
    EXPECT_EQ(ids.size(), 2 * each);
    // From an empty counter, 300 numbers run from 1001 to 1300 and leave 1301, so none was skipped
    // either.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT NextVendorNo FROM VendCtl")).toLongLong(), 1001 + 2 * each);
}

} // namespace
