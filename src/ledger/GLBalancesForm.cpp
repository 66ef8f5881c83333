#include "ledger/GLBalancesForm.h"

#include "core/PostingPeriod.h"
#include "core/WindowCommands.h"
#include "ledger/GLAccountsFindForm.h"
#include "ledger/GLBalancesReport.h"
#include "ledger/LedgerPeriods.h"
#include "report/PreviewWindow.h"
#include "store/Query.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>
namespace ledger {

namespace {

    const QString kSelect = QStringLiteral(
        "SELECT G.GLAccountID, G.GLAccount, G.AccountName, G.AccountType, A.* FROM GLAccnt G LEFT "
        "OUTER JOIN GLActual A ON G.GLAccountID = A.GLAccountID");
    const QString kOrderNumber = QStringLiteral("ORDER BY G.GLAccount, A.GLYear");
    const QString kOrderName = QStringLiteral("ORDER BY G.AccountName, A.GLYear");
    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

    QAction *action(QObject *parent, const char *name, const QString &text)
    {
        auto *a = new QAction(text, parent);
        a->setObjectName(QLatin1String(name));
        return a;
    }

    std::optional<Money> moneyOf(const store::Field *field)
    {
        if (field->isNull())
            return std::nullopt;
        return field->asMoney();
    }

} // namespace

void fillPeriodFigures(store::Dataset &ds, TotalsMode mode)
{
    PeriodAmounts amounts;
    for (int n = 1; n <= periodsPerYear; ++n)
        amounts[n - 1] = moneyOf(ds.fieldByName(amountField(n)));
    const bool net
        = showsNetChange(mode, ds.fieldByName(QStringLiteral("AccountType"))->asInteger());
    const PeriodAmounts figures
        = periodFigures(net, moneyOf(ds.fieldByName(QStringLiteral("OpeningBal"))), amounts);
    for (int n = 1; n <= periodsPerYear; ++n) {
        store::Field *period = ds.fieldByName(QStringLiteral("Period%1").arg(n));
        if (figures[n - 1])
            period->setAsMoney(*figures[n - 1]);
        else
            period->clear();
    }
}

void addPeriodFields(store::Dataset &ds)
{
    for (int n = 1; n <= periodsPerYear; ++n)
        ds.addCalcField(QStringLiteral("Period%1").arg(n), store::FieldType::Currency);
}

QStringList totalsSql(bool byName)
{
    return { kSelect, byName ? kOrderName : kOrderNumber };
}

TfrmGLBalances::TfrmGLBalances(store::DatabasePtr db, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmGLBalances"), parent)
    , db_(std::move(db))
{
    setCaptionBase(QStringLiteral("总账汇总"));
    qryGLAccnt = new store::Query(db_, this);
    qryGLAccnt->setObjectName(QStringLiteral("qryGLAccnt"));
    qryGLAccnt->setSql(ledger::totalsSql(false));
    dsGLAccnt = new ui::DataSource(qryGLAccnt, this);
    dsGLAccnt->setObjectName(QStringLiteral("dsGLAccnt"));
    buildWindow();
    ledger::addPeriodFields(*qryGLAccnt);
    qryGLAccnt->hooks.calcFields
        = [this](store::Dataset &ds) { ledger::fillPeriodFigures(ds, mode()); };
    qryGLAccnt->open();
    scaleListWindow(DBGrid1);
    // Thirteen amount columns: the list takes the screen's width.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().width(), height());
}

TfrmGLBalances::~TfrmGLBalances() = default;

void TfrmGLBalances::buildWindow()
{
    QList<ui::GridColumn> columns {
        ui::GridColumn(QStringLiteral("GLAccount"), QStringLiteral("会计科目"), 70),
        ui::GridColumn(QStringLiteral("AccountName"), QStringLiteral("科目名称"), 140),
        ui::GridColumn(QStringLiteral("GLYear"), QStringLiteral("会计年度"), 60),
        ui::GridColumn(
            QStringLiteral("OpeningBal"), QStringLiteral("期初余额"), 100, kAmountFormat),
    };
    for (int n = 1; n <= ledger::periodsPerYear; ++n) {
        columns << ui::GridColumn(QStringLiteral("Period%1").arg(n),
            QStringLiteral("会计期间%1月").arg(n), 100, kAmountFormat);
    }
    DBGrid1 = new ui::DbGrid(dsGLAccnt, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns(columns);
    DBGrid1->setReadOnly(true);
    setListGrid(DBGrid1);

    mnuPrint = action(this, "mnuPrint", QStringLiteral("打印(&P)..."));
    mnuExit = action(this, "mnuExit", QStringLiteral("退出(&X)"));
    mnuFind = action(this, "mnuFind", QStringLiteral("查询(&F)..."));
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFilter = action(this, "mnuFilter", QStringLiteral("筛选(&F)..."));
    mnuFilter->setCheckable(true);
    mnuSortAccountno = action(this, "mnuSortAccountno", QStringLiteral("编号(&A)"));
    mnuSortName = action(this, "mnuSortName", QStringLiteral("名称(&N)"));
    mnuAuto = action(this, "mnuAuto", QStringLiteral("自动(余额或净变化)(&A)"));
    mnuBalance = action(this, "mnuBalance", QStringLiteral("余额(&B)"));
    mnuNetChange = action(this, "mnuNetChange", QStringLiteral("净变(&N)"));
    auto *sortGroup = new QActionGroup(this);
    for (QAction *a : { mnuSortAccountno, mnuSortName }) {
        a->setCheckable(true);
        sortGroup->addAction(a);
    }
    mnuSortAccountno->setChecked(true);
    auto *modeGroup = new QActionGroup(this);
    for (QAction *a : { mnuAuto, mnuBalance, mnuNetChange }) {
        a->setCheckable(true);
        modeGroup->addAction(a);
    }
    mnuAuto->setChecked(true);
    mnuBudget = action(this, "mnuBudget", QStringLiteral("预算(&B)"));
    mnuHistory = action(this, "mnuHistory", QStringLiteral("历史记录(&H)"));
    mnuRefresh = action(this, "mnuRefresh", QStringLiteral("刷新(&R)"));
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

    btnFind = action(this, "btnFind", QStringLiteral("查询(&I)"));
    btnFilter = action(this, "btnFilter", QStringLiteral("筛选(&T)"));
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

    const struct
    {
        QAction *action;
        void (TfrmGLBalances::*handler)();
    } commands[] = {
        { mnuPrint, &TfrmGLBalances::mnuPrintClick },
        { mnuFind, &TfrmGLBalances::mnuFindClick },
        { btnFind, &TfrmGLBalances::mnuFindClick },
        { btnFilter, &TfrmGLBalances::mnuFilterClick },
        { mnuSortAccountno, &TfrmGLBalances::mnuSortAccountnoClick },
        { mnuSortName, &TfrmGLBalances::mnuSortNameClick },
        { mnuBudget, &TfrmGLBalances::mnuBudgetClick },
        { popBudget, &TfrmGLBalances::mnuBudgetClick },
        { mnuHistory, &TfrmGLBalances::mnuHistoryClick },
        { popHistory, &TfrmGLBalances::mnuHistoryClick },
        { mnuRefresh, &TfrmGLBalances::mnuRefreshClick },
        { mnuGLTotalsHelp, &TfrmGLBalances::mnuGLTotalsHelpClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    for (QAction *item : { mnuAuto, mnuBalance, mnuNetChange })
        ui::connectHandler(item, &QAction::triggered, this, [this, item] { setMode(item); });
    // The mark says whether a filter applies, not what the click made of it.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        mnuFilter->setChecked(!filter_.isEmpty() && qryGLAccnt->filtered());
        mnuFilterClick();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::guarded([this] { mnuHistoryClick(); }); });
}

ledger::TotalsMode TfrmGLBalances::mode() const
{
    if (mnuNetChange->isChecked())
        return ledger::TotalsMode::NetChange;
    if (mnuBalance->isChecked())
        return ledger::TotalsMode::Balance;
    return ledger::TotalsMode::Auto;
}

void TfrmGLBalances::FormShow()
{
    qryGLAccnt->first();
    setFiltered(mnuFilter->isChecked());
}

void TfrmGLBalances::checkName(const QString &name) const
{
    if (name.compare(QLatin1String("qryGLAccnt"), Qt::CaseInsensitive) != 0)
        throw std::logic_error("frmGLBalances has no dataset " + name.toStdString());
}

void TfrmGLBalances::refreshDataset(const QString &name)
{
    checkName(name);
    qryGLAccnt->refresh();
}

void TfrmGLBalances::closeDataset(const QString &name)
{
    checkName(name);
    qryGLAccnt->close();
}

void TfrmGLBalances::openDataset(const QString &name)
{
    checkName(name);
    qryGLAccnt->open();
}

void TfrmGLBalances::setDatasetFiltered(const QString &name, bool filtered)
{
    checkName(name);
    if (!filtered)
        filter_ = {};
    applyCondition();
}

void TfrmGLBalances::applyCondition()
{
    const ledger::BoundCondition condition = ledger::totalsCondition(filter_);
    qryGLAccnt->setFilterWhere(condition.where, condition.values);
    qryGLAccnt->setFiltered(!condition.where.isEmpty());
}

void TfrmGLBalances::applyFilter(const ledger::TotalsFilter &filter)
{
    filter_ = filter;
    mnuFilter->setChecked(!filter.isEmpty());
    applyCondition();
    qryGLAccnt->close();
    qryGLAccnt->open();
    FormShow();
}

qint64 TfrmGLBalances::currentAccountId() const
{
    if (!qryGLAccnt->isOpen() || qryGLAccnt->isEmpty())
        return 0;
    return qryGLAccnt->fieldByName(QStringLiteral("GLAccountID"))->asLargeInt();
}

bool TfrmGLBalances::locateAccount(qint64 accountId)
{
    return qryGLAccnt->locate(QStringLiteral("GLAccountID"), { accountId });
}

void TfrmGLBalances::setOrder(const QString &orderLine)
{
    ui::Hourglass hourglass;
    qryGLAccnt->close();
    qryGLAccnt->setSqlLine(1, orderLine);
    applyCondition();
    qryGLAccnt->open();
}

void TfrmGLBalances::mnuSortAccountnoClick()
{
    mnuSortAccountno->setChecked(true);
    setOrder(kOrderNumber);
}

void TfrmGLBalances::mnuSortNameClick()
{
    mnuSortName->setChecked(true);
    setOrder(kOrderName);
}

void TfrmGLBalances::setMode(QAction *item)
{
    item->setChecked(true);
    mnuRefreshClick();
}

void TfrmGLBalances::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    const bool hadRow = qryGLAccnt->isOpen() && !qryGLAccnt->isEmpty();
    const QVariant account
        = hadRow ? qryGLAccnt->fieldByName(QStringLiteral("GLAccountID"))->value() : QVariant();
    const QVariant year
        = hadRow ? qryGLAccnt->fieldByName(QStringLiteral("GLYear"))->value() : QVariant();
    qryGLAccnt->close();
    qryGLAccnt->open();
    if (!hadRow)
        return;
    if (year.isNull())
        qryGLAccnt->locate(QStringLiteral("GLAccountID"), { account });
    else
        qryGLAccnt->locate(QStringLiteral("GLAccountID;GLYear"), { account, year });
}

void TfrmGLBalances::mnuHistoryClick()
{
    ledger::openAccountHistory(currentAccountId());
}

void TfrmGLBalances::mnuBudgetClick()
{
    ledger::openAccountBudget(currentAccountId());
}

void TfrmGLBalances::mnuFindClick()
{
    TfrmGLAccountsFind *dialog = TfrmGLAccountsFind::instance(db_);
    dialog->setCallerName(objectName());
    dialog->execute();
}

void TfrmGLBalances::mnuFilterClick()
{
    TfrmGLBalancesFilter *dialog = TfrmGLBalancesFilter::instance();
    dialog->setTarget(this);
    dialog->setFiscalYear(core::PeriodSettings::read(*db_).fiscalYear);
    dialog->execute();
}

void TfrmGLBalances::mnuPrintClick()
{
    std::shared_ptr<report::PreparedReport> pages;
    {
        ui::Hourglass hourglass;
        TrptGLBalances rpt(db_, ledger::totalsModeWord(mode()), qryGLAccnt->sql(),
            mnuFilter->isChecked() ? filter_ : ledger::TotalsFilter {});
        rpt.prepare();
        pages = rpt.pages();
    }
    report::preview(pages);
}

void TfrmGLBalances::mnuGLTotalsHelpClick()
{
    TfrmGLBalancesHelp help;
    help.execute();
}

// Filter -----------------------------------------------------------------------------------------

namespace {
    const QString kAllYears = QStringLiteral("<全部>");
}

TfrmGLBalancesFilter::TfrmGLBalancesFilter(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmGLBalancesFilter"), parent)
{
    setWindowTitle(QStringLiteral("科目汇总 筛选"));
    cboAccountType = new QComboBox(this);
    cboAccountType->setObjectName(QStringLiteral("cboAccountType"));
    cboAccountType->addItems({ QStringLiteral("资产"), QStringLiteral("负债"),
        QStringLiteral("收入"), QStringLiteral("费用"), QStringLiteral("未分配利润") });
    cboAccountType->setCurrentIndex(-1);
    cboAccountType->installEventFilter(this);
    editYear = new QLineEdit(kAllYears, this);
    editYear->setObjectName(QStringLiteral("editYear"));
    UpDownYear = new QSpinBox(this);
    UpDownYear->setObjectName(QStringLiteral("UpDownYear"));
    UpDownYear->setRange(0, 2050);
    UpDownYear->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDownYear->setFixedWidth(20);
    chkYearAll = new QCheckBox(QStringLiteral("全部"), this);
    chkYearAll->setObjectName(QStringLiteral("chkYearAll"));
    chkYearAll->setChecked(true);

    QPushButton *btnReset = ui::resetButton(this, &TfrmGLBalancesFilter::btnResetClick);
    btnReset->setAutoDefault(false);
    QPushButton *btnOK = ui::okButton(this, &TfrmGLBalancesFilter::btnOKClick);
    QPushButton *btnCancel = ui::cancelButton(this, &TfrmGLBalancesFilter::btnCancelClick);
    btnCancel->setAutoDefault(false);
    ui::connectHandler(
        chkYearAll, &QCheckBox::clicked, this, &TfrmGLBalancesFilter::chkYearAllClick);
    connect(UpDownYear, &QSpinBox::valueChanged, this,
        [this](int value) { ui::guarded([&] { UpDownYearClick(value); }); });

    auto *year = new QHBoxLayout;
    year->addWidget(editYear);
    year->addWidget(UpDownYear);
    year->addWidget(chkYearAll);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("类型:"), cboAccountType);
    fields->addRow(QStringLiteral("年度:"), year);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ui::buttonRow({ btnReset }, { btnOK, btnCancel }));
    resize(320, 130);
}

TfrmGLBalancesFilter *TfrmGLBalancesFilter::instance()
{
    return ui::formRegistry().findOrCreate<TfrmGLBalancesFilter>(
        u"frmGLBalancesFilter", [] { return new TfrmGLBalancesFilter; });
}

void TfrmGLBalancesFilter::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    if (editYear->text().isEmpty())
        editYear->setText(kAllYears);
    savedType_ = cboAccountType->currentIndex();
    savedAll_ = chkYearAll->isChecked();
    savedYear_ = editYear->text();
}

bool TfrmGLBalancesFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboAccountType && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cboAccountType->setCurrentIndex(-1);
        return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

ledger::TotalsFilter TfrmGLBalancesFilter::criteria() const
{
    ledger::TotalsFilter filter;
    if (cboAccountType->currentIndex() >= 0)
        filter.accountType = cboAccountType->currentIndex() + 1;
    if (!chkYearAll->isChecked()) {
        filter.year = ledger::wholeNumber(editYear->text());
        if (!filter.year)
            throw ui::UserError(
                QStringLiteral("年度 '") + editYear->text() + QStringLiteral("' 不是有效的整数"));
    }
    return filter;
}

void TfrmGLBalancesFilter::btnOKClick()
{
    const ledger::TotalsFilter filter = criteria();
    if (list_)
        list_->applyFilter(filter);
    cboAccountType->setFocus();
    accept();
}

void TfrmGLBalancesFilter::btnCancelClick()
{
    cboAccountType->setCurrentIndex(savedType_);
    chkYearAll->setChecked(savedAll_);
    editYear->setText(savedYear_);
    reject();
}

void TfrmGLBalancesFilter::btnResetClick()
{
    cboAccountType->setCurrentIndex(-1);
    chkYearAll->setChecked(true);
    editYear->setText(kAllYears);
    if (isVisible())
        cboAccountType->setFocus();
}

void TfrmGLBalancesFilter::chkYearAllClick()
{
    if (chkYearAll->isChecked())
        editYear->setText(kAllYears);
    else
        editYear->setText(QString::number(fiscalYear_ < 1 ? 1997 : fiscalYear_));
}

void TfrmGLBalancesFilter::UpDownYearClick(int value)
{
    chkYearAll->setChecked(false);
    if (editYear->text() == kAllYears && fiscalYear_ > 0) {
        const QSignalBlocker block(UpDownYear);
        UpDownYear->setValue(fiscalYear_);
        value = fiscalYear_;
    }
    editYear->setText(QString::number(value));
}

TfrmGLBalancesHelp::TfrmGLBalancesHelp(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmGLBalancesHelp"), parent)
{
    setWindowTitle(QStringLiteral("总帐汇总 帮助"));
    auto *text = new QLabel(QStringLiteral("显示汇总帐目历史记录。"), this);
    text->setObjectName(QStringLiteral("lblHelp"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(ui::buttonRow({ ui::okButton(this, &QDialog::accept) }));
    resize(300, 100);
}

} // namespace ledger
