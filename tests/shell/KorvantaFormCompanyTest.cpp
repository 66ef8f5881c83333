// The company side of the main window: the company entries, opening a company that is missing
// or damaged, the repair of a damaged settings table, and switching companies.
#include "KorvantaFormFixture.h"

#include "store/ServerCompany.h"
#include "store/ServerConnection.h"
#include "support/TestServer.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

#include <QPointer>
#include <QToolButton>

#include <sqlite3.h>

using testsupport::KorvantaFormTest;
using ui::Button;

namespace {

const QString sample = QStringLiteral("演示帐套");

// --- Company entries ------------------------------------------------------------------------

struct MenuCase
{
    const char *name;
    // Used both as the registered name and as the folder name under the program folder.
    QStringList registered; // besides the sample company
    QStringList captions;
};

class CompanyMenuTest : public KorvantaFormTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(CompanyMenuTest, ListsFiveNamesSortedThenMore)
{
    const MenuCase &c = GetParam();
    for (const QString &name : c.registered)
        registerCompany(name, program.file(name));
    shell::TfrmKorvanta &w = create();
    EXPECT_EQ(companyCaptions(), c.captions);
    // The fixed entries come first, the company entries after them.
    const QList<QAction *> all = w.mnuCompanies->actions();
    // Two commands and a separator come before the companies, so the case with six captions has
    // nine actions.
    ASSERT_EQ(all.size(), 3 + c.captions.size());
    EXPECT_EQ(all[0], w.mnuNewCompany);
    EXPECT_EQ(all[1], w.mnuOrganizeCompanies);
    EXPECT_TRUE(all[2]->isSeparator());
}

// Up to five names are listed in full. With a sixth the first five stay and one further entry
// takes the place of the rest, so seven names give the same menu as six. Sorting ignores case,
// putting charlie between Bravo and delta, and the Chinese sample name sorts after the Latin ones.
// An ampersand is doubled because Qt would otherwise take it as a shortcut marker.
INSTANTIATE_TEST_SUITE_P(Companies, CompanyMenuTest,
    ::testing::Values(MenuCase { "SampleOnly", {}, { sample } },
        MenuCase { "Five", { "delta", "Alpha", "charlie", "Bravo" },
            { "Alpha", "Bravo", "charlie", "delta", sample } },
        MenuCase { "Six", { "delta", "Alpha", "charlie", "Bravo", "echo" },
            { "Alpha", "Bravo", "charlie", "delta", "echo", "更多..." } },
        MenuCase { "Seven", { "delta", "Alpha", "charlie", "Bravo", "echo", "Foxtrot" },
            { "Alpha", "Bravo", "charlie", "delta", "echo", "更多..." } },
        MenuCase { "Ampersand", { "A&B" }, { "A&&B", sample } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KorvantaFormTest, RebuildingReplacesTheEntries)
{
    shell::TfrmKorvanta &w = create();
    // Registered after the window was created, so the menu does not show it until something
    // rebuilds the entries.
    registerCompany(QStringLiteral("乙"), program.file(QStringLiteral("B")));
    // Stands in for the dialog and reports acceptance, which makes the window rebuild its menu
    // without any user input.
    shell::hooks().runNewCompany = [](shell::TfrmKorvanta &) { return int(QDialog::Accepted); };
    w.mnuNewCompany->trigger();
    settle();
    EXPECT_EQ(companyCaptions().size(), 2);
    // Three fixed actions plus two companies. Adding the new entries without removing the old ones
    // would give a larger number.
    EXPECT_EQ(w.mnuCompanies->actions().size(), 5);
}

TEST_F(KorvantaFormTest, MoreShowsTheChooser)
{
    // Five names and the sample make six, the smallest number at which the extra entry appears.
    for (const char *name : { "a", "b", "c", "d", "e" })
        registerCompany(QString::fromLatin1(name), program.file(QString::fromLatin1(name)));
    create();
    companyEntry(QStringLiteral("更多..."))->trigger();
    EXPECT_EQ(selectCalls, 1);
    EXPECT_TRUE(script.asked().empty());
}

TEST_F(KorvantaFormTest, SampleEntryWithoutCompanyRunsTheSampleDialog)
{
    welcomeResult = QDialog::Accepted;
    registerCompany(QStringLiteral("乙"), program.file(QStringLiteral("B")));
    shell::TfrmKorvanta &w = start();
    // Turned off by hand, so the check further down passes only if choosing the sample entry turns
    // the modules on again.
    w.EnableMenus(false);
    sampleResult = QDialog::Accepted;
    companyEntry(sample)->trigger();
    EXPECT_EQ(sampleCalls, 1);
    EXPECT_EQ(loginCalls, 1);
    EXPECT_TRUE(modulesEnabled());
    EXPECT_TRUE(script.asked().empty());
}

// --- Opening what cannot be opened ----------------------------------------------------------

enum class Fault { MissingFolder, NoCompanyFile, NotADatabase, NoTables, UnreachableServer };

// Shared by the tests for opening at start and for switching. The beginning and end of each
// message are compared separately because the text between them may be an error from the database
// library, whose wording is not fixed here.
struct OpenCase
{
    const char *name;
    Fault fault;
    QStringList startsWith; // each message box in order: its text starts with ...
    QStringList endsWith; // ... and ends with
};

// `dir` in the state `fault` describes.
QString brokenCompany(const QString &dir, Fault fault)
{
    // The path is returned without creating anything, so it names a folder that does not exist.
    if (fault == Fault::MissingFolder)
        return dir;
    // The folder passed in is not used: the result is a connection text in the place of a path. A
    // host that begins with a slash means a local socket directory to PostgreSQL clients, and
    // since this one does not exist the attempt fails without any network.
    if (fault == Fault::UnreachableServer)
        return QStringLiteral("host=/nonexistent/velmora port=5999 dbname=x");
    // For the case without a company file the work ends here: the QFile below is only a name until
    // it is opened, so the folder stays empty.
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/company.DAT"));
    if (fault == Fault::NotADatabase) {
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Long enough to hold a full SQLite header but without the signature it must start with,
        // so SQLite refuses it as not being a database.
        file.write(QByteArray(8192, 'x'));
    } else if (fault == Fault::NoTables) {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file.fileName()).constData(), &db);
        // SQLite accepts this file, so the failure comes later, when the company tables are looked
        // for. Creating a table also makes SQLite really write the file; opening alone would leave
        // it empty.
        sqlite3_exec(db, "CREATE TABLE Other(a)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    return dir;
}

class OpenFailureTest : public KorvantaFormTest, public ::testing::WithParamInterface<OpenCase>
{
protected:
    // The folder `X` of the program, in the state `fault` describes.
    QString brokenCompany(Fault fault)
    {
        // The leading :: is required: inside the class the member of the same name hides the free
        // function, and a plain call would not reach it.
        return ::brokenCompany(program.file(QStringLiteral("X")), fault);
    }
};

QString withDir(const QString &text, const QString &dir)
{
    // A copy, because replace() changes the string in place. The tables hold the marker <dir>
    // since the real folder is known only once the test runs.
    QString t = text;
    return t.replace(QStringLiteral("<dir>"), dir);
}

TEST_P(OpenFailureTest, AtStartNamesTheDirectoryAndLeavesOnlyTheCompanyMenu)
{
    const OpenCase &c = GetParam();
    const QString dir = brokenCompany(c.fault);
    registerCompany(QStringLiteral("坏"), dir);
    shell::TfrmKorvanta &w = start({ dir });

    const auto messages = script.messages();
    // Must stop the test on a mismatch, because the loop below indexes the messages by the number
    // of expected texts.
    ASSERT_EQ(int(messages.size()), c.startsWith.size());
    for (int i = 0; i < c.startsWith.size(); ++i) {
        EXPECT_TRUE(messages[i].text.startsWith(withDir(c.startsWith[i], dir)))
            << messages[i].text.toStdString();
        EXPECT_TRUE(messages[i].text.endsWith(withDir(c.endsWith[i], dir)))
            << messages[i].text.toStdString();
        EXPECT_EQ(messages[i].caption, ui::appTitle());
    }
    EXPECT_FALSE(modulesEnabled());
    EXPECT_EQ(loginCalls, 0);
    EXPECT_FALSE(w.tblCompany->isOpen());
    // Still usable: the company menu and its entries, the view, skins and help menus, and the
    // commands on the page showing.
    EXPECT_TRUE(w.mnuFile->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuCompanies->menuAction()->isEnabled());
    for (QAction *a : w.companyEntries())
        EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(w.mnuView->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuSkins->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuHelp->menuAction()->isEnabled());
    QToolButton *items = w.navigatorTile(QStringLiteral("TabSheet16_Items"));
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->isEnabled());
    // Clicking goes further than the enabled state: the command must really be run although no
    // company is open.
    items->click();
    EXPECT_EQ(commands, QStringList { QStringLiteral("mnuItemsClick") });
    // The directory is kept for the next start.
    EXPECT_EQ(shell::session().CompanyDir, dir);
    // Queued before close(), because the question it answers is asked during that call.
    script.answer(Button::No);
    w.close();
    // The directory reaches the settings even though its company never opened, so the next start
    // tries the same one again.
    EXPECT_EQ(settings().database(), dir);
}

// A file that is not a database gives two boxes, first the notice that a repair is being tried and
// then the failure to open. The other faults give one, since there is nothing to repair. In the
// server case host, port and database name from the connection text appear together as one
// address.
INSTANTIATE_TEST_SUITE_P(Open, OpenFailureTest,
    ::testing::Values(
        OpenCase { "MissingFolder", Fault::MissingFolder,
            { "打开帐套出错 '<dir>'...\r指定的路径不存在." }, { "指定的路径不存在." } },
        OpenCase { "NoCompanyFile", Fault::NoCompanyFile,
            { "打开帐套出错 '<dir>'...\r指定的路径没有包含数据库." }, { "没有包含数据库." } },
        // The repair is tried and fails on a file that is no database at all.
        OpenCase { "NotADatabase", Fault::NotADatabase,
            { "打开数据库出错 '<dir>'...\r\r", "打开帐套出错 '<dir>'...\r\r" },
            { "\r\r系统程序正在试图修复数据库.", "" } },
        OpenCase { "NoTables", Fault::NoTables, { "打开帐套出错 '<dir>'...\r\r" }, { "" } },
        // A connection text is no path: the server is named by the connection's error.
        OpenCase { "UnreachableServer", Fault::UnreachableServer,
            { "打开帐套出错 '<dir>'...\r\r无法连接数据库服务器 /nonexistent/velmora:5999/x" },
            { "" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KorvantaFormTest, ServerCompanyOpensAtStart)
{
    if (testsupport::testServer().isEmpty())
        GTEST_SKIP() << testsupport::noServerMessage;
    testsupport::TempServerDatabase server;
    {
        // The inner scope ends this connection before the window opens its own to the same
        // database.
        store::ServerConnection connection(server.connectionText());
        store::createServerCompanyTables(connection);
    }
    // The connection text is registered and passed to start() exactly where a folder path would
    // otherwise stand.
    registerCompany(QStringLiteral("服务器"), server.connectionText());
    shell::TfrmKorvanta &w = start({ server.connectionText() });
    EXPECT_TRUE(script.messages().empty());
    EXPECT_TRUE(w.tblCompany->isOpen());
    EXPECT_EQ(loginCalls, 1);
    script.answer(Button::No);
    w.close();
}

TEST_F(KorvantaFormTest, ServerDatabaseWithoutCompanyIsRefused)
{
    if (testsupport::testServer().isEmpty())
        GTEST_SKIP() << testsupport::noServerMessage;
    // No company tables are created in it, so the server can be reached but holds no company. The
    // message expected is the one for a folder without a company file, with the connection text as
    // its path.
    testsupport::TempServerDatabase server;
    const QString text = server.connectionText();
    registerCompany(QStringLiteral("服务器"), text);
    shell::TfrmKorvanta &w = start({ text });
    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
        QStringLiteral("打开帐套出错 '%1'...\r指定的路径没有包含数据库.").arg(text));
    EXPECT_FALSE(w.tblCompany->isOpen());
}

// Overwrites the first page of the settings table of the company in `dir`.
void damageSettingsTable(const QString &dir)
{
    const QString file = dir + QStringLiteral("/company.DAT");
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_stmt *st = nullptr;
    // The page number has to be read while the file is still sound, since the damage is done by
    // offset and not through SQL.
    sqlite3_prepare_v2(
        db, "SELECT rootpage FROM sqlite_master WHERE name = 'Company'", -1, &st, nullptr);
    sqlite3_step(st);
    const int root = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
    sqlite3_step(st);
    const int pageSize = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // Back to a single file, so the page written below is the one read.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    // Closed before the raw write, so SQLite holds no cached page or lock on the file while it is
    // changed underneath.
    sqlite3_close(db);
    QFile f(file);
    // ReadWrite keeps the existing contents; WriteOnly alone would truncate the file and destroy
    // every table instead of one page.
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, hence the subtraction: root page 5 with pages of 4096 bytes
    // starts at byte 16384.
    f.seek(qint64(root - 1) * pageSize);
    // Covers the page header, whose first byte gives the page type; 0xff is not a valid type, so
    // reading the table fails. Other pages are untouched, which is what lets the other tables
    // survive a repair.
    f.write(QByteArray(64, '\xff'));
}

// --- A damaged settings table ---------------------------------------------------------------

class DamagedCompanyTest : public KorvantaFormTest
{
protected:
    // Company "D" with its settings row and a warehouse, then the settings table's page
    // overwritten.
    QString damagedCompany()
    {
        const QString dir = makeCompany(QStringLiteral("D"), QStringLiteral("丁公司"));
        // A row in a table that is not damaged, there to show later that the repair kept
        // everything else.
        store::Database::open(dir)->exec(
            QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '总库')"));
        damageSettingsTable(dir);
        return dir;
    }
    // Opens the company anew for every query, so it reads what is stored in the file and not what
    // the window holds. Without a row the result is an invalid QVariant.
    static QVariant scalar(const QString &dir, const QString &sql)
    {
        const store::DatabasePtr db = store::Database::open(dir);
        store::Statement st = db->prepare(sql);
        return st.step() ? st.column(0) : QVariant();
    }
};

TEST_F(DamagedCompanyTest, IsRepairedAndTheLostRowRetyped)
{
    const QString dir = damagedCompany();
    registerCompany(QStringLiteral("丁"), dir);
    shell::TfrmKorvanta &w = start({ dir });

    const auto messages = script.messages();
    // Only the notice about the repair. A second box would mean that opening failed after it, as
    // happens with a file that is no database.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(messages[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("打开数据库出错 '") + dir + QStringLiteral("'...\r\r")));
    EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("\r\r系统程序正在试图修复数据库.")));

    EXPECT_TRUE(w.tblCompany->isOpen());
    // The right to edit the company data is checked first, and the command that opens that form
    // runs only because the check passes.
    EXPECT_EQ(checks, QStringList { QStringLiteral("YourCompany/帐套信息") });
    EXPECT_EQ(commands, QStringList { QStringLiteral("mnuYourCompanyClick") });
    // The lost row is replaced by one whose name asks the user to type the data again, with 1990
    // as its fiscal year.
    EXPECT_EQ(w.tblCompany->companyName(), QStringLiteral("数据丢失: 请重新输入"));
    EXPECT_EQ(w.tblCompany->value(QStringLiteral("FiscalYear")).toInt(), 1990);
    EXPECT_EQ(w.DBText1->text(), QStringLiteral("数据丢失: 请重新输入"));
    EXPECT_TRUE(modulesEnabled());
    // The wizard is for an empty settings table. The replacement row is already there, so it does
    // not run.
    EXPECT_TRUE(wizardNames.isEmpty());
    // The file is sound again and the other tables kept their rows.
    EXPECT_EQ(
        scalar(dir, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(scalar(dir, QStringLiteral("SELECT WarehouseName FROM Warehse")).toString(),
        QStringLiteral("总库"));
    // Compared with a newly made company and not with a fixed number, so the test holds when the
    // schema changes. It shows that rebuilding the table also brought its indexes back.
    EXPECT_EQ(scalar(dir,
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                 "tbl_name = 'Company' AND type = 'index'"))
                  .toInt(),
        scalar(makeCompany(QStringLiteral("Fresh")),
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                           "tbl_name = 'Company' AND type = 'index'"))
            .toInt());
}

TEST_F(DamagedCompanyTest, RefusedRightLeavesTheTableEmptyForTheWizard)
{
    const QString dir = damagedCompany();
    registerCompany(QStringLiteral("丁"), dir);
    // Refuses the right that the repair asks for. The table is then rebuilt but gets no
    // replacement row, so the edit command is not run and the wizard is called for the empty table
    // instead.
    securityResult = false;
    shell::TfrmKorvanta &w = start({ dir });
    EXPECT_TRUE(w.tblCompany->isOpen());
    EXPECT_TRUE(w.tblCompany->isEmpty());
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_EQ(wizardNames, QStringList { QString() });
}

// --- Switching ------------------------------------------------------------------------------

// An editor with unsaved changes; its save question decides whether it closes.
class DirtyEditor : public ui::EditForm
{
public:
    DirtyEditor()
        : ui::EditForm(QStringLiteral("frmDirtyEditor"))
    { }
    // Never turns false, so each attempt to close this editor leads to the save question and the
    // scripted answer decides the outcome.
    bool hasPendingChanges() const override { return true; }
};

class SwitchTest : public KorvantaFormTest
{
protected:
    // The base fixture is set up first because the companies are made with its helpers. Company A
    // gets a name and so a settings row, B gets none. Each test then begins with A open and one
    // login counted.
    void SetUp() override
    {
        KorvantaFormTest::SetUp();
        companyA = makeCompany(QStringLiteral("A"), QStringLiteral("甲公司"));
        companyB = makeCompany(QStringLiteral("B"));
        registerCompany(QStringLiteral("甲"), companyA);
        registerCompany(QStringLiteral("乙"), companyB);
        start({ companyA });
        ASSERT_TRUE(window->tblCompany->isOpen());
    }
    // Returned without an owner. The tests hold the form in a QPointer, which becomes null when
    // the form is deleted, so they can tell a freed window from a hidden one.
    static ui::ListForm *list(const char *name, bool visible)
    {
        auto *form = new ui::ListForm(QString::fromLatin1(name));
        form->setVisible(visible);
        return form;
    }
    QString companyA;
    QString companyB;
};

TEST_F(SwitchTest, AWindowThatStaysOpenStopsTheSwitch)
{
    // The order of creation is the point of this test: windows are visited from the newest to the
    // oldest, so one list must be made after the editor and two before it.
    QPointer<ui::ListForm> before = list("frmListBefore", false);
    QPointer<ui::ListForm> shownBefore = list("frmShownBefore", true);
    QPointer<DirtyEditor> editor = new DirtyEditor;
    editor->show();
    QPointer<ui::ListForm> after = list("frmListAfter", false);

    // Answers the save question of the editor, which then refuses to close and so stops the
    // switch.
    script.answer(Button::Cancel);
    companyEntry(QStringLiteral("乙"))->trigger();
    settle();

    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, QStringLiteral("需要保存变化吗?"));
    EXPECT_EQ(messages[1].kind, ui::MessageKind::Error);
    EXPECT_EQ(messages[1].text, QStringLiteral("切换到别的帐套之前，所有的系统窗口必须关闭！"));
    // Windows created after the editor were met first and freed; those before it stay.
    EXPECT_TRUE(after.isNull());
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    ASSERT_FALSE(before.isNull());
    // The list shown before the editor was asked to close (and hid itself) but not freed.
    ASSERT_FALSE(shownBefore.isNull());
    EXPECT_FALSE(shownBefore->isVisible());
    // The old company stays open and usable.
    EXPECT_EQ(shell::session().CompanyDir, companyA);
    EXPECT_TRUE(window->tblCompany->isOpen());
    EXPECT_EQ(window->tblCompany->directory(), companyA);
    EXPECT_EQ(window->DBText1->text(), QStringLiteral("甲公司"));
    EXPECT_TRUE(modulesEnabled());
    EXPECT_EQ(loginCalls, 1);

    // The stopped switch left these three alive, so the test has to free them itself.
    delete before;
    delete shownBefore;
    delete editor;
}

TEST_F(SwitchTest, SwitchClosesAndFreesModuleWindowsAndLogsIn)
{
    QPointer<ui::ListForm> hidden = list("frmHidden", false);
    QPointer<ui::ListForm> shown = list("frmShown", true);
    // A plain widget and not a module form, entered in the registry by hand, to show that the
    // switch closes such a window but leaves its lifetime to its owner.
    auto *calendar = new QWidget(nullptr, Qt::Window);
    calendar->setObjectName(QStringLiteral("frmCalendar"));
    ui::formRegistry().add(calendar);
    calendar->show();
    // Takes ownership for the test. If the switch freed the calendar as well, it would be deleted
    // twice.
    std::unique_ptr<QWidget> calendarOwner(calendar);

    companyEntry(QStringLiteral("乙"))->trigger();
    settle();

    EXPECT_TRUE(script.asked().empty());
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(shown.isNull());
    EXPECT_FALSE(calendar->isVisible()); // closed, never freed
    EXPECT_EQ(shell::session().CompanyDir, companyB);
    EXPECT_EQ(window->tblCompany->directory(), companyB);
    // One login from the setup with company A and one for B.
    EXPECT_EQ(loginCalls, 2);
    EXPECT_TRUE(modulesEnabled());
    // Company B has no settings row yet: the wizard with its name preset.
    EXPECT_EQ(wizardNames, QStringList { QStringLiteral("乙") });
    EXPECT_EQ(window->DBText1->text(), QString());
}

// A switch to a company that cannot be opened changes nothing: the open company, its windows
// and the modules stay as they were.
class FailedSwitchTest : public SwitchTest, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P(FailedSwitchTest, KeepsTheOpenCompanyUsable)
{
    const OpenCase &c = GetParam();
    // Calls the free function directly, as this fixture does not derive from the one that wraps
    // it. The folder is broken before the company is registered.
    const QString dir = brokenCompany(program.file(QStringLiteral("X")), c.fault);
    registerCompany(QStringLiteral("坏"), dir);
    // The setup has already built the menu, so without a rebuild the new company would have no
    // entry to trigger.
    window->BuildCompanyMenu();
    QPointer<ui::ListForm> hidden = list("frmHidden", false);
    QPointer<ui::ListForm> shown = list("frmShown", true);

    companyEntry(QStringLiteral("坏"))->trigger();
    settle();

    const auto messages = script.messages();
    ASSERT_EQ(int(messages.size()), c.startsWith.size());
    for (int i = 0; i < c.startsWith.size(); ++i) {
        EXPECT_TRUE(messages[i].text.startsWith(withDir(c.startsWith[i], dir)))
            << messages[i].text.toStdString();
        EXPECT_TRUE(messages[i].text.endsWith(withDir(c.endsWith[i], dir)))
            << messages[i].text.toStdString();
    }
    EXPECT_EQ(shell::session().CompanyDir, companyA);
    EXPECT_TRUE(window->tblCompany->isOpen());
    EXPECT_EQ(window->tblCompany->directory(), companyA);
    EXPECT_EQ(window->DBText1->text(), QStringLiteral("甲公司"));
    EXPECT_TRUE(modulesEnabled());
    // Still the login from the setup: the target is tried before the user is asked to log in
    // again.
    EXPECT_EQ(loginCalls, 1);
    // Its windows were neither closed nor freed.
    ASSERT_FALSE(hidden.isNull());
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown->isVisible());
    // Its commands still run.
    window->navigatorTile(QStringLiteral("TabSheet16_Items"))->click();
    EXPECT_EQ(commands, QStringList { QStringLiteral("mnuItemsClick") });
    delete hidden;
    delete shown;
}

// Unlike at start, each message names the company as registered as well as its database. The file
// that is no database again gives two boxes, here with the same opening, and only the end of the
// first tells that a repair is being tried.
INSTANTIATE_TEST_SUITE_P(Switch, FailedSwitchTest,
    ::testing::Values(OpenCase { "MissingFolder", Fault::MissingFolder,
                          { "打开帐套出错 '坏', 数据库 '<dir>'...\r指定的路径不存在." },
                          { "指定的路径不存在." } },
        OpenCase { "NoCompanyFile", Fault::NoCompanyFile,
            { "打开帐套出错 '坏', 数据库 '<dir>'...\r指定的路径没有包含数据库." },
            { "没有包含数据库." } },
        // The repair is tried and fails on a file that is no database at all.
        OpenCase { "NotADatabase", Fault::NotADatabase,
            { "打开帐套出错 '坏', 数据库 '<dir>'...\r\r",
                "打开帐套出错 '坏', 数据库 '<dir>'...\r\r" },
            { "\r\r系统程序正在试图修复数据库.", "" } },
        OpenCase {
            "NoTables", Fault::NoTables, { "打开帐套出错 '坏', 数据库 '<dir>'...\r\r" }, { "" } }),
    [](const auto &info) { return std::string(info.param.name); });

// The repair also works from the menu while another company is open: one warning, then the switch
// is completed with a second login and the replacement name on show.
TEST_F(SwitchTest, DamagedCompanyIsRepairedAndOpened)
{
    const QString dir = makeCompany(QStringLiteral("D"), QStringLiteral("丁公司"));
    damageSettingsTable(dir);
    registerCompany(QStringLiteral("丁"), dir);
    window->BuildCompanyMenu();

    companyEntry(QStringLiteral("丁"))->trigger();
    settle();

    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(shell::session().CompanyDir, dir);
    EXPECT_EQ(window->tblCompany->directory(), dir);
    EXPECT_EQ(window->DBText1->text(), QStringLiteral("数据丢失: 请重新输入"));
    EXPECT_EQ(loginCalls, 2);
    EXPECT_TRUE(modulesEnabled());
}

TEST_F(SwitchTest, CompanyNameFollowsWritesToTheSettingsRow)
{
    // Written through the window's own database object and with no call to the window, so the
    // label can change only if the window notices writes to the settings table.
    window->tblCompany->database()->exec(
        QStringLiteral("UPDATE Company SET CompanyName = '甲公司二'"));
    settle();
    EXPECT_EQ(window->DBText1->text(), QStringLiteral("甲公司二"));
}

} // namespace
