// The main window's module commands: the table of the 55 guarded commands, the opener that
// runs them against windows registered by the modules, and the menus built from the table.
#include "shell/Commands.h"

#include "QuietRaise.h"
#include "core/ListWindow.h"
#include "core/Registry.h"
#include "store/Schema.h"
#include "support/MessageScript.h"
#include "ui/Dialog.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/ListForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QShowEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using shell::Command;
using shell::Outstanding;
using shell::Reuse;

// The command table holds UTF-8 character pointers, some with Chinese text; this turns them into
// the QString the windows and checks work with.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// What the windows were asked to do, in order, with the rights checks among them.
QStringList calls;

// A module's list window as the commands see it; stands also for trees, settings, report
// windows and the bank book, which use less of it.
class TestList : public ui::ListForm, public core::ListWindow, public core::BankBookWindow
{
public:
    // The name goes to ListForm and becomes the object name under which the commands find the
    // window again. The two marks are created here because the commands look for them on the
    // window when they reuse it.
    explicit TestList(const QString &name)
        : ui::ListForm(name)
    {
        mnuFilter = mark("mnuFilter", "筛选(&F)...");
        mnuOutstanding = mark("mnuOutstanding", "未付(&O)");
        setCaptionBase(QStringLiteral("列表"));
    }

    // Logs the showing and brings the caption into line with the filter mark: with mnuFilter
    // checked, "列表" becomes "列表〖筛选〗".
    void FormShow() override
    {
        calls << QStringLiteral("FormShow");
        setFiltered(mnuFilter->isChecked());
    }
    // The call is logged before it may fail, so a failing step still appears in calls and the
    // tests can see what was attempted.
    void refreshDataset(const QString &name) override
    {
        calls << QStringLiteral("refresh ") + name;
        failIf("refresh");
    }
    void closeDataset(const QString &name) override
    {
        calls << QStringLiteral("close ") + name;
        failIf("close");
    }
    void openDataset(const QString &name) override { calls << QStringLiteral("open ") + name; }
    void setDatasetFilter(const QString &name, const QString &filter) override
    {
        calls << QStringLiteral("filter %1 %2").arg(name, filter);
    }
    // The bool is logged as a number: "filtered tblJob 1" for on and 0 for off.
    void setDatasetFiltered(const QString &name, bool filtered) override
    {
        calls << QStringLiteral("filtered %1 %2").arg(name).arg(filtered);
    }
    void SetDefaultBankID() override { calls << QStringLiteral("SetDefaultBankID"); }

    QString failing; // the operation that fails, as a damaged table would
    QAction *mnuFilter;
    QAction *mnuOutstanding;

protected:
    void showEvent(QShowEvent *event) override
    {
        ui::ListForm::showEvent(event);
        // A window restored from the task bar gets a spontaneous show event; that is no showing.
        if (!event->spontaneous())
            FormShow();
    }

private:
    // The action must be checkable, since setChecked has no effect on one that is not. The window
    // is its parent and frees it.
    QAction *mark(const char *name, const char *caption)
    {
        auto *action = new QAction(text(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        return action;
    }
    // Throws a standard exception, while TestFilter throws a ui::UserError. Between them the tests
    // show that both kinds are absorbed while a window is reused.
    void failIf(const char *operation)
    {
        if (failing == QLatin1String(operation))
            throw std::runtime_error("8961");
    }
};

// A filter dialog, and the sales history's entry window, which is one.
class TestFilter : public ui::Dialog, public core::FilterDialog
{
public:
    explicit TestFilter(const QString &name)
        : ui::Dialog(name)
    { }
    // Logged before the throw, for the same reason as in TestList: the attempted reset is part of
    // the expected steps.
    void btnResetClick() override
    {
        calls << QStringLiteral("reset ") + objectName();
        if (failing)
            throw ui::UserError(QStringLiteral("重置失败"));
    }
    bool failing = false;
};

// A dialog that logs nothing of its own. The commands run it modally, so a MessageScript has to
// answer it.
class TestDialog : public ui::Dialog
{
public:
    explicit TestDialog(const QString &name)
        : ui::Dialog(name)
    { }
};

// True where registerWindow makes a TestList. Modal dialogs and the sales history entry window
// have no marks, no dataset calls and no FormShow entry in the log.
bool isList(const Command &c)
{
    return c.reuse != Reuse::Dialog && c.reuse != Reuse::SalesHistory;
}

class CommandsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testsupport::hideRaiseWarnings(); }
    static void TearDownTestSuite() { testsupport::showRaiseWarnings(); }

    void SetUp() override
    {
        calls.clear();
        for (const Command &command : shell::commands())
            registerWindow(command);
    }

    // The pointers are QPointers and turn null when a window is freed earlier, as modal dialogs
    // are after use; deleting null does nothing. The registry and the installed rights check are
    // global, so they are emptied here to keep one test from affecting the next.
    void TearDown() override
    {
        for (const QPointer<QWidget> &window : owned_)
            delete window.data();
        core::registry().clear();
        shell::setCheckSecurity({});
        calls.clear();
    }

    // The stand-in for the module that provides `command`'s window.
    void registerWindow(const Command &command)
    {
        // Name and reuse kind are copied into the factory, which runs later, when a command first
        // needs the window, and must not depend on the command reference.
        const QString name = text(command.formName);
        const Reuse reuse = command.reuse;
        registered_.push_back(
            core::registry().registerWindow(name, [this, name, reuse]() -> QWidget * {
                calls << QStringLiteral("create ") + name;
                // Records whether the factory was called under the hourglass;
                // OpensTheWindowItsModuleRegistered compares it with the kind of window.
                depthAtCreation = ui::Hourglass::depth();
                QWidget *window = nullptr;
                if (reuse == Reuse::Dialog)
                    window = new TestDialog(name);
                else if (reuse == Reuse::SalesHistory)
                    window = new TestFilter(name);
                else
                    window = new TestList(name);
                owned_ << window;
                return window;
            }));
    }

    // Puts a filter dialog in place as if the user had opened it before, under the name the table
    // gives. The reset is logged under that name.
    TestFilter *openFilterDialog(const char *name)
    {
        auto *dialog = new TestFilter(text(name));
        owned_ << dialog;
        return dialog;
    }

    // Grants everything and logs "check", so the place of the rights check among the other steps
    // can be compared.
    static bool pass(const QString &, const QString &)
    {
        calls << QStringLiteral("check");
        return true;
    }

    QWidget *run(const Command &command) { return shell::runCommand(command, &pass); }

    // -1 stands for "no window created yet" and cannot be mistaken for a depth of 0.
    int depthAtCreation = -1;

private:
    QList<QPointer<QWidget>> owned_;
    std::vector<core::Registration> registered_;
};

// What a second run of `command` asks of its hidden window, step by step.
QStringList expectedReuse(const Command &c)
{
    // Builds the expected log from the table row, in the order the steps must run: rights check,
    // data brought up to date, filter reset, dataset filter, bank, showing. For mnuVendorsClick
    // that gives check, refresh tblVendor, reset frmVendorsFilter, filtered tblVendor 0, FormShow.
    const QString dataset = text(c.dataset);
    QStringList expected { QStringLiteral("check") };
    if (c.reuse == Reuse::Refresh)
        expected << QStringLiteral("refresh ") + dataset;
    if (c.reuse == Reuse::Requery)
        expected << QStringLiteral("close ") + dataset << QStringLiteral("open ") + dataset;
    if (*c.filterDialog)
        expected << QStringLiteral("reset ") + text(c.filterDialog);
    if (c.reuse == Reuse::SalesHistory)
        expected << QStringLiteral("reset ") + text(c.formName);
    // A command that turns the outstanding mark on sets the filter text first and then switches
    // filtering on. The other commands with a dataset switch filtering off, whatever the user had
    // left.
    if (*c.dataset && c.outstanding == Outstanding::On) {
        expected << QStringLiteral("filter %1 %2").arg(dataset, text(c.filterText))
                 << QStringLiteral("filtered %1 1").arg(dataset);
    } else if (*c.dataset) {
        expected << QStringLiteral("filtered %1 0").arg(dataset);
    }
    if (c.reuse == Reuse::BankBook)
        expected << QStringLiteral("SetDefaultBankID");
    // FormShow comes last because the showing must find data and marks in their final state. Only
    // TestList logs it.
    if (isList(c))
        expected << QStringLiteral("FormShow");
    return expected;
}

// Runs each test below once for each row of the command table, so a new command is covered without
// further code.
class EveryCommand : public CommandsFixture, public ::testing::WithParamInterface<Command>
{
};

TEST_P(EveryCommand, ARefusedRightOpensNothing)
{
    const Command &c = GetParam();
    testsupport::MessageScript script;
    QList<QStringList> asked;
    auto refuse = [&asked](const QString &right, const QString &description) {
        asked << QStringList { right, description };
        return false;
    };

    EXPECT_EQ(shell::runCommand(c, refuse), nullptr);
    // The check is asked exactly once and gets the right together with its description from the
    // table.
    EXPECT_EQ(asked, QList<QStringList> { QStringList({ text(c.right), text(c.description) }) });
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    EXPECT_EQ(ui::formRegistry().find(text(c.formName)), nullptr);
    // The command itself shows no message on a refusal; telling the user is left to the check.
    EXPECT_TRUE(script.asked().empty());

    // An existing window is not touched either.
    if (c.reuse == Reuse::Dialog)
        return;
    // This run uses the granting check to create the window. Closing only hides it, so the refused
    // run that follows has an existing window it could wrongly show.
    QWidget *window = run(c);
    window->close();
    calls.clear();
    EXPECT_EQ(shell::runCommand(c, refuse), nullptr);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    EXPECT_TRUE(window->isHidden());
}

TEST_P(EveryCommand, OpensTheWindowItsModuleRegistered)
{
    const Command &c = GetParam();
    const QString name = text(c.formName);
    testsupport::MessageScript script;

    if (c.reuse == Reuse::Dialog) {
        // The answer has to be in place before the command runs, because a modal dialog blocks
        // until it is closed.
        script.dialog(QDialog::Accepted);
        // A dialog is freed when it closes, so the command returns null and not a dangling
        // pointer. The script's record shows that it did open.
        EXPECT_EQ(run(c), nullptr);
        EXPECT_EQ(
            calls, QStringList({ QStringLiteral("check"), QStringLiteral("create ") + name }));
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].dialogName, name);
        EXPECT_EQ(ui::formRegistry().find(name), nullptr) << "freed after use";
        EXPECT_EQ(depthAtCreation, 0);
        return;
    }

    QWidget *window = run(c);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), name);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ui::formRegistry().find(name), window);
    // Lists log a FormShow after these two entries, hence at least two. As an ASSERT it also
    // protects the indexing below.
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls[0], QStringLiteral("check"));
    EXPECT_EQ(calls[1], QStringLiteral("create ") + name);
    // Lists are created under one hourglass level; the sales history window, like a modal dialog,
    // is created without one. Afterwards the depth must be back at 0.
    EXPECT_EQ(depthAtCreation, c.reuse == Reuse::SalesHistory ? 0 : 1) << "hourglass";
    EXPECT_EQ(ui::Hourglass::depth(), 0);
    EXPECT_TRUE(script.asked().empty());
}

TEST_P(EveryCommand, ReusesItsHiddenWindowWithTheFilterReset)
{
    const Command &c = GetParam();
    if (c.reuse == Reuse::Dialog)
        GTEST_SKIP() << "made anew each time";
    QWidget *window = run(c);
    ASSERT_NE(window, nullptr);
    auto *list = dynamic_cast<TestList *>(window);
    if (list) {
        // Left filtered by the user, with the opposite of the command's outstanding mark.
        list->mnuFilter->setChecked(true);
        // The mark starts as the opposite of what an On or Off command sets, so the change can be
        // seen: On starts unchecked and Off starts checked. An Untouched command starts checked
        // and has to stay so.
        list->mnuOutstanding->setChecked(c.outstanding != Outstanding::On);
        list->FormShow();
        ASSERT_EQ(list->windowTitle(), QStringLiteral("列表〖筛选〗"));
    }
    if (*c.filterDialog)
        openFilterDialog(c.filterDialog);
    window->close();
    ASSERT_TRUE(window->isHidden());
    calls.clear();

    // The same pointer must come back: the hidden window is used again and no second one is
    // created, which would also log "create".
    EXPECT_EQ(run(c), window);
    EXPECT_EQ(calls, expectedReuse(c));
    EXPECT_TRUE(window->isVisible());
    if (!list)
        return;
    if (*c.dataset) {
        EXPECT_FALSE(list->mnuFilter->isChecked());
        // One comparison covers three cases: On went from unchecked to checked, Off from checked
        // to unchecked, and Untouched stayed checked. Only Off ends unchecked.
        EXPECT_EQ(list->mnuOutstanding->isChecked(), c.outstanding != Outstanding::Off);
        EXPECT_EQ(list->windowTitle(), QStringLiteral("列表"));
    } else {
        // Windows without a filter keep their marks: nothing is reset.
        EXPECT_TRUE(list->mnuFilter->isChecked());
    }
}

TEST_P(EveryCommand, ShowsAVisibleWindowAgainInFront)
{
    const Command &c = GetParam();
    if (!isList(c))
        GTEST_SKIP() << "no list window";
    QWidget *window = run(c);
    // A minimized window still counts as visible to Qt, so this takes the path for visible windows
    // and not the one for hidden ones.
    window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(window->isMinimized());
    calls.clear();

    EXPECT_EQ(run(c), window);
    EXPECT_TRUE(window->isVisible());
    if (c.reuse == Reuse::Report) {
        // Report windows are only shown: neither restored nor refreshed.
        EXPECT_TRUE(window->isMinimized());
        EXPECT_EQ(calls, QStringList { QStringLiteral("check") });
    } else {
        EXPECT_FALSE(window->isMinimized());
        // Restoring and showing could each trigger FormShow. The list must get it once, and after
        // its data steps.
        EXPECT_EQ(calls.count(QStringLiteral("FormShow")), 1) << calls.join(", ").toStdString();
        EXPECT_EQ(calls.last(), QStringLiteral("FormShow"));
    }
}

// Copied into a vector because the parameter generator needs a container of values with known
// type.
std::vector<Command> allCommands()
{
    return { shell::commands().begin(), shell::commands().end() };
}

// Tests are named after the action of the command, so a failure names the menu entry concerned.
INSTANTIATE_TEST_SUITE_P(Table, EveryCommand, ::testing::ValuesIn(allCommands()),
    [](const ::testing::TestParamInfo<Command> &info) {
        return info.param.actionName().toStdString();
    });

// Single commands told out in full, with the reuse step or reset that fails.
struct NamedCase
{
    // One command with its exact log written out by hand. EveryCommand derives its expectation
    // from the table and would accept a wrong row; these cases would not.
    const char *handler;
    const char *failing; // "refresh", "close", "reset" or ""
    QStringList calls; // of the second run, the window being hidden
    Outstanding outstanding; // what the command does to mnuOutstanding
};

class NamedCommand : public CommandsFixture, public ::testing::WithParamInterface<NamedCase>
{
};

TEST_P(NamedCommand, RunsItsStepsInOrder)
{
    const NamedCase &row = GetParam();
    const Command *c = shell::findCommand(text(row.handler));
    ASSERT_NE(c, nullptr);
    QWidget *window = run(*c);
    auto *list = dynamic_cast<TestList *>(window);
    TestFilter *filter = *c->filterDialog ? openFilterDialog(c->filterDialog) : nullptr;
    // The sales history window is itself the filter dialog, so it takes the place of a separate
    // one when the reset is to fail.
    if (auto *entry = dynamic_cast<TestFilter *>(window))
        filter = entry;
    const QString failing = QLatin1String(row.failing);
    // A "reset" row needs a command with a filter dialog or the sales history, since filter is
    // null otherwise. The other failures are set on the list.
    if (failing == QLatin1String("reset"))
        filter->failing = true;
    else if (list)
        list->failing = failing;
    if (list) {
        list->mnuFilter->setChecked(true);
        list->mnuOutstanding->setChecked(row.outstanding != Outstanding::On);
    }
    window->close();
    calls.clear();

    EXPECT_EQ(run(*c), window);
    EXPECT_EQ(calls, row.calls);
    // Even when a step threw, the window has to end up visible.
    EXPECT_TRUE(window->isVisible());
    if (list) {
        EXPECT_EQ(list->mnuOutstanding->isChecked(), row.outstanding != Outstanding::Off);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, NamedCommand,
    ::testing::Values(NamedCase { "mnuJobsClick", "",
                          { "check", "reset frmJobsFilter", "filter tblJob Completed = false",
                              "filtered tblJob 1", "FormShow" },
                          Outstanding::On },
        NamedCase { "mnuTimeSheetsClick", "",
            { "check", "reset frmTimeSheetsFilter", "filter tblTimeSht InvoiceNo = null",
                "filtered tblTimeSht 1", "FormShow" },
            Outstanding::On },
        NamedCase { "mnuARInvoicesClick", "",
            { "check", "reset frmARInvoicesFilter", "filtered tblARInv 0", "FormShow" },
            Outstanding::Off },
        NamedCase { "mnuVendorsClick", "",
            { "check", "refresh tblVendor", "reset frmVendorsFilter", "filtered tblVendor 0",
                "FormShow" },
            Outstanding::Untouched },
        NamedCase { "mnuProxyInvTotalsClick", "",
            { "check", "close qryIBalance", "open qryIBalance", "reset frmCustomerInvTotalsFilter",
                "filtered qryIBalance 0", "FormShow" },
            Outstanding::Untouched },
        NamedCase { "mnuBankBookClick", "", { "check", "SetDefaultBankID", "FormShow" },
            Outstanding::Untouched },
        // Errors while reusing are ignored: the list shows its previous data.
        NamedCase { "mnuCustomersClick", "refresh",
            { "check", "refresh tblCustomer", "reset frmCustomersFilter", "filtered tblCustomer 0",
                "FormShow" },
            Outstanding::Untouched },
        // A query that cannot be closed is not reopened.
        NamedCase { "mnuInvTotalsClick", "close",
            { "check", "close qryIBalance", "reset frmInvTotalsFilter", "filtered qryIBalance 0",
                "FormShow" },
            Outstanding::Untouched },
        NamedCase { "mnuUNARInvoicesClick", "reset",
            { "check", "reset frmUNARInvoicesFilter", "filtered tblARInv 0", "FormShow" },
            Outstanding::Off },
        NamedCase { "mnuSalesHistoryClick", "reset", { "check", "reset frmSalesHistoryFilter" },
            Outstanding::Untouched }),
    [](const ::testing::TestParamInfo<NamedCase> &info) {
        // A row with a failure gets a longer test name, for example
        // "mnuCustomersClick_fails_refresh"; one without keeps the plain handler name.
        return std::string(info.param.handler) + (*info.param.failing ? "_fails_" : "")
            + info.param.failing;
    });

TEST(CommandTable, RightsAreTheBooleanFieldsOfUsers)
{
    QStringList fields;
    for (const store::FieldDef &field : store::Schema::company().tableOrThrow("Users").fields) {
        if (field.type == store::FieldType::Boolean)
            fields << field.name;
    }
    QStringList rights;
    for (const Command &c : shell::commands())
        rights << text(c.right);
    // Both lists are sorted and compared whole, so a right without a command, a command without a
    // right and a right used twice would each make them differ.
    fields.sort();
    rights.sort();
    EXPECT_EQ(rights, fields);
    EXPECT_EQ(rights.size(), 55);
}

TEST(CommandTable, NamesAreUniqueAndFilterDialogsFollowTheirLists)
{
    QSet<QString> handlers, forms;
    // The loop takes references into the table because findCommand's result is compared by address
    // below; a copy would have another address.
    for (const Command &c : shell::commands()) {
        SCOPED_TRACE(c.handler);
        // Names are compared in lower case, since handlers are looked up without regard to case:
        // two that differ only in case would hide each other.
        EXPECT_FALSE(handlers.contains(text(c.handler).toLower()));
        EXPECT_FALSE(forms.contains(text(c.formName).toLower()));
        handlers << text(c.handler).toLower();
        forms << text(c.formName).toLower();
        // The upper-case name must find this very row and not just an equal one.
        EXPECT_EQ(shell::findCommand(text(c.handler).toUpper()), &c);

        // Both are given or neither: the reset of a filter dialog and the dataset's filter are
        // handled together when a window is reused.
        EXPECT_EQ(*c.dataset != 0, *c.filterDialog != 0) << "a filter goes with its dataset";
        // The account tree shares the flat account list's filter dialog.
        if (*c.filterDialog && text(c.formName) != QLatin1String("frmGLAccountsTree")) {
            EXPECT_EQ(
                text(c.filterDialog).compare(text(c.formName) + "Filter", Qt::CaseInsensitive), 0);
        }
        // A filter text is given exactly where the command turns the outstanding mark on, the one
        // case in which it is applied.
        EXPECT_EQ(c.outstanding == Outstanding::On, *c.filterText != 0);
        // Tables are refreshed in place, while queries are closed and opened again. The prefix of
        // the dataset name has to agree with the way chosen.
        if (c.reuse == Reuse::Refresh) {
            EXPECT_TRUE(text(c.dataset).startsWith("tbl"));
        }
        if (c.reuse == Reuse::Requery) {
            EXPECT_TRUE(text(c.dataset).startsWith("qry"));
        }
    }
}

TEST(CommandTable, OnlyTheseDescriptionsServeTwoRights)
{
    QMap<QString, int> uses;
    // Commands without a description are left out, or they would count as many uses of one empty
    // text.
    for (const Command &c : shell::commands()) {
        if (*c.description)
            ++uses[text(c.description)];
    }
    QStringList shared;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        EXPECT_LE(it.value(), 2);
        if (it.value() == 2)
            shared << it.key();
    }
    shared.sort();
    QStringList expected { "收款单", "退货单据", "历史记录", "库存汇总" };
    // Sorted by the same rule as shared, so the order in which the Chinese texts are written above
    // does not matter.
    expected.sort();
    EXPECT_EQ(shared, expected);
}

TEST(CommandTable, EveryNavigatorCaptionHasItsTile)
{
    QSet<QString> tiled;
    for (const shell::NavigatorTile &tile : shell::navigatorTiles()) {
        const Command *c = shell::findCommand(text(tile.handler));
        ASSERT_NE(c, nullptr) << tile.handler;
        EXPECT_NE(*c->navigator, 0) << tile.handler;
        tiled << text(tile.handler);
    }
    // Completes the check in the other direction: a tile needs a command with a navigator caption,
    // and a command has a tile exactly when it has such a caption.
    for (const Command &c : shell::commands())
        EXPECT_EQ(*c.navigator != 0, tiled.contains(text(c.handler))) << c.handler;
}

// The menus as the main window gets them.
class CommandMenus : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        menus = shell::createModuleMenus(&owner);
    }

    // A missing entry is reported here with its name, but null is still returned. Callers that go
    // on to use the result in several steps check it first.
    QAction *entry(const char *name) const
    {
        QAction *action = owner.findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // Relies on an entry being a child of the menu it sits in, which is how the tests learn the
    // menu of an action.
    static QMenu *menuOf(const QAction *action) { return qobject_cast<QMenu *>(action->parent()); }

    QWidget owner;
    QList<QMenu *> menus;
};

TEST_F(CommandMenus, ModuleMenusComeInOrderWithTheirHelpContexts)
{
    QStringList names;
    QList<int> contexts;
    for (QMenu *menu : menus) {
        names << menu->objectName();
        contexts << shell::menuHelpContext(menu);
    }
    EXPECT_EQ(names,
        QStringList({ "mnuGeneral", "mnuAP", "mnuAR", "mnuGL", "mnuInventory", "mnuSalesAnalysis",
            "mnuTimeBilling", "mnuCRM" }));
    EXPECT_EQ(contexts, QList<int>({ 400, 100, 200, 300, 700, 0, 600, 0 }));
    EXPECT_EQ(menus[0]->title(), QStringLiteral("基本资料(&N)"));
    // Index 6 is mnuTimeBilling. It is built with all its entries and then hidden, so its commands
    // remain reachable by name.
    EXPECT_FALSE(menus[6]->menuAction()->isVisible()) << "工作计划 is a hidden menu";
    EXPECT_TRUE(menus[7]->menuAction()->isVisible());
}

TEST_F(CommandMenus, F1OnAnEntryOpensItsHelpTopic)
{
    struct Row
    {
        const char *entry;
        int context;
    };
    // An entry without a topic takes its menu's.
    const Row rows[] = { { "mnuVendors", 110 }, { "mnuYourCompany", 410 }, { "mnuDepartment", 400 },
        { "mnuARInvoicesPAY", 200 }, { "mnuTaskTypes", 640 }, { "mnuJobs", 610 },
        { "mnuProxyInvTotals", 0 }, { "mnuSalesHistory", 0 }, { "mnuReceipts", 720 },
        { "mnuEmployees", 630 } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.entry);
        QAction *action = entry(row.entry);
        ASSERT_NE(action, nullptr);
        QMenu *menu = menuOf(action);
        // The help context depends on the highlighted entry, so it is set here as the mouse or the
        // arrow keys would set it.
        menu->setActiveAction(action);
        EXPECT_EQ(shell::menuHelpContext(menu), row.context);
    }

    // F1 itself: with no help file the box names the topic.
    QAction *vendors = entry("mnuVendors");
    QMenu *menu = menuOf(vendors);
    menu->setActiveAction(vendors);
    testsupport::MessageScript script;
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers at once and not through the event queue, so the message can be read on
    // the next line.
    QCoreApplication::sendEvent(menu, &f1);
    EXPECT_TRUE(script.lastMessage().text.contains(QStringLiteral("110")));
}

TEST_F(CommandMenus, EntriesSitInTheirSubmenus)
{
    struct Row
    {
        const char *entry;
        const char *menu;
    };
    const Row rows[] = { { "mnuCustomers", "代理分销" }, { "mnuARReports", "代理分销" },
        { "mnuBuyers", "零售POS(&S)" }, { "mnuARPOSReports", "零售POS(&S)" },
        { "mnuTaskTypes", "其他(&O)" }, { "mnuJobs", "工作计划(&T)" },
        { "mnuVendors", "应付账款(&P)" }, { "mnuProxySales", "客户管理(&M)" } };
    for (const Row &row : rows) {
        if (QAction *action = entry(row.entry)) {
            EXPECT_EQ(menuOf(action)->title(), text(row.menu)) << row.entry;
        }
    }
    // Hidden entries are still created and can be found by name; the table's order below lists
    // them too.
    EXPECT_FALSE(entry("mnuBankBook")->isVisible());
    EXPECT_FALSE(entry("mnuImport")->isVisible());
    EXPECT_TRUE(entry("mnuSecurity")->isVisible());
    EXPECT_EQ(entry("mnuVendors")->text(), QStringLiteral("供应商(&V)"));
    EXPECT_EQ(menuOf(entry("mnuTBCustomers"))->actions().first(), entry("mnuTBCustomers"));
}

// Entries by object name, separators as "-", a submenu as ">" and its title with its entries
// indented below it.
QStringList layoutOf(const QMenu *menu, const QString &indent = {})
{
    // Walks the menu depth first. A submenu adds its title and then its own lines with two more
    // blanks in front, so a separator inside a submenu reads "  -" and one at the top "-".
    QStringList lines;
    for (const QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            lines << indent + QLatin1Char('-');
        } else if (a->menu()) {
            lines << indent + QLatin1Char('>') + a->menu()->title();
            lines << layoutOf(a->menu(), indent + QStringLiteral("  "));
        } else {
            lines << indent + a->objectName();
        }
    }
    return lines;
}

TEST_F(CommandMenus, EntriesComeInTheTableOrderBetweenSeparators)
{
    struct Row
    {
        // Index into menus, in the order checked by ModuleMenusComeInOrderWithTheirHelpContexts: 0
        // is mnuGeneral, 2 is mnuAR and 6 is mnuTimeBilling.
        int menu;
        QStringList layout;
    };
    const Row rows[] = {
        { 0,
            { "mnuYourCompany", "-", "mnuItemTypes", "mnuItems", "mnuWarehouses", "mnuDepartment",
                "mnuEmployees", "mnuSalesmen", "-", "mnuBanks", "mnuBankBook", "mnuCurrencies",
                "mnuTaxes", "-", "mnuPackRepair", "mnuImport", "mnuSecurity" } },
        // The retail reports entry is an extra with no command; the separator still finds it.
        { 2,
            { ">代理分销", "  mnuCustomerTypes", "  mnuCustomers", "  -", "  mnuARInvoices",
                "  mnuPayments", "  mnuARInvoicesPAY", "  -", "  mnuARReports", ">零售POS(&S)",
                "  mnuBuyerTypes", "  mnuBuyers", "  -", "  mnuARInvoicesPOS", "  mnuPaymentsPOS",
                "  mnuARInvoicesPOSPAY", "  -", "  mnuARPOSReports" } },
        // The second customers entry goes first; the reports follow the 其他 submenu.
        { 6,
            { "mnuTBCustomers", "mnuJobs", "mnuTimeSheets", ">其他(&O)", "  mnuTaskTypes", "-",
                "mnuTBReports" } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(menus[row.menu]->objectName().toStdString());
        EXPECT_EQ(layoutOf(menus[row.menu]), row.layout);
    }
}

TEST_F(CommandMenus, EntriesRunTheirCommandsWithTheInstalledCheck)
{
    // Menu entries take no check of their own and use the one installed here. It logs the right's
    // name, so the test sees which command an entry is bound to.
    shell::setCheckSecurity([](const QString &right, const QString &) {
        calls << QStringLiteral("check ") + right;
        return true;
    });
    // The second customers entry has its own object name but runs the ordinary customers command:
    // the right is Customers and the window frmCustomers.
    entry("mnuTBCustomers")->trigger();
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls[0], QStringLiteral("check Customers"));
    EXPECT_EQ(calls[1], QStringLiteral("create frmCustomers"));

    calls.clear();
    entry("mnuARPOSReports")->trigger();
    EXPECT_TRUE(calls.isEmpty()) << "bound to nothing";

    // Started by handler name, in any case of letters. The result tells whether the name belongs
    // to the module commands, so false lets the main window handle its own.
    EXPECT_TRUE(shell::runCommand(u"MNUVENDORSCLICK"));
    EXPECT_EQ(calls.first(), QStringLiteral("check Vendors"));
    EXPECT_FALSE(shell::runCommand(u"mnuExitClick")) << "the main window's own";
}

TEST_F(CommandMenus, CommandsOfModulesNotBuiltAreDisabled)
{
    core::registry().clear();
    const core::Registration vendors = core::registry().registerWindow(
        QStringLiteral("frmVendors"), [] { return new TestList(QStringLiteral("frmVendors")); });
    // The entries are enabled or disabled when this is called. After a later registration it has
    // to be called again, as below.
    shell::updateCommandActions(&owner);

    EXPECT_TRUE(entry("mnuVendors")->isEnabled());
    EXPECT_NE(entry("mnuVendors")->toolTip(), shell::notAvailableText());
    // mnuTBCustomers is included because it shares its command with another entry; both depend on
    // the same window being registered.
    for (const char *name : { "mnuAPInvoices", "mnuTBCustomers", "mnuPackRepair" }) {
        EXPECT_FALSE(entry(name)->isEnabled()) << name;
        EXPECT_EQ(entry(name)->toolTip(), QStringLiteral("该模块尚未提供")) << name;
    }

    registerWindow(*shell::findCommand(u"mnuAPInvoicesClick"));
    shell::updateCommandActions(&owner);
    EXPECT_TRUE(entry("mnuAPInvoices")->isEnabled());

    // Run anyway (from a navigator tile): the right first, then the notice, and nothing opens.
    testsupport::MessageScript script;
    EXPECT_EQ(run(*shell::findCommand(u"mnuChequesClick")), nullptr);
    // The log holds the rights check and no "create", so a user without the right is refused
    // before hearing whether the module exists.
    EXPECT_EQ(calls, QStringList { QStringLiteral("check") });
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("该模块尚未提供"));
    // The factory registered in this test does not add its window to owned_, so TearDown would not
    // free one made by it. If none was made, find gives null and the delete does nothing.
    delete ui::formRegistry().find(u"frmVendors");
}

} // namespace
