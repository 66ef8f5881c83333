#include "ledger/AccountYearList.h"

#include "core/PostingPeriod.h"
#include "ledger/GLAccountsFindForm.h"
#include "ledger/LedgerPeriods.h"
#include "store/Key.h"
#include "store/Query.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace ledger {

namespace {

    QAction *action(QObject *parent, const char *name, const QString &text)
    {
        auto *a = new QAction(text, parent);
        a->setObjectName(QLatin1String(name));
        return a;
    }

    const QString kAllYears = QStringLiteral("<全部>");

} // namespace

QString accountYearSelect(const QString &table, const QString &alias)
{
    QStringList columns { QStringLiteral("G.GLAccountID"), QStringLiteral("G.GLAccount"),
        QStringLiteral("G.AccountName"), QStringLiteral("G.AccountType") };
    for (const char *name : { "GLYear", "ActualBudget", "OpeningBal" })
        columns << alias + QLatin1Char('.') + QLatin1String(name);
    for (int n = 1; n <= periodsPerYear; ++n)
        columns << alias + QLatin1Char('.') + amountField(n);
    return QStringLiteral("SELECT %1 FROM GLAccnt G LEFT OUTER JOIN %2 %3 ON G.GLAccountID = "
                          "%3.GLAccountID")
        .arg(columns.join(QStringLiteral(", ")), table, alias);
}

AccountYearList::AccountYearList(
    const QString &formName, store::DatabasePtr db, AccountYearSql sql, QWidget *parent)
    : ui::ListForm(formName, parent)
    , db_(std::move(db))
    , sql_(std::move(sql))
{
    qryGLAccnt = new store::Query(db_, this);
    qryGLAccnt->setObjectName(QStringLiteral("qryGLAccnt"));
    qryGLAccnt->setSql(sql_.lines(false));
    // A long chart costs what the grid shows, not a copy of every account's rows.
    qryGLAccnt->setPagedReading(sql_.rowKey());
    dsGLAccnt = new ui::DataSource(qryGLAccnt, this);
    dsGLAccnt->setObjectName(QStringLiteral("dsGLAccnt"));
    DBGrid1 = new ui::DbGrid(dsGLAccnt, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    mnuPrint = action(this, "mnuPrint", QStringLiteral("打印(&P)..."));
    mnuExit = action(this, "mnuExit", QStringLiteral("退出(&X)"));
    mnuFind = action(this, "mnuFind", QStringLiteral("查询(&F)..."));
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFilter = action(this, "mnuFilter", QStringLiteral("筛选(&F)..."));
    mnuFilter->setCheckable(true);
    mnuSortAccountno = action(this, "mnuSortAccountno", QStringLiteral("编号(&A)"));
    mnuSortName = action(this, "mnuSortName", QStringLiteral("名称(&N)"));
    auto *sortGroup = new QActionGroup(this);
    for (QAction *a : { mnuSortAccountno, mnuSortName }) {
        a->setCheckable(true);
        sortGroup->addAction(a);
    }
    mnuSortAccountno->setChecked(true);
    mnuRefresh = action(this, "mnuRefresh", QStringLiteral("刷新(&R)"));
    btnFind = action(this, "btnFind", QStringLiteral("查询(&I)"));
    btnFilter = action(this, "btnFilter", QStringLiteral("筛选(&T)"));
}

AccountYearList::~AccountYearList() = default;

void AccountYearList::finishWindow()
{
    DBGrid1->setReadOnly(true);
    setListGrid(DBGrid1);
    const struct
    {
        QAction *action;
        void (AccountYearList::*handler)();
    } commands[] = {
        { mnuFind, &AccountYearList::mnuFindClick },
        { btnFind, &AccountYearList::mnuFindClick },
        { btnFilter, &AccountYearList::mnuFilterClick },
        { mnuSortAccountno, &AccountYearList::mnuSortAccountnoClick },
        { mnuSortName, &AccountYearList::mnuSortNameClick },
        { mnuRefresh, &AccountYearList::mnuRefreshClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // The mark says whether a filter applies, not what the click made of it.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        mnuFilter->setChecked(!filter_.isEmpty());
        mnuFilterClick();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    qryGLAccnt->open();
    scaleListWindow(DBGrid1);
    // Thirteen amount columns: the list takes the screen's width.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().width(), height());
}

void AccountYearList::FormShow()
{
    qryGLAccnt->first();
    setFiltered(mnuFilter->isChecked());
}

void AccountYearList::checkName(const QString &name) const
{
    if (name.compare(QLatin1String("qryGLAccnt"), Qt::CaseInsensitive) != 0)
        throw std::logic_error(
            objectName().toStdString() + " has no dataset " + name.toStdString());
}

void AccountYearList::setDatasetFiltered(const QString &name, bool filtered)
{
    checkName(name);
    if (!filtered)
        filter_ = {};
    applyCondition();
}

void AccountYearList::applyCondition()
{
    const BoundCondition condition = totalsCondition(filter_);
    qryGLAccnt->setFilterWhere(condition.where, condition.values);
    qryGLAccnt->setFiltered(!condition.where.isEmpty());
}

void AccountYearList::applyFilter(const TotalsFilter &filter)
{
    filter_ = filter;
    mnuFilter->setChecked(!filter.isEmpty());
    applyCondition();
    qryGLAccnt->close();
    qryGLAccnt->open();
    FormShow();
}

std::optional<qint64> AccountYearList::currentAccountId() const
{
    if (!qryGLAccnt->isOpen() || qryGLAccnt->isEmpty())
        return std::nullopt;
    return store::keyOf(*qryGLAccnt->fieldByName(QStringLiteral("GLAccountID")));
}

QStringList AccountYearList::sqlLines() const
{
    return sql_.lines(mnuSortName->isChecked());
}

bool AccountYearList::locateAccount(qint64 accountId)
{
    return qryGLAccnt->locate(QStringLiteral("GLAccountID"), { accountId });
}

void AccountYearList::setOrder(bool byName)
{
    ui::Hourglass hourglass;
    qryGLAccnt->close();
    qryGLAccnt->setSqlLine(1, byName ? sql_.orderByName : sql_.orderByNumber);
    applyCondition();
    qryGLAccnt->open();
}

void AccountYearList::mnuSortAccountnoClick()
{
    mnuSortAccountno->setChecked(true);
    setOrder(false);
}

void AccountYearList::mnuSortNameClick()
{
    mnuSortName->setChecked(true);
    setOrder(true);
}

void AccountYearList::mnuRefreshClick()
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

void AccountYearList::mnuFindClick()
{
    TfrmGLAccountsFind *dialog = TfrmGLAccountsFind::instance(db_);
    dialog->setCallerName(objectName());
    dialog->execute();
}

void AccountYearList::mnuFilterClick()
{
    AccountYearFilter *dialog = filterDialog();
    dialog->setTarget(this);
    dialog->setFiscalYear(core::PeriodSettings::read(*db_).fiscalYear);
    dialog->execute();
}

// Filter -----------------------------------------------------------------------------------------

AccountYearFilter::AccountYearFilter(
    const QString &formName, const QString &caption, QWidget *parent)
    : ui::Dialog(formName, parent)
{
    setWindowTitle(caption);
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

    QPushButton *btnReset = ui::resetButton(this, &AccountYearFilter::btnResetClick);
    btnReset->setAutoDefault(false);
    QPushButton *btnOK = ui::okButton(this, &AccountYearFilter::btnOKClick);
    QPushButton *btnCancel = ui::cancelButton(this, &AccountYearFilter::btnCancelClick);
    btnCancel->setAutoDefault(false);
    ui::connectHandler(chkYearAll, &QCheckBox::clicked, this, &AccountYearFilter::chkYearAllClick);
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

void AccountYearFilter::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    if (editYear->text().isEmpty())
        editYear->setText(kAllYears);
    savedType_ = cboAccountType->currentIndex();
    savedAll_ = chkYearAll->isChecked();
    savedYear_ = editYear->text();
}

bool AccountYearFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboAccountType && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cboAccountType->setCurrentIndex(-1);
        return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

TotalsFilter AccountYearFilter::criteria() const
{
    TotalsFilter filter;
    if (cboAccountType->currentIndex() >= 0)
        filter.accountType = cboAccountType->currentIndex() + 1;
    if (!chkYearAll->isChecked()) {
        filter.year = wholeNumber(editYear->text());
        if (!filter.year)
            throw ui::UserError(
                QStringLiteral("年度 '") + editYear->text() + QStringLiteral("' 不是有效的整数"));
    }
    return filter;
}

void AccountYearFilter::btnOKClick()
{
    const TotalsFilter filter = criteria();
    if (list_)
        list_->applyFilter(filter);
    cboAccountType->setFocus();
    accept();
}

void AccountYearFilter::btnCancelClick()
{
    cboAccountType->setCurrentIndex(savedType_);
    chkYearAll->setChecked(savedAll_);
    editYear->setText(savedYear_);
    reject();
}

void AccountYearFilter::btnResetClick()
{
    cboAccountType->setCurrentIndex(-1);
    chkYearAll->setChecked(true);
    editYear->setText(kAllYears);
    if (isVisible())
        cboAccountType->setFocus();
}

void AccountYearFilter::chkYearAllClick()
{
    if (chkYearAll->isChecked())
        editYear->setText(kAllYears);
    else
        editYear->setText(QString::number(fiscalYear_ < 1 ? 1997 : fiscalYear_));
}

void AccountYearFilter::UpDownYearClick(int value)
{
    chkYearAll->setChecked(false);
    if (editYear->text() == kAllYears && fiscalYear_ > 0) {
        const QSignalBlocker block(UpDownYear);
        UpDownYear->setValue(fiscalYear_);
        value = fiscalYear_;
    }
    editYear->setText(QString::number(value));
}

} // namespace ledger
