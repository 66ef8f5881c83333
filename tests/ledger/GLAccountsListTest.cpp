// The account list: its filter and find dialogs, sorting, the commands that open it at an
// account, and the drill commands to the totals and history windows through the registry.
#include "GLAccountFixture.h"
#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLAccountForm.h"
#include "ledger/GLAccountsFilterForm.h"
#include "ledger/GLAccountsFindForm.h"
#include "ledger/GLAccountsForm.h"
#include "ledger/GLAccountsTreeForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/FormRegistry.h"
#include "ui/ListForm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::MessageScript;

// Holds a chart of five accounts and a module context with the account windows registered. Tests
// open the list directly or through that context, drive its dialogs with a MessageScript, and read
// the result from the window's own table.
class GLAccountsListTest : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        // In number order the ids run 1, 4, 2, 3, 5. Accounts 4100 and 5100 are suspended, and
        // type 3 has one account in each state, so filters on type and on state can be told apart.
        addAccounts({ { 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 },
            { 2, QStringLiteral("4010"), QStringLiteral("产品销售收入"), 3 },
            { 3, QStringLiteral("4100"), QStringLiteral("服务收入"), 3, {}, true },
            { 4, QStringLiteral("2100"), QStringLiteral("应付帐款"), 2 },
            { 5, QStringLiteral("5100"), QStringLiteral("租金"), 4, {}, true } });
        context.setCompanySource([this] { return db(); });
        ledger::registerAccountWindows(context);
    }
    void TearDown() override
    {
        // The registrations go before the base teardown deletes the windows, because the company
        // source they rely on calls db().
        context.withdrawRegistrations();
        GLAccountFixture::TearDown();
    }

    // A member rather than a local of the test, so it outlives the windows, which the base
    // teardown deletes.
    core::ModuleContext context;

    ledger::TfrmGLAccounts *openList()
    {
        // No owner is kept here; the base teardown deletes the window through the form registry.
        auto *list = new ledger::TfrmGLAccounts(db());
        list->show();
        return list;
    }
    // Walks the window's own table, so the result shows its filter and sort order. The walk leaves
    // the table past its last row, so currentNumber() needs a new positioning afterwards.
    static QStringList numbers(ledger::GLAccountsWindow *window)
    {
        QStringList out;
        store::Table *t = window->tblGLAccnt;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("GLAccount"))->asString();
        return out;
    }
    static QString currentNumber(ledger::GLAccountsWindow *window)
    {
        return window->tblGLAccnt->fieldByName(QStringLiteral("GLAccount"))->asString();
    }
    // The filter dialog, worked as a user does: a type item (-1: none), a suspended choice
    // ("是", "否", "全部" as the button names end: Yes, No, All) and the button to press.
    static MessageScript::DialogAction filterAnswer(
        int typeItem, const char *suspended, const char *button)
    {
        // Captures by value because the action runs after this function has returned. The two char
        // pointers are copied as pointers, so callers must pass text that lives on, such as
        // literals.
        return [=](QDialog &d) {
            auto &f = dynamic_cast<ledger::TfrmGLAccountsFilter &>(d);
            f.cboAccountType->setCurrentIndex(typeItem);
            // Builds the object name from the choice: "No" gives optSuspendedNo. The button's
            // caption plays no part.
            f.findChild<QRadioButton *>(QStringLiteral("optSuspended") + QLatin1String(suspended))
                ->setChecked(true);
            f.findChild<QPushButton *>(QLatin1String(button))->click();
        };
    }
};

TEST_F(GLAccountsListTest, FilterShowsOneTypeAndSuspendedStateAndSaysSo)
{
    ledger::TfrmGLAccounts *list = openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("会计科目"));
    {
        MessageScript script;
        // Item 2 is 收入, type 3, in this dialog, whereas item 2 of the picker's box stands for type
        // 4. Type 3 holds 4010 and 4100; the second is suspended, so 4010 alone remains.
        script.dialog(filterAnswer(2, "No", "btnOK")); // 收入, 否
        list->btnFilter->trigger();
    }
    EXPECT_EQ(numbers(list), (QStringList { "4010" }));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("会计科目〖筛选〗"));
    EXPECT_TRUE(list->mnuFilter->isChecked());
    {
        // The dialog shows the list's criteria; Reset and OK take the filter off.
        MessageScript script;
        // Opened from the menu this time, the dialog must come up with what the toolbar button's
        // run had set. Reset by itself only clears the choices; OK then applies them to the list.
        script.dialog([](QDialog &d) {
            auto &f = dynamic_cast<ledger::TfrmGLAccountsFilter &>(d);
            EXPECT_EQ(f.cboAccountType->currentText(), QStringLiteral("收入"));
            EXPECT_TRUE(f.optSuspendedNo->isChecked());
            f.btnReset->click();
            f.btnOK->click();
        });
        list->mnuFilter->trigger();
    }
    EXPECT_EQ(numbers(list).size(), 5);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("会计科目"));
    EXPECT_FALSE(list->mnuFilter->isChecked());
}

TEST_F(GLAccountsListTest, FilterCancelKeepsTheWindowAsItWas)
{
    ledger::TfrmGLAccounts *list = openList();
    {
        MessageScript script;
        // No type and suspended only, which leaves 4100 and 5100 from two different types.
        script.dialog(filterAnswer(-1, "Yes", "btnOK"));
        list->btnFilter->trigger();
    }
    EXPECT_EQ(numbers(list), (QStringList { "4100", "5100" }));
    {
        MessageScript script;
        script.dialog(filterAnswer(0, "All", "btnCancel"));
        list->btnFilter->trigger();
    }
    EXPECT_EQ(numbers(list), (QStringList { "4100", "5100" }));
    // The dialog is one shared instance that stays alive between uses. Cancel therefore has to put
    // its controls back too, or the next opening would show 资产 and All while the list still ran on
    // the earlier criteria.
    ledger::TfrmGLAccountsFilter *dialog = ledger::TfrmGLAccountsFilter::instance();
    EXPECT_EQ(dialog->cboAccountType->currentIndex(), -1);
    EXPECT_TRUE(dialog->optSuspendedYes->isChecked());
}

// List and tree are filtered through the same dialog class, so this checks that the criteria reach
// the window that asked and no other: the tree shrinks to 1001 while the list keeps its five rows,
// its title and its plain SELECT.
TEST_F(GLAccountsListTest, TheTreesFilterLeavesTheListAlone)
{
    ledger::TfrmGLAccounts *list = openList();
    auto *tree = new ledger::TfrmGLAccountsTree(db());
    tree->show();
    {
        MessageScript script;
        script.dialog(filterAnswer(0, "All", "btnOK")); // 资产
        tree->btnFilter->trigger();
    }
    EXPECT_EQ(numbers(tree), (QStringList { "1001" }));
    EXPECT_EQ(tree->windowTitle(), QStringLiteral("会计科目〖筛选〗"));
    EXPECT_EQ(numbers(list).size(), 5);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("会计科目"));
    EXPECT_EQ(list->printSql().first(), QStringLiteral("SELECT GLAccnt.* FROM GLAccnt"));
}

TEST_F(GLAccountsListTest, FindLocatesByNumberOrNameInTheCallingWindow)
{
    ledger::TfrmGLAccounts *list = openList();
    MessageScript script;
    // The script is captured by reference because the action reads its messages while the dialog
    // is still open.
    script.dialog([&](QDialog &d) {
        auto &find = dynamic_cast<ledger::TfrmGLAccountsFind &>(d);
        EXPECT_EQ(find.callerName(), QStringLiteral("frmGLAccounts"));
        QTest::keyClicks(find.editAccount, QStringLiteral("9999"));
        find.btnOK->click();
        // An unknown number keeps the dialog open with the focus back in the number box, so the
        // user can correct it; the rest of this action relies on that for its second try.
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("科目编号 '9999' 未找到"));
        EXPECT_TRUE(find.isVisible());
        EXPECT_EQ(find.focusWidget(), find.editAccount);

        find.editAccount->clear();
        QTest::keyClicks(find.editAccount, QStringLiteral("2100"));
        // Typing a complete number selects the matching name, and the second half of the test goes
        // the other way, from name to number.
        EXPECT_EQ(find.cboAccount->currentText(), QStringLiteral("应付帐款"));
        find.btnOK->click();
    });
    list->btnFind->trigger();
    EXPECT_EQ(currentNumber(list), QStringLiteral("2100"));

    script.dialog([](QDialog &d) {
        auto &find = dynamic_cast<ledger::TfrmGLAccountsFind &>(d);
        EXPECT_TRUE(find.editAccount->text().isEmpty()) << "cleared when it closed";
        const int item = find.cboAccount->findText(QStringLiteral("服务收入"));
        find.cboAccount->setCurrentIndex(item);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the test sends it by hand. That signal is what fills in the number.
        emit find.cboAccount->activated(item);
        EXPECT_EQ(find.editAccount->text(), QStringLiteral("4100"));
        find.btnOK->click();
    });
    list->mnuFind->trigger();
    EXPECT_EQ(currentNumber(list), QStringLiteral("4100"));
}

// The chart's first account may have the key 0: the find dialog finds it by number.
TEST_F(GLAccountsListTest, FindLocatesAccountZero)
{
    addAccount({ 0, QStringLiteral("1000"), QStringLiteral("库存现金"), 1 });
    ledger::TfrmGLAccounts *list = openList();
    // Account 1000 sorts first, where the list would stand anyway. Starting from the last row
    // makes sure that the find moved it there.
    list->tblGLAccnt->last();
    MessageScript script;
    script.dialog([&](QDialog &d) {
        auto &find = dynamic_cast<ledger::TfrmGLAccountsFind &>(d);
        QTest::keyClicks(find.editAccount, QStringLiteral("1000"));
        EXPECT_EQ(find.cboAccount->currentText(), QStringLiteral("库存现金"));
        find.btnOK->click();
        EXPECT_FALSE(find.isVisible());
    });
    list->btnFind->trigger();
    EXPECT_EQ(currentNumber(list), QStringLiteral("1000"));
    // No message at all means that the key 0 was taken as an account and not as the sign of a
    // failed lookup.
    EXPECT_EQ(script.messages().size(), 0u);
}

// An account that exists but is filtered out is a different failure from an unknown number: the
// dialog knows 4010 and reports it by name, and the list stays on 1001.
TEST_F(GLAccountsListTest, FindSaysSoWhenTheWindowDoesNotShowTheAccount)
{
    ledger::TfrmGLAccounts *list = openList();
    ledger::AccountFilter assets;
    assets.accountType = 1;
    list->applyFilter(assets);
    MessageScript script;
    script.dialog([&](QDialog &d) {
        auto &find = dynamic_cast<ledger::TfrmGLAccountsFind &>(d);
        QTest::keyClicks(find.editAccount, QStringLiteral("4010"));
        find.btnOK->click();
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("'产品销售收入' not found"));
        EXPECT_TRUE(find.isVisible());
    });
    list->btnFind->trigger();
    EXPECT_EQ(currentNumber(list), QStringLiteral("1001"));
}

TEST_F(GLAccountsListTest, SortsByNumberOrName)
{
    ledger::TfrmGLAccounts *list = openList();
    // Leaves the first row, so that recNo() being 1 after the sort shows that sorting goes back to
    // the top.
    list->tblGLAccnt->last();
    list->mnuSortName->trigger();
    EXPECT_TRUE(list->mnuSortName->isChecked());
    EXPECT_FALSE(list->mnuSortNumber->isChecked());
    EXPECT_EQ(list->tblGLAccnt->indexName(), QStringLiteral("AccountName1"));
    EXPECT_EQ(list->tblGLAccnt->recNo(), 1);
    // The order ignores the case of ASCII letters, and the rowid settles ties, so accounts with
    // equal names print in a fixed order.
    EXPECT_EQ(list->printSql().last(),
        QStringLiteral("ORDER BY AccountName COLLATE NOCASE, GLAccnt.rowid"));
    list->mnuSortNumber->trigger();
    EXPECT_EQ(currentNumber(list), QStringLiteral("1001"));
}

TEST_F(GLAccountsListTest, EditOnAnEmptyListStartsANewAccount)
{
    // The rows go before the list opens, so it starts without a current record. Edit then has
    // nothing to load and puts the editor's table into Insert state.
    db()->exec(QStringLiteral("DELETE FROM GLAccnt"));
    ledger::TfrmGLAccounts *list = openList();
    list->btnEdit->trigger();
    auto *editor = ui::formRegistry().find<ledger::TfrmGLAccount>(u"frmGLAccount");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->tblGLAccnt->state(), store::DatasetState::Insert);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("新会计科目"));
}

TEST_F(GLAccountsListTest, OpeningAtAnAccountResetsTheFilterAndLocates)
{
    ledger::TfrmGLAccounts *list = openList();
    ledger::AccountFilter assets;
    assets.accountType = 1;
    // Account 4 has type 2 and is hidden by this filter, so it can be located only once the filter
    // is off.
    list->applyFilter(assets);
    list->showMinimized();

    // The window already open is returned and restored from its minimized state; no second list is
    // created.
    EXPECT_EQ(ledger::openGLAccountsAt(&context, 4), list);
    EXPECT_FALSE(list->isMinimized());
    EXPECT_FALSE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("会计科目"));
    EXPECT_EQ(currentNumber(list), QStringLiteral("2100"));
    // The shared filter dialog has to be reset along with the list, or it would still offer the
    // old type at its next opening.
    EXPECT_EQ(ledger::TfrmGLAccountsFilter::instance()->criteria(), ledger::AccountFilter());

    // An id that does not exist is no error: the list goes to its first row.
    ledger::openGLAccountsAt(&context, 77);
    EXPECT_EQ(currentNumber(list), QStringLiteral("1001"));
}

TEST_F(GLAccountsListTest, OpeningAtAnAccountChecksTheRight)
{
    QStringList asked;
    // Refuses each request and notes what was asked. The expected list has a single pair, so the
    // right is checked exactly once, and the refusal comes before a window is made.
    context.setCheckSecurity([&](const QString &right, const QString &description) {
        asked << right << description;
        return false;
    });
    EXPECT_EQ(ledger::openGLAccountsAt(&context, 1), nullptr);
    EXPECT_EQ(asked, (QStringList { "GLAccounts", "科目" }));
    EXPECT_EQ(ui::formRegistry().find(u"frmGLAccounts"), nullptr);
}

// A stand-in for the totals and history windows, which live elsewhere.
class ProbeWindow : public ui::ListForm, public core::ListWindow, public ledger::AccountLocator
{
public:
    // Takes the form name as a parameter so that one class can play both windows. Each interface
    // call is written to calls as text, which lets a test compare the whole sequence at once.
    explicit ProbeWindow(const QString &name)
        : ui::ListForm(name)
    {
        // The history command looks for an action of this name to tick. As a child of the window
        // it can be found by findChild(), which marked() uses as well.
        auto *mark = new QAction(this);
        mark->setObjectName(QStringLiteral("mnuFilter"));
        mark->setCheckable(true);
    }
    void FormShow() override { calls << QStringLiteral("FormShow"); }
    void refreshDataset(const QString &name) override
    {
        calls << QStringLiteral("refresh ") + name;
    }
    void closeDataset(const QString &name) override { calls << QStringLiteral("close ") + name; }
    void openDataset(const QString &name) override { calls << QStringLiteral("open ") + name; }
    void setDatasetFilter(const QString &name, const QString &text) override
    {
        calls << QStringLiteral("filter ") + name + QLatin1Char(' ') + text;
    }
    void setDatasetFiltered(const QString &name, bool on) override
    {
        calls << QStringLiteral("filtered ") + name
                + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
    }
    bool locateAccount(qint64 id) override
    {
        // Reports success for each id, so the commands are tested without account rows behind the
        // probe.
        calls << QStringLiteral("locate %1").arg(id);
        return true;
    }
    // Shown by the program: FormShow, as every list does.
    void formShown() override { FormShow(); }
    bool marked() const { return findChild<QAction *>(QStringLiteral("mnuFilter"))->isChecked(); }
    // The calls in the order they came, written like "filter tblGLHist (GLAccountID = 2)" or
    // "locate 4".
    QStringList calls;
};

class ProbeFilter : public ui::Dialog, public core::FilterDialog, public ledger::AccountFilterDialog
{
public:
    ProbeFilter()
        : ui::Dialog(QStringLiteral("frmGLHistoryFilter"))
    { }
    // Writes a value of its own, so a test can tell a dialog that was reset last (-1) from one
    // that was not touched (0) and one that was given an account.
    void btnResetClick() override { account = -1; }
    void SetGLAccountID(std::optional<qint64> id) override { account = id; }
    std::optional<qint64> account = 0;
};

TEST_F(GLAccountsListTest, DrillCommandsWaitForTheirWindows)
{
    ledger::TfrmGLAccounts *list = openList();
    list->locateAccount(4);
    // The fixture registers neither the totals nor the history window, so both commands must
    // answer with a message. Each round has its own script, so the second command cannot pass on
    // the first one's message.
    for (QAction *command : { list->mnuTotals, list->mnuHistory }) {
        MessageScript script;
        command->trigger();
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("该模块尚未提供"));
    }
}

TEST_F(GLAccountsListTest, TotalsOpenAtTheAccountAndRunTheirQueryAgain)
{
    // Registers a function that makes the window, not the window itself; the probe comes into
    // being when the command first asks for it.
    context.registerWindow(QStringLiteral("frmGLBalances"),
        [] { return new ProbeWindow(QStringLiteral("frmGLBalances")); });
    ledger::TfrmGLAccounts *list = openList();
    list->locateAccount(4);
    list->mnuTotals->trigger();
    auto *totals = ui::formRegistry().find<ProbeWindow>(u"frmGLBalances");
    ASSERT_NE(totals, nullptr);
    EXPECT_TRUE(totals->isVisible());
    // On first opening there is no close or open. The filter is switched off before the window
    // shows, so that account 4 cannot be hidden, and locating comes last, on the rows then listed.
    EXPECT_EQ(totals->calls, (QStringList { "filtered qryGLAccnt off", "FormShow", "locate 4" }));

    // Clearing the record separates the second run. The window now exists, so its query is closed
    // and opened first to pick up changed figures; the other steps are the same as before.
    totals->calls.clear();
    list->mnuTotals->trigger();
    EXPECT_EQ(totals->calls,
        (QStringList { "close qryGLAccnt", "open qryGLAccnt", "filtered qryGLAccnt off", "FormShow",
            "locate 4" }));
}

TEST_F(GLAccountsListTest, HistoryOpensFilteredToTheAccount)
{
    context.registerWindow(QStringLiteral("frmGLHistory"),
        [] { return new ProbeWindow(QStringLiteral("frmGLHistory")); });
    // The history filter dialog is a registered window too. The command hands it the account, so
    // that it agrees with the filter set on the history.
    context.registerWindow(QStringLiteral("frmGLHistoryFilter"), [] { return new ProbeFilter; });
    ledger::TfrmGLAccounts *list = openList();
    list->locateAccount(2);
    list->mnuHistory->trigger();
    auto *history = ui::formRegistry().find<ProbeWindow>(u"frmGLHistory");
    ASSERT_NE(history, nullptr);
    // The condition is set and switched on before the refresh, and the window shows after that, so
    // it comes up with the rows of account 2 already selected.
    EXPECT_EQ(history->calls,
        (QStringList { "filter tblGLHist (GLAccountID = 2)", "filtered tblGLHist on",
            "refresh tblGLHist", "FormShow" }));
    EXPECT_TRUE(history->marked());
    // Ending at 2 instead of -1 means that no reset came after the account was handed over.
    EXPECT_EQ(ui::formRegistry().find<ProbeFilter>(u"frmGLHistoryFilter")->account, 2);
}

} // namespace
