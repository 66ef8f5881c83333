/*
 * Shows the stock history as a read-only grid over IHist and leads from a movement to its
 * document. showItemOnly and showItemInWarehouse build a filter from keys, applyStockFilter takes
 * a finished text, and a filter to be switched on goes through filterOn. The check mark on
 * mnuFilter carries the state between them: filterOn and applyStockFilter set it, FormShow reads
 * it. mnuSourceClick turns the row's word into a key field through stockSourceRoute and asks the
 * registry to open the document.
 */
#include "inventory/InvHistoryForm.h"

#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "inventory/InvHistoryFilterForm.h"
#include "inventory/InvHistoryReport.h"
#include "report/PreviewWindow.h"
#include "store/Key.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace inventory {

namespace {

    QAction *action(QObject *parent, const char *name, const QString &text)
    {
        auto *a = new QAction(text, parent);
        a->setObjectName(QLatin1String(name));
        return a;
    }

    // The documents a movement names, in the order the words are compared. A purchase return's
    // key is kept in ReceiptID beside its word; customer returns and exchanges have no route.
    constexpr StockSourceRoute routes[] = {
        { "进货", "ReceiptID" },
        { "进退货", "ReceiptID" },
        { "盘点", "AdjustmentID" },
        { "销售", "ARInvoiceID" },
        { "零售", "ARInvoicePOSID" },
        { "POS", "ARInvoicePOSPAYID" },
        { "现款销售", "ARInvoicePAYID" },
    };

} // namespace

// Words are compared whole and with case, so "pos" finds no route while "POS" leads to
// ARInvoicePOSPAYID. Two words can share a key field, as 进货 and 进退货 do, so the word is still
// needed to open the right document.
std::optional<StockSourceRoute> stockSourceRoute(const QString &word)
{
    for (const StockSourceRoute &route : routes) {
        if (word == QString::fromUtf8(route.word))
            return route;
    }
    return std::nullopt;
}

// The order matters: the data source wraps the history table and the grid needs that source, so
// buildWindow follows both. The two name tables are opened before the history they were set up
// with, and scaleListWindow needs the finished grid.
TfrmInvHistory::TfrmInvHistory(store::DatabasePtr db, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmInvHistory"), parent)
    , db_(std::move(db))
{
    setCaptionBase(QStringLiteral("历史记录"));
    setHelpContext(750);
    tblItem = new store::Table(db_, QStringLiteral("Item"), this);
    tblItem->setObjectName(QStringLiteral("tblItem"));
    tblWarehse = new store::Table(db_, QStringLiteral("Warehse"), this);
    tblWarehse->setObjectName(QStringLiteral("tblWarehse"));
    tblIHist = new store::Table(db_, QStringLiteral("IHist"), this);
    tblIHist->setObjectName(QStringLiteral("tblIHist"));
    setUpStockHistoryTable(*tblIHist, *tblItem, *tblWarehse, QStringLiteral("yyyy mmm dd"));
    dsIHist = new ui::DataSource(tblIHist, this);
    dsIHist->setObjectName(QStringLiteral("dsIHist"));
    buildWindow();
    tblItem->open();
    tblWarehse->open();
    tblIHist->open();
    scaleListWindow(DBGrid1);
}

TfrmInvHistory::~TfrmInvHistory() = default;

void TfrmInvHistory::buildWindow()
{
    DBGrid1 = new ui::DbGrid(dsIHist, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // UnitCost shows at least two decimals and puts negatives in parentheses: -1234.5 becomes
    // (1,234.50).
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("会计期间"), 64)
            .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("TransDate"), QStringLiteral("交易日期"), 96),
        ui::GridColumn(QStringLiteral("ItemNo"), QStringLiteral("商品编号"), 80),
        ui::GridColumn(QStringLiteral("ItemDescription"), QStringLiteral("商品名称"), 150),
        ui::GridColumn(QStringLiteral("TransType"), QStringLiteral("交易类型"), 64),
        ui::GridColumn(QStringLiteral("Quantity"), QStringLiteral("数量"), 64)
            .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("UnitCost"), QStringLiteral("单位进价"), 90,
            QStringLiteral("#,###,##0.00#;(#,###,##0.00#)")),
        ui::GridColumn(QStringLiteral("WarehouseName"), QStringLiteral("仓库门市"), 90),
        ui::GridColumn(QStringLiteral("TransDescription"), QStringLiteral("交易摘要"), 180),
    });
    DBGrid1->setReadOnly(true);
    setListGrid(DBGrid1);

    mnuPrint = action(this, "mnuPrint", QStringLiteral("打印(&P)..."));
    mnuExit = action(this, "mnuExit", QStringLiteral("退出(&X)"));
    mnuFilter = action(this, "mnuFilter", QStringLiteral("筛选(&F)..."));
    mnuFilter->setCheckable(true);
    mnuSource = action(this, "mnuSource", QStringLiteral("来源(&S)"));
    mnuRefresh = action(this, "mnuRefresh", QStringLiteral("刷新(&R)"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuHelp = action(this, "mnuHelp", QStringLiteral("入库单历史记录 帮助(&H)"));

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
    view->addAction(mnuSource);
    view->addSeparator();
    view->addAction(mnuRefresh);
    MainMenu1->addMenu(QStringLiteral("帮助(&H)"))->addAction(mnuHelp);

    btnFilter = action(this, "btnFilter", QStringLiteral("筛选(&T)"));
    btnFind = action(this, "btnFind", QStringLiteral("查询(&I)"));
    btnFind->setVisible(false);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setMovable(false);
    ToolBar1->addActions({ btnFind, btnFilter });
    setSizeRestorePanel(ToolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    popSource = action(PopupMenu1, "popSource", QStringLiteral("来源"));
    PopupMenu1->addAction(popSource);
    layOutList(MainMenu1, ToolBar1, DBGrid1, PopupMenu1);
    resize(900, 420);

    // The action pointers are copied here, so an action must be made before its row. mnuFilter is
    // left out because its check mark has to be put right first; btnFilter has no mark and goes
    // straight to mnuFilterClick.
    const struct
    {
        QAction *action;
        void (TfrmInvHistory::*handler)();
    } commands[] = {
        { mnuPrint, &TfrmInvHistory::mnuPrintClick },
        { btnFilter, &TfrmInvHistory::mnuFilterClick },
        { mnuSource, &TfrmInvHistory::mnuSourceClick },
        { popSource, &TfrmInvHistory::mnuSourceClick },
        { mnuRefresh, &TfrmInvHistory::mnuRefreshClick },
        { mnuHelp, &TfrmInvHistory::mnuHelpClick },
        { mnuFind, &TfrmInvHistory::btnFindClick },
        { btnFind, &TfrmInvHistory::btnFindClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // The mark shows the filter in force, not the click.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        // Qt has already toggled the checkable action when triggered arrives. Without this line, a
        // dialog opened and cancelled would leave the mark opposite to the filter, and FormShow
        // would take that over.
        mnuFilter->setChecked(isFiltered());
        mnuFilterClick();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    ui::connectHandler(
        DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmInvHistory::mnuSourceClick);
}

void TfrmInvHistory::updateCaption()
{
    setWindowTitle(isFiltered() ? QStringLiteral("历史记录〖筛选〗") : QStringLiteral("历史记录 "));
}

// Goes to the first row and copies the menu mark into the form's filtered state, so the mark has
// to be right before this runs.
void TfrmInvHistory::FormShow()
{
    tblIHist->first();
    setFiltered(mnuFilter->isChecked());
}

// Ignores case; a name other than tblIHist is a programming error and throws before anything is
// refreshed.
void TfrmInvHistory::checkName(const QString &name) const
{
    if (name.compare(QLatin1String("tblIHist"), Qt::CaseInsensitive) != 0)
        throw std::logic_error("frmInvHistory has no dataset " + name.toStdString());
}

// The name tables are refreshed before the history, so its rows are read again beside current
// items and warehouses.
void TfrmInvHistory::refreshDataset(const QString &name)
{
    checkName(name);
    tblItem->refresh();
    tblWarehse->refresh();
    tblIHist->refresh();
}

// Reuses the dialog while a window of that name is found, and otherwise makes one without a
// parent. The name must equal the one TfrmInvHistoryFilter gives its base, or the lookup would
// miss and another dialog would be made on the next call. The caller gets a reference and does not
// own it.
TfrmInvHistoryFilter &TfrmInvHistory::filterDialog()
{
    if (auto *dialog
        = dynamic_cast<TfrmInvHistoryFilter *>(core::findWindow(u"frmInvHistoryFilter")))
        return *dialog;
    return *new TfrmInvHistoryFilter(db_);
}

// Expects a text that is not empty. The text is set before filtering is switched on, so switching
// on does not apply the previous one.
void TfrmInvHistory::filterOn(const QString &text)
{
    mnuFilter->setChecked(true);
    tblIHist->setFilter(text);
    tblIHist->setFiltered(true);
    tblIHist->refresh();
    tblIHist->first();
    setFiltered(true);
}

// Brings the dialog in line with the filter, so that opening it later starts from this item. A
// failing reset is ignored and the filter is still applied, but an error from SetItemID leaves
// before filterOn. Item 12 filters by (ItemID = 12).
void TfrmInvHistory::showItemOnly(qint64 itemId)
{
    TfrmInvHistoryFilter &dialog = filterDialog();
    core::ignoringErrors([&] { dialog.btnResetClick(); });
    dialog.SetItemID(itemId);
    filterOn(QStringLiteral("(ItemID = %1)").arg(itemId));
}

// Works as showItemOnly with a second key: item 12 in warehouse 0 gives (ItemID = 12) AND
// (WarehouseID = 0).
void TfrmInvHistory::showItemInWarehouse(qint64 itemId, qint64 warehouseId)
{
    TfrmInvHistoryFilter &dialog = filterDialog();
    core::ignoringErrors([&] { dialog.btnResetClick(); });
    dialog.SetItemID(itemId);
    dialog.SetWarehouseID(warehouseId);
    // The row's own keys, so a movement of an item or warehouse that is gone still shows.
    filterOn(QStringLiteral("(ItemID = %1) AND (WarehouseID = %2)").arg(itemId).arg(warehouseId));
}

// An empty text means no filter; filtering is switched off before the text is cleared, so the
// table is not left filtering by an empty text. Both branches set the mark, and in the empty case
// it is FormShow that then clears the form's filtered state.
void TfrmInvHistory::applyStockFilter(const QString &filterText)
{
    if (filterText.isEmpty()) {
        mnuFilter->setChecked(false);
        tblIHist->setFiltered(false);
        tblIHist->setFilter(QString());
        tblIHist->refresh();
    } else {
        filterOn(filterText);
    }
    FormShow();
}

void TfrmInvHistory::mnuFilterClick()
{
    filterDialog().execute();
}

// Does nothing, without a message, when there is no row, the word has no route or the key is
// missing. notAvailable is reached only when a key was found and the registry did not open the
// document.
void TfrmInvHistory::mnuSourceClick()
{
    if (tblIHist->isEmpty())
        return;
    const QString word = tblIHist->fieldByName(QStringLiteral("TransType"))->asString();
    const std::optional<StockSourceRoute> route = stockSourceRoute(word);
    if (!route)
        return;
    // A row without the document's key names no document; 0 is a key like any other.
    const std::optional<qint64> id
        = store::keyOf(*tblIHist->fieldByName(QString::fromLatin1(route->keyField)));
    if (!id)
        return;
    ui::Hourglass hourglass;
    // The sales and retail modules register their editors when they are built; until then their
    // rows answer that the module is not there.
    if (!core::registry().openDocument(word, QString(), *id))
        core::notAvailable();
}

void TfrmInvHistory::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    refreshDataset(QStringLiteral("tblIHist"));
}

void TfrmInvHistory::mnuPrintClick()
{
    // Declared outside the block so the hourglass ends before the preview opens. The report gets
    // the filter text only while filtering is on; otherwise an empty text stands for the whole
    // history.
    std::shared_ptr<report::PreparedReport> pages;
    {
        ui::Hourglass hourglass;
        // A long history shows its first page at once; the rest is laid out as it is looked at.
        pages = report::Report::prepareLazily(std::make_shared<TrptInvHistory>(
            db_, tblIHist->filtered() ? tblIHist->filter() : QString()));
    }
    report::preview(pages);
}

void TfrmInvHistory::mnuHelpClick()
{
    ui::HelpBox::show(QStringLiteral("frmInvHistoryHelp"), QStringLiteral("历史记录 帮助"),
        QStringLiteral("历史记录：所有进货、销售、盘点操作的历史纪录。"));
}

} // namespace inventory
