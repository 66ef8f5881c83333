/*
 * Shows the posted ledger transactions read-only, narrows them through a filter dialog, and leads
 * from a row to its voucher or source document. The dialog turns its boxes into criteria and hands
 * them to the history window, which composes the table's condition and reads the rows again. The
 * account type takes a different way: the window reads it from the dialog whenever it builds the
 * condition, so the dialog's boxes must be settled first. For a row's source the history fields
 * are tried first and the voucher fills in what they lack. Printing uses the condition in force at
 * that moment.
 */
#include "ledger/GLHistoryForm.h"

#include "core/PostingPeriod.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "ledger/GLHistoryReport.h"
#include "ledger/JVForm.h"
#include "ledger/JVsReport.h"
#include "ledger/LedgerPeriods.h"
#include "report/Format.h"
#include "report/PreviewWindow.h"
#include "store/Error.h"
#include "store/Key.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>
namespace ledger {

namespace {

    // Shown in the year and period boxes while they do not narrow. The arrow handlers also compare
    // against it to recognise the first step away from "all".
    const QString kAllText = QStringLiteral("<全部>");

    QAction *action(QObject *parent, const char *name, const QString &text)
    {
        auto *a = new QAction(text, parent);
        a->setObjectName(QLatin1String(name));
        return a;
    }

    // Finds the dialog without creating it, and gives null when there is none or the window of
    // that name has another type.
    TfrmGLHistoryFilter *openFilterDialog()
    {
        return dynamic_cast<TfrmGLHistoryFilter *>(core::findWindow(u"frmGLHistoryFilter"));
    }

} // namespace

// Prepares both tables and is called before they are opened. The number and name shown for a row
// are looked up in the chart through GLAccountID, so they are the account's present ones. `hist`
// keeps a pointer to `accounts`, which therefore has to live as long as the lookups are used.
void setUpHistoryTable(store::Table &hist, store::Table &accounts, const QString &dateFormat)
{
    hist.setReadOnly(true);
    hist.setIndexName(QStringLiteral("PeriodDateJVDESC"));
    accounts.setReadOnly(true);
    hist.addLookupField(QStringLiteral("GLAccount"), store::FieldType::Text, 10,
        QStringLiteral("GLAccountID"), &accounts, QStringLiteral("GLAccountID"),
        QStringLiteral("GLAccount"));
    hist.addLookupField(QStringLiteral("AccountName"), store::FieldType::Text, 50,
        QStringLiteral("GLAccountID"), &accounts, QStringLiteral("GLAccountID"),
        QStringLiteral("AccountName"));
    hist.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    hist.addCalcField(QStringLiteral("SourceType"), store::FieldType::Text, 18);
    // Runs for a row of the table and fills its two calculated fields. The source column joins two
    // stored words with a space, so "销售" and "收款" read "销售 收款".
    hist.hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(periodText(ds));
        ds.fieldByName(QStringLiteral("SourceType"))
            ->setAsString(ds.fieldByName(QStringLiteral("Source"))->asString() + QLatin1Char(' ')
                + ds.fieldByName(QStringLiteral("TransType"))->asString());
    };
    // The format is captured by value because the hook is called long after this function has
    // returned.
    hist.fieldByName(QStringLiteral("TransDate"))->hooks.getText
        = [dateFormat](
              const store::Field &f, bool) { return report::displayText(f.value(), dateFormat); };
}

TfrmGLHistory::TfrmGLHistory(store::DatabasePtr db, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmGLHistory"), parent)
    , db_(std::move(db))
{
    setCaptionBase(QStringLiteral("历史记录"));
    setFilterMark(QStringLiteral(" (筛选)"));
    // Both tables are created and set up before either is opened. buildWindow() needs the data
    // source for its grid, and the chart is opened ahead of the history, whose lookup fields read
    // from it.
    tblGLAccnt = new store::Table(db_, QStringLiteral("GLAccnt"), this);
    tblGLAccnt->setObjectName(QStringLiteral("tblGLAccnt"));
    tblGLHist = new store::Table(db_, QStringLiteral("GLHist"), this);
    tblGLHist->setObjectName(QStringLiteral("tblGLHist"));
    ledger::setUpHistoryTable(*tblGLHist, *tblGLAccnt, QStringLiteral("yyyy mmm dd"));
    dsGLHist = new ui::DataSource(tblGLHist, this);
    dsGLHist->setObjectName(QStringLiteral("dsGLHist"));
    buildWindow();
    tblGLAccnt->open();
    tblGLHist->open();
    scaleListWindow(DBGrid1);
}

TfrmGLHistory::~TfrmGLHistory() = default;

void TfrmGLHistory::buildWindow()
{
    DBGrid1 = new ui::DbGrid(dsGLHist, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The amount format has a second section for negative values, so -1234.5 appears as
    // (1,234.50).
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("会计期间"), 64)
            .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("TransDate"), QStringLiteral("交易日期"), 96),
        ui::GridColumn(QStringLiteral("JVNumber"), QStringLiteral("凭证编号"), 64),
        ui::GridColumn(QStringLiteral("SourceType"), QStringLiteral("来源"), 100),
        ui::GridColumn(QStringLiteral("TransDescription"), QStringLiteral("摘要"), 200),
        ui::GridColumn(QStringLiteral("Amount"), QStringLiteral("金额"), 110,
            QStringLiteral("#,###,##0.00#;(#,###,##0.00#)")),
        ui::GridColumn(QStringLiteral("GLAccount"), QStringLiteral("科目编号"), 70),
        ui::GridColumn(QStringLiteral("AccountName"), QStringLiteral("科目"), 140),
    });
    DBGrid1->setReadOnly(true);
    setListGrid(DBGrid1);

    mnuPrint = action(this, "mnuPrint", QStringLiteral("打印(&P)..."));
    mnuExit = action(this, "mnuExit", QStringLiteral("退出(&X)"));
    mnuFilter = action(this, "mnuFilter", QStringLiteral("筛选(&F)..."));
    mnuFilter->setCheckable(true);
    mnuSource = action(this, "mnuSource", QStringLiteral("来源(&S)"));
    mnuJV = action(this, "mnuJV", QStringLiteral("凭证(&J)"));
    mnuRefresh = action(this, "mnuRefresh", QStringLiteral("刷新(&R)"));
    mnuGLHistoryHelp = action(this, "mnuGLHistoryHelp", QStringLiteral("历史记录 帮助(&H)"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(mnuPrint);
    file->addSeparator();
    file->addAction(mnuExit);
    // The history has no find: its records menu and find button exist hidden and do nothing.
    mnuFind = action(this, "mnuFind", QStringLiteral("查询(&F)..."));
    QMenu *records = MainMenu1->addMenu(QStringLiteral("记录(&R)"));
    records->addAction(mnuFind);
    records->menuAction()->setVisible(false);
    QMenu *view = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    view->addAction(mnuFilter);
    view->addSeparator();
    view->addActions({ mnuSource, mnuJV });
    view->addSeparator();
    view->addAction(mnuRefresh);
    MainMenu1->addMenu(QStringLiteral("帮助(&H)"))->addAction(mnuGLHistoryHelp);

    btnFilter = action(this, "btnFilter", QStringLiteral("筛选(&T)"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnFind = action(this, "btnFind", QStringLiteral("查询(&I)"));
    btnFind->setVisible(false);
    ToolBar1->addActions({ btnFind, btnFilter });
    setSizeRestorePanel(ToolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Source1 = action(PopupMenu1, "Source1", QStringLiteral("来源"));
    JV1 = action(PopupMenu1, "JV1", QStringLiteral("凭证"));
    PopupMenu1->addActions({ Source1, JV1 });
    layOutList(MainMenu1, ToolBar1, DBGrid1, PopupMenu1);
    resize(860, 420);

    // The menu's filter action is missing from this table because it is checkable and needs the
    // extra step further down.
    const struct
    {
        QAction *action;
        void (TfrmGLHistory::*handler)();
    } commands[] = {
        { mnuPrint, &TfrmGLHistory::mnuPrintClick },
        { btnFilter, &TfrmGLHistory::mnuFilterClick },
        { mnuSource, &TfrmGLHistory::mnuSourceClick },
        { Source1, &TfrmGLHistory::mnuSourceClick },
        { mnuJV, &TfrmGLHistory::mnuJVClick },
        { JV1, &TfrmGLHistory::mnuJVClick },
        { mnuRefresh, &TfrmGLHistory::mnuRefreshClick },
        { mnuGLHistoryHelp, &TfrmGLHistory::mnuGLHistoryHelpClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // Qt flips a checkable action before it emits triggered. The mark is put back to the table's
    // real state first, since opening the dialog changes nothing yet: without this, cancelling the
    // dialog would leave a check mark with no filter behind it. applyFilter() sets the mark when
    // criteria are accepted.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        mnuFilter->setChecked(tblGLHist->filtered());
        mnuFilterClick();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::guarded([this] { mnuSourceClick(); }); });
}

// Besides the first showing, applyFilter() calls this to go to the top and bring the window's own
// filter state in line with the menu mark. The mark has to be set before the call.
void TfrmGLHistory::FormShow()
{
    tblGLHist->first();
    setFiltered(mnuFilter->isChecked());
}

// The history has one dataset that can be filtered by name. Any other name is a programming error
// and throws, while upper and lower case are treated alike.
void TfrmGLHistory::checkName(const QString &name) const
{
    if (name.compare(QLatin1String("tblGLHist"), Qt::CaseInsensitive) != 0)
        throw std::logic_error("frmGLHistory has no dataset " + name.toStdString());
}

// The table keeps its condition while filtering is off, so its state is checked first and an empty
// condition is returned in that case.
ledger::BoundCondition TfrmGLHistory::condition() const
{
    if (!tblGLHist->filtered())
        return {};
    return { tblGLHist->filterWhere(), filterValues_ };
}

// Builds the table's condition from the filter text and the account type and stores it there,
// without switching filtering on or off.
void TfrmGLHistory::applyCondition()
{
    // The type comes from the filter dialog as it stands, like the account of the text.
    if (TfrmGLHistoryFilter *dialog = openFilterDialog()) {
        // The list runs in the order of the type numbers, counted from 0: "费用" at index 3 is type
        // 4. Index -1 means that no type is chosen.
        const int type = dialog->cboAccountType->currentIndex();
        accountType_ = type >= 0 ? std::optional<int>(type + 1) : std::nullopt;
    } else {
        accountType_.reset();
    }
    ledger::BoundCondition text;
    // A blank text adds no clause. Any other text is parsed into SQL with its values held apart,
    // so that it can be joined with the type condition.
    if (!filterText_.trimmed().isEmpty()) {
        const store::FilterSql parsed = ledger::tableFilter(*tblGLHist, filterText_);
        text = { parsed.where, parsed.values };
    }
    ledger::HistoryFilter byType;
    byType.accountType = accountType_;
    const ledger::BoundCondition both
        = ledger::bothConditions(text, ledger::historyCondition(byType));
    // condition() reads the text back from the table but takes the values from here, so the two
    // have to be set together.
    filterValues_ = both.values;
    tblGLHist->setFilterWhere(both.where, both.values);
}

// Replaces the text alone. Whether the rows are narrowed is decided by setDatasetFiltered().
void TfrmGLHistory::setDatasetFilter(const QString &name, const QString &text)
{
    checkName(name);
    filterText_ = text;
    applyCondition();
}

// The condition is built anew on every switch to filtered, which picks up a type chosen in the
// dialog since the last time. It is in place before the table starts to filter by it.
void TfrmGLHistory::setDatasetFiltered(const QString &name, bool filtered)
{
    checkName(name);
    if (filtered)
        applyCondition();
    tblGLHist->setFiltered(filtered);
}

// Takes the criteria from the dialog. Empty criteria switch filtering off and forget the text,
// others become a text that applyCondition() parses again. Either way the table is read anew and
// the window starts at the first row.
void TfrmGLHistory::applyFilter(const ledger::HistoryFilter &filter)
{
    ui::Hourglass hourglass;
    if (filter.isEmpty()) {
        mnuFilter->setChecked(false);
        filterText_.clear();
        tblGLHist->setFiltered(false);
    } else {
        mnuFilter->setChecked(true);
        // Account 12 in year 1998 becomes "(GLAccountID = 12) AND (GLYear = 1998)". The account
        // type is left out because applyCondition() reads it from the dialog. With a type alone
        // the text stays empty.
        QStringList clauses;
        if (filter.accountId)
            clauses << QStringLiteral("(GLAccountID = %1)").arg(*filter.accountId);
        if (filter.year)
            clauses << QStringLiteral("(GLYear = %1)").arg(*filter.year);
        if (filter.period)
            clauses << QStringLiteral("(GLPeriod = %1)").arg(*filter.period);
        filterText_ = clauses.join(QStringLiteral(" AND "));
        applyCondition();
        tblGLHist->setFiltered(true);
    }
    tblGLHist->refresh();
    FormShow();
}

void TfrmGLHistory::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    // The chart comes first because the history's number and name columns are looked up in it.
    tblGLAccnt->refresh();
    tblGLHist->refresh();
}

// A dialog is built here when the lookup yields none of the right type. Its criteria do not come
// back to this method: the OK button passes them to applyFilter().
void TfrmGLHistory::mnuFilterClick()
{
    auto *dialog
        = dynamic_cast<TfrmGLHistoryFilter *>(core::findOrCreateWindow(u"frmGLHistoryFilter"));
    if (!dialog)
        dialog = new TfrmGLHistoryFilter(db_);
    dialog->execute();
}

// Finds the voucher of the current row, by its stored JVID or else by year, period and number.
// Callers make sure beforehand that there is a row and that its JVNumber is not null.
std::optional<qint64> TfrmGLHistory::currentVoucherId() const
{
    const auto field
        = [this](const char *name) { return tblGLHist->fieldByName(QLatin1String(name)); };
    if (!field("JVID")->isNull())
        return field("JVID")->asLargeInt();
    int year = field("GLYear")->asInteger();
    int period = field("GLPeriod")->asInteger();
    // A reversing line stands one period after its voucher, so the search steps back: a line in
    // period 3 looks in period 2, and one in period 1 of 1998 looks in the last period of 1997.
    if (ledger::isReversingLine(field("TransType")->asString())) {
        if (--period < 1) {
            period = ledger::periodsPerYear;
            --year;
        }
    }
    // Should several vouchers share number and period, the one with the lowest JVID is taken.
    store::Statement st = db_->prepare(QStringLiteral(
        "SELECT JVID FROM JV WHERE GLYear = ? AND GLPeriod = ? AND JVNumber = ? ORDER BY JVID"));
    st.bind(1, year);
    st.bind(2, period);
    st.bind(3, field("JVNumber")->asLargeInt());
    if (!st.step())
        return std::nullopt;
    return st.columnInt64(0);
}

// Reads the document's key from the row's voucher, for rows that do not carry it. The field name
// is an identifier and cannot be bound, so it is put into the text; the caller takes it from
// documentRoute(), where the names are fixed. The result is empty when the voucher is not found or
// its field is null.
std::optional<qint64> TfrmGLHistory::voucherDocument(const QString &keyField) const
{
    const std::optional<qint64> jvId = currentVoucherId();
    if (!jvId)
        return std::nullopt;
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT \"%1\" FROM JV WHERE JVID = ?").arg(keyField));
    st.bind(1, *jvId);
    if (!st.step() || st.column(0).isNull())
        return std::nullopt;
    return st.columnInt64(0);
}

// A voucher that opens ends the command inside the block. Otherwise the block closes first, which
// removes the hourglass before the warning waits for an answer.
void TfrmGLHistory::mnuJVClick()
{
    if (tblGLHist->isEmpty() || tblGLHist->fieldByName(QStringLiteral("JVNumber"))->isNull())
        return;
    {
        ui::Hourglass hourglass;
        const std::optional<qint64> jvId = currentVoucherId();
        if (jvId && TfrmJV::showVoucher(db_, *jvId))
            return;
    }
    ui::Messages::warning(QStringLiteral("凭证 '")
        + tblGLHist->fieldByName(QStringLiteral("JVNumber"))->asString() + QStringLiteral("'")
        + QStringLiteral(" 未找到...") + QStringLiteral("\r") + QStringLiteral("可能已经被删除."));
}

// Goes from the posting words to a route, from the route to a document key, and from there to the
// registry that opens the document. Rows of the ledger itself have their voucher as source and
// branch off early. A row with no route or no key ends the command silently.
void TfrmGLHistory::mnuSourceClick()
{
    if (tblGLHist->isEmpty() || tblGLHist->fieldByName(QStringLiteral("JVNumber"))->isNull())
        return;
    const QString source = tblGLHist->fieldByName(QStringLiteral("Source"))->asString();
    const QString type = tblGLHist->fieldByName(QStringLiteral("TransType"))->asString();
    if (ledger::isLedgerSource(source)) {
        mnuJVClick();
        return;
    }
    const std::optional<ledger::DocumentRoute> route = ledger::documentRoute(source, type);
    if (!route)
        return;
    // A row without the document's key names no document; 0 is a key like any other. A family
    // whose history rows do not carry its key (the cash sales) is reached through the voucher.
    std::optional<qint64> document;
    if (const store::Field *key = tblGLHist->findField(route->keyField); key && !key->isNull())
        document = key->asLargeInt();
    else
        document = voucherDocument(route->keyField);
    if (!document)
        return;
    ui::Hourglass hourglass;
    // The row's fields as the registry asks for them; a party the history does not keep (a
    // retail receipt's BuyerID) is read from the row's voucher.
    const core::RowFields row = [this](const QString &name) -> std::optional<qint64> {
        if (const store::Field *f = tblGLHist->findField(name))
            return store::keyOf(*f);
        // Reached when the history has no field of that name. The voucher is searched for on each
        // such request, using the row that is current at that time.
        const std::optional<qint64> jvId = currentVoucherId();
        if (!jvId)
            return std::nullopt;
        // The column name comes from the registry and becomes part of the statement, so JV may
        // turn out not to have it. That error is an ordinary answer here and must not stop the
        // command.
        try {
            store::Statement st
                = db_->prepare(QStringLiteral("SELECT %1 FROM JV WHERE JVID = ?").arg(name));
            st.bind(1, *jvId);
            if (st.step() && !st.columnIsNull(0))
                return st.columnInt64(0);
        } catch (const store::Error &) {
            // JV has no such field: the row names no such party.
        }
        return std::nullopt;
    };
    if (!core::registry().openDocument(route->source, route->type, row, *document))
        core::notAvailable();
}

void TfrmGLHistory::mnuPrintClick()
{
    std::shared_ptr<report::PreparedReport> pages;
    {
        // condition() hands over a copy, so the printout is tied to the filter as it stands now.
        // The report is passed as a shared pointer because it still has pages to lay out after
        // this method has returned.
        ui::Hourglass hourglass;
        // A long history shows its first page at once; the rest is laid out as it is looked at.
        pages = report::Report::prepareLazily(std::make_shared<TrptGLHistory>(db_, condition()));
    }
    report::preview(pages);
}

void TfrmGLHistory::mnuGLHistoryHelpClick()
{
    ui::HelpBox::show(QStringLiteral("frmGLHistoryHelp"), QStringLiteral("历史记录 帮助"),
        QStringLiteral("总账历史记录：显示传递到总帐的交易记录。"));
}

// Filter -----------------------------------------------------------------------------------------

TfrmGLHistoryFilter::TfrmGLHistoryFilter(store::DatabasePtr db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmGLHistoryFilter"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("总账历史记录筛选"));
    editGLAccount = new QLineEdit(this);
    editGLAccount->setObjectName(QStringLiteral("editGLAccount"));
    editGLAccount->installEventFilter(this);
    tblAccounts_ = new store::Table(db_, QStringLiteral("GLAccnt"), this);
    tblAccounts_->setReadOnly(true);
    tblAccounts_->setIndexName(QStringLiteral("AccountName1"));
    tblAccounts_->open();
    dsAccounts_ = new ui::DataSource(tblAccounts_, this);
    cboGLAccount = new ui::DbLookupCombo(this);
    cboGLAccount->setObjectName(QStringLiteral("cboGLAccount"));
    cboGLAccount->setKeyField(QStringLiteral("GLAccountID"));
    cboGLAccount->setListFields(QStringLiteral("AccountName"));
    cboGLAccount->setListSource(dsAccounts_);
    // The combo serves as a chooser for the dialog and writes to no dataset field.
    cboGLAccount->setUnbound(true);
    cboGLAccount->installEventFilter(this);
    cboAccountType = new QComboBox(this);
    cboAccountType->setObjectName(QStringLiteral("cboAccountType"));
    cboAccountType->addItems({ QStringLiteral("资产"), QStringLiteral("负债"),
        QStringLiteral("收入"), QStringLiteral("费用"), QStringLiteral("未分配利润") });
    cboAccountType->setCurrentIndex(-1);
    cboAccountType->installEventFilter(this);
    editYear = new QLineEdit(kAllText, this);
    editYear->setObjectName(QStringLiteral("editYear"));
    // The spin boxes are so narrow that little more than their arrows shows. The text boxes beside
    // them hold the values that criteria() reads.
    UpDownYear = new QSpinBox(this);
    UpDownYear->setObjectName(QStringLiteral("UpDownYear"));
    UpDownYear->setRange(0, 2050);
    UpDownYear->setFixedWidth(20);
    chkYearAll = new QCheckBox(QStringLiteral("全部"), this);
    chkYearAll->setObjectName(QStringLiteral("chkYearAll"));
    chkYearAll->setChecked(true);
    editPeriod = new QLineEdit(kAllText, this);
    editPeriod->setObjectName(QStringLiteral("editPeriod"));
    UpDownPeriod = new QSpinBox(this);
    UpDownPeriod->setObjectName(QStringLiteral("UpDownPeriod"));
    UpDownPeriod->setRange(1, 12);
    UpDownPeriod->setFixedWidth(20);
    chkPeriodAll = new QCheckBox(QStringLiteral("全部"), this);
    chkPeriodAll->setObjectName(QStringLiteral("chkPeriodAll"));
    chkPeriodAll->setChecked(true);
    fiscalYear_ = core::PeriodSettings::read(*db_).fiscalYear;

    QPushButton *btnReset = ui::resetButton(this, &TfrmGLHistoryFilter::btnResetClick);
    // Reset and Cancel give up autoDefault so that having the focus does not make them the button
    // Enter presses.
    btnReset->setAutoDefault(false);
    QPushButton *btnOK = ui::okButton(this, &TfrmGLHistoryFilter::btnOKClick);
    QPushButton *btnCancel = ui::cancelButton(this, &TfrmGLHistoryFilter::btnCancelClick);
    btnCancel->setAutoDefault(false);

    ui::connectHandler(
        chkYearAll, &QCheckBox::clicked, this, &TfrmGLHistoryFilter::chkYearAllClick);
    ui::connectHandler(
        chkPeriodAll, &QCheckBox::clicked, this, &TfrmGLHistoryFilter::chkPeriodAllClick);
    // activated and textEdited are emitted for the user's own input and not for changes made by
    // code. The handlers can therefore set each other's boxes without calling one another in a
    // circle.
    ui::connectHandler(
        cboGLAccount, &QComboBox::activated, this, &TfrmGLHistoryFilter::cboGLAccountChange);
    ui::connectHandler(
        cboAccountType, &QComboBox::activated, this, &TfrmGLHistoryFilter::cboAccountTypeChange);
    ui::connectHandler(
        editGLAccount, &QLineEdit::textEdited, this, &TfrmGLHistoryFilter::editGLAccountKeyUp);
    ui::connectHandler(
        editGLAccount, &QLineEdit::editingFinished, this, &TfrmGLHistoryFilter::editGLAccountExit);
    connect(UpDownYear, &QSpinBox::valueChanged, this, [this](int value) {
        chkYearAll->setChecked(false);
        // The first step away from "all" starts at the fiscal year instead of the spin box's own
        // count. With fiscal year 1998 the first press on the up arrow moves the box from 0 to 1,
        // which is replaced by 1998, and the next press gives 1999. The signals are blocked
        // because setValue would enter this handler again.
        if (editYear->text() == kAllText && fiscalYear_ > 0) {
            const QSignalBlocker block(UpDownYear);
            UpDownYear->setValue(fiscalYear_);
            value = fiscalYear_;
        }
        editYear->setText(QString::number(value));
    });
    connect(UpDownPeriod, &QSpinBox::valueChanged, this, [this](int value) {
        chkPeriodAll->setChecked(false);
        // As with the year, the first step from "all" shows a starting value: the up arrow moves
        // from 1 to 2, and the box is set back to 1.
        if (editPeriod->text() == kAllText) {
            const QSignalBlocker block(UpDownPeriod);
            UpDownPeriod->setValue(1);
            value = 1;
        }
        editPeriod->setText(QString::number(value));
    });

    auto *account = new QHBoxLayout;
    account->addWidget(editGLAccount);
    account->addWidget(cboGLAccount, 1);
    auto *year = new QHBoxLayout;
    year->addWidget(editYear);
    year->addWidget(UpDownYear);
    year->addWidget(chkYearAll);
    auto *period = new QHBoxLayout;
    period->addWidget(editPeriod);
    period->addWidget(UpDownPeriod);
    period->addWidget(chkPeriodAll);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("科目:"), account);
    fields->addRow(QStringLiteral("类型:"), cboAccountType);
    fields->addRow(QStringLiteral("年度:"), year);
    fields->addRow(QStringLiteral("月份:"), period);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ui::buttonRow({ btnReset }, { btnOK, btnCancel }));
    resize(380, 180);
}

// The whole number has to match. When accounts share a number, the one with the lowest GLAccountID
// is taken.
std::optional<qint64> TfrmGLHistoryFilter::accountOfNumber(const QString &number) const
{
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT GLAccountID FROM GLAccnt WHERE GLAccount = ? ORDER BY GLAccountID"));
    st.bind(1, number);
    if (!st.step())
        return std::nullopt;
    return st.columnInt64(0);
}

void TfrmGLHistoryFilter::chooseAccount(std::optional<qint64> accountId)
{
    cboGLAccount->setKey(accountId ? QVariant(*accountId) : QVariant());
}

// Sets the combo and the number box together. An id missing from the chart leaves the number box
// empty. The number is what lasts: showEvent() clears the combo, and btnOKClick() finds the
// account again from the text.
void TfrmGLHistoryFilter::SetGLAccountID(std::optional<qint64> accountId)
{
    chooseAccount(accountId);
    if (!accountId) {
        editGLAccount->clear();
        return;
    }
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT GLAccount FROM GLAccnt WHERE GLAccountID = ?"));
    st.bind(1, *accountId);
    editGLAccount->setText(st.step() ? st.column(0).toString() : QString());
}

std::optional<qint64> TfrmGLHistoryFilter::SelectedGLAccountID() const
{
    const QVariant id = cboGLAccount->key();
    // Both are checked, so a key left over without a selected entry does not count as a choice.
    if (cboGLAccount->currentIndex() < 0 || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

// Follows the typing without complaint. On the way to "1010" the text "101" clears the combo
// unless it is itself an account number, and the refusal waits until the box is left.
void TfrmGLHistoryFilter::editGLAccountKeyUp()
{
    chooseAccount(accountOfNumber(editGLAccount->text()));
}

// An empty box is accepted and means no account. An unknown number clears the choice and takes the
// focus back before the throw, which also stops btnOKClick() from going on with it.
void TfrmGLHistoryFilter::editGLAccountExit()
{
    const QString text = editGLAccount->text();
    if (text.isEmpty())
        return;
    const std::optional<qint64> id = accountOfNumber(text);
    if (!id) {
        chooseAccount(std::nullopt);
        editGLAccount->setFocus();
        editGLAccount->selectAll();
        throw ui::UserError(
            QStringLiteral("科目编号 '") + text + QStringLiteral("'") + QStringLiteral(" 未找到"));
    }
    chooseAccount(id);
    // An account and a type exclude each other, so choosing one clears the other here and in the
    // two handlers below.
    cboAccountType->setCurrentIndex(-1);
}

void TfrmGLHistoryFilter::cboGLAccountChange()
{
    const std::optional<qint64> id = SelectedGLAccountID();
    if (!id)
        return;
    // Choosing by name fills in the number, so that both boxes name the same account.
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT GLAccount FROM GLAccnt WHERE GLAccountID = ?"));
    st.bind(1, *id);
    if (st.step())
        editGLAccount->setText(st.column(0).toString());
    cboAccountType->setCurrentIndex(-1);
}

void TfrmGLHistoryFilter::cboAccountTypeChange()
{
    if (cboAccountType->currentIndex() < 0)
        return;
    chooseAccount(std::nullopt);
    editGLAccount->clear();
}

void TfrmGLHistoryFilter::chkYearAllClick()
{
    // Unticking "all" has to put a number into the box, since criteria() refuses the "all" text
    // once the mark is gone. 1997 stands in when the settings hold no fiscal year above 0.
    editYear->setText(
        chkYearAll->isChecked() ? kAllText : QString::number(fiscalYear_ < 1 ? 1997 : fiscalYear_));
}

void TfrmGLHistoryFilter::chkPeriodAllClick()
{
    editPeriod->setText(chkPeriodAll->isChecked() ? kAllText : QStringLiteral("1"));
}

// Delete empties either combo, which offers no blank entry for this. Returning true keeps the key
// from reaching the combo as well, and other keys take the usual way.
bool TfrmGLHistoryFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (watched == cboAccountType) {
            cboAccountType->setCurrentIndex(-1);
            return true;
        }
        if (watched == cboGLAccount) {
            chooseAccount(std::nullopt);
            editGLAccount->clear();
            return true;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

void TfrmGLHistoryFilter::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    if (editYear->text().isEmpty())
        editYear->setText(kAllText);
    if (editPeriod->text().isEmpty())
        editPeriod->setText(kAllText);
    // The combo starts without a choice, while a number left in the box stays and is looked up
    // again on OK.
    chooseAccount(std::nullopt);
    // Kept for btnCancelClick(). They are taken after empty boxes have been filled above, so that
    // Cancel brings back complete values.
    savedType_ = cboAccountType->currentIndex();
    savedYearAll_ = chkYearAll->isChecked();
    savedPeriodAll_ = chkPeriodAll->isChecked();
    savedYear_ = editYear->text();
    savedPeriod_ = editPeriod->text();
    editGLAccount->selectAll();
}

ledger::HistoryFilter TfrmGLHistoryFilter::criteria() const
{
    ledger::HistoryFilter filter;
    // An account outranks the type, and the two are not returned together. The index is turned
    // into a type number by adding 1, as in applyCondition().
    if (const std::optional<qint64> id = SelectedGLAccountID())
        filter.accountId = id;
    else if (cboAccountType->currentIndex() >= 0)
        filter.accountType = cboAccountType->currentIndex() + 1;
    // A ticked "all" gives no value, and the text in the box is then not looked at. Otherwise the
    // text must be a whole number: "abc" as year throws with the message "年度 'abc' 不是有效的整数".
    const auto whole = [](const QCheckBox *all, const QLineEdit *box, const char *what) {
        std::optional<int> value;
        if (!all->isChecked()) {
            value = ledger::wholeNumber(box->text());
            if (!value) {
                throw ui::UserError(QString::fromUtf8(what) + QStringLiteral(" '") + box->text()
                    + QStringLiteral("' 不是有效的整数"));
            }
        }
        return value;
    };
    filter.year = whole(chkYearAll, editYear, "年度");
    filter.period = whole(chkPeriodAll, editPeriod, "月份");
    return filter;
}

void TfrmGLHistoryFilter::btnOKClick()
{
    cboGLAccount->hidePopup();
    // Text without a chosen account occurs after each showing, because showEvent() clears the
    // combo. The number is resolved here, or the method ends with the refusal.
    if (!editGLAccount->text().isEmpty() && !SelectedGLAccountID())
        editGLAccountExit();
    // This must come before applyFilter(), which reads the type from this very box: a type left
    // standing would narrow the rows along with the account.
    if (SelectedGLAccountID())
        cboAccountType->setCurrentIndex(-1);
    // An invalid year or month throws at this point, before the history is changed or the dialog
    // closed.
    const ledger::HistoryFilter filter = criteria();
    // When no history window is registered, the criteria go nowhere and the dialog simply closes.
    if (auto *history = ui::formRegistry().find<TfrmGLHistory>(u"frmGLHistory"))
        history->applyFilter(filter);
    editGLAccount->setFocus();
    accept();
}

void TfrmGLHistoryFilter::btnCancelClick()
{
    // Puts back what showEvent() stored. setChecked does not emit clicked, so the "all" handlers
    // do not run and cannot overwrite the texts restored below. The account was not stored and is
    // cleared.
    cboAccountType->setCurrentIndex(savedType_);
    chkYearAll->setChecked(savedYearAll_);
    chkPeriodAll->setChecked(savedPeriodAll_);
    editYear->setText(savedYear_);
    editPeriod->setText(savedPeriod_);
    chooseAccount(std::nullopt);
    editGLAccount->clear();
    editGLAccount->setFocus();
    reject();
}

// Empties the boxes and leaves the history as it is until OK, when the empty criteria switch its
// filter off. The values stored by showEvent() are untouched, so Cancel still returns to them.
void TfrmGLHistoryFilter::btnResetClick()
{
    chooseAccount(std::nullopt);
    editGLAccount->clear();
    cboAccountType->setCurrentIndex(-1);
    chkYearAll->setChecked(true);
    chkPeriodAll->setChecked(true);
    editYear->setText(kAllText);
    editPeriod->setText(kAllText);
    // The boxes can also be reset while the dialog is hidden, and then the focus is left alone.
    if (isVisible())
        editGLAccount->setFocus();
}

} // namespace ledger
