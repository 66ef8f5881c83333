// Two copies of the program creating buyers at once: every buyer gets its own number and key.
#include "RetailFixture.h"

#include "core/PartyNumbers.h"
#include "retail/Buyer.h"
#include "store/Database.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// The worker half: started by the test below with the company and an output file in its
// environment, it creates buyers as the editor does (number and key, then the row) and writes
// down what each got.
TEST(BuyerNumbersWorker, CreatesBuyersForTheTwoProcessTest)
{
    // The variable is set by the parent test alone. In an ordinary run it is missing and the
    // worker skips itself.
    const QString company = qEnvironmentVariable("VELMORA_BUYER_WORKER_COMPANY");
    if (company.isEmpty())
        GTEST_SKIP() << "runs only as a second process of TwoProcessesCreatingBuyers";
    const int count = qEnvironmentVariableIntValue("VELMORA_BUYER_WORKER_COUNT");
    QFile out(qEnvironmentVariable("VELMORA_BUYER_WORKER_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    // Declared after the file, so it is destroyed first and can still flush its buffer into it.
    QTextStream lines(&out);
    store::DatabasePtr db = store::Database::open(company);
    // Both processes write to one database. With the timeout a writer waits up to 20 seconds for
    // the other's lock instead of failing at the first clash.
    db->setBusyTimeout(20000);
    for (int i = 0; i < count; ++i) {
        // Number and key are taken together in one call, before the row exists. This is the step
        // on which the two processes compete.
        const core::PartyNo taken = core::AllocatePartyNo(*db, retail::buyerFamily());
        db->exec(QStringLiteral("INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, CurrencyID) "
                                "VALUES (?, ?, 'w', 1)"),
            { taken.id, taken.number });
        // One line per buyer, number and key split by a single space, which is the form the parent
        // parses.
        lines << taken.number << ' ' << taken.id << '\n';
    }
}

class BuyerNumbering : public retailtest::RetailFixture
{
};

TEST_F(BuyerNumbering, TwoProcessesCreatingBuyersGetDistinctNumbersAndKeys)
{
    constexpr int each = 2000;
    testsupport::TempDir outDir;
    QList<QProcess *> workers;
    for (int w = 0; w < 2; ++w) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_BUYER_WORKER_COMPANY"), dir());
        env.insert(QStringLiteral("VELMORA_BUYER_WORKER_COUNT"), QString::number(each));
        env.insert(QStringLiteral("VELMORA_BUYER_WORKER_OUT"),
            outDir.path() + QStringLiteral("/w%1.txt").arg(w));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same test program again, limited by the filter to the worker. Both are
        // started before either is waited for, so their work can overlap.
        p->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=BuyerNumbersWorker.*"),
                QStringLiteral("--gtest_brief=1") });
        workers.append(p);
    }
    for (QProcess *p : workers) {
        ASSERT_TRUE(p->waitForFinished(300000));
        // A worker that skipped itself would exit with 0 as well, so the line count further down
        // is what proves that the buyers were made.
        EXPECT_EQ(p->exitCode(), 0);
        delete p;
    }
    // Sets drop duplicates: 4000 lines must leave 4000 distinct numbers and 4000 distinct keys,
    // and one shared value would make it 3999.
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
    EXPECT_EQ(rowCount(QStringLiteral("Buyer")), 2 * each);
    // No row appeared in the customers' counter, so the numbers came from the buyers' own.
    EXPECT_EQ(rowCount(QStringLiteral("CustCtl")), 0);
}

} // namespace
