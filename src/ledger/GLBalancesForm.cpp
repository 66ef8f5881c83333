/*
 * Shows ledger totals in a grid, one row per account and year, and works out the twelve period
 * figures of each row as it is calculated. The constructor builds menus and grid, adds the
 * calculated fields and hooks fillPeriodFigures to the query; the hook asks mode() which menu item
 * is checked, so a change of mode needs no new SQL, just a refresh. Printing passes the mode, the
 * SQL lines and the active filter to a TrptGLBalances, which runs its own query but uses the same
 * field helpers, so grid and paper follow the same arithmetic.
 */
#include "ledger/GLBalancesForm.h"

#include "ledger/GLBalancesReport.h"
#include "ledger/LedgerPeriods.h"
#include "report/PreviewWindow.h"
#include "store/Query.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace ledger {

namespace {

    QAction *action(QObject *parent, const char *name, const QString &text)
    {
        auto *a = new QAction(text, parent);
        a->setObjectName(QLatin1String(name));
        return a;
    }

    // Keeps an empty field apart from a stored 0.00: null becomes nullopt, so periodFigures can
    // tell a missing amount from a zero one.
    std::optional<Money> moneyOf(const store::Field *field)
    {
        if (field->isNull())
            return std::nullopt;
        return field->asMoney();
    }

    // Built on the first call and then shared by the form's constructor and totalsSql. Both
    // orderings end in A.GLYear, which keeps the years of one account in sequence; the alias "A"
    // must match the one the select and the orderings use.
    const AccountYearSql &totalsText()
    {
        static const AccountYearSql sql {
            accountYearSelect(QStringLiteral("GLActual"), QStringLiteral("A")),
            QStringLiteral("ORDER BY G.GLAccount, A.GLYear"),
            QStringLiteral("ORDER BY G.AccountName, A.GLYear"),
            QStringLiteral("A"),
        };
        return sql;
    }

} // namespace

// Runs once per calculated row. It collects the twelve stored amounts, lets the account type and
// the mode decide between net change and balance, and writes the results to Period1 to Period12.
// Those fields must exist already, so addPeriodFields has to come first.
void fillPeriodFigures(store::Dataset &ds, TotalsMode mode)
{
    PeriodAmounts amounts;
    // Periods count from 1 and the arrays from 0: period 12 sits in amounts[11].
    for (int n = 1; n <= periodsPerYear; ++n)
        amounts[n - 1] = moneyOf(ds.fieldByName(amountField(n)));
    const bool net
        = showsNetChange(mode, ds.fieldByName(QStringLiteral("AccountType"))->asInteger());
    const PeriodAmounts figures
        = periodFigures(net, moneyOf(ds.fieldByName(QStringLiteral("OpeningBal"))), amounts);
    for (int n = 1; n <= periodsPerYear; ++n) {
        store::Field *period = ds.fieldByName(QStringLiteral("Period%1").arg(n));
        // An absent figure clears its field, so the cell stays empty instead of showing 0.00.
        if (figures[n - 1])
            period->setAsMoney(*figures[n - 1]);
        else
            period->clear();
    }
}

// The names made here are the ones fillPeriodFigures, the grid columns and the printed columns
// look up, so a change of name has to be made in all of them.
void addPeriodFields(store::Dataset &ds)
{
    for (int n = 1; n <= periodsPerYear; ++n)
        ds.addCalcField(QStringLiteral("Period%1").arg(n), store::FieldType::Currency);
}

QStringList totalsSql(bool byName)
{
    return totalsText().lines(byName);
}

// The order matters: buildWindow creates the mode actions that mode() reads, and the Period fields
// have to be there before the hook first writes to them. finishWindow comes last, when fields,
// hook and widgets are complete.
TfrmGLBalances::TfrmGLBalances(store::DatabasePtr db, QWidget *parent)
    : AccountYearList(QStringLiteral("frmGLBalances"), std::move(db), totalsText(), parent)
{
    setCaptionBase(QStringLiteral("总账汇总"));
    buildWindow();
    addPeriodFields(*qryGLAccnt);
    // Capturing this rather than a mode value makes each calculation use the item checked at that
    // moment.
    qryGLAccnt->hooks.calcFields = [this](store::Dataset &ds) { fillPeriodFigures(ds, mode()); };
    finishWindow();
}

TfrmGLBalances::~TfrmGLBalances() = default;

// Uses actions, buttons and the grid that the AccountYearList constructor has already made, and
// adds this form's own. The connections come at the end, once each action they name exists.
void TfrmGLBalances::buildWindow()
{
    QList<ui::GridColumn> columns {
        ui::GridColumn(QStringLiteral("GLAccount"), QStringLiteral("会计科目"), 70),
        ui::GridColumn(QStringLiteral("AccountName"), QStringLiteral("科目名称"), 140),
        ui::GridColumn(QStringLiteral("GLYear"), QStringLiteral("会计年度"), 60),
        ui::GridColumn(QStringLiteral("OpeningBal"), QStringLiteral("期初余额"), 100,
            QString::fromLatin1(amountFormat)),
    };
    for (int n = 1; n <= periodsPerYear; ++n) {
        columns << ui::GridColumn(QStringLiteral("Period%1").arg(n),
            QStringLiteral("会计期间%1月").arg(n), 100, QString::fromLatin1(amountFormat));
    }
    DBGrid1->setColumns(columns);

    mnuAuto = action(this, "mnuAuto", QStringLiteral("自动(余额或净变化)(&A)"));
    mnuBalance = action(this, "mnuBalance", QStringLiteral("余额(&B)"));
    mnuNetChange = action(this, "mnuNetChange", QStringLiteral("净变(&N)"));
    // A QActionGroup is exclusive by default, so checking one of the three items unchecks the
    // other two. mode() relies on this when it tests them one after the other.
    auto *modeGroup = new QActionGroup(this);
    for (QAction *a : { mnuAuto, mnuBalance, mnuNetChange }) {
        a->setCheckable(true);
        modeGroup->addAction(a);
    }
    mnuAuto->setChecked(true);
    mnuBudget = action(this, "mnuBudget", QStringLiteral("预算(&B)"));
    mnuHistory = action(this, "mnuHistory", QStringLiteral("历史记录(&H)"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuGLTotalsHelp = action(this, "mnuGLTotalsHelp", QStringLiteral("总账汇总 帮助 (&H)"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(mnuPrint);
    file->addSeparator();
    file->addAction(mnuExit);
    QMenu *records = MainMenu1->addMenu(QStringLiteral("记录(&R)"));
    records->addAction(mnuFind);
    QMenu *view = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    view->addAction(mnuFilter);
    QMenu *sort = view->addMenu(QStringLiteral("排序(&S)"));
    sort->addActions({ mnuSortAccountno, mnuSortName });
    QMenu *data = view->addMenu(QStringLiteral("数据(&D)"));
    data->addActions({ mnuAuto, mnuBalance, mnuNetChange });
    view->addSeparator();
    view->addActions({ mnuBudget, mnuHistory });
    view->addSeparator();
    view->addAction(mnuRefresh);
    MainMenu1->addMenu(QStringLiteral("帮助(&H)"))->addAction(mnuGLTotalsHelp);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({ btnFind, btnFilter });
    setSizeRestorePanel(ToolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    popHistory = action(PopupMenu1, "popHistory", QStringLiteral("历史记录"));
    popBudget = action(PopupMenu1, "popBudget", QStringLiteral("预算"));
    popBudget->setVisible(false);
    PopupMenu1->addActions({ popHistory, popBudget });
    layOutList(MainMenu1, ToolBar1, DBGrid1, PopupMenu1);
    resize(1000, 420);

    // Pairs each action with its handler, so that a menu item and its popup twin run the same
    // method. A new command needs its action created above and a row here.
    const struct
    {
        QAction *action;
        void (TfrmGLBalances::*handler)();
    } commands[] = {
        { mnuPrint, &TfrmGLBalances::mnuPrintClick },
        { mnuBudget, &TfrmGLBalances::mnuBudgetClick },
        { popBudget, &TfrmGLBalances::mnuBudgetClick },
        { mnuHistory, &TfrmGLBalances::mnuHistoryClick },
        { popHistory, &TfrmGLBalances::mnuHistoryClick },
        { mnuGLTotalsHelp, &TfrmGLBalances::mnuGLTotalsHelpClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // item is captured by value because the loop variable is gone by the time the user picks a
    // mode.
    for (QAction *item : { mnuAuto, mnuBalance, mnuNetChange })
        ui::connectHandler(item, &QAction::triggered, this, [this, item] { setMode(item); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::guarded([this] { mnuHistoryClick(); }); });
}

// Auto is the fallback: it is returned whenever neither of the other two items is checked, so it
// needs no test of its own.
TotalsMode TfrmGLBalances::mode() const
{
    if (mnuNetChange->isChecked())
        return TotalsMode::NetChange;
    if (mnuBalance->isChecked())
        return TotalsMode::Balance;
    return TotalsMode::Auto;
}

AccountYearFilter *TfrmGLBalances::filterDialog()
{
    return TfrmGLBalancesFilter::instance();
}

// The item is checked before the refresh because the recalculated rows read the mode from the
// menu. setChecked does not emit triggered, so this does not call itself again.
void TfrmGLBalances::setMode(QAction *item)
{
    item->setChecked(true);
    mnuRefreshClick();
}

void TfrmGLBalances::mnuHistoryClick()
{
    openAccountHistory(context(), currentAccountId());
}

void TfrmGLBalances::mnuBudgetClick()
{
    openAccountBudget(context(), currentAccountId());
}

// Prepares the whole report first and previews it afterwards. The pages are held by a shared
// pointer declared outside the block, so they outlive the report and its query, which are
// destroyed where the block ends.
void TfrmGLBalances::mnuPrintClick()
{
    std::shared_ptr<report::PreparedReport> pages;
    {
        // Lives as long as the inner block, so it is gone before the preview opens.
        ui::Hourglass hourglass;
        // The filter counts only while the filter item is checked; otherwise an empty TotalsFilter
        // is passed, which adds no WHERE clause. sqlLines() gives the report the list's own
        // statement.
        TrptGLBalances rpt(database(), totalsModeWord(mode()), sqlLines(),
            mnuFilter->isChecked() ? totalsFilter() : TotalsFilter {});
        rpt.prepare();
        pages = rpt.pages();
    }
    report::preview(pages);
}

void TfrmGLBalances::mnuGLTotalsHelpClick()
{
    ui::HelpBox::show(QStringLiteral("frmGLBalancesHelp"), QStringLiteral("总帐汇总 帮助"),
        QStringLiteral("显示汇总帐目历史记录。"));
}

TfrmGLBalancesFilter::TfrmGLBalancesFilter(QWidget *parent)
    : AccountYearFilter(
        QStringLiteral("frmGLBalancesFilter"), QStringLiteral("科目汇总 筛选"), parent)
{ }

// The first call creates the dialog and later calls get the registered one back. The key is the
// same name the constructor hands to its base; keep the two alike.
TfrmGLBalancesFilter *TfrmGLBalancesFilter::instance()
{
    return ui::formRegistry().findOrCreate<TfrmGLBalancesFilter>(
        u"frmGLBalancesFilter", [] { return new TfrmGLBalancesFilter; });
}

} // namespace ledger
