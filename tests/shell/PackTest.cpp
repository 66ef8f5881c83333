// Pack and repair: the refusals (another copy of the program, a visible window), the windows
// freed and kept, the 56-step progress, a company that shrinks and stays usable, and the stop at
// a table that cannot be repaired.
#include "shell/PackForm.h"

#include "core/CompanyTable.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "shell/Commands.h"
#include "shell/PackTables.h"
#include "store/Database.h"
#include "store/LockFile.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "ui/Application.h"
#include "ui/FormRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Another copy of the program with the company open: a child process holding the company byte
// of the lock file shared, as an open company does, until the object goes.
class OtherCopy
{
public:
    // Two pipes tie the processes together: the child sends one byte over `ready` to say whether
    // it got the lock, then holds it until `quit` reaches end of file. The constructor returns
    // only after that byte, so the lock is in place when the test goes on.
    explicit OtherCopy(const QString &dir)
    {
        int ready[2];
        int quit[2];
        if (pipe(ready) != 0 || pipe(quit) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The child must drop its own copy of the write end, or its read below would never see
            // the end of file.
            close(quit[1]);
            store::LockFile locks(dir);
            const char ok = locks.tryLockCompany(store::LockMode::Shared) ? '1' : '0';
            (void)!write(ready[1], &ok, 1);
            char byte;
            // Nothing is ever written to this pipe; the read blocks until the parent closes its
            // end, or dies, and then returns 0.
            while (read(quit[0], &byte, 1) > 0) { }
            // _exit() skips the exit handlers and static destructors inherited from the test
            // process, which must run only in the parent.
            _exit(0);
        }
        close(ready[1]);
        close(quit[0]);
        quit_ = quit[1];
        // Stays '0' if the child dies before writing: the parent has closed its write end, so the
        // read then ends without data.
        char ok = '0';
        (void)!read(ready[0], &ok, 1);
        close(ready[0]);
        EXPECT_EQ(ok, '1') << "the other copy could not open the company";
    }
    // Closing the pipe ends the child's loop, and waiting for its exit means the lock is released
    // by the time the destructor returns.
    ~OtherCopy()
    {
        close(quit_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    // A copy would close the same descriptor and wait for the same child twice.
    OtherCopy(const OtherCopy &) = delete;
    OtherCopy &operator=(const OtherCopy &) = delete;

private:
    pid_t pid_ = -1;
    int quit_ = -1;
};

struct Window
{
    const char *name;
    bool visible;
};

struct PackCase
{
    const char *label;
    std::vector<Window> windows; // in creation order
    bool otherCopy;
    const char *refusal; // empty: the pack runs; "title": "没有用户正在使用 " + the title
    std::vector<const char *> survivors; // when the pack ran; a refusal frees nothing
};

void PrintTo(const PackCase &c, std::ostream *os)
{
    *os << c.label;
}

// Opens a company with one named row, publishes it in the session and puts up a main window. Tests
// then call packThroughOK(), which leaves its outcome in `result`, `maximum`, `progress` and
// `script`, and finish with expectUsable().
class PackTest : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        db()->exec(QStringLiteral("INSERT INTO \"Company\" (\"CompanyNo\", \"CompanyName\", "
                                  "\"FiscalYear\") VALUES (1, ?, 2024)"),
            { QStringLiteral("测试公司") });
        company.open(dir());
        core::session().CompanyDir = dir();
        core::session().setCompanyTable(&company);
        // The main window, always on the screen while the program runs.
        mainWindow = makeWindow({ "frmKorvanta", true });
        // A visible frmJVs makes the pack refuse, yet the packs that succeed run with this window
        // on the screen, so being visible must not count against the persistent window.
        ui::formRegistry().setPersistent(mainWindow);
    }

    void TearDown() override
    {
        // The pointers of windows the pack has already freed are null by now, and deleting null
        // does nothing.
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        // The session holds the address of the member `company`, so it has to let go before the
        // fixture is destroyed.
        core::session().reset();
    }

    // Registers the window with the form registry and keeps a QPointer to it, so a test can tell
    // whether the pack freed it and TearDown() can delete what is left.
    QWidget *makeWindow(const Window &spec)
    {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(spec.name));
        ui::formRegistry().add(w);
        if (spec.visible)
            w->show();
        windows.append(w);
        return w;
    }

    // Runs the dialog modally and clicks OK in it, recording the progress bar's values.
    void packThroughOK()
    {
        shell::TfrmPack pack;
        EXPECT_EQ(pack.companyDir(), dir());
        // Connected before the dialog runs so that the first step is caught too. The signal fires
        // only when the value changes, so a repeated value leaves no entry.
        QObject::connect(pack.ProgressBar1, &QProgressBar::valueChanged,
            [this](int value) { progress.push_back(value); });
        // The click is queued first because ui::exec() does not return until the dialog is closed.
        script.dialogOf<shell::TfrmPack>([](shell::TfrmPack &d) { d.btnOK->click(); });
        result = ui::exec(pack);
        maximum = pack.ProgressBar1->maximum();
    }

    // Takes the text of each message in the script in order, whatever its kind, so an empty list
    // means that the pack said nothing at all.
    QStringList errorTexts() const
    {
        QStringList texts;
        for (const ui::MessageRequest &m : script.messages())
            texts << m.text;
        return texts;
    }

    // The company is open again in the main window's table and takes writes.
    void expectUsable()
    {
        ASSERT_TRUE(company.isOpen());
        EXPECT_EQ(company.companyName(), QStringLiteral("测试公司"));
        ASSERT_TRUE(core::session().database());
        core::session().database()->exec(
            QStringLiteral("INSERT INTO \"Bank\" (\"BankID\", \"BankName\") VALUES (7, ?)"),
            { QStringLiteral("工商银行") });
        // Counts on Bank being empty before, so this helper can be called only once in a test.
        EXPECT_EQ(rowCount(QStringLiteral("Bank")), 1);
    }

    // The bar starts at 1 and moves once for each of the 55 packed tables, which gives 1 to 56.
    static std::vector<int> fullRun()
    {
        std::vector<int> values;
        for (int i = 1; i <= 56; ++i)
            values.push_back(i);
        return values;
    }

    testsupport::MessageScript script;
    core::CompanyTable company;
    QWidget *mainWindow = nullptr;
    QList<QPointer<QWidget>> windows;
    std::vector<int> progress;
    // Neither QDialog::Accepted (1) nor QDialog::Rejected (0), so a dialog that never ran cannot
    // pass for one that did.
    int result = -1;
    int maximum = -1;
};

class PackRun : public PackTest, public ::testing::WithParamInterface<PackCase>
{
};

TEST_P(PackRun, RefusesOrPacksAndReleasesHiddenWindows)
{
    const PackCase &c = GetParam();
    QList<QPointer<QWidget>> made;
    for (const Window &w : c.windows)
        made.append(makeWindow(w));
    // Held until after the pack, so the lock of the other process is in place the whole time.
    std::unique_ptr<OtherCopy> other;
    if (c.otherCopy)
        other = std::make_unique<OtherCopy>(dir());

    packThroughOK();

    EXPECT_EQ(result, int(QDialog::Accepted)) << "OK closes the dialog in every case";
    const QString refusal = QString::fromUtf8(c.refusal);
    QSet<QString> alive;
    // A QPointer turns null when its window is deleted, so `alive` ends up with the names of the
    // windows the pack spared. The main window is not in `made` and is checked separately.
    for (const QPointer<QWidget> &w : std::as_const(made)) {
        if (w)
            alive.insert(w->objectName());
    }
    if (refusal.isEmpty()) {
        EXPECT_TRUE(errorTexts().isEmpty()) << qPrintable(errorTexts().join(u'|'));
        EXPECT_EQ(maximum, 56);
        EXPECT_EQ(progress, fullRun());
        QSet<QString> expected;
        for (const char *name : c.survivors)
            expected.insert(QString::fromLatin1(name));
        EXPECT_EQ(alive, expected);
    } else {
        // The application title is known only at run time, so the table holds the marker "title"
        // and the full text is put together here.
        const QString text = refusal == QLatin1String("title")
            ? QStringLiteral("没有用户正在使用 ") + ui::appTitle()
            : refusal;
        EXPECT_EQ(errorTexts(), QStringList { text });
        EXPECT_TRUE(progress.empty()) << "no table was touched";
        // `alive` is a set of names, so this comparison needs the windows of a case to have
        // different names.
        EXPECT_EQ(alive.size(), made.size()) << "a refused pack frees no window";
    }
    EXPECT_TRUE(mainWindow);
    // Waits for the child to exit, so its shared lock is gone before the company is written to
    // again.
    other.reset();
    expectUsable();
}

// In HiddenWindowsReleased all five windows are hidden, yet only frmJVs and frmBankBook may be
// freed; the other three have to outlive the pack. Being hidden is therefore not enough for a
// window to be released.
INSTANTIATE_TEST_SUITE_P(Pack, PackRun,
    ::testing::Values(
        // The visible list was made first, so a walk from the last window to the first meets
        // the hidden bank book before it.
        PackCase { "VisibleListWindow",
            { { "frmJVs", true }, { "frmBankBook", false }, { "frmGLAccountsFilter", false } },
            false, "运行该选项前必须关闭所有窗体", {} },
        PackCase { "OtherCopyHasCompanyOpen", { { "frmJVs", false } }, true, "title", {} },
        PackCase { "HiddenWindowsReleased",
            { { "frmJVs", false }, { "frmBankBook", false }, { "frmGLAccountsFilter", false },
                { "frmCalendar", false }, { "frmInvReports", false } },
            false, "", { "frmGLAccountsFilter", "frmCalendar", "frmInvReports" } }),
    [](const ::testing::TestParamInfo<PackCase> &info) { return info.param.label; });

TEST_F(PackTest, PackShrinksACompanyOfDeletedRows)
{
    {
        // One transaction covers the inserts and the delete. About 6 MB of notes goes in and 10 of
        // the 3000 rows stay, so nearly all of the file is free space that SQLite does not give
        // back by itself.
        store::Transaction tx(*db());
        const QString notes(2000, QLatin1Char('x'));
        for (int id = 1; id <= 3000; ++id)
            db()->exec(QStringLiteral("INSERT INTO \"Vendor\" (\"VendorID\", \"VendorName\", "
                                      "\"Notes\") VALUES (?, ?, ?)"),
                { id, QStringLiteral("供应商%1").arg(id), notes });
        db()->exec(QStringLiteral("DELETE FROM \"Vendor\" WHERE \"VendorID\" > 10"));
        tx.commit();
    }
    // Everything written is in the company file once its connection closes.
    store::Database::closeAll(dir());
    const qint64 before = QFileInfo(store::Database::companyFile(dir())).size();
    company.open(dir());

    packThroughOK();

    EXPECT_TRUE(errorTexts().isEmpty()) << qPrintable(errorTexts().join(u'|'));
    store::Database::closeAll(dir());
    const qint64 after = QFileInfo(store::Database::companyFile(dir())).size();
    // The packed file has to be under a quarter of its former size, a margin wide enough that the
    // fixed cost of the empty tables does not matter.
    EXPECT_LT(after * 4, before) << before << " -> " << after;
    EXPECT_EQ(rowCount(QStringLiteral("Vendor")), 10);
    company.open(dir());
    expectUsable();
}

// A company of realistic size: 20,000 rows in each of the large tables.
void fillLargeTables(store::Database &db)
{
    // The recursive query yields i = 1 to 20000 and is put in front of each INSERT, so SQLite
    // generates the rows itself and no values are bound one by one.
    const QString rows = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) ");
    store::Transaction tx(db);
    // SQLite's printf() repeats the character as often as the precision says, so each note is 300
    // letters long.
    db.exec(rows
        + "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, AddressLine1, Notes)"
          " SELECT i, 'C' || i, '客户' || i, '地址 ' || i, printf('%.300c', 'x') FROM n");
    db.exec(rows
        + "INSERT INTO Vendor (VendorID, VendorName, Notes) SELECT i, '供应商' || i,"
          " printf('%.300c', 'y') FROM n");
    // i % 12 + 1 spreads the entries over periods 1 to 12: i = 11 falls in 12 and i = 12 in 1.
    db.exec(rows
        + "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate,"
          " TransDescription, JVAmount, Posted) SELECT i, 2024, i % 12 + 1, 1000 + i, '总账',"
          " '凭证', '2024-03-01', '摘要 ' || i, i * 100, 1 FROM n");
    // Joining n with the two values of s gives two lines for each JVID, hence 40000 rows. Their
    // amounts cancel out: JVID 5 gets 500 and -500.
    db.exec(rows
        + "INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) SELECT i, s, i % 300,"
          " CASE s WHEN 1 THEN i * 100 ELSE -i * 100 END FROM n, (SELECT 1 AS s UNION SELECT 2)");
    db.exec(rows
        + "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType,"
          " JVNumber, TransDate, Amount, TransDescription, JVID) SELECT i, i % 300, 2024,"
          " i % 12 + 1, '总账', '凭证', 1000 + i, '2024-03-01', i * 100, '摘要 ' || i, i FROM n");
    tx.commit();
}

TEST_F(PackTest, PackOfALargeCompanySucceedsAndLeavesNoCopyBehind)
{
    fillLargeTables(*db());
    packThroughOK();
    EXPECT_TRUE(errorTexts().isEmpty()) << qPrintable(errorTexts().join(u'|'));
    for (const char *table : { "Customer", "Vendor", "JV", "GLHist" })
        EXPECT_EQ(rowCount(QString::fromLatin1(table)), 20000) << table;
    EXPECT_EQ(rowCount(QStringLiteral("JVDet")), 40000);
    // An underscore is a wildcard in LIKE, so it is escaped to match only names that really begin
    // with "_rebuild".
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '\\_rebuild%'"
                              " ESCAPE '\\'")),
        QVariant(qint64(0)));
    expectUsable();
}

TEST_F(PackTest, FailedRebuildLeavesNoCopyAndReportsInChinese)
{
    fillLargeTables(*db());
    // A view the engine will not let the rebuilt table be renamed under.
    db()->exec(QStringLiteral("CREATE VIEW brokenView AS SELECT CustomerNo FROM Customer"));
    packThroughOK();
    ASSERT_EQ(errorTexts().size(), 1);
    EXPECT_TRUE(errorTexts().first().startsWith(QStringLiteral("整理数据库失败")))
        << qPrintable(errorTexts().first());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '\\_rebuild%'"
                              " ESCAPE '\\'")),
        QVariant(qint64(0)));
    // The rebuild of Customer fails at the rename, so its original rows must all still be there.
    EXPECT_EQ(rowCount(QStringLiteral("Customer")), 20000);
}

// Overwrites the b-tree header of a middle leaf of `table` in the closed company's file.
void destroyALeaf(const QString &file, const char *table)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    // dbstat lists the pages of the file by the b-tree they belong to. Indexes appear under their
    // own names, so only leaves of the table itself are returned.
    sqlite3_prepare_v2(raw,
        "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY pageno", -1, &st,
        nullptr);
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    QList<qint64> pages;
    while (sqlite3_step(st) == SQLITE_ROW)
        pages.append(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(raw);
    // With more than three leaves, losing one leaves rows on both sides of it for the repair to
    // save.
    ASSERT_GT(pages.size(), 3) << table;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The offset assumes pages of 4096 bytes, numbered from 1: page 9 starts at 32768.
    ASSERT_TRUE(f.seek((pages[pages.size() / 2] - 1) * 4096));
    // A leaf's header takes 8 bytes, so 16 cover it and the first cell pointers. 0x55 is no valid
    // page type, which makes SQLite report the page as corrupt.
    f.write(QByteArray(16, '\x55'));
}

// Two damaged tables: the first one's repair once failed on the second one's damage, named its
// own table as beyond repair and never said the rows it had dropped.
TEST_F(PackTest, EveryDamagedTableIsRepairedAndItsLossSaid)
{
    {
        const QString rows = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) ");
        store::Transaction tx(*db());
        // Integer division pairs the rows up: i = 6 becomes JVID 3, Seq 0 and i = 7 becomes JVID
        // 3, Seq 1. The limit on i stops the table at 2000 rows.
        db()->exec(rows
            + "INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) SELECT i / 2, i % 2, i % 300,"
              " i * 100 FROM n WHERE i <= 2000");
        db()->exec(rows
            + "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, JVNumber, TransDate,"
              " Amount, TransDescription) SELECT i, i % 300, 2024, 1, i, '2024-03-01', i * 100,"
              " '摘要 ' || i FROM n");
        tx.commit();
    }
    // The file is changed behind the engine's back next, so no connection may stay open with pages
    // in its cache.
    company.close();
    store::Database::closeAll(dir());
    const QString file = store::Database::companyFile(dir());
    destroyALeaf(file, "JVDet");
    destroyALeaf(file, "GLHist");
    company.open(dir());

    packThroughOK();

    ASSERT_EQ(errorTexts().size(), 1) << qPrintable(errorTexts().join(u'|'));
    const QString said = errorTexts().first();
    EXPECT_FALSE(said.contains(QStringLiteral("无法修复"))) << qPrintable(said);
    for (const auto &[table, rows] :
        { std::pair { "JVDet", 2000 }, std::pair { "GLHist", 3000 } }) {
        const int kept = rowCount(QString::fromLatin1(table));
        // One lost leaf among several costs some rows but never half of them, so both bounds hold
        // however the rows fall on the pages.
        EXPECT_GT(kept, rows / 2) << table;
        EXPECT_LT(kept, rows) << table;
        // The numbers must agree with what is really left: if 1900 of 2000 rows stay, the message
        // has to say 1900 kept and 100 lost. Both tables are looked for in the same single
        // message.
        EXPECT_TRUE(said.contains(QStringLiteral("表 %1: 保留 %2 行, 丢失 %3 行")
                                      .arg(QLatin1String(table))
                                      .arg(kept)
                                      .arg(rows - kept)))
            << qPrintable(said);
    }
    EXPECT_TRUE(said.contains(QStringLiteral("company.DAT.damaged"))) << qPrintable(said);
    EXPECT_EQ(progress.back(), 56) << "the pack went through every table";
    expectUsable();
}

TEST_F(PackTest, TableThatCannotBeRepairedStopsThePackThere)
{
    // A table missing altogether leaves nothing to rebuild from, unlike a damaged page.
    db()->exec(QStringLiteral("DROP TABLE \"Users\""));

    packThroughOK();

    ASSERT_EQ(errorTexts().size(), 1);
    EXPECT_TRUE(errorTexts().first().contains(QLatin1String("Users")))
        << qPrintable(errorTexts().first());
    // The bar stood at 1, and each of the 47 tables before Users moved it on.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 48);
    EXPECT_EQ(result, int(QDialog::Accepted));
    expectUsable();
}

TEST_F(PackTest, CommandOpensTheDialogAndCancelDoesNothing)
{
    const core::Registration pack = shell::registerPackWindow();
    // Hidden and named frmJVs, this is a window that a pack going ahead would free, so its
    // survival shows that Cancel stopped everything.
    const QPointer<QWidget> list = makeWindow({ "frmJVs", false });
    // The checks run inside the open dialog and have to be queued before the command, because the
    // dialog is freed once the command is done.
    script.dialogOf<shell::TfrmPack>([](shell::TfrmPack &d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frmPack"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("压缩整理/修复数据库"));
        EXPECT_EQ(d.lblHeading->text(), QStringLiteral("压缩整理数据和重建索引"));
        EXPECT_TRUE(d.btnOK->isDefault());
        EXPECT_NE(d.findChild<store::Table *>(QStringLiteral("Table1")), nullptr);
        d.btnCancel->click();
    });
    shell::runCommand(*shell::findCommand(u"mnuPackRepairClick"), {});

    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked().front().dialogResult, int(QDialog::Rejected));
    EXPECT_TRUE(list) << "Cancel releases nothing";
    EXPECT_EQ(ui::formRegistry().find(u"frmPack"), nullptr) << "the dialog is freed";
    expectUsable();
}

// The list covers each table of the company at most once, and every table it leaves out is one
// of those a pack must not touch.
TEST(PackTables, FiftyFiveCompanyTablesAndNoneOfTheRetailOnes)
{
    QSet<QString> listed;
    for (const char *table : shell::packTables()) {
        const store::TableDef *def = store::Schema::company().table(QString::fromLatin1(table));
        ASSERT_NE(def, nullptr) << table;
        // The list has to use the schema's exact spelling; the comparisons further down ignore
        // case.
        EXPECT_EQ(def->name, QString::fromLatin1(table));
        listed.insert(def->name.toLower());
    }
    // Counts distinct names. With the bar's starting value of 1 this gives the 56 steps expected
    // in PackTest, so a table added to the pack changes both numbers.
    EXPECT_EQ(listed.size(), 55);
    const QStringList untouched = QStringLiteral(
        "ARInvPAY ARInvDetPAY ARInvCtlPAY ARInvPOS ARInvDetPOS ARInvCtlPOS ARInvPOSPAY "
        "ARInvDetPOSPAY ARInvCtlPOSPAY CARInv CARInvDet CARInvCtl UnARInv UnARInvDet UnARInvCtl "
        "UnARExInv UnARExInvDet UnARExInvCtl ARPmtPOS ARInvPmtPOS ARPmtCtlPOS Buyer BuyerType "
        "BContact BuyerCtl BBalance CIBalance CIReceipt CIRecDet CIAdjust CIAdjDet CUnBalance "
        "UnIReceipt UnIRecDet Department VendorType IAdjustType ItemCarNameCode")
                                      .split(u' ');
    // Guards the string above: a missing space where two literals join would merge two names and
    // give 37.
    ASSERT_EQ(untouched.size(), 38);
    for (const QString &table : store::Schema::creationOrder())
        EXPECT_NE(listed.contains(table.toLower()), untouched.contains(table, Qt::CaseInsensitive))
            << qPrintable(table);
}

} // namespace
