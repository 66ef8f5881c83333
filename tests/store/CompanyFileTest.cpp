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

#include <QCoreApplication>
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
    EXPECT_FALSE(QFileInfo::exists(report.damagedCopy + "-wal")) << "no empty log beside it";

    // A second repair finds nothing, and a later one keeps the first copy.
    EXPECT_TRUE(store::repairCompany(dir()).isEmpty());
    smash(pagesOf("Bank", "leaf").first());
    EXPECT_TRUE(store::repairTable(dir(), "Bank", &report));
    EXPECT_EQ(report.damagedCopy, file() + ".damaged2");
    EXPECT_EQ(contents(file() + ".damaged"), damaged);
}

// Every row of `table` as text, in rowid order, read with a connection of its own.
QStringList dump(const QString &file, const QString &table)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
        QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid")
            .arg(table)
            .toUtf8()
            .constData(),
        -1, &st, nullptr);
    QStringList rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList columns;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            columns.append(sqlite3_column_type(st, c) == SQLITE_NULL
                    ? QStringLiteral("<null>")
                    : QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
        rows.append(columns.join(u'|'));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Voucher lines (or rows of a table of the same shape) beside the fixture's history: `rows`
// lines, four to a document, keys from `firstKey` on so that two tables hold different rows.
void addLines(const QString &dir, const QString &table, int rows, int firstKey)
{
    const store::DatabasePtr db = Database::open(dir);
    const QString key
        = table == QLatin1String("JVDet") ? QStringLiteral("JVID") : QStringLiteral("APInvoiceID");
    store::Transaction tx(db);
    for (int i = 0; i < rows; ++i)
        db->exec(QStringLiteral("INSERT INTO %1 (%2, Seq, GLAccountID, GLAmount) "
                                "VALUES (?, ?, ?, ?)")
                     .arg(table, key),
            { firstKey + i / 4, i % 4, i % 40 + 1, (i + 1) * 1250 });
    tx.commit();
    Database::closeAll(dir);
}

store::TableLoss lossOf(const QList<store::TableLoss> &losses, const QString &table)
{
    store::TableLoss found;
    int times = 0;
    for (const store::TableLoss &loss : losses) {
        if (loss.table == table) {
            found = loss;
            ++times;
        }
    }
    EXPECT_EQ(times, 1) << qPrintable(table);
    return found;
}

// A leaf destroyed in each of two tables. Each table's repair once rewrote the file at its end,
// which reads every table: the other table's damage failed it, and the repair named its own
// table as beyond repair and dropped the loss it had just made.
struct TwoDamagedTablesCase
{
    const char *name;
    bool wholeCompany; // repairCompany, else repairTable and optimiseTable in the pack's order
};

class TwoDamagedTables : public ClosedCompany,
                         public ::testing::WithParamInterface<TwoDamagedTablesCase>
{
};

TEST_P(TwoDamagedTables, EachReportsItsOwnLossAndBothAreMended)
{
    addLines(dir(), "JVDet", 2000, 1);
    const QList<qint64> lines = pagesOf("JVDet", "leaf");
    const QList<qint64> history = pagesOf("GLHist", "leaf");
    ASSERT_GT(lines.size(), 3);
    smash(lines[lines.size() / 2]);
    smash(history[history.size() / 2]);
    const QSet<qint64> keptLines = readableRows(file(), "JVDet", 2000);
    const QSet<qint64> keptHistory = readableRows(file(), "GLHist", 3000);
    ASSERT_LT(keptLines.size(), 2000);
    ASSERT_LT(keptHistory.size(), 3000);

    QList<store::TableLoss> losses;
    QStringList repaired;
    if (GetParam().wholeCompany) {
        store::RepairReport report;
        repaired = store::repairCompany(dir(), &report);
        losses = report.losses;
        EXPECT_EQ(report.repaired, repaired);
    } else {
        for (const QString table : { "JVDet", "GLHist" }) {
            store::RepairReport report;
            try {
                EXPECT_TRUE(store::repairTable(dir(), table + ".DAT", &report));
                store::optimiseTable(dir(), table + ".DAT");
            } catch (const store::Error &e) {
                ADD_FAILURE() << qPrintable(table) << ": " << e.what();
            }
            repaired += report.repaired;
            losses += report.losses;
        }
    }
    repaired.sort();
    EXPECT_EQ(repaired, (QStringList { "GLHist", "JVDet" }));
    ASSERT_EQ(losses.size(), 2);
    const store::TableLoss lineLoss = lossOf(losses, "JVDet");
    EXPECT_EQ(lineLoss.kept, keptLines.size());
    EXPECT_EQ(lineLoss.lost, 2000 - keptLines.size());
    const store::TableLoss historyLoss = lossOf(losses, "GLHist");
    EXPECT_EQ(historyLoss.kept, keptHistory.size());
    EXPECT_EQ(historyLoss.lost, 3000 - keptHistory.size());

    EXPECT_TRUE(intact()) << "the pages of both damaged tables are given back";
    EXPECT_EQ(readableRows(file(), "JVDet", 2000), keptLines);
    EXPECT_EQ(readableRows(file(), "GLHist", 3000), keptHistory);
    EXPECT_EQ(count("Bank"), 300);
    EXPECT_TRUE(store::repairCompany(dir()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Repairs, TwoDamagedTables,
    ::testing::Values(TwoDamagedTablesCase { "Company", true },
        TwoDamagedTablesCase { "TableByTableAsThePack", false }),
    [](const auto &info) { return std::string(info.param.name); });

// Refuses, on every connection of this process while it lives, the statements `refuse` picks
// (an authorizer's action code and its two names): the step of a repair they make fails.
class RefusedStatements
{
public:
    using Pick = std::function<bool(int action, const QString &first, const QString &second)>;

    explicit RefusedStatements(Pick refuse)
    {
        pick() = std::move(refuse);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
    }
    ~RefusedStatements()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install));
        pick() = nullptr;
    }
    RefusedStatements(const RefusedStatements &) = delete;
    RefusedStatements &operator=(const RefusedStatements &) = delete;

private:
    static Pick &pick()
    {
        static Pick p;
        return p;
    }
    static int install(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        sqlite3_set_authorizer(db, &authorize, nullptr);
        return SQLITE_OK;
    }
    static int authorize(
        void *, int action, const char *first, const char *second, const char *, const char *)
    {
        return pick() && pick()(action, QString::fromUtf8(first), QString::fromUtf8(second))
            ? SQLITE_DENY
            : SQLITE_OK;
    }
};

// What a repair did before a failure is reported with it: the losses of the tables repaired
// before a later one failed, and the loss of the failing table itself once its rows were
// replaced. The next repair finishes the work.
TEST_F(ClosedCompany, ARepairThatFailsStillReportsWhatItDidAndTheNextOneFinishes)
{
    addLines(dir(), "JVDet", 2000, 1);
    smash(pagesOf("JVDet", "leaf")[2]);
    smash(pagesOf("GLHist", "leaf")[5]);
    const QSet<qint64> keptLines = readableRows(file(), "JVDet", 2000);
    const QSet<qint64> keptHistory = readableRows(file(), "GLHist", 3000);
    // The company's tables are repaired in the order they were made.
    const QStringList tables = dump(file(), "sqlite_master");
    const auto position = [&](const char *table) {
        for (int i = 0; i < tables.size(); ++i) {
            if (tables[i].contains(QStringLiteral("|table|%1|").arg(QLatin1String(table))))
                return i;
        }
        return -1;
    };
    ASSERT_LT(position("GLHist"), position("JVDet"));

    {
        // The later table cannot even get its copy.
        RefusedStatements refused([](int action, const QString &name, const QString &) {
            return action == SQLITE_CREATE_TABLE && name == QLatin1String("_rebuild_JVDet");
        });
        store::RepairReport report;
        try {
            store::repairCompany(dir(), &report);
            ADD_FAILURE() << "the refused step went unnoticed";
        } catch (const store::Error &e) {
            EXPECT_TRUE(e.text().contains(QLatin1String("JVDet"))) << e.what();
            EXPECT_FALSE(e.text().contains(QLatin1String("GLHist"))) << e.what();
        }
        EXPECT_EQ(report.repaired, QStringList { "GLHist" });
        ASSERT_EQ(report.losses.size(), 1);
        EXPECT_EQ(lossOf(report.losses, "GLHist").kept, keptHistory.size());
        EXPECT_EQ(lossOf(report.losses, "GLHist").lost, 3000 - keptHistory.size());
        EXPECT_EQ(report.damagedCopy, file() + ".damaged");
    }
    EXPECT_EQ(readableRows(file(), "GLHist", 3000), keptHistory);
    {
        // The table's rows are in place, its indexes cannot be made.
        RefusedStatements refused([](int action, const QString &, const QString &table) {
            return action == SQLITE_CREATE_INDEX && table == QLatin1String("JVDet");
        });
        store::RepairReport report;
        EXPECT_THROW(store::repairTable(dir(), "JVDet", &report), store::Error);
        EXPECT_EQ(report.repaired, QStringList { "JVDet" });
        ASSERT_EQ(report.losses.size(), 1);
        EXPECT_EQ(lossOf(report.losses, "JVDet").kept, keptLines.size());
        EXPECT_EQ(lossOf(report.losses, "JVDet").lost, 2000 - keptLines.size());
        EXPECT_EQ(report.damagedCopy, file() + ".damaged2");
    }
    EXPECT_EQ(readableRows(file(), "JVDet", 2000), keptLines);
    store::RepairReport report;
    EXPECT_EQ(store::repairCompany(dir(), &report), QStringList { "JVDet" })
        << "the indexes are made and the pages of the old table given back";
    EXPECT_TRUE(report.losses.isEmpty());
    EXPECT_TRUE(intact());
    EXPECT_FALSE(pagesOf("JVDet$GLAccountID").isEmpty());
    EXPECT_TRUE(store::repairCompany(dir()).isEmpty());
}

// A destroyed interior page hides every leaf below it from the table's tree, though the leaves
// are whole: the salvage once kept none of their rows.
struct InteriorCase
{
    const char *name;
    const char *table;
    const char *sameShape; // a table of the same columns filled beside it, or null
    bool leafToo; // a leaf destroyed as well
    const char *before; // SQL run before the damage (deleted rows), or null
    bool logged; // the last writes still in the write-ahead log at the repair
};

class DestroyedInteriorPage : public ClosedCompany,
                              public ::testing::WithParamInterface<InteriorCase>
{
protected:
    // Leaves the writes of `sql` in the company's write-ahead log only, as a copy of the program
    // killed after committing them does.
    void commitIntoLog(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file()).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        const QByteArray main = contents(file());
        log = contents(file() + "-wal");
        sqlite3_close(db);
        write(file(), main);
        write(file() + "-wal", log);
    }

    QByteArray log;
};

TEST_P(DestroyedInteriorPage, KeepsEveryRowOfTheWholeLeaves)
{
    const InteriorCase &c = GetParam();
    const QString table = QString::fromLatin1(c.table);
    const int total = table == QLatin1String("GLHist") ? 3000 : 2000;
    // The other table comes first in the file and has more rows: its leaves, read as this
    // table's, would win and add rows.
    if (c.sameShape)
        addLines(dir(), QString::fromLatin1(c.sameShape), 3000, 50000);
    if (table != QLatin1String("GLHist"))
        addLines(dir(), table, total, 1);
    if (c.before) {
        const store::DatabasePtr open = Database::open(dir());
        open->exec(QString::fromLatin1(c.before));
        Database::closeAll(dir());
    }
    if (c.logged)
        commitIntoLog("UPDATE GLHist SET Amount = -Amount WHERE GLHistID % 3 = 0");
    const QStringList other = c.sameShape ? dump(file(), c.sameShape) : QStringList();
    const QList<qint64> interior = pagesOf(table, "internal");
    ASSERT_EQ(interior.size(), 1) << "one interior page: the root";
    const QStringList all = dump(file(), table);
    if (c.leafToo)
        smash(pagesOf(table, "leaf")[3]);
    // The rows expected: every row the tree still leads to before the root goes.
    const QSet<qint64> readable = readableRows(file(), table, total);
    QStringList expected;
    for (const QString &row : all) {
        if (readable.contains(row.section(u'|', 0, 0).toLongLong()))
            expected.append(row);
    }
    ASSERT_EQ(expected.size(), readable.size());
    ASSERT_GT(expected.size(), 1000);
    smash(interior.first());
    ASSERT_TRUE(readableRows(file(), table, total).isEmpty());

    store::RepairReport report;
    EXPECT_TRUE(store::repairTable(dir(), table, &report));
    EXPECT_TRUE(intact());
    EXPECT_EQ(dump(file(), table), expected);
    ASSERT_EQ(report.losses.size(), 1);
    EXPECT_EQ(report.losses[0].kept, expected.size());
    EXPECT_EQ(report.losses[0].lost, all.size() - expected.size());
    if (c.sameShape) {
        EXPECT_EQ(dump(file(), c.sameShape), other) << "the other table keeps its own rows";
    }
    EXPECT_EQ(count("Bank"), 300);
    // The damaged file is kept with its log when the log held anything, and alone otherwise.
    EXPECT_EQ(contents(report.damagedCopy + "-wal"), log);
    EXPECT_EQ(QFileInfo::exists(report.damagedCopy + "-wal"), c.logged);
}

INSTANTIATE_TEST_SUITE_P(Tables, DestroyedInteriorPage,
    ::testing::Values(InteriorCase { "History", "GLHist", nullptr, false, nullptr, false },
        InteriorCase { "HistoryAndALeaf", "GLHist", nullptr, true, nullptr, false },
        InteriorCase { "DeletedRowsStayDeleted", "GLHist", nullptr, false,
            "DELETE FROM GLHist WHERE GLHistID BETWEEN 500 AND 1500 OR GLHistID % 7 = 0", false },
        InteriorCase { "NewestRowsFromTheLog", "GLHist", nullptr, false, nullptr, true },
        InteriorCase {
            "LinesBesideATableOfTheSameShape", "JVDet", "APInvDet", false, nullptr, false }),
    [](const auto &info) { return std::string(info.param.name); });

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

// Scrolling datasets share one read snapshot for a few milliseconds; nothing else reads through it.
TEST_F(ClosedCompany, ReadsBesideAScrollingDatasetSeeOtherCopiesCommitsAtOnce)
{
    const store::DatabasePtr open = Database::open(dir());
    Table banks(open, "Bank");
    Table details(open, "GLHist");
    details.setMasterSource(&banks, "BankID", "GLAccountID");
    banks.open();
    details.open();
    const auto otherCopyWrites = [&](const char *sql) {
        sqlite3 *other = nullptr;
        sqlite3_open(QFile::encodeName(file()).constData(), &other);
        EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(other);
    };
    const auto count = [&](const char *sql) {
        store::Statement st = open->prepare(QString::fromLatin1(sql));
        st.step();
        return st.columnInt64(0);
    };

    banks.next(); // the detail follows, reading in the shared snapshot
    otherCopyWrites("INSERT INTO Bank (BankID) VALUES (301)");
    EXPECT_EQ(count("SELECT count(*) FROM Bank"), 301);

    banks.next();
    otherCopyWrites("UPDATE GLHist SET Amount = 7 WHERE GLHistID = 1");
    // A write of this copy starts from what is committed now, inside a transaction or not.
    {
        store::Transaction tx(*open);
        open->exec("UPDATE GLHist SET Amount = Amount + 1 WHERE GLHistID = 1");
        tx.commit();
    }
    banks.next();
    open->exec("UPDATE GLHist SET Amount = Amount + 1 WHERE GLHistID = 1");
    EXPECT_EQ(count("SELECT Amount FROM GLHist WHERE GLHistID = 1"), 9);

    banks.next();
    ASSERT_EQ(banks.fieldByName("BankID")->asInteger(), 5);
    otherCopyWrites("INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, JVNumber,"
                    " TransDate, Amount) VALUES (5000, 5, 2024, 1, 5000, '2024-01-31', 0)");
    details.refresh();
    EXPECT_EQ(details.recordCount(), 76);

    // The snapshot does not keep another copy from checkpointing the log after this one's
    // program turned back to its event loop.
    banks.next();
    QCoreApplication::processEvents();
    sqlite3 *other = nullptr;
    sqlite3_open(QFile::encodeName(file()).constData(), &other);
    int logFrames = -1;
    int done = -2;
    EXPECT_EQ(
        sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &done),
        SQLITE_OK);
    EXPECT_EQ(logFrames, done);
    sqlite3_close(other);
}
