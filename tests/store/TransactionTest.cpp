#include "store/Transaction.h"
#include "store/Error.h"
#include "store/LockError.h"
#include "store/LockFile.h"
#include "store/LockGuard.h"
#include "store/QueuedWrites.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"

#include <optional>

using testsupport::CompanyFixture;

namespace {

void addBank(store::Database &db, int id)
{
    db.exec("INSERT INTO Bank (BankID) VALUES (?)", { id });
}

} // namespace

TEST_F(CompanyFixture, TransactionRollsBackUnlessCommitted)
{
    {
        store::Transaction tx(db());
        addBank(*db(), 1);
    }
    EXPECT_EQ(rowCount("Bank"), 0);
    {
        store::Transaction tx(db());
        addBank(*db(), 1);
        tx.commit();
    }
    EXPECT_EQ(rowCount("Bank"), 1);
    try {
        store::Transaction tx(db());
        addBank(*db(), 2);
        throw std::runtime_error("fails half way");
    } catch (const std::runtime_error &) { }
    EXPECT_EQ(rowCount("Bank"), 1);
    EXPECT_EQ(db()->transactionDepth(), 0);
}

// Queued writes on either back end: by the flush at the latest they are written or their failure
// is thrown, the transaction goes on after a failure, and a rollback drops them.
TEST_F(CompanyFixture, QueuedWritesAreWrittenByTheFlushAndDroppedByARollback)
{
    const QString insert = QStringLiteral("INSERT INTO Bank (BankID) VALUES (?)");
    const auto write = [&](int id) {
        store::Statement st = db()->prepare(insert);
        st.bind(1, id);
        st.run();
    };
    {
        store::Transaction tx(db());
        store::QueuedWrites queued(*db());
        write(1);
        write(2);
        queued.flush();
        EXPECT_EQ(db()->exec(QStringLiteral("UPDATE Bank SET BankName = 'x'")), 2);
        try {
            write(1);
            queued.flush();
            ADD_FAILURE() << "a key violation went unreported";
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), store::code::keyViolation) << e.text().toStdString();
        }
        write(3);
        EXPECT_EQ(db()->changedRows(), 1);
        tx.commit();
    }
    EXPECT_EQ(rowCount("Bank"), 3);
    {
        store::Transaction tx(db());
        store::QueuedWrites queued(*db());
        write(4);
    }
    {
        store::Transaction tx(db());
        tx.commit();
    }
    EXPECT_EQ(rowCount("Bank"), 3);
}

// One statement run again after a reset, with only some of its values bound anew, on either back
// end and with its writes queued or not: each run writes its own row, the values kept where not
// bound again.
TEST_F(CompanyFixture, AStatementResetRunsAgainWithTheValuesKept)
{
    for (const bool queue : { false, true }) {
        SCOPED_TRACE(queue ? "queued" : "at once");
        const int first = queue ? 10 : 1;
        {
            store::Transaction tx(db());
            std::optional<store::QueuedWrites> queued;
            if (queue)
                queued.emplace(*db());
            store::Statement st = db()->prepare(
                QStringLiteral("INSERT INTO Bank (BankID, BankName) VALUES (?, ?)"));
            st.bind(2, QStringLiteral("同一"));
            for (int id = first; id < first + 3; ++id) {
                st.bind(1, id);
                st.run();
                st.reset();
            }
            if (queued)
                queued->flush();
            tx.commit();
        }
        store::Statement read = db()->prepare(
            QStringLiteral("SELECT count(*) FROM Bank WHERE BankName = ? AND BankID >= ?"));
        read.bind(1, QStringLiteral("同一"));
        read.bind(2, first);
        ASSERT_TRUE(read.step());
        EXPECT_EQ(read.columnInt64(0), 3);
    }
}

TEST_F(CompanyFixture, NestedTransactionsAreSavepoints)
{
    SKIP_ON_SERVER("asks group_concat()");
    store::Transaction outer(db());
    addBank(*db(), 1);
    {
        store::Transaction failed(db());
        addBank(*db(), 2);
    }
    {
        store::Transaction kept(db());
        addBank(*db(), 3);
        kept.commit();
    }
    EXPECT_EQ(db()->transactionDepth(), 1);
    outer.commit();
    EXPECT_EQ(scalar("SELECT group_concat(BankID) FROM (SELECT BankID FROM Bank ORDER BY 1)"),
        QVariant(QString("1,3")));
}

// A posting run keeps one savepoint per document inside its transaction; the undo data of a
// document that size stays in memory instead of going through a temporary file.
TEST_F(CompanyFixture, StatementsWithLargeUndoSucceedInsideATransaction)
{
    // 100,000 history rows (seven indexes) and 100,000 voucher lines.
    const QString rows = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) ");
    db()->exec(rows
        + "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType,"
          " JVNumber, TransDate, Amount, TransDescription, JVID)"
          " SELECT i, i % 300, 2024, i % 12 + 1, '总账', '凭证', 1000 + i / 4, '2024-03-01',"
          " i * 100, '摘要 ' || i, i / 4 FROM n");
    db()->exec(rows
        + "INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) SELECT i / 4, i % 4, i % 300,"
          " i FROM n");
    store::Transaction tx(db());
    store::Transaction document(db());
    EXPECT_EQ(db()->exec("DELETE FROM GLHist WHERE GLHistID <= 100000"), 100000);
    db()->exec("DROP TABLE JVDet");
    document.commit();
    tx.commit();
    EXPECT_EQ(rowCount("GLHist"), 0);
    EXPECT_FALSE(db()->tableExists("JVDet"));
}

TEST_F(CompanyFixture, OuterCommitBeforeInnerIsRefused)
{
    store::Transaction outer(db());
    store::Transaction inner(db());
    EXPECT_THROW(outer.commit(), store::Error);
    inner.commit();
    outer.commit();
    EXPECT_EQ(db()->transactionDepth(), 0);
}

TEST_F(CompanyFixture, KeyViolationOnlyFromThePrimaryIndex)
{
    db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
               "VALUES (1, '1000', 'Cash', 1)");
    // Account numbers may repeat: their index is not unique.
    db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
               "VALUES (2, '1000', 'Cash', 1)");
    try {
        db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
                   "VALUES (1, '2000', 'Bank', 1)");
        ADD_FAILURE();
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::keyViolation);
    }
}

// Another LockFile on the directory stands for another copy of the program
// (its locks conflict with this connection's as another process's would).
TEST_F(CompanyFixture, TableLocksExcludeOtherCopies)
{
    SKIP_ON_SERVER("opens the lock file");
    using store::LockMode;
    db()->setBusyTimeout(50);
    db()->lockTable("ARInv.DAT");
    db()->lockTable("ARInv"); // nests
    EXPECT_TRUE(db()->isTableLocked("arinv"));

    store::LockFile other(dir());
    EXPECT_FALSE(other.tryLockTable(u"ARInv", LockMode::Shared));
    db()->unlockTable("ARInv");
    EXPECT_FALSE(other.tryLockTable(u"ARInv", LockMode::Shared));
    db()->unlockTable("ARInv");
    EXPECT_FALSE(db()->isTableLocked("ARInv"));
    ASSERT_TRUE(other.tryLockTable(u"ARInv", LockMode::Exclusive));

    try {
        db()->lockTable("ARInv");
        ADD_FAILURE();
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::lockFailed);
        EXPECT_TRUE(e.text().contains("ARInv"));
    }
    EXPECT_TRUE(db()->isTableLockedElsewhere("ARInv"));

    // The locked table is written by nobody else, the others are.
    store::Table invoices(db(), "ARInv");
    invoices.setExclusive(true);
    EXPECT_THROW(invoices.open(), store::LockError);
    invoices.setExclusive(false);
    invoices.open();
    invoices.append();
    invoices.fieldByName("ARInvoiceID")->setAsInteger(1);
    EXPECT_THROW(invoices.post(), store::LockError);
    EXPECT_EQ(invoices.state(), store::DatasetState::Insert);
    store::Table banks(db(), "Bank");
    banks.open();
    banks.append();
    banks.fieldByName("BankID")->setAsInteger(1);
    banks.post();
    other.unlockTable(u"ARInv", LockMode::Exclusive);
    invoices.post();
    EXPECT_EQ(rowCount("ARInv"), 1);

    // An exclusive open keeps the other copy out until it is closed.
    invoices.close();
    invoices.setExclusive(true);
    invoices.open();
    EXPECT_FALSE(other.tryLockTable(u"ARInv", LockMode::Shared));
    EXPECT_THROW(invoices.setExclusive(false), store::Error);
    invoices.close();
    EXPECT_TRUE(other.tryLockTable(u"ARInv", LockMode::Shared));
}

TEST_F(CompanyFixture, ExclusiveProbeFailsWhileAnotherCopyHasTheCompany)
{
    SKIP_ON_SERVER("opens the lock file");
    EXPECT_TRUE(db()->isExclusive());
    {
        store::LockFile other(dir());
        ASSERT_TRUE(other.tryLockCompany(store::LockMode::Shared));
        EXPECT_FALSE(db()->isExclusive());
    }
    EXPECT_TRUE(db()->isExclusive());
    // The probe gave the exclusive hold back: another copy may open.
    store::LockFile next(dir());
    EXPECT_TRUE(next.tryLockCompany(store::LockMode::Shared));
    // While this connection is open, nobody gets the company to itself.
    EXPECT_FALSE(next.tryExclusiveCompany());
}

TEST_F(CompanyFixture, TableLockGuardOnTheConnectionAndRetry)
{
    SKIP_ON_SERVER("opens the lock file");
    db()->setBusyTimeout(30);
    store::LockFile other(dir());
    ASSERT_TRUE(other.tryLockTable(u"CBalance", store::LockMode::Exclusive));

    int asked = 0;
    {
        store::TableLockGuard locks(*db());
        const QStringList order { "JVCtl", "ARInv", "CBalance", "IBalance" };
        try {
            for (const QString &table : order)
                store::retryLocked([&] { locks.lock(table); },
                    [&](const store::Error &e) {
                        EXPECT_EQ(e.code(), store::code::lockFailed);
                        // Retry once the other copy let go; then
                        // cancel at the next failure.
                        if (++asked == 1) {
                            other.unlockTable(u"CBalance", store::LockMode::Exclusive);
                            return true;
                        }
                        return false;
                    });
        } catch (const store::Error &) {
            ADD_FAILURE() << "the retry did not get the table";
        }
        EXPECT_EQ(locks.tables(), order);
        EXPECT_TRUE(db()->isTableLocked("CBalance"));
        // A company with locks held cannot be closed under them.
        EXPECT_THROW(store::Database::closeAll(dir()), store::Error);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(db()->isTableLocked("JVCtl"));
    EXPECT_TRUE(other.tryLockTable(u"JVCtl", store::LockMode::Exclusive));

    // Cancel passes the error on.
    EXPECT_THROW(store::retryLocked(
                     [&] { db()->lockTable("JVCtl"); }, [](const store::Error &) { return false; }),
        store::LockError);
    // Other errors are not questions.
    EXPECT_THROW(store::retryLocked([] { throw store::Error(store::code::engine, "x"); },
                     [&](const store::Error &) {
                         ADD_FAILURE();
                         return false;
                     }),
        store::Error);
}

// A full disk in the middle of a run of savepoints (as a posting run writes them): the engine
// rolls the whole transaction back, and every later step says the disk is full instead of
// "cannot commit - no transaction is active"; no savepoint starts a transaction of its own.
TEST_F(CompanyFixture, FullDiskMidRunIsReportedAsAFullDisk)
{
    SKIP_ON_SERVER("fills the disk through SQLite's page limit");
    const qint64 pages = scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    db()->execScript(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
    const QString note = QString(400, u'账');
    int failed = 0;
    QString firstError;
    {
        store::Transaction tx(db());
        for (int i = 1; i <= 200; ++i) {
            try {
                store::Transaction one(db());
                db()->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName) VALUES (?, ?)"),
                    { i, QStringLiteral("银行%1").arg(i) + note });
                one.commit();
            } catch (const store::Error &e) {
                if (firstError.isEmpty())
                    firstError = e.text();
                ++failed;
            }
        }
        ASSERT_GT(failed, 0) << "the disk never filled";
        EXPECT_TRUE(firstError.contains(QStringLiteral("磁盘已满"))) << qPrintable(firstError);
        try {
            tx.commit();
            ADD_FAILURE() << "committed";
        } catch (const store::Error &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("磁盘已满"))) << qPrintable(e.text());
        }
    }
    db()->execScript(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    EXPECT_EQ(rowCount("Bank"), 0) << "half a run was kept";
    EXPECT_EQ(db()->transactionDepth(), 0);
}

namespace {

QStringList *loggedWarnings = nullptr;

void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && loggedWarnings)
        loggedWarnings->append(text);
}

} // namespace

TEST_F(CompanyFixture, AFailedRollbackIsLoggedNotDropped)
{
    SKIP_ON_SERVER("releases a SQLite savepoint behind the guard's back");
    QStringList warnings;
    loggedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    {
        store::Transaction outer(db());
        {
            store::Transaction inner(db());
            addBank(*db(), 1);
            // The savepoint is gone behind the guard's back, so its rollback cannot run.
            db()->execScript("RELEASE sp1");
        }
        outer.commit();
    }
    qInstallMessageHandler(previous);
    loggedWarnings = nullptr;
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("ROLLBACK TO sp1")) << qPrintable(warnings[0]);
    EXPECT_TRUE(warnings[0].contains("no such savepoint")) << qPrintable(warnings[0]);
}
