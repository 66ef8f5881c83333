#include "store/Transaction.h"
#include "store/Error.h"
#include "store/LockError.h"
#include "store/LockFile.h"
#include "store/LockGuard.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"

#include <filesystem>

using testsupport::CompanyFixture;

namespace {

void addBank(store::Database &db, int id)
{
    db.exec("INSERT INTO Bank (BankID) VALUES (?)", { id });
}

// Temporary files the engine holds open (it unlinks them at once, so they show only among the
// process's open files).
int openTemporaryFiles()
{
    int count = 0;
    std::error_code ec;
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (target.find("etilqs_") != std::string::npos)
            ++count;
    }
    return count;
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
TEST_F(CompanyFixture, SavepointUndoOfADocumentStaysInMemory)
{
    {
        store::Transaction tx(db());
        for (int id = 1; id <= 6000; ++id)
            db()->exec("INSERT INTO Bank (BankID, BankName) VALUES (?, ?)",
                { id, QStringLiteral("银行 %1").arg(id) });
        tx.commit();
    }
    store::Transaction run(db());
    for (int document = 0; document < 3; ++document) {
        store::Transaction one(db());
        // Every page of the table changes: some 180 KiB of undo data, well above the engine's
        // own threshold of 64 KiB.
        db()->exec("UPDATE Bank SET BankName = BankName || 'x'");
        EXPECT_EQ(openTemporaryFiles(), 0) << document;
        one.commit();
    }
    run.commit();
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
