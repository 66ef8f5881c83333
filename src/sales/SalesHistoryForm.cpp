/*
 * Shows lines of posted invoices in a read-only grid over one query, qryARInvDet, which
 * refreshing, printing and opening an invoice also work from. The filter's selection enters
 * through applyFilter, where rows_ puts it into the closed query and reopens it. The check mark of
 * mnuFilter carries the filter state from there to FormShow, which hands it to the base form;
 * updateCaption and the filter command read it back through isFiltered(). The constructor must
 * make the query before rows_ and the data source, and both before buildWindow, which hangs the
 * grid on the data source.
 */
#include "sales/SalesHistoryForm.h"

#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "report/PreviewWindow.h"
#include "sales/SalesHistory.h"
#include "sales/SalesHistoryFilterForm.h"
#include "sales/SalesHistoryReport.h"
#include "store/Field.h"
#include "store/Key.h"
#include "store/Query.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <stdexcept>

namespace sales {

namespace {

    // The action belongs to `parent`, which deletes it. The object name is the same as the
    // member's name, so the action can be found by it.
    QAction *historyAction(QObject *parent, const char *name, const QString &text)
    {
        auto *a = new QAction(text, parent);
        a->setObjectName(QLatin1String(name));
        return a;
    }

} // namespace

TfrmSalesHistory::TfrmSalesHistory(store::DatabasePtr db, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmSalesHistory"), parent)
    , db_(std::move(db))
{
    setCaptionBase(QStringLiteral("销售历史记录"));
    setHelpContext(750);
    setFreeOnClose(true);
    // `db` has been moved from by now; only db_ still holds the database.
    qryARInvDet = new store::Query(db_, this);
    qryARInvDet->setObjectName(QStringLiteral("qryARInvDet"));
    // rows_ works on this query by reference. The query is a child of the window and goes with the
    // base class, after the members, so rows_ never outlives it.
    rows_ = std::make_unique<SalesHistoryRows>(db_, *qryARInvDet);
    dsARInvDet = new ui::DataSource(qryARInvDet, this);
    dsARInvDet->setObjectName(QStringLiteral("dsARInvDet"));
    buildWindow();
    scaleListWindow(DBGrid1);
}

// Defaulted here and not in the header, because the unique_ptr can delete SalesHistoryRows only
// where that type is complete.
TfrmSalesHistory::~TfrmSalesHistory() = default;

void TfrmSalesHistory::buildWindow()
{
    // The part after the semicolon is the form for negative amounts: -1234.5 reads (1,234.50).
    const QString money = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1 = new ui::DbGrid(dsARInvDet, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("会计期间"), 60)
            .withAlignment(right),
        ui::GridColumn(
            QStringLiteral("InvoiceDate"), QStringLiteral("日期"), 70, QStringLiteral("dd mmm yy")),
        ui::GridColumn(QStringLiteral("InvoiceNo"), QStringLiteral("编号"), 70),
        ui::GridColumn(QStringLiteral("CustomerName"), QStringLiteral("客户名称"), 150),
        ui::GridColumn(QStringLiteral("ItemNo"), QStringLiteral("商品编号"), 80),
        ui::GridColumn(QStringLiteral("Description"), QStringLiteral("商品名称"), 180),
        ui::GridColumn(QStringLiteral("Quantity"), QStringLiteral("数量"), 60).withAlignment(right),
        ui::GridColumn(QStringLiteral("UnitPrice"), QStringLiteral("单位售价"), 90, money),
        ui::GridColumn(QStringLiteral("ExtAmount"), QStringLiteral("金额"), 90, money),
        ui::GridColumn(QStringLiteral("Domestic"), QStringLiteral("本国货币"), 90, money),
    });
    DBGrid1->setReadOnly(true);
    // Columns count from 0, so 9 is the tenth of the list above, "Domestic". Adding or moving a
    // column before it means changing this number too.
    DBGrid1->setColumnHidden(9, true);
    setListGrid(DBGrid1);

    mnuPrint = historyAction(this, "mnuPrint", QStringLiteral("打印(&P)..."));
    mnuExit = historyAction(this, "mnuExit", QStringLiteral("退出(&X)"));
    mnuFilter = historyAction(this, "mnuFilter", QStringLiteral("筛选(&F)..."));
    mnuFilter->setCheckable(true);
    mnuInvoice = historyAction(this, "mnuInvoice", QStringLiteral("单据(&I)"));
    mnuRefresh = historyAction(this, "mnuRefresh", QStringLiteral("刷新(&R)"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuHelp = historyAction(this, "mnuHelp", QStringLiteral("销售历史记录帮助(&H)"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(mnuPrint);
    file->addSeparator();
    file->addAction(mnuExit);
    // No find: the records menu and the find button exist hidden and do nothing.
    mnuFind = historyAction(this, "mnuFind", QStringLiteral("查询(&F)..."));
    QMenu *records = MainMenu1->addMenu(QStringLiteral("记录(&R)"));
    records->addAction(mnuFind);
    // A menu in the bar is shown through its action, so hiding that action takes the whole menu
    // away, mnuFind with it.
    records->menuAction()->setVisible(false);
    QMenu *view = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    view->addAction(mnuFilter);
    view->addSeparator();
    view->addAction(mnuInvoice);
    view->addSeparator();
    view->addAction(mnuRefresh);
    MainMenu1->addMenu(QStringLiteral("帮助(&H)"))->addAction(mnuHelp);

    // Unlike mnuFilter this action is not checkable, so it can go straight to mnuFilterClick
    // through the table below.
    btnFilter = historyAction(this, "btnFilter", QStringLiteral("筛选(&T)"));
    btnFind = historyAction(this, "btnFind", QStringLiteral("查询(&I)"));
    btnFind->setVisible(false);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setMovable(false);
    ToolBar1->addActions({ btnFind, btnFilter });
    setSizeRestorePanel(ToolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    popInvoice = historyAction(PopupMenu1, "popInvoice", QStringLiteral("单据"));
    PopupMenu1->addAction(popInvoice);
    layOutList(MainMenu1, ToolBar1, DBGrid1, PopupMenu1);
    resize(954, 420);

    // Commands whose handler needs nothing but the click. mnuFilter and mnuExit are connected
    // apart: the one must put its mark right first, the other calls the window's own close.
    const struct
    {
        QAction *action;
        void (TfrmSalesHistory::*handler)();
    } commands[] = {
        { mnuPrint, &TfrmSalesHistory::mnuPrintClick },
        { btnFilter, &TfrmSalesHistory::mnuFilterClick },
        { mnuInvoice, &TfrmSalesHistory::mnuInvoiceClick },
        { popInvoice, &TfrmSalesHistory::mnuInvoiceClick },
        { mnuRefresh, &TfrmSalesHistory::mnuRefreshClick },
        { mnuHelp, &TfrmSalesHistory::mnuHelpClick },
        { mnuFind, &TfrmSalesHistory::btnFindClick },
        { btnFind, &TfrmSalesHistory::btnFindClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // The mark shows the filter in force, not the click.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        // Qt has already flipped a checkable action when triggered arrives. With a filter in force
        // the click has just cleared the mark; this sets it again before the dialog opens, so
        // Cancel leaves it right. setChecked does not emit triggered, so the handler does not call
        // itself.
        mnuFilter->setChecked(isFiltered());
        mnuFilterClick();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    ui::connectHandler(
        DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmSalesHistory::mnuInvoiceClick);
}

// The query is closed before its selection changes and opened last. The mark is set before the
// opening, so it agrees with the new selection even if open() throws. The caption is left alone
// here; it follows when FormShow passes the mark on.
void TfrmSalesHistory::applyFilter(const SalesHistoryLines &lines)
{
    qryARInvDet->close();
    rows_->apply(lines);
    mnuFilter->setChecked(lines.filtered);
    rows_->open();
}

// The plain title repeats the caption base given in the constructor; change both together.
void TfrmSalesHistory::updateCaption()
{
    setWindowTitle(
        isFiltered() ? QStringLiteral("销售历史记录 (筛选)") : QStringLiteral("销售历史记录"));
}

// Each showing starts at the first line. A query not yet open is left closed, and the filter state
// is taken from the mark that applyFilter set.
void TfrmSalesHistory::FormShow()
{
    if (qryARInvDet->isOpen())
        qryARInvDet->first();
    setFiltered(mnuFilter->isChecked());
}

// The name is compared without regard to case, so "QRYARINVDET" is accepted too. Any other name is
// an error of the caller and throws.
void TfrmSalesHistory::refreshDataset(const QString &name)
{
    if (name.compare(QLatin1String("qryARInvDet"), Qt::CaseInsensitive) != 0)
        throw std::logic_error("frmSalesHistory has no dataset " + name.toStdString());
    mnuRefreshClick();
}

void TfrmSalesHistory::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    // A closed query has no line to return to; opening it is the whole refresh.
    if (!qryARInvDet->isOpen()) {
        rows_->open();
        return;
    }
    // The key values are copied out before the refresh, since the fields follow the current
    // record. It takes both: an invoice can have several lines, and Seq tells them apart. An empty
    // list leaves `line` empty and skips the search below.
    QVariantList line;
    if (!qryARInvDet->isEmpty())
        line = { qryARInvDet->fieldByName(QStringLiteral("ARInvoiceID"))->value(),
            qryARInvDet->fieldByName(QStringLiteral("Seq"))->value() };
    rows_->refresh();
    // Back to the same line when it is still there; otherwise where the query put us.
    if (!line.isEmpty())
        qryARInvDet->locate(QStringLiteral("ARInvoiceID;Seq"), line);
}

void TfrmSalesHistory::mnuFilterClick()
{
    // One dialog serves every call and nothing is passed to it or taken from it here; its OK
    // selects the browser's lines by itself.
    TfrmSalesHistoryFilter &dialog = salesHistoryFilter(db_);
    dialog.execute();
}

void TfrmSalesHistory::mnuInvoiceClick()
{
    // The double click and editCurrentRow come here too, also when the list has no current line to
    // read.
    if (!qryARInvDet->isOpen() || qryARInvDet->isEmpty())
        return;
    // The first invoice's key is 0; only a line without an invoice opens nothing.
    const std::optional<qint64> id
        = store::keyOf(*qryARInvDet->fieldByName(QStringLiteral("ARInvoiceID")));
    if (!id)
        return;
    ui::Hourglass hourglass;
    if (!core::registry().openDocument(QStringLiteral("销售"), QStringLiteral("单据"), *id))
        core::notAvailable();
}

void TfrmSalesHistory::mnuPrintClick()
{
    // Shared, because the preview prepares the report lazily and may need it after this method has
    // returned.
    std::shared_ptr<TrptSalesHistory> rpt;
    {
        // The inner block ends the hourglass before the preview opens; it covers only the making
        // and opening of the report.
        ui::Hourglass hourglass;
        // Only the query's text is handed over. The report runs a query of its own, so printing
        // does not move the browser's current line, and it reads the data as it stands at
        // printing.
        rpt = std::make_shared<TrptSalesHistory>(db_, qryARInvDet->sql());
        rpt->open();
    }
    report::preview(report::Report::prepareLazily(rpt));
}

void TfrmSalesHistory::mnuHelpClick()
{
    ui::HelpBox::show(QStringLiteral("frmSalesHistoryHelp"), QStringLiteral("销售历史记录 帮助"),
        QStringLiteral("销售交易的历史计录。"));
}

} // namespace sales
