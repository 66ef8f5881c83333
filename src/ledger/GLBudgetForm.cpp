/*
 * Builds the budget list window and carries out its commands. The constructor opens a second table
 * on GLBudget and then adds menus, tool bar and popup around the grid and query that come from the
 * base class. The query feeds the grid and tells every command which account and year it works on,
 * while the table is there for removing a record. New and edit each hand the current row to an
 * editor of its own, totals, history and print pass the account or the list's SQL on, and a delete
 * ends by running the query again.
 */
#include "ledger/GLBudgetForm.h"

#include "core/WindowCommands.h"
#include "ledger/GLBalancesReport.h"
#include "ledger/GLBudgetAccountForm.h"
#include "ledger/GLBudgetReport.h"
#include "ledger/LedgerPeriods.h"
#include "report/PreviewWindow.h"
#include "store/Query.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace ledger {

namespace {

    // The parent owns the action, so nothing here deletes it. The object name is the handle by
    // which the action can be found from outside.
    QAction *action(QObject *parent, const char *name, const QString &text)
    {
        auto *a = new QAction(text, parent);
        a->setObjectName(QLatin1String(name));
        return a;
    }

} // namespace

const AccountYearSql &budgetSqlText()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Both orders have the year as second key, which keeps the budget years of one
    // account together whichever way the list is sorted.
    static const AccountYearSql sql {
        accountYearSelect(QStringLiteral("GLBudget"), QStringLiteral("B")),
        QStringLiteral("ORDER BY G.GLAccount, B.GLYear"),
        QStringLiteral("ORDER BY G.AccountName, B.GLYear"),
        QStringLiteral("B"),
    };
    return sql;
}

// `db` is moved into the base class, so the body has to ask database() for the connection.
// buildWindow() places actions it does not create itself, such as mnuPrint and mnuFind, so these
// must exist by the time it runs.
TfrmGLBudget::TfrmGLBudget(store::DatabasePtr db, QWidget *parent)
    : AccountYearList(QStringLiteral("frmGLBudget"), std::move(db), budgetSqlText(), parent)
{
    setCaptionBase(QStringLiteral("预算"));
    setFilterMark(QStringLiteral(" (筛选)"));
    tblGLBudget = new store::Table(database(), QStringLiteral("GLBudget"), this);
    tblGLBudget->setObjectName(QStringLiteral("tblGLBudget"));
    tblGLBudget->open();
    buildWindow();
    finishWindow();
}

TfrmGLBudget::~TfrmGLBudget() = default;

void TfrmGLBudget::buildWindow()
{
    const QString format = QString::fromLatin1(amountFormat);
    QList<ui::GridColumn> columns {
        ui::GridColumn(QStringLiteral("GLAccount"), QStringLiteral("科目编号"), 70),
        ui::GridColumn(QStringLiteral("AccountName"), QStringLiteral("科目名称"), 140),
        ui::GridColumn(QStringLiteral("GLYear"), QStringLiteral("会计年度"), 60),
        ui::GridColumn(QStringLiteral("OpeningBal"), QStringLiteral("期初余额"), 100, format),
    };
    // The loop starts at 1 because the opening balance already has its column above. The amount
    // columns therefore stand in period order, whatever the query's own field order is.
    for (int n = 1; n <= periodsPerYear; ++n) {
        columns << ui::GridColumn(
            amountField(n), QStringLiteral("会计期间%1月").arg(n), 100, format);
    }
    DBGrid1->setColumns(columns);

    mnuNew = action(this, "mnuNew", QStringLiteral("新建(&N)"));
    mnuEdit = action(this, "mnuEdit", QStringLiteral("编辑(&E)"));
    mnuDelete = action(this, "mnuDelete", QStringLiteral("删除(&D)"));
    mnuTotals = action(this, "mnuTotals", QStringLiteral("汇总(&T)"));
    mnuHistory = action(this, "mnuHistory", QStringLiteral("历史记录(&H)"));
    mnuGLBudgetHelp = action(this, "mnuGLBudgetHelp", QStringLiteral("预算 帮助(&H)"));
    btnNew = action(this, "btnNew", QStringLiteral("新建(&N)"));
    btnEdit = action(this, "btnEdit", QStringLiteral("编辑(&E)"));
    btnDelete = action(this, "btnDelete", QStringLiteral("删除(&D)"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(mnuPrint);
    file->addSeparator();
    file->addAction(mnuExit);
    QMenu *records = MainMenu1->addMenu(QStringLiteral("记录(&R)"));
    records->addActions({ mnuNew, mnuEdit, mnuDelete });
    records->addSeparator();
    records->addAction(mnuFind);
    QMenu *view = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    view->addAction(mnuFilter);
    QMenu *sort = view->addMenu(QStringLiteral("排序(&S)"));
    sort->addActions({ mnuSortAccountno, mnuSortName });
    view->addSeparator();
    view->addActions({ mnuTotals, mnuHistory });
    view->addSeparator();
    view->addAction(mnuRefresh);
    MainMenu1->addMenu(QStringLiteral("帮助(&H)"))->addAction(mnuGLBudgetHelp);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({ btnNew, btnEdit, btnDelete });
    ToolBar1->addSeparator();
    ToolBar1->addActions({ btnFind, btnFilter });
    setSizeRestorePanel(ToolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    popNew = action(PopupMenu1, "popNew", QStringLiteral("新建"));
    popEdit = action(PopupMenu1, "popEdit", QStringLiteral("编辑"));
    popDelete = action(PopupMenu1, "popDelete", QStringLiteral("删除"));
    popTotals = action(PopupMenu1, "popTotals", QStringLiteral("汇总"));
    popHistory = action(PopupMenu1, "popHistory", QStringLiteral("历史记录"));
    PopupMenu1->addActions({ popNew, popEdit, popDelete });
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ popTotals, popHistory });
    layOutList(MainMenu1, ToolBar1, DBGrid1, PopupMenu1);
    resize(1000, 420);

    // New and edit are connected through lambdas because their methods return the editor. They do
    // not fit the table below, whose handlers are methods returning void.
    for (QAction *a : { mnuNew, btnNew, popNew })
        ui::connectHandler(a, &QAction::triggered, this, [this] { mnuNewClick(); });
    for (QAction *a : { mnuEdit, btnEdit, popEdit })
        ui::connectHandler(a, &QAction::triggered, this, [this] { mnuEditClick(); });
    // One entry for each menu, button or popup action, so the actions of one command share a
    // handler. A new command of type void() needs just a line here.
    const struct
    {
        QAction *action;
        void (TfrmGLBudget::*handler)();
    } commands[] = {
        { mnuDelete, &TfrmGLBudget::mnuDeleteClick },
        { btnDelete, &TfrmGLBudget::mnuDeleteClick },
        { popDelete, &TfrmGLBudget::mnuDeleteClick },
        { mnuTotals, &TfrmGLBudget::mnuTotalsClick },
        { popTotals, &TfrmGLBudget::mnuTotalsClick },
        { mnuHistory, &TfrmGLBudget::mnuHistoryClick },
        { popHistory, &TfrmGLBudget::mnuHistoryClick },
        { mnuPrint, &TfrmGLBudget::mnuPrintClick },
        { mnuGLBudgetHelp, &TfrmGLBudget::mnuGLBudgetHelpClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // This is a plain connect, so the lambda wraps the call in ui::guarded itself.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::guarded([this] { mnuEditClick(); }); });
}

AccountYearFilter *TfrmGLBudget::filterDialog()
{
    return TfrmGLBudgetFilter::instance();
}

// The editor frees itself when it is closed, so the bare `new` has no matching delete here.
// Without a current account NewRecord gets an empty optional and starts a budget with no account
// chosen.
TfrmGLBudgetAccount *TfrmGLBudget::mnuNewClick()
{
    ui::Hourglass hourglass;
    return core::showPrepared(new TfrmGLBudgetAccount(database(), context()),
        [this](TfrmGLBudgetAccount &editor) { editor.NewRecord(currentAccountId()); });
}

TfrmGLBudgetAccount *TfrmGLBudget::mnuEditClick()
{
    // An account without a budget is listed once with a null year, and there is no record to edit
    // for it. That case, like a closed or empty query, falls through to mnuNewClick(), so a double
    // click on such a row starts a new budget for the account.
    const std::optional<qint64> account = currentAccountId();
    const store::Field *year = qryGLAccnt->isOpen() && !qryGLAccnt->isEmpty()
        ? qryGLAccnt->fieldByName(QStringLiteral("GLYear"))
        : nullptr;
    if (!account || !year || year->isNull())
        return mnuNewClick();
    ui::Hourglass hourglass;
    // Account and year are copied out of the row first. The lambda below refers to these locals,
    // so it may be used just while this call is running.
    const qint64 accountId = *account;
    const int glYear = year->asInteger();
    return core::showPrepared(new TfrmGLBudgetAccount(database(), context()),
        [&](TfrmGLBudgetAccount &editor) { editor.EditRecord(accountId, glYear); });
}

void TfrmGLBudget::mnuDeleteClick()
{
    // A null year marks an account with no budget, so there is nothing to delete.
    if (qryGLAccnt->isEmpty() || qryGLAccnt->fieldByName(QStringLiteral("GLYear"))->isNull())
        return;
    const auto text = [this](const char *name) {
        return qryGLAccnt->fieldByName(QLatin1String(name))->asString();
    };
    const std::optional<qint64> account = currentAccountId();
    const int year = qryGLAccnt->fieldByName(QStringLiteral("GLYear"))->asInteger();
    // This places tblGLBudget on the very record that deleteRecord() removes further down. When
    // the record is no longer there the command ends without asking.
    if (!account || !tblGLBudget->locate(QStringLiteral("GLAccountID;GLYear"), { *account, year }))
        return;
    const ui::Button answer
        = ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Question,
            QStringLiteral("删除 ") + text("GLYear") + QStringLiteral(" 预算对于 ")
                + QStringLiteral("'") + text("GLAccount") + QStringLiteral(": ")
                + text("AccountName") + QStringLiteral("'") + QStringLiteral("?"))
                                .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                .withDefault(ui::Button::Ok));
    if (answer != ui::Button::Ok)
        return;
    // The record goes before the list is read again, so that the new result no longer contains it.
    // The pair (account, year) is then gone too and reopenAt() falls back to the account: with
    // budgets for 1997 and 1998, deleting 1998 lands on the 1997 row, and deleting that one as
    // well lands on the account's row with the empty year.
    tblGLBudget->deleteRecord();
    tblGLBudget->flush();
    reopenAt(*account, year);
}

void TfrmGLBudget::reopenAt(qint64 accountId, int year)
{
    qryGLAccnt->close();
    qryGLAccnt->open();
    // The chain stops at the first locate that succeeds, so first() runs when neither the budget
    // row nor the account is in the new result, for example because a filter excludes it.
    if (!qryGLAccnt->locate(QStringLiteral("GLAccountID;GLYear"), { accountId, year })
        && !qryGLAccnt->locate(QStringLiteral("GLAccountID"), { accountId }))
        qryGLAccnt->first();
}

void TfrmGLBudget::mnuTotalsClick()
{
    openAccountTotals(context(), currentAccountId());
}

void TfrmGLBudget::mnuHistoryClick()
{
    openAccountHistory(context(), currentAccountId());
}

void TfrmGLBudget::mnuPrintClick()
{
    // Declared outside the block because the pages must outlive both the hourglass and the report
    // object. The preview then opens with the normal cursor.
    std::shared_ptr<report::PreparedReport> pages;
    {
        ui::Hourglass hourglass;
        // The filter counts only while its menu item is checked. Otherwise an empty TotalsFilter
        // goes to the report, which prints the list unnarrowed.
        TrptGLBudget rpt(
            database(), sqlLines(), mnuFilter->isChecked() ? totalsFilter() : TotalsFilter {});
        rpt.prepare();
        pages = rpt.pages();
    }
    report::preview(pages);
}

void TfrmGLBudget::mnuGLBudgetHelpClick()
{
    ui::HelpBox::show(QStringLiteral("frmGLBudgetHelp"), QStringLiteral("预算 帮助"),
        QStringLiteral("预算：显示预算记录。"));
}

TfrmGLBudgetFilter::TfrmGLBudgetFilter(QWidget *parent)
    : AccountYearFilter(QStringLiteral("frmGLBudgetFilter"), QStringLiteral("预算筛选"), parent)
{ }

// The name looked up has to match the one the constructor gives the base class.
TfrmGLBudgetFilter *TfrmGLBudgetFilter::instance()
{
    return ui::formRegistry().findOrCreate<TfrmGLBudgetFilter>(
        u"frmGLBudgetFilter", [] { return new TfrmGLBudgetFilter; });
}

} // namespace ledger
