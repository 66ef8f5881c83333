// The program as main() puts it together: the main window with the real hooks, so that its
// menus, tiles and company entries reach the command table, the company dialogs, the wizard and
// the lookups module. Only the rights check is scripted, and only the windows of the modules a
// test offers exist.
#include "shell/ShellWiring.h"
#include "QuietRaise.h"
#include "core/CompanyTable.h"
#include "core/LookUpsData.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "shell/Commands.h"
#include "shell/CompanyDatabaseForm.h"
#include "shell/DialerForm.h"
#include "shell/GettingStartedForm.h"
#include "shell/KorvantaForm.h"
#include "shell/KorvantaSettings.h"
#include "shell/Session.h"
#include "shell/ShellHooks.h"
#include "shell/WelcomeForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "ui/FormRegistry.h"
#include "ui/ListForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include <sqlite3.h>

namespace {

using ui::Button;

// One menu as lines "name|caption|visible|help", submenus indented under their entry and
// separators as "-".
QStringList describe(const QMenu *menu, const QString &indent = {})
{
    // Entries are listed in the order of actions(), so two menus describe alike only when the same
    // entries stand in the same places. The enabled state is left out on purpose of the
    // comparison: it depends on which modules are registered, while name, caption, visibility and
    // help number belong to the menu itself.
    QStringList lines;
    for (const QAction *a : menu->actions()) {
        // A separator counts by its position alone; its name and text don't enter the line.
        if (a->isSeparator()) {
            lines << indent + QLatin1Char('-');
            continue;
        }
        // An entry without a helpContext property still yields four fields: the invalid QVariant
        // turns into an empty string and the line ends in "|".
        lines << indent
                + QStringList { a->objectName(), a->text(), a->isVisible() ? "1" : "0",
                      a->property("helpContext").toString() }
                      .join(u'|');
        // The submenu's lines follow directly after its own entry, two spaces deeper per level, so
        // an entry that moved to another submenu changes the result even if its own four fields
        // are the same.
        if (a->menu())
            lines << describe(a->menu(), indent + QStringLiteral("  "));
    }
    return lines;
}

// Each test prepares company folders and settings first, queues the answers to the dialogs it
// expects in `script`, and only then builds the window with create() or start(). The session, the
// hooks, the registry and the lookups are global to the process, so SetUp() and TearDown() bring
// them back to a known state around every test.
class ShellWiring : public ::testing::Test
{
protected:
    // Switched once for the whole suite; TearDownTestSuite() has to undo it, since the test
    // program goes on with other suites.
    static void SetUpTestSuite() { testsupport::hideRaiseWarnings(); }
    static void TearDownTestSuite() { testsupport::showRaiseWarnings(); }

    void SetUp() override
    {
        // The program folder is set after the reset and before any test calls settings(), which
        // asks the session for its path. Every test thus works in its own temporary folder.
        shell::session().reset();
        shell::session().setProgramDir(program.path());
        // Order matters: reset, install the real hooks, then replace single ones. An override
        // assigned before installShellHooks() could be replaced by the installed hook.
        shell::resetHooks();
        shell::installShellHooks();
        shell::ShellHooks &h = shell::hooks();
        // Records each request as "right/description", for example "Warehouses/仓库门市", and answers
        // with the current value of `allow`, so a test can change its mind between two clicks. The
        // lambda holds `this`, so the hook must be gone before the fixture is; TearDown() sees to
        // that.
        h.checkSecurity = [this](const QString &right, const QString &description) {
            checks << right + u'/' + description;
            return allow;
        };
        // Leaves a backup request without effect, so no test starts one.
        h.startBackup = [](const QString &) {};
    }

    void TearDown() override
    {
        // The main window goes first, then the module windows that are still alive. `made` holds
        // QPointers: one whose widget has already been deleted is null, and deleting null does
        // nothing.
        window.reset();
        for (const QPointer<QWidget> &w : made)
            delete w.data();
        // Runs deletions still waiting in the event queue while the session, the hooks and the
        // lookups are in place; the global objects are released only afterwards.
        settle();
        core::dmLookUps().setCompanyDir(QString());
        shell::releaseShellObjects();
        shell::setCheckSecurity({});
        shell::resetHooks();
        shell::session().reset();
        core::registry().clear();
    }

    static void settle()
    {
        // processEvents() alone doesn't carry out deleteLater() when no event loop is running, as
        // in a test body. The second call delivers those DeferredDelete events explicitly, for all
        // objects.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Made anew at each call, so a test that reads after a dialog has written doesn't look at an
    // object it created earlier.
    shell::KorvantaSettings settings() const
    {
        return shell::KorvantaSettings(shell::session().settingsPath());
    }

    // A company in a folder of the program's, with a settings row named `companyName` and a
    // warehouse named `warehouse` (each left out when empty).
    QString makeCompany(
        const QString &folder, const QString &companyName, const QString &warehouse = {}) const
    {
        // `folder` is relative to the temporary program folder and may have several levels;
        // mkpath() creates them all before the tables are made. The full path is returned because
        // registerCompany() and the start argument both take it.
        const QString dir = program.file(folder);
        QDir().mkpath(dir);
        store::createCompanyTables(dir);
        const store::DatabasePtr db = store::Database::open(dir);
        // With an empty name the Company table gets no row from here.
        // EmptyCompanyAtStartRunsTheWizard depends on that: a company without its settings row is
        // what brings up the wizard.
        if (!companyName.isEmpty()) {
            db->exec(QStringLiteral("INSERT INTO Company (CompanyNo, CompanyName, FiscalYear) "
                                    "VALUES (1, ?, 2024)"),
                { companyName });
        }
        // The warehouse has ID 1 in every company, so only its name tells which company's data the
        // lookups are showing.
        if (!warehouse.isEmpty()) {
            db->exec(
                QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, ?)"),
                { warehouse });
        }
        return dir;
    }
    // Writes the settings only. A window that already exists shows the new entry after
    // BuildCompanyMenu(), so tests register before create() or rebuild the menu themselves.
    void registerCompany(const QString &name, const QString &dir) const
    {
        settings().setCompanyDirectory(name, dir);
    }

    // A module that provides the window `formName` (a plain list window).
    void offer(const char *formName)
    {
        // The factory runs when the window is first asked for, not here, so `name` is captured by
        // value. The registration is kept in `offered` for the life of the fixture, and each
        // window made is noted in `made` so that TearDown() can delete it.
        const QString name = QString::fromLatin1(formName);
        offered.push_back(core::registry().registerWindow(name, [this, name]() -> QWidget * {
            auto *list = new ui::ListForm(name);
            made << list;
            return list;
        }));
    }

    shell::TfrmKorvanta &create(const QStringList &arguments = {})
    {
        // Builds the window without showing it. The dialer and the lookups are created through the
        // installed hooks before show(), because showing the window opens the company and the
        // lookups are expected to follow that opening. A test can still register modules between
        // create() and show().
        window = std::make_unique<shell::TfrmKorvanta>(arguments);
        shell::hooks().createDialer();
        shell::hooks().createLookUps();
        return *window;
    }
    shell::TfrmKorvanta &start(const QStringList &arguments = {})
    {
        // Showing the window can bring up the welcome window or the wizard, so dialogs and answers
        // must be in `script` before this call.
        create(arguments).show();
        return *window;
    }

    QAction *entry(const char *name) const
    {
        // Menu entries only: the tiles carry actions of their own.
        for (QMenu *menu : window->mnuFile->findChildren<QMenu *>()) {
            // findChildren() covers submenus at any depth but not mnuFile itself, so an action
            // placed directly on mnuFile isn't found here. Tests reach such a one through the
            // window's own member, as with mnuNewCompany.
            for (QAction *a : menu->actions()) {
                if (a->objectName() == QLatin1String(name))
                    return a;
            }
        }
        // The failure is recorded before null goes back to a caller that uses the pointer at once,
        // so the log names the missing entry.
        ADD_FAILURE() << "no menu entry " << name;
        return nullptr;
    }
    // A tile is named after its page and its command's action without the leading "mnu":
    // mnuWarehouses on TabSheet16 gives "TabSheet16_Warehouses".
    QToolButton *tile(const char *name) const
    {
        // Asked of the navigator: the pages of hidden tiles are made when first asked for.
        QToolButton *button = window->navigatorTile(QLatin1String(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    QAction *companyEntry(const QString &caption) const
    {
        // Captions are the names used in registerCompany(), not the CompanyName stored in the
        // company: the folder of "乙公司" registered as "乙" is found under "乙".
        for (QAction *a : window->companyEntries()) {
            if (a->text() == caption)
                return a;
        }
        ADD_FAILURE() << "no company entry " << qPrintable(caption);
        return nullptr;
    }
    // Samples two menus and two buttons; one disabled control among them is enough for false.
    bool modulesEnabled() const
    {
        return window->mnuGeneral->isEnabled() && window->mnuCRM->isEnabled()
            && window->BitBtn7->isEnabled() && window->BitBtn5->isEnabled();
    }
    static QString warehouseOfLookUps()
    {
        // Opens the table through the lookups module and leaves it open.
        // LookUpsFollowTheCompanySwitches needs that, as it checks that a switch closes the table.
        // The company must have a warehouse, made by makeCompany() with its third argument.
        store::Table *table = core::dmLookUps().openTable(core::dmLookUps().tblWarehse);
        table->first();
        return table->fieldByName(QStringLiteral("WarehouseName"))->asString();
    }

    // Declared first and therefore destroyed last, so the folder outlives the other members, whose
    // objects may still have files in it.
    testsupport::TempDir program;
    testsupport::MessageScript script;
    std::unique_ptr<shell::TfrmKorvanta> window;
    std::vector<core::Registration> offered;
    QList<QPointer<QWidget>> made;
    QStringList checks;
    bool allow = true;
};

TEST_F(ShellWiring, StartOpensTheCompanyAndItsCommandsRunThroughTheRightsCheck)
{
    const QString a = makeCompany(QStringLiteral("A"), QStringLiteral("甲公司"));
    registerCompany(QStringLiteral("甲"), a);
    registerCompany(QStringLiteral("乙"), makeCompany(QStringLiteral("B"), QStringLiteral("乙")));
    // Without a start argument the window takes the company to open from this setting; the other
    // tests pass the folder to start() instead.
    settings().setDatabase(a);
    create();
    EXPECT_FALSE(entry("mnuWarehouses")->isEnabled()) << "no module offers it yet";
    // The module registers after the window was built; the company's opening sees it.
    offer("frmWarehouses");
    window->show();

    EXPECT_TRUE(script.asked().empty());
    EXPECT_TRUE(window->tblCompany->isOpen());
    EXPECT_EQ(core::session().CompanyDir, a);
    EXPECT_EQ(core::session().database(), window->tblCompany->database());
    // The column is CompanyName; asking in lower case checks that the letter case of a setting's
    // name doesn't matter.
    EXPECT_EQ(core::session().companySetting(QStringLiteral("companyname")).toString(),
        QStringLiteral("甲公司"));
    EXPECT_EQ(window->DBText1->text(), QStringLiteral("甲公司"));
    EXPECT_TRUE(modulesEnabled());
    EXPECT_EQ(core::dmLookUps().companyDir(), a);
    ASSERT_NE(shell::frmDialer(), nullptr);
    EXPECT_EQ(shell::frmDialer()->objectName(), QStringLiteral("frmDialer"));

    // Entries and tiles of modules not offered stay disabled, saying why.
    EXPECT_TRUE(entry("mnuWarehouses")->isEnabled());
    EXPECT_TRUE(tile("TabSheet16_Warehouses")->isEnabled());
    // None of these was offered, so each must be disabled even though a company is open: an open
    // company and a registered module are both needed.
    for (const char *name : { "mnuItems", "mnuVendors", "mnuTBCustomers", "mnuSecurity" }) {
        EXPECT_FALSE(entry(name)->isEnabled()) << name;
        EXPECT_EQ(entry(name)->toolTip(), shell::notAvailableText()) << name;
    }
    EXPECT_FALSE(tile("TabSheet16_Items")->isEnabled());
    EXPECT_FALSE(tile("TabSheet11_ARReports")->isEnabled());

    // A refused right opens nothing.
    allow = false;
    tile("TabSheet16_Warehouses")->click();
    // The refused click still reached the check, and the registry of forms shows that no window
    // was made for it.
    EXPECT_EQ(checks, QStringList { QStringLiteral("Warehouses/仓库门市") });
    EXPECT_EQ(ui::formRegistry().find(u"frmWarehouses"), nullptr);

    allow = true;
    tile("TabSheet16_Warehouses")->click();
    QWidget *warehouses = ui::formRegistry().find(u"frmWarehouses");
    ASSERT_NE(warehouses, nullptr);
    EXPECT_TRUE(warehouses->isVisible());
    // The menu entry reuses it.
    warehouses->hide();
    entry("mnuWarehouses")->trigger();
    // The same pointer means that the hidden window was shown again and no second one was built.
    EXPECT_EQ(ui::formRegistry().find(u"frmWarehouses"), warehouses);
    EXPECT_TRUE(warehouses->isVisible());
    // One refused click, one allowed click and one menu trigger: the right is asked for each time,
    // also when the window already exists.
    EXPECT_EQ(checks.size(), 3);
}

TEST_F(ShellWiring, ModuleMenusAreTheCommandTablesOwn)
{
    // The window isn't shown and no company is opened, since menus and tiles are there from
    // construction on.
    shell::TfrmKorvanta &w = create();
    QWidget owner;
    // A second set of menus made straight from the command table, with `owner` as parent, serves
    // as the expected value for those of the window.
    const QList<QMenu *> table = shell::createModuleMenus(&owner);
    const QList<QMenu *> modules { w.mnuGeneral, w.mnuAP, w.mnuAR, w.mnuGL, w.mnuInventory,
        w.mnuSalesAnalysis, w.mnuTimeBilling, w.mnuCRM };
    // An assertion rather than an expectation, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(table.size(), modules.size());
    for (int i = 0; i < modules.size(); ++i) {
        // The position counts too: module i must be the entry i of mnuFile, with the eight modules
        // ahead of whatever else that menu holds.
        EXPECT_EQ(modules[i]->menuAction(), w.mnuFile->actions().at(i));
        EXPECT_EQ(modules[i]->objectName(), table[i]->objectName());
        EXPECT_EQ(modules[i]->title(), table[i]->title());
        EXPECT_EQ(describe(modules[i]), describe(table[i])) << qPrintable(table[i]->objectName());
    }
    // Each of the 55 commands has one menu entry, and one tile per navigator caption it has.
    for (const shell::Command &c : shell::commands()) {
        // Counted over all module menus together, so a command that appears in two of them gives 2
        // and fails just like one that appears in none.
        int entries = 0;
        for (QMenu *menu : modules) {
            for (QAction *a : menu->findChildren<QAction *>(c.actionName()))
                entries += a->objectName() == c.actionName() ? 1 : 0;
        }
        EXPECT_EQ(entries, 1) << c.handler;
    }
    int tiles = 0;
    for (const shell::NavigatorTile &t : shell::navigatorTiles()) {
        const shell::Command *c = shell::findCommand(QString::fromLatin1(t.handler));
        // mid(3) drops the "mnu" of the action name, which gives the naming that tile() expects.
        QToolButton *button
            = tile((QLatin1String(t.page) + u'_' + c->actionName().mid(3)).toLatin1().constData());
        // tile() has already reported the missing button; skipping it keeps the test from
        // crashing, and the count after the loop comes out short as well.
        if (!button)
            continue;
        ++tiles;
        EXPECT_EQ(button->text(), QString::fromUtf8(c->navigator));
    }
    EXPECT_EQ(tiles, int(shell::navigatorTiles().size()));
}

TEST_F(ShellWiring, NewCompanyFromTheMenuIsCreatedRegisteredOpenedAndFilled)
{
    const QString a = makeCompany(QStringLiteral("A"), QStringLiteral("甲公司"));
    registerCompany(QStringLiteral("甲"), a);
    registerCompany(QStringLiteral("乙"), makeCompany(QStringLiteral("B"), QStringLiteral("乙")));
    start({ a });
    ASSERT_TRUE(window->tblCompany->isOpen());
    // Neither level of this folder exists yet; creating it is part of what the dialog's OK has to
    // bring about.
    const QString folder = program.file(QStringLiteral("公司/丙"));

    // The three steps are queued in the order in which they will come: the company dialog, a
    // question answered Yes, and the wizard. They run only when mnuNewCompany is triggered below.
    script.dialogOf<shell::TfrmCompanyDatabase>([&](shell::TfrmCompanyDatabase &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("增加新帐套"));
        d.editCompanyName->setText(QStringLiteral("丙公司"));
        d.editDatabase->setText(folder);
        d.btnOK->click();
    });
    script.answer(Button::Yes);
    // The wizard must start with the name typed in the first dialog. Its text goes into the boxes
    // directly, and four clicks on btnNext take it to its end.
    script.dialogOf<shell::TfrmGettingStarted>([](shell::TfrmGettingStarted &w) {
        EXPECT_EQ(w.editCompanyName->text(), QStringLiteral("丙公司"));
        w.editBankName->setText(QStringLiteral("工商银行"));
        w.editPassword->setText(QStringLiteral("pw"));
        for (int i = 0; i < 4; ++i)
            w.btnNext->click();
    });
    window->mnuNewCompany->trigger();
    settle();

    // The new company is registered under the typed name, and the session, the window's table and
    // the lookups must all have moved to its folder, away from company A.
    EXPECT_EQ(settings().companyDirectory(QStringLiteral("丙公司")), folder);
    QStringList captions;
    for (QAction *e : window->companyEntries())
        captions << e->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("丙公司"))) << captions.join(u',').toStdString();
    EXPECT_EQ(core::session().CompanyDir, folder);
    EXPECT_EQ(window->tblCompany->directory(), folder);
    EXPECT_EQ(window->DBText1->text(), QStringLiteral("丙公司"));
    EXPECT_TRUE(modulesEnabled());
    EXPECT_EQ(core::dmLookUps().companyDir(), folder);
    store::Statement st
        = core::session().database()->prepare(QStringLiteral("SELECT count(*) FROM GLAccnt"));
    ASSERT_TRUE(st.step());
    // The number of accounts that a new company has once the wizard is through; a change to that
    // set of accounts needs a new number here.
    EXPECT_EQ(st.column(0).toInt(), 44);
}

TEST_F(ShellWiring, LookUpsFollowTheCompanySwitches)
{
    const QString a
        = makeCompany(QStringLiteral("A"), QStringLiteral("甲公司"), QStringLiteral("甲库"));
    const QString b
        = makeCompany(QStringLiteral("B"), QStringLiteral("乙公司"), QStringLiteral("乙库"));
    registerCompany(QStringLiteral("甲"), a);
    registerCompany(QStringLiteral("乙"), b);
    start({ a });
    // Besides checking the first company, this leaves tblWarehse open, which gives the switch
    // below something to close.
    EXPECT_EQ(warehouseOfLookUps(), QStringLiteral("甲库"));

    companyEntry(QStringLiteral("乙"))->trigger();
    settle();
    EXPECT_EQ(window->tblCompany->directory(), b);
    EXPECT_FALSE(core::dmLookUps().tblWarehse->isOpen()) << "closed by the switch";
    EXPECT_EQ(core::dmLookUps().companyDir(), b);
    EXPECT_EQ(warehouseOfLookUps(), QStringLiteral("乙库"));

    // A company that fails to open leaves the open one as it was, lookups and all.
    const QString broken = program.file(QStringLiteral("NoTables"));
    QDir().mkpath(broken);
    {
        // Builds a valid SQLite database that has none of the company's tables, so the file itself
        // can be read and the failure comes from its content. SQLite is called directly because
        // the store's own functions would create the tables.
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(broken + QStringLiteral("/company.DAT")).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE Other(a)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    registerCompany(QStringLiteral("丙"), broken);
    // 丙 was registered after the window was built, so the menu has no entry for it until it is
    // rebuilt.
    window->BuildCompanyMenu();
    companyEntry(QStringLiteral("丙"))->trigger();
    settle();
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
    // Company B must be fully in use after the error: its folder, the session's database, the
    // enabled modules and the lookups' data are each checked, as a half-done switch could leave
    // any one of them behind.
    EXPECT_EQ(window->tblCompany->directory(), b);
    EXPECT_NE(core::session().database(), nullptr);
    EXPECT_TRUE(modulesEnabled());
    EXPECT_EQ(core::dmLookUps().companyDir(), b);
    EXPECT_EQ(warehouseOfLookUps(), QStringLiteral("乙库"));

    // A failed opening mustn't block later ones, so a normal switch follows it.
    companyEntry(QStringLiteral("甲"))->trigger();
    settle();
    EXPECT_TRUE(modulesEnabled());
    EXPECT_EQ(warehouseOfLookUps(), QStringLiteral("甲库"));
}

TEST_F(ShellWiring, EmptyCompanyAtStartRunsTheWizard)
{
    const QString a = makeCompany(QStringLiteral("A"), QString());
    registerCompany(QStringLiteral("甲"), a);
    registerCompany(QStringLiteral("乙"), makeCompany(QStringLiteral("B"), QStringLiteral("乙")));
    // At start the wizard has no name preset.
    script.dialogOf<shell::TfrmGettingStarted>([](shell::TfrmGettingStarted &w) {
        EXPECT_TRUE(w.editCompanyName->text().isEmpty());
        w.editCompanyName->setText(QStringLiteral("甲公司"));
        w.editBankName->setText(QStringLiteral("工商银行"));
        w.editPassword->setText(QStringLiteral("pw"));
        for (int i = 0; i < 4; ++i)
            w.btnNext->click();
    });
    start({ a });
    settle();
    // The name typed in the wizard shows in the window, so the settings row missing at the start
    // has been written and read back.
    EXPECT_EQ(window->DBText1->text(), QStringLiteral("甲公司"));
    EXPECT_TRUE(modulesEnabled());
}

TEST_F(ShellWiring, WelcomeCreatesAndOpensTheSampleCompany)
{
    // No company is registered and no argument is given, which leads to the welcome window. The
    // sample choice is preset, so OK alone is enough.
    script.dialogOf<shell::TfrmWelcome>([](shell::TfrmWelcome &w) {
        EXPECT_TRUE(w.rbSample->isChecked());
        w.btnOK->click();
    });
    // Nothing is typed: the dialog must come with a usable name and folder for the sample company.
    script.dialogOf<shell::TfrmCompanyDatabase>([](shell::TfrmCompanyDatabase &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("创建演示帐套"));
        d.btnOK->click();
    });
    script.answer(Button::Yes);
    start();
    settle();

    // The expected folder is computed from the program folder by the settings class, so it lies
    // within the temporary folder.
    const QString sample = shell::KorvantaSettings::sampleCompanyDirectory(program.path());
    EXPECT_FALSE(window->isEnding());
    EXPECT_TRUE(window->tblCompany->isOpen());
    EXPECT_EQ(window->tblCompany->directory(), sample);
    EXPECT_FALSE(window->DBText1->text().isEmpty());
    EXPECT_EQ(core::dmLookUps().companyDir(), sample);
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet16);
}

} // namespace
