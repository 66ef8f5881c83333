/*
 * Shows stock balances in a read-only grid beside a tree of item types. One query, qryIBalance,
 * feeds the grid, and the sorting and filtering commands work by changing its order line or its
 * filter. The filter dialog, the item list's drill and the type tree each write that one filter,
 * so the latest replaces what stood before. The mark on mnuFilter is carried to the window by
 * FormShow() and helps decide whether a printout is filtered. The constructor opens both datasets
 * before building the controls that read them.
 */
#include "inventory/InvTotalsForm.h"

#include "core/ContextWindow.h"
#include "core/TypeTree.h"
#include "core/WindowCommands.h"
#include "inventory/InvHistoryForm.h"
#include "inventory/InvTotalsFilterForm.h"
#include "inventory/InvTotalsReport.h"
#include "inventory/ItemTypes.h"
#include "inventory/ItemsFindForm.h"
#include "inventory/StockTotalsQuery.h"
#include "report/PreviewWindow.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"
#include "ui/Scaling.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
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

} // namespace

TfrmInvTotals::TfrmInvTotals(store::DatabasePtr db, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmInvTotals"), parent)
    , db_(std::move(db))
{
    setCaptionBase(QStringLiteral("库存汇总"));
    setHelpContext(740);
    qryIBalance = new StockTotalsQuery(db_, this);
    qryIBalance->setObjectName(QStringLiteral("qryIBalance"));
    dsIBalance = new ui::DataSource(qryIBalance, this);
    dsIBalance->setObjectName(QStringLiteral("dsIBalance"));
    tblItemType = new store::Table(db_, QStringLiteral("ItemType"), this);
    tblItemType->setObjectName(QStringLiteral("tblItemType"));
    tblItemType->setIndexName(QStringLiteral("TypeName1"));
    tblItemType->setReadOnly(true);
    dsItemType = new ui::DataSource(tblItemType, this);
    dsItemType->setObjectName(QStringLiteral("dsItemType"));
    // Both must be open before buildWindow(), where the tree is rebuilt from the item types.
    qryIBalance->open();
    tblItemType->open();
    buildWindow();
    scaleListWindow(DBGrid1);
}

TfrmInvTotals::~TfrmInvTotals() = default;

void TfrmInvTotals::buildWindow()
{
    DBGrid1 = new ui::DbGrid(dsIBalance, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("ItemNo"), QStringLiteral("商品编号"), 90),
        ui::GridColumn(QStringLiteral("ItemDescription"), QStringLiteral("商品名称"), 200),
        ui::GridColumn(QStringLiteral("WarehouseName"), QStringLiteral("仓库门市"), 120),
        ui::GridColumn(QStringLiteral("QtyOnHand"), QStringLiteral("现存数量"), 90)
            .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
    });
    DBGrid1->setReadOnly(true);
    setListGrid(DBGrid1);

    DBTreeView1 = new ui::DbTree(this);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->setFields(
        QStringLiteral("ItemTypeID"), QStringLiteral("ItemTypeUpNO"), QStringLiteral("TypeName"));
    DBTreeView1->treeModel()->setTopParent(ui::TypeTreeModel::TopParent::OwnKey);
    DBTreeView1->setDataSource(dsItemType);
    DBTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBTreeView1->setDragDropMode(QAbstractItemView::NoDragDrop);
    DBTreeView1->rebuild();
    ui::connectHandler(
        DBTreeView1, &QAbstractItemView::clicked, this, &TfrmInvTotals::DBTreeView1Click);

    mnuPrint = action(this, "mnuPrint", QStringLiteral("打印(&P)..."));
    mnuExit = action(this, "mnuExit", QStringLiteral("退出(&X)"));
    mnuFind = action(this, "mnuFind", QStringLiteral("查询(&F)..."));
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFilter = action(this, "mnuFilter", QStringLiteral("筛选(&F)..."));
    mnuFilter->setCheckable(true);
    mnuSortItemno = action(this, "mnuSortItemno", QStringLiteral("商品编号(&I)"));
    mnuSortDescription = action(this, "mnuSortDescription", QStringLiteral("名称(&D)"));
    // An action group is exclusive by default, so checking one order unchecks the other.
    auto *sortGroup = new QActionGroup(this);
    for (QAction *a : { mnuSortItemno, mnuSortDescription }) {
        a->setCheckable(true);
        sortGroup->addAction(a);
    }
    mnuSortItemno->setChecked(true);
    mnuHistory = action(this, "mnuHistory", QStringLiteral("历史记录(&H)"));
    mnuRefresh = action(this, "mnuRefresh", QStringLiteral("刷新(&R)"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuHelp = action(this, "mnuHelp", QStringLiteral("库存汇总 帮助(&H)"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(mnuPrint);
    file->addSeparator();
    file->addAction(mnuExit);
    MainMenu1->addMenu(QStringLiteral("记录(&R)"))->addAction(mnuFind);
    QMenu *view = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    view->addAction(mnuFilter);
    QMenu *sort = view->addMenu(QStringLiteral("排序(&S)"));
    sort->addActions({ mnuSortItemno, mnuSortDescription });
    view->addSeparator();
    view->addAction(mnuHistory);
    view->addSeparator();
    view->addAction(mnuRefresh);
    MainMenu1->addMenu(QStringLiteral("帮助(&H)"))->addAction(mnuHelp);

    btnFind = action(this, "btnFind", QStringLiteral("查询(&I)"));
    btnFilter = action(this, "btnFilter", QStringLiteral("筛选(&T)"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setMovable(false);
    ToolBar1->addActions({ btnFind, btnFilter });
    setSizeRestorePanel(ToolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    popHistory = action(PopupMenu1, "popHistory", QStringLiteral("历史记录"));
    PopupMenu1->addAction(popHistory);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the grid's own coordinates, while popup() wants screen ones.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->mapToGlobal(at)); });

    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(DBTreeView1);
    splitter->addWidget(DBGrid1);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter, 1);
    // The tree takes a fixed share; the grid gets the width of its columns, so the last column
    // (the quantity on hand, in the totals) shows without scrolling.
    const int treeWidth = ui::scaled(180);
    const int gridWidth = ui::listClientWidth(DBGrid1) + 2 * DBGrid1->frameWidth();
    splitter->setSizes({ treeWidth, gridWidth });
    resize(treeWidth + splitter->handleWidth() + gridWidth, 420);

    // Menu, toolbar and popup actions for the same command share one handler. mnuFilter and
    // mnuExit are wired separately below: one needs its mark corrected first, the other closes the
    // window.
    const struct
    {
        QAction *action;
        void (TfrmInvTotals::*handler)();
    } commands[] = {
        { mnuPrint, &TfrmInvTotals::mnuPrintClick },
        { mnuFind, &TfrmInvTotals::btnFindClick },
        { btnFind, &TfrmInvTotals::btnFindClick },
        { btnFilter, &TfrmInvTotals::mnuFilterClick },
        { mnuSortItemno, &TfrmInvTotals::mnuSortItemnoClick },
        { mnuSortDescription, &TfrmInvTotals::mnuSortDescriptionClick },
        { mnuHistory, &TfrmInvTotals::mnuHistoryClick },
        { popHistory, &TfrmInvTotals::mnuHistoryClick },
        { mnuRefresh, &TfrmInvTotals::mnuRefreshClick },
        { mnuHelp, &TfrmInvTotals::mnuHelpClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // The mark shows the dialog's filter in force, not the click.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        // Qt flips a checkable action before triggered fires: on an unfiltered list the click has
        // already set the mark, so it is put back to the window's state before the dialog opens.
        mnuFilter->setChecked(isFiltered());
        mnuFilterClick();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    ui::connectHandler(
        DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmInvTotals::mnuHistoryClick);
}

// Called on showing and also at the end of applyStockFilter(), so the mark must already be right
// when it runs.
void TfrmInvTotals::FormShow()
{
    qryIBalance->first();
    setFiltered(mnuFilter->isChecked());
}

// Names are compared without regard to case; any other name is a programming error and throws.
void TfrmInvTotals::checkName(const QString &name) const
{
    if (name.compare(QLatin1String("qryIBalance"), Qt::CaseInsensitive) != 0)
        throw std::logic_error("frmInvTotals has no dataset " + name.toStdString());
}

// The name is checked first, so a wrong one changes nothing. The tree is rebuilt after its table
// is refreshed, to take in types added or renamed.
void TfrmInvTotals::openDataset(const QString &name)
{
    checkName(name);
    qryIBalance->open();
    tblItemType->refresh();
    DBTreeView1->rebuild();
}

// The keys are returned as plain values, so they stay good after the query is closed, as
// mnuRefreshClick() needs.
std::optional<TfrmInvTotals::Row> TfrmInvTotals::currentRow() const
{
    if (!qryIBalance->isOpen() || qryIBalance->isEmpty())
        return std::nullopt;
    return Row { qryIBalance->fieldByName(QStringLiteral("ItemID"))->asLargeInt(),
        qryIBalance->fieldByName(QStringLiteral("WarehouseID"))->asLargeInt() };
}

TfrmInvTotalsFilter &TfrmInvTotals::filterDialog()
{
    // No pointer is kept: each call looks the dialog up by name. The cast gives null both when
    // there is no such window and when it has another class, and then a new dialog is made.
    if (auto *dialog = dynamic_cast<TfrmInvTotalsFilter *>(core::findWindow(u"frmInvTotalsFilter")))
        return *dialog;
    return *new TfrmInvTotalsFilter(db_);
}

void TfrmInvTotals::showItemOnly(qint64 itemId)
{
    TfrmInvTotalsFilter &dialog = filterDialog();
    // The dialog is brought in line with the drill: old choices go first, then the item is set,
    // since a later reset could wipe it. A failing reset is ignored so the drill still goes ahead.
    core::ignoringErrors([&] { dialog.btnResetClick(); });
    dialog.SetItemID(itemId);
    // Item 42 gives (ItemID = 42), whatever the warehouse.
    qryIBalance->setFilter(QStringLiteral("(ItemID = %1)").arg(itemId));
    mnuFilter->setChecked(true);
    qryIBalance->setFiltered(true);
    qryIBalance->close();
    qryIBalance->open();
    setFiltered(true);
}

bool TfrmInvTotals::locateItem(qint64 itemId)
{
    return qryIBalance->locate(QStringLiteral("ItemID"), { itemId });
}

void TfrmInvTotals::applyStockFilter(const QString &filterText)
{
    mnuFilter->setChecked(!filterText.isEmpty());
    // Filtering is switched off before the text is cleared, and switched on only after the new
    // text is set, so the query is not left filtering by an empty text.
    if (filterText.isEmpty()) {
        qryIBalance->setFiltered(false);
        qryIBalance->setFilter(QString());
    } else {
        qryIBalance->setFilter(filterText);
        qryIBalance->setFiltered(true);
    }
    FormShow();
}

void TfrmInvTotals::mnuFilterClick()
{
    filterDialog().execute();
}

void TfrmInvTotals::btnFindClick()
{
    TfrmItemsFind &dialog = TfrmItemsFind::instance(db_);
    // The find dialog is shared, so the caller is named again before each run.
    dialog.CallerName = QStringLiteral("frmInvTotals");
    dialog.execute();
}

// Index 4 must stay the order line of the query's text; the other lines are left as they are.
void TfrmInvTotals::reorder(const QString &orderLine)
{
    ui::Hourglass hourglass;
    // Setting a line closes the query; its filter text and state stay for the reopening.
    qryIBalance->setSqlLine(4, orderLine);
    qryIBalance->open();
}

void TfrmInvTotals::mnuSortItemnoClick()
{
    // A click has set this already; the line keeps the mark true when the handler is called from
    // code. setChecked() does not fire triggered, so it does not call back here.
    mnuSortItemno->setChecked(true);
    reorder(stockTotalsOrderByNumber());
}

void TfrmInvTotals::mnuSortDescriptionClick()
{
    mnuSortDescription->setChecked(true);
    reorder(stockTotalsOrderByName());
}

void TfrmInvTotals::DBTreeView1Click()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    if (!selected.isValid())
        return;
    ui::Hourglass hourglass;
    // The chosen type and every type below it, by key: a type of the same name in another
    // branch is another type, and a balance row without an item has no type at all.
    const qint64 key = DBTreeView1->treeModel()->keyOf(selected).toLongLong();
    // The types are loaded from the database at each click. With 7 and 8 below type 3, a click on
    // 3 filters on 3, 7 and 8; a type with nothing below it filters on its own key alone.
    const QList<qint64> keys = core::TypeTree::load(*db_, itemTypeKind()).subtreeKeys(key);
    qryIBalance->setFilter(core::BuildTypeIDFilter(keys, QStringLiteral("ItemTypeID")));
    qryIBalance->setFiltered(true);
    qryIBalance->first();
}

void TfrmInvTotals::mnuHistoryClick()
{
    if (!checkSecurity(QStringLiteral("InvHistory"), QStringLiteral("历史记录")))
        return;
    ui::Hourglass hourglass;
    QWidget *window = core::findOrCreateWindow(u"frmInvHistory");
    // Null for a missing window as well as for one of another class.
    auto *history = dynamic_cast<TfrmInvHistory *>(window);
    if (!history) {
        core::notAvailable();
        return;
    }
    // An empty list shows the history of item 0 in warehouse 0: nothing.
    const Row row = currentRow().value_or(Row { 0, 0 });
    // The filter is set before the window is shown, so a hidden one does not first appear with its
    // old rows.
    history->showItemInWarehouse(row.itemId, row.warehouseId);
    core::restoreAndShow(history);
}

void TfrmInvTotals::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    // Taken before closing: currentRow() has nothing to give on a closed query.
    const std::optional<Row> row = currentRow();
    qryIBalance->close();
    qryIBalance->open();
    // Both keys are needed, as item 42 may have one row in warehouse 1 and another in warehouse 2.
    if (row)
        qryIBalance->locate(
            QStringLiteral("ItemID;WarehouseID"), { row->itemId, row->warehouseId });
}

void TfrmInvTotals::mnuPrintClick()
{
    // The pages are shared, so they outlive the report. The inner block ends the report and the
    // hourglass before the preview opens.
    std::shared_ptr<report::PreparedReport> pages;
    {
        ui::Hourglass hourglass;
        // The report gets the query lines and runs a query of its own, so printing does not move
        // the list's current row. The filter is passed only when the mark is on and the query is
        // filtered; otherwise the empty text prints every balance.
        TrptInvTotals rpt(db_, qryIBalance->sql(),
            mnuFilter->isChecked() && qryIBalance->filtered() ? qryIBalance->filter() : QString());
        rpt.prepare();
        pages = rpt.pages();
    }
    report::preview(pages);
}

void TfrmInvTotals::mnuHelpClick()
{
    ui::HelpBox::show(QStringLiteral("frmInvTotalsHelp"), QStringLiteral("库存汇总 帮助"),
        QStringLiteral("库存汇总：查看所有库存，包括主仓库、分仓库以及各门市等等。"));
}

} // namespace inventory
