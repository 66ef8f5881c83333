// The company file as a whole: damaged and cut-short files, repair and
// optimise of a closed company, closing every table of it, flushing, and
// seeing what other connections commit.
#include "store/Database.h"
#include "store/Error.h"
#include "store/LockFile.h"
#include "store/Maintenance.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <sqlite3.h>

#include <functional>

using store::Database;
using store::Table;
using testsupport::TempCompany;
using testsupport::TempDir;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// One value read with a connection of its own (the company must be closed
// in this process, or the value is read beside it).
QVariant peek(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    QVariant value;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_type(st, 0) == SQLITE_NULL ? QVariant()
                                                          : QVariant(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// A company with some rows, closed in this process so that its file holds
// everything and can be damaged, repaired or optimised.
class ClosedCompany : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_ON_SERVER("damages, repairs and packs the company file");
        db()->exec(
            "INSERT INTO Company (CompanyNo, CompanyName, FiscalYear) VALUES (1, 'A', 2024)");
        store::Transaction tx(db());
        for (int i = 1; i <= 300; ++i)
            db()->exec("INSERT INTO Bank (BankID, BankName) VALUES (?, ?)",
                { i, QStringLiteral("银行 %1 号").arg(i) });
        for (int i = 1; i <= 3000; ++i)
            db()->exec("INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, JVNumber, "
                       "TransDate, Amount, TransDescription) "
                       "VALUES (?, ?, 2024, 1, ?, '2024-01-31', ?, ?)",
                { i, i % 40, i, i * 100, QStringLiteral("凭证摘要第 %1 行").arg(i) });
        // Rows written with plain SQL leave the AutoInc counter behind.
        db()->exec("UPDATE _autoinc SET LastValue = 3000 WHERE TableName = 'GLHist'");
        tx.commit();
        Database::closeAll(dir());
    }

    QString dir() const { return company_.dir(); }
    QString file() const { return Database::companyFile(dir()); }
    const store::DatabasePtr &db() const { return company_.db(); }

    // Pages of a table or index, from the file's own page statistics.
    QList<qint64> pagesOf(const QString &name, const char *pageType = nullptr)
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(file()).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw,
            "SELECT pageno FROM dbstat WHERE name = ?1 "
            "AND (?2 IS NULL OR pagetype = ?2) ORDER BY pageno",
            -1, &st, nullptr);
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        if (pageType)
            sqlite3_bind_text(st, 2, pageType, -1, SQLITE_STATIC);
        QList<qint64> pages;
        while (sqlite3_step(st) == SQLITE_ROW)
            pages.append(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return pages;
    }

    // Overwrites the start of page `page` (its b-tree header) with junk.
    void smash(qint64 page)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((page - 1) * 4096 + (page == 1 ? 100 : 0)));
        f.write(QByteArray(16, '\x55'));
    }

    int count(const QString &table)
    {
        return peek(file(), QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
    }

    bool intact()
    {
        return peek(file(), "SELECT integrity_check = 'ok' FROM pragma_integrity_check").toBool();
    }

private:
    TempCompany company_;
};

} // namespace

// ------------------------------------------------------------ files that are not companies

struct BadFile
{
    const char *name;
    std::function<QByteArray(const QByteArray &good)> make;
};

class BadCompanyFiles : public ClosedCompany, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(BadCompanyFiles, AreReportedAsDamageAndLeftAsTheyAre)
{
    const QByteArray bad = GetParam().make(contents(file()));
    write(file(), bad);
    const auto untouched = [&] {
        EXPECT_EQ(contents(file()), bad);
        EXPECT_FALSE(QFileInfo::exists(file() + "-wal"));
    };
    const auto damage = [&](const std::function<void()> &call) {
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), store::code::damagedTable) << e.what();
            EXPECT_TRUE(e.text().contains("company.DAT")) << e.what();
        }
        untouched();
    };
    damage([&] { Database::open(dir()); });
    damage([&] { store::repairCompany(dir()); });
    damage([&] { store::repairTable(dir(), "Company"); });
    damage([&] { store::optimiseCompany(dir()); });
    // The same Database object tries again and again fails cleanly.
    damage([&] { Table(db(), "Company").open(); });
}

INSTANTIATE_TEST_SUITE_P(Files, BadCompanyFiles,
    ::testing::Values(
        BadFile { "Text", [](const QByteArray &) { return QByteArray("这不是帐套\n"); } },
        BadFile { "Empty", [](const QByteArray &) { return QByteArray(); } },
        BadFile { "HeaderCut", [](const QByteArray &good) { return good.left(60); } },
        BadFile {
            "HalfTheFile", [](const QByteArray &good) { return good.left(good.size() / 2); } },
        BadFile {
            "AllButOnePage", [](const QByteArray &good) { return good.left(good.size() - 4096); } },
        BadFile { "PageSizeDestroyed",
            [](const QByteArray &good) {
                QByteArray b = good;
                b[16] = '\x03';
                b[17] = '\x01';
                return b;
            } },
        BadFile { "Zeros", [](const QByteArray &good) { return QByteArray(good.size(), 0); } }),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ repair

struct Damage
{
    const char *name;
    const char *table;
    const char *part; // table or index name as stored
    const char *pageType; // which of its pages: "leaf", "internal", or any (null)
    bool rowsMayGo;
};

class Repair : public ClosedCompany, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(Repair, MendsTheTableAndNamesItOnOpen)
{
    const Damage &d = GetParam();
    const QString table = QString::fromLatin1(d.table);
    const int before = count(table);
    const QList<qint64> pages = pagesOf(QString::fromLatin1(d.part), d.pageType);
    ASSERT_FALSE(pages.isEmpty());
    smash(pages[pages.size() / 2]);

    // Opening the company works; reading the table names it.
    Table damaged(Database::open(dir()), table);
    try {
        damaged.open();
        for (const store::IndexDef &ix : damaged.definition()->indexes) {
            damaged.setIndexName(ix.name);
            for (damaged.first(); !damaged.eof(); damaged.next()) { }
        }
        ADD_FAILURE() << "the damage went unseen";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::damagedTable);
        EXPECT_TRUE(e.text().contains(table) || e.text().contains("company.DAT")) << e.what();
    }
    damaged.close();

    // Repair needs the company closed.
    EXPECT_THROW(store::repairTable(dir(), table), store::Error);
    Database::closeAll(dir());
    EXPECT_TRUE(store::repairTable(dir(), table + ".DAT"));
    EXPECT_TRUE(intact());
    EXPECT_FALSE(store::repairTable(dir(), table)) << "a second repair finds nothing";

    const int after = count(table);
    if (d.rowsMayGo)
        EXPECT_LE(after, before);
    else
        EXPECT_EQ(after, before);

    // The table works again, in every index order, and keeps its key.
    Table mended(Database::open(dir()), table);
    mended.open();
    EXPECT_EQ(mended.recordCount(), after);
    for (const store::IndexDef &ix : mended.definition()->indexes) {
        mended.setIndexName(ix.name);
        int rows = 0;
        for (mended.first(); !mended.eof(); mended.next())
            ++rows;
        EXPECT_EQ(rows, after) << ix.name.toStdString();
    }
    if (after > 0) {
        mended.setIndexName(QString());
        mended.first();
        const QVariant key = mended.fields().first()->value();
        mended.append();
        mended.fields().first()->setValue(key);
        for (store::Field *f : mended.fields()) {
            if (f->required() && f->isNull())
                f->setValue(f->type() == store::FieldType::Date ? QVariant(QDate(2024, 1, 1))
                                                                : QVariant(1));
        }
        EXPECT_THROW(mended.post(), store::Error);
        mended.cancel();
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, Repair,
    ::testing::Values(Damage { "BankKeyIndex", "Bank", "Bank$", nullptr, false },
        Damage { "HistoryOrderIndex", "GLHist", "GLHist$PeriodDateJVDESC", "leaf", false },
        Damage { "HistoryRows", "GLHist", "GLHist", "leaf", true },
        Damage { "HistoryTreeRoot", "GLHist", "GLHist", "internal", true },
        Damage { "SettingsRow", "Company", "Company", nullptr, true }),
    [](const auto &info) { return std::string(info.param.name); });

// Rows of `table` that can be read one by one, each found by its rowid (a
// seek by rowid reads only the pages on the way to that row).
QSet<qint64> readableRows(const QString &file, const QString &table, qint64 upTo)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
        QStringLiteral("SELECT * FROM \"%1\" WHERE rowid = ?").arg(table).toUtf8().constData(), -1,
        &st, nullptr);
    QSet<qint64> rows;
    for (qint64 id = 1; id <= upTo; ++id) {
        sqlite3_bind_int64(st, 1, id);
        if (sqlite3_step(st) == SQLITE_ROW)
            rows.insert(id);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// One destroyed page in the middle of a table once cut the salvage short at
// that page, and the rows behind it were gone without a word.
TEST_F(ClosedCompany, RepairKeepsEveryReadableRowAndReportsTheLoss)
{
    const QList<qint64> leaves = pagesOf("GLHist", "leaf");
    ASSERT_GT(leaves.size(), 10);
    smash(leaves[leaves.size() / 3]);
    const QByteArray damaged = contents(file());
    const QSet<qint64> readable = readableRows(file(), "GLHist", 3000);
    ASSERT_LT(readable.size(), 3000);
    ASSERT_GT(readable.size(), 2900);

    store::RepairReport report;
    EXPECT_EQ(store::repairCompany(dir(), &report), QStringList { "GLHist" });
    EXPECT_TRUE(intact());
    EXPECT_EQ(readableRows(file(), "GLHist", 3000), readable);
    EXPECT_EQ(count("GLHist"), readable.size());
    EXPECT_EQ(count("Bank"), 300);

    ASSERT_EQ(report.losses.size(), 1);
    EXPECT_EQ(report.losses[0].table, "GLHist");
    EXPECT_EQ(report.losses[0].kept, readable.size());
    EXPECT_EQ(report.losses[0].lost, 3000 - readable.size());
    EXPECT_EQ(report.repaired, QStringList { "GLHist" });
    // The damaged file stays beside the company, as it was.
    EXPECT_EQ(report.damagedCopy, file() + ".damaged");
    EXPECT_EQ(contents(report.damagedCopy), damaged);

    // A second repair finds nothing, and a later one keeps the first copy.
    EXPECT_TRUE(store::repairCompany(dir()).isEmpty());
    smash(pagesOf("Bank", "leaf").first());
    EXPECT_TRUE(store::repairTable(dir(), "Bank", &report));
    EXPECT_EQ(report.damagedCopy, file() + ".damaged2");
    EXPECT_EQ(contents(file() + ".damaged"), damaged);
}

TEST_F(ClosedCompany, DamagedSettingsTableIsEmptyAfterRepairAndTheRestStays)
{
    smash(pagesOf("Company").first());
    const QStringList repaired = store::repairCompany(dir());
    EXPECT_EQ(repaired, QStringList { "Company" });
    EXPECT_EQ(count("Company"), 0);
    EXPECT_EQ(count("Bank"), 300);
    EXPECT_EQ(count("GLHist"), 3000);
    EXPECT_TRUE(intact());
    EXPECT_TRUE(store::repairCompany(dir()).isEmpty());

    Table settings(Database::open(dir()), "Company");
    settings.open();
    EXPECT_TRUE(settings.isEmpty());
    settings.append();
    settings.fieldByName("CompanyNo")->setAsInteger(1);
    settings.fieldByName("CompanyName")->setAsString("数据丢失: 请重新输入");
    settings.post();
}

TEST_F(ClosedCompany, RepairAndOptimiseNeedTheCompanyToThemselves)
{
    const auto refused = [&](int code) {
        for (const auto &call :
            std::vector<std::function<void()>> { [&] { store::repairTable(dir(), "Bank"); },
                [&] { store::repairCompany(dir()); }, [&] { store::optimiseTable(dir(), "Bank"); },
                [&] { store::optimiseCompany(dir()); } }) {
            try {
                call();
                ADD_FAILURE() << "ran beside a user of the company";
            } catch (const store::Error &e) {
                EXPECT_EQ(e.code(), code) << e.what();
            }
        }
    };
    {
        // Another copy of the program has the company open.
        store::LockFile other(dir());
        ASSERT_TRUE(other.tryLockCompany(store::LockMode::Shared));
        refused(store::code::lockFailed);
    }
    Database::open(dir());
    refused(store::code::invalidUse);
    Database::closeAll(dir());
    EXPECT_FALSE(store::repairTable(dir(), "Bank"));
    try {
        store::repairTable(dir(), "NoSuchTable");
        ADD_FAILURE();
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::notFound);
    }
}

// ------------------------------------------------------------ optimise

TEST_F(ClosedCompany, OptimiseGivesBackTheSpaceOfDeletedRowsAndKeepsTheRest)
{
    {
        // Pages left half full: the engine merges only nearly empty ones.
        const store::DatabasePtr open = Database::open(dir());
        open->exec("DELETE FROM GLHist WHERE GLHistID % 5 IN (1, 2, 3)");
        open->exec("DELETE FROM Bank WHERE BankID > 10");
    }
    Database::closeAll(dir());
    const qint64 historyPages = pagesOf("GLHist").size();
    const qint64 fileBefore = QFileInfo(file()).size();
    const QVariant sumBefore = peek(file(), "SELECT sum(rowid * Amount) FROM GLHist");

    store::optimiseTable(dir(), "GLHist.DAT");
    EXPECT_LT(pagesOf("GLHist").size() * 3, historyPages * 2);
    EXPECT_EQ(count("GLHist"), 1200);
    EXPECT_EQ(peek(file(), "SELECT sum(rowid * Amount) FROM GLHist"), sumBefore)
        << "rows keep their identity";
    EXPECT_FALSE(pagesOf("GLHist$PeriodDateJVDESC").isEmpty()) << "indexes are back";
    EXPECT_TRUE(intact());

    store::optimiseCompany(dir());
    EXPECT_LT(QFileInfo(file()).size(), fileBefore);
    EXPECT_EQ(peek(file(), "PRAGMA freelist_count").toInt(), 0);
    EXPECT_EQ(count("Bank"), 10);
    EXPECT_TRUE(intact());

    // The table takes new rows as before, numbered above every row it had.
    Table history(Database::open(dir()), "GLHist");
    history.open();
    history.append();
    history.fieldByName("GLAccountID")->setAsInteger(1);
    history.fieldByName("GLYear")->setAsInteger(2024);
    history.fieldByName("GLPeriod")->setAsInteger(1);
    history.fieldByName("JVNumber")->setAsInteger(1);
    history.fieldByName("TransDate")->setAsDate(QDate(2024, 1, 31));
    history.fieldByName("Amount")->setAsMoney(Money::fromInt(1));
    history.post();
    EXPECT_EQ(history.fieldByName("GLHistID")->asInteger(), 3001);
}

// ------------------------------------------------------------ closing, flushing, other connections

TEST_F(ClosedCompany, CloseAllReleasesTheFileAndTheNextUseConnectsAgain)
{
    const store::DatabasePtr open = Database::open(dir());
    Table banks(open, "Bank");
    banks.open();
    Table settings(open, "Company");
    settings.setExclusive(true);
    settings.open();
    {
        store::Transaction tx(open);
        EXPECT_THROW(Database::closeAll(dir()), store::Error);
        EXPECT_TRUE(banks.isOpen());
    }

    Database::closeAll(dir());
    EXPECT_FALSE(banks.isOpen());
    EXPECT_FALSE(settings.isOpen());
    EXPECT_FALSE(open->isOpen());
    // Nobody holds the company or its tables any more.
    store::LockFile probe(dir());
    EXPECT_TRUE(probe.tryExclusiveCompany());
    probe.unlockCompany(store::LockMode::Exclusive);

    // The file can be replaced while closed.
    TempCompany other;
    other.db()->exec("INSERT INTO Bank (BankID) VALUES (7)");
    Database::closeAll(other.dir());
    ASSERT_TRUE(QFile::remove(file()));
    ASSERT_TRUE(
        QFile::copy(Database::companyFile(other.dir()), QDir(dir()).filePath("company.DAT")));

    banks.open();
    EXPECT_TRUE(open->isOpen());
    EXPECT_EQ(banks.recordCount(), 1);
    EXPECT_EQ(Database::open(dir()), open);
    EXPECT_FALSE(probe.tryExclusiveCompany()) << "connected again: the company is in use";
}

TEST_F(ClosedCompany, FlushPutsCommittedRowsIntoTheCompanyFile)
{
    const store::DatabasePtr open = Database::open(dir());
    open->exec("INSERT INTO Bank (BankID) VALUES (1000)");
    const auto copyHasRow = [&] {
        TempDir copy;
        QFile::copy(file(), copy.file("company.DAT"));
        return peek(copy.file("company.DAT"), "SELECT count(*) FROM Bank WHERE BankID = 1000")
                   .toInt()
            == 1;
    };
    EXPECT_FALSE(copyHasRow()) << "committed, but still in the log";
    {
        store::Transaction tx(open);
        open->flush(); // nothing committed to flush inside a transaction
    }
    Table(open, "Bank").flush();
    EXPECT_TRUE(copyHasRow());
}

TEST_F(ClosedCompany, StrictChangeDetectionShowsOtherConnectionsCommitsAtTheNextRead)
{
    const store::DatabasePtr open = Database::open(dir());
    Table banks(open, "Bank");
    banks.open();
    EXPECT_EQ(banks.recordCount(), 300);
    const auto otherCopyWrites = [&](const char *sql) {
        sqlite3 *other = nullptr;
        sqlite3_open(QFile::encodeName(file()).constData(), &other);
        EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    };

    otherCopyWrites("INSERT INTO Bank (BankID) VALUES (301)");
    EXPECT_EQ(banks.recordCount(), 301);
    banks.first();
    otherCopyWrites("UPDATE Bank SET BankName = 'changed' WHERE BankID = 1");
    banks.first();
    EXPECT_EQ(banks.fieldByName("BankName")->asString(), "changed");
    EXPECT_TRUE(banks.locate("BankID", { 301 }));

    Database::setStrictChangeDetection(false);
    EXPECT_EQ(banks.recordCount(), 301);
    otherCopyWrites("INSERT INTO Bank (BankID) VALUES (302)");
    EXPECT_EQ(banks.recordCount(), 301);
    banks.refresh();
    EXPECT_EQ(banks.recordCount(), 302);
    Database::setStrictChangeDetection(true);
}
