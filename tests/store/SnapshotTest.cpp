// Copies of a company made while it is open, and files read through a read-only connection of
// their own: what the backup at exit and the import rely on.
#include "store/Snapshot.h"
#include "store/Error.h"
#include "store/ReadOnlyFile.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"

#include <QFile>

namespace {

class SnapshotTest : public testsupport::CompanyFixture
{
protected:
    void SetUp() override { SKIP_ON_SERVER("copies the SQLite file"); }
    // Goes through the fixture's own connection, so the row belongs to whatever transaction is
    // open there.
    void addBank(int id, const QString &name)
    {
        db()->exec(
            QStringLiteral("INSERT INTO Bank (BankID, BankName) VALUES (?, ?)"), { id, name });
    }
    // Every BankName of the file at `path`, read through a ReadOnlyFile.
    QStringList banksIn(const QString &path)
    {
        // Rows named 跳过 are left out through a bound parameter, so the result also shows that
        // parameters reach the statement.
        store::ReadOnlyFile file;
        file.open(path);
        file.beginRead();
        QStringList names;
        file.forEachRow(
            QStringLiteral("SELECT BankName FROM Bank WHERE BankName <> ? ORDER BY BankID"),
            { QStringLiteral("跳过") },
            [&names](const QVariantList &row) { names.append(row.value(0).toString()); });
        return names;
    }
    // Copies go to a directory apart from the company, so the checks for side files see only what
    // the copying and reading made.
    testsupport::TempDir out;
};

TEST_F(SnapshotTest, CopiesWhatIsCommittedAndNothingOfAnOpenTransaction)
{
    addBank(1, QStringLiteral("工商银行"));
    // Committed, but filtered out by banksIn(), which is why one name is expected below and not
    // two.
    addBank(2, QStringLiteral("跳过"));
    const QString fromFile = out.file(QStringLiteral("file.DAT"));
    const QString fromOpen = out.file(QStringLiteral("open.DAT"));
    {
        // This transaction is never committed. Bank 3 is pending during the first copy and must be
        // gone by the second, which is taken after the scope ends.
        store::Transaction tx(db());
        addBank(3, QStringLiteral("未提交"));
        // Another connection sees only what was committed.
        ASSERT_TRUE(store::snapshotFile(db()->filePath(), fromFile, 1000));
    }
    store::snapshotDatabase(*db(), fromOpen);

    for (const QString &copy : { fromFile, fromOpen }) {
        EXPECT_EQ(banksIn(copy), QStringList { QStringLiteral("工商银行") }) << copy.toStdString();
        // Rows left in a side file would be lost when the copy is moved alone, so everything has
        // to be in the main file.
        EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-wal"))) << "a file of its own";
        EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-journal")));
    }
}

TEST_F(SnapshotTest, AFailedCopyLeavesNothingBehind)
{
    const QString target = out.file(QStringLiteral("copy.DAT"));
    // An older copy already stands at the target. It must not survive the failure, or it could be
    // mistaken for the new one.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older copy");
    old.close();
    EXPECT_FALSE(store::snapshotFile(out.file(QStringLiteral("missing.DAT")), target, 100));
    EXPECT_FALSE(QFile::exists(target));
    // snapshotFile() reports failure by returning false, while snapshotDatabase() throws.
    EXPECT_THROW(store::snapshotDatabase(*db(), out.file(QStringLiteral("no/such/dir/copy.DAT"))),
        store::Error);
}

TEST_F(SnapshotTest, AReadOnlyFileRefusesAFileThatIsNotADatabase)
{
    const QString path = out.file(QStringLiteral("text.DAT"));
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    store::ReadOnlyFile file;
    // open() stands outside the try block because it is expected to succeed: SQLite looks at a
    // file's content only on first access, so the error appears in beginRead().
    file.open(path);
    try {
        file.beginRead();
        FAIL() << "a text file was read as a database";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::damagedTable);
    }
    // Closing must also work after beginRead() has failed.
    file.close();
    EXPECT_FALSE(file.isOpen());
}

TEST_F(SnapshotTest, AReadOnlyFileWritesNothingAndMakesNoLockFile)
{
    addBank(1, QStringLiteral("工商银行"));
    const QString copy = out.file(QStringLiteral("company.DAT"));
    store::snapshotDatabase(*db(), copy);
    // Taken before the reader opens the copy, so that the comparison at the end covers everything
    // the reader does.
    const QByteArray before = [&] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    store::ReadOnlyFile file;
    file.open(copy);
    file.beginRead();
    // LIMIT 0 yields no rows, so the names must come from the prepared statement and not from
    // data.
    EXPECT_EQ(file.columnNames(QStringLiteral("SELECT BankID, BankName FROM Bank LIMIT 0")),
        (QStringList { QStringLiteral("BankID"), QStringLiteral("BankName") }));
    // The refusal has to come as an exception; the row callback is empty because no row is
    // expected.
    EXPECT_THROW(file.forEachRow(QStringLiteral("DELETE FROM Bank"), {}, {}), store::Error);
    file.close();
    QFile after(copy);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_FALSE(QFile::exists(out.file(QStringLiteral("company.LCK"))));
}

} // namespace
