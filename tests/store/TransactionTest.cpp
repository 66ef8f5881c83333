#include "store/Transaction.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "support/CompanyFixture.h"

#include <QDir>
#include <fcntl.h>
#include <unistd.h>

using testsupport::CompanyFixture;

namespace {

void addBank(store::Database &db, int id)
{
    db.exec("INSERT INTO Bank (BankID) VALUES (?)", {id});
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

TEST_F(CompanyFixture, TableLocksExcludeOtherHoldersOfTheLockFile)
{
    db()->lockTable("ARInv.DAT");
    db()->lockTable("ARInv"); // nests
    EXPECT_TRUE(db()->isTableLocked("arinv"));

    // Another open of the lock file stands for another copy of the program.
    const int fd = ::open(QDir(dir()).filePath("company.LCK").toUtf8().constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    auto tryByte = [fd](short type, int byte) {
        struct flock fl = {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = byte;
        fl.l_len = 1;
        return fcntl(fd, F_OFD_SETLK, &fl) == 0;
    };
    const int arinv = store::Schema::creationOrder().indexOf("ARInv") + 1;
    EXPECT_FALSE(tryByte(F_WRLCK, arinv));
    db()->unlockTable("ARInv");
    EXPECT_FALSE(tryByte(F_WRLCK, arinv));
    db()->unlockTable("ARInv");
    EXPECT_TRUE(tryByte(F_WRLCK, arinv));

    try {
        db()->lockTable("ARInv");
        ADD_FAILURE();
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::lockFailed);
        EXPECT_TRUE(e.text().contains("ARInv"));
    }

    // The company in use: the other holder's read lock defeats the exclusive probe.
    EXPECT_TRUE(db()->isExclusive());
    ASSERT_TRUE(tryByte(F_RDLCK, 0));
    EXPECT_FALSE(db()->isExclusive());
    ::close(fd);
    EXPECT_TRUE(db()->isExclusive());
}
