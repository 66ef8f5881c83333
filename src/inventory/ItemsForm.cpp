/*
 * Shows the items in a grid beside the tree of their types and starts what can be done with them:
 * editing, deleting, finding, filtering, sorting, printing and the drill to the stock windows.
 * Menu, popup menu and tool bar lead to the same handlers, which work on the current row of
 * tblItem. The grid shows that one table, so a filter, order or position set on it by the tree or
 * by the filter and find dialogs is what the user sees. Deletion is guarded in the table's hook,
 * whichever command starts it.
 */
#include "inventory/ItemsForm.h"

#include "core/ContextWindow.h"
#include "core/TypeTree.h"
#include "core/WindowCommands.h"
#include "inventory/ItemDrill.h"
#include "inventory/ItemForm.h"
#include "inventory/ItemRecord.h"
#include "inventory/ItemTypes.h"
#include "inventory/ItemsFilterForm.h"
#include "inventory/ItemsFindForm.h"
#include "inventory/ItemsReport.h"
#include "report/PreviewWindow.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/Actions.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"
#include "ui/Scaling.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace inventory {

TfrmItems::TfrmItems(const store::DatabasePtr &db, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmItems"), parent)
    , db_(db)
{
    setFreeOnClose(true);
    setCaptionBase(QStringLiteral("商品"));
    setHelpContext(710);

    // Left writable although the grid is read-only, because mnuDeleteClick deletes through this
    // table.
    tblItem = new store::Table(db, QStringLiteral("Item"), this);
    tblItem->setObjectName(QStringLiteral("tblItem"));
    tblItem->setIndexName(QStringLiteral("ItemTypeID"));
    // Every deletion passes the question and the guard of every column naming the item.
    tblItem->hooks.beforeDelete = [this](store::Dataset &row) {
        // confirmed_ is true while mnuDeleteClick deletes, which has asked already; any other
        // deletion through this table is asked about here. Throwing from the hook is what stops
        // the deletion.
        if (!confirmed_ && !confirmDelete())
            throw ui::Abort();
        const qint64 id = row.fieldByName(QStringLiteral("ItemID"))->asLargeInt();
        if (const ItemUse *use = findItemUse(*db_, id))
            throw ui::UserError(
                itemInUseText(*use, row.fieldByName(QStringLiteral("ItemNo"))->asString(),
                    row.fieldByName(QStringLiteral("ItemDescription"))->asString()));
    };
    tblItem->open();
    dsItem = new ui::DataSource(tblItem, this);
    dsItem->setObjectName(QStringLiteral("dsItem"));
    // The tree only reads the types, and this table gives them to it in the order of the TypeName1
    // index.
    tblItemType = new store::Table(db, QStringLiteral("ItemType"), this);
    tblItemType->setObjectName(QStringLiteral("tblItemType"));
    tblItemType->setIndexName(QStringLiteral("TypeName1"));
    tblItemType->setReadOnly(true);
    tblItemType->open();
    dsItemType = new ui::DataSource(tblItemType, this);
    dsItemType->setObjectName(QStringLiteral("dsItemType"));

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = menu->addMenu(QStringLiteral("文件(&F)"));
    mnuPrint = ui::addCommand(file, QStringLiteral("mnuPrint"), QStringLiteral("打印(&P)..."), this,
        &TfrmItems::mnuPrintClick);
    file->addSeparator();
    mnuExit = ui::addCommand(file, QStringLiteral("mnuExit"), QStringLiteral("退出(&X)"), this,
        &TfrmItems::mnuExitClick);
    QMenu *record = menu->addMenu(QStringLiteral("记录(&R)"));
    mnuNew = ui::addCommand(record, QStringLiteral("mnuNew"), QStringLiteral("新建(&N)"), this,
        &TfrmItems::mnuNewClick);
    mnuEdit = ui::addCommand(record, QStringLiteral("mnuEdit"), QStringLiteral("编辑(&E)"), this,
        &TfrmItems::mnuEditClick);
    mnuDelete = ui::addCommand(record, QStringLiteral("mnuDelete"), QStringLiteral("删除(&D)"),
        this, &TfrmItems::mnuDeleteClick);
    mnuFind = ui::addCommand(record, QStringLiteral("mnuFind"), QStringLiteral("查询(&F)..."), this,
        &TfrmItems::mnuFindClick, QKeySequence(Qt::CTRL | Qt::Key_F));
    QMenu *view = menu->addMenu(QStringLiteral("查看(&V)"));
    mnuFilter = ui::addCommand(view, QStringLiteral("mnuFilter"), QStringLiteral("筛选(&F)..."),
        this, &TfrmItems::mnuFilterClick);
    // The filter dialog's OK sets this mark according to whether its filter text is empty;
    // FormShow and mnuPrintClick read it.
    mnuFilter->setCheckable(true);
    QMenu *sort = view->addMenu(QStringLiteral("排序(&S)"));
    mnuSortNumber = ui::addCommand(sort, QStringLiteral("mnuSortNumber"),
        QStringLiteral("编号(&I)"), this, &TfrmItems::mnuSortNumberClick);
    mnuSortName = ui::addCommand(sort, QStringLiteral("mnuSortName"), QStringLiteral("名称(&D)"),
        this, &TfrmItems::mnuSortNameClick);
    // An action group is exclusive by default, so checking one order unchecks the other.
    // mnuPrintClick takes the order of the printed list from these marks.
    auto *sortGroup = new QActionGroup(this);
    for (QAction *a : { mnuSortNumber, mnuSortName }) {
        a->setCheckable(true);
        sortGroup->addAction(a);
    }
    mnuSortNumber->setChecked(true);
    mnuTotals = ui::addCommand(view, QStringLiteral("mnuTotals"), QStringLiteral("汇总(&T)"), this,
        &TfrmItems::mnuTotalsClick);
    mnuHistory = ui::addCommand(view, QStringLiteral("mnuHistory"), QStringLiteral("历史记录(&H)"),
        this, &TfrmItems::mnuHistoryClick);
    mnuRefresh = ui::addCommand(view, QStringLiteral("mnuRefresh"), QStringLiteral("刷新(&R)"),
        this, &TfrmItems::mnuRefreshClick, QKeySequence(Qt::Key_F5));
    QMenu *help = menu->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp = ui::addCommand(help, QStringLiteral("mnuHelp"), QStringLiteral("商品 帮助(&H)"), this,
        &TfrmItems::mnuHelpClick);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    ui::addCommand(
        PopupMenu, QStringLiteral("popNew"), QStringLiteral("新建"), this, &TfrmItems::mnuNewClick);
    ui::addCommand(PopupMenu, QStringLiteral("popEdit"), QStringLiteral("编辑"), this,
        &TfrmItems::mnuEditClick);
    ui::addCommand(PopupMenu, QStringLiteral("popDelete"), QStringLiteral("删除"), this,
        &TfrmItems::mnuDeleteClick);
    PopupMenu->addSeparator();
    ui::addCommand(PopupMenu, QStringLiteral("popTotals"), QStringLiteral("汇总"), this,
        &TfrmItems::mnuTotalsClick);
    ui::addCommand(PopupMenu, QStringLiteral("popHistory"), QStringLiteral("历史记录"), this,
        &TfrmItems::mnuHistoryClick);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->setMovable(false);
    btnNew = ui::addCommand(ToolBar, QStringLiteral("btnNew"), QStringLiteral("新建(&N)"), this,
        &TfrmItems::mnuNewClick);
    btnEdit = ui::addCommand(ToolBar, QStringLiteral("btnEdit"), QStringLiteral("编辑(&E)"), this,
        &TfrmItems::mnuEditClick);
    btnDelete = ui::addCommand(ToolBar, QStringLiteral("btnDelete"), QStringLiteral("删除(&D)"),
        this, &TfrmItems::mnuDeleteClick);
    ToolBar->addSeparator();
    btnFilter = ui::addCommand(ToolBar, QStringLiteral("btnFilter"), QStringLiteral("筛选(&T)"),
        this, &TfrmItems::mnuFilterClick);
    btnFind = ui::addCommand(ToolBar, QStringLiteral("btnFind"), QStringLiteral("查询(&I)"), this,
        &TfrmItems::mnuFindClick);
    setSizeRestorePanel(ToolBar);

    DBTreeView1 = new ui::DbTree(this);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->setFields(
        QStringLiteral("ItemTypeID"), QStringLiteral("ItemTypeUpNO"), QStringLiteral("TypeName"));
    // A top-level type names its own key as its parent. The model has to be told, or such a type
    // would be looked for beneath itself and no branch would have a root.
    DBTreeView1->treeModel()->setTopParent(ui::TypeTreeModel::TopParent::OwnKey);
    DBTreeView1->setDataSource(dsItemType);
    // Here the tree only chooses what the grid shows, so renaming and dragging are switched off.
    DBTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBTreeView1->setDragDropMode(QAbstractItemView::NoDragDrop);
    // The rebuild comes after the fields, the rule for top-level types and the source, since the
    // nodes are made from them.
    DBTreeView1->rebuild();
    ui::connectHandler(
        DBTreeView1, &QAbstractItemView::clicked, this, &TfrmItems::DBTreeView1Click);

    DBGrid1 = new ui::DbGrid(dsItem, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Money in the currency format: whole cents, thousands grouped (an average cost written
    // with more decimals by an import still shows as the cents it is carried at).
    const QString money = QStringLiteral("#,##0.00");
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("ItemNo"), QStringLiteral("商品编号"), 80),
        ui::GridColumn(QStringLiteral("ItemHuoHao"), QStringLiteral("货号"), 70),
        ui::GridColumn(QStringLiteral("ItemDescription"), QStringLiteral("商品名称"), 160),
        ui::GridColumn(QStringLiteral("ItemGuiGe"), QStringLiteral("规格"), 70),
        ui::GridColumn(QStringLiteral("ItemXingHao"), QStringLiteral("型号"), 70),
        ui::GridColumn(QStringLiteral("ItemDanWei"), QStringLiteral("计量单位"), 60),
        ui::GridColumn(QStringLiteral("UnitPrice"), QStringLiteral("单位售价"), 80, money),
        ui::GridColumn(QStringLiteral("WgtAvgCost"), QStringLiteral("加权平均成本价"), 90, money),
        ui::GridColumn(QStringLiteral("StandardCost"), QStringLiteral("标准成本价"), 80, money),
    });
    DBGrid1->setReadOnly(true);
    ui::connectHandler(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmItems::mnuEditClick);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu->popup(DBGrid1->mapToGlobal(at)); });
    setListGrid(DBGrid1);

    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(DBTreeView1);
    splitter->addWidget(DBGrid1);
    // When the window is widened the grid takes the extra width and the tree keeps its own.
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(ToolBar);
    layout->addWidget(splitter, 1);
    // The tree takes a fixed share; the grid gets the width of its columns, so the last column
    // (the quantity on hand, in the totals) shows without scrolling.
    const int treeWidth = ui::scaled(180);
    // The columns above ask for 760 in all (80+70+160+70+70+60+80+90+80); the grid's frame is
    // added once for each side.
    const int gridWidth = ui::listClientWidth(DBGrid1) + 2 * DBGrid1->frameWidth();
    splitter->setSizes({ treeWidth, gridWidth });
    // The width is the sum of tree, handle and grid, so the splitter can keep the sizes just set
    // without rescaling them.
    resize(treeWidth + splitter->handleWidth() + gridWidth, 420);
}

// The table is a child of the window and is destroyed by the base classes after this destructor
// has run. Its hook holds `this`, so the hook is taken off while this object is still whole.
TfrmItems::~TfrmItems()
{
    tblItem->hooks = {};
}

// Called by the filter dialog's OK as well, after it has set the table's filter and the mark of
// mnuFilter. The list then stands on its first row.
void TfrmItems::FormShow()
{
    tblItem->first();
    setFiltered(mnuFilter->isChecked());
}

std::optional<qint64> TfrmItems::currentItem() const
{
    // An empty table has no row whose ItemID could be read. The handlers take the empty result to
    // mean that there is no item to work on.
    if (tblItem->isEmpty())
        return std::nullopt;
    return tblItem->fieldByName(QStringLiteral("ItemID"))->asLargeInt();
}

// The find dialog calls this on OK and reports the item as not found when the result is false.
bool TfrmItems::locateItem(qint64 itemId)
{
    return tblItem->locate(QStringLiteral("ItemID"), { itemId });
}

// The table keeps its filter text when the filter is switched off, as the filter dialog does for
// an empty choice, so the text alone does not tell whether it applies.
QString TfrmItems::filterText() const
{
    return tblItem->filtered() ? tblItem->filter() : QString();
}

// Each call makes another editor, without a parent, so New and Edit do not take over one that is
// already open. The context is passed on before the editor is prepared, so that NewRecord and
// EditRecord run with it.
TfrmItem *TfrmItems::newEditor() const
{
    auto *editor = new TfrmItem(db_);
    editor->setContext(context());
    return editor;
}

void TfrmItems::mnuNewClick()
{
    ui::Hourglass hourglass;
    core::showPrepared(newEditor(), [](TfrmItem &f) { f.NewRecord(); });
}

void TfrmItems::mnuEditClick()
{
    // With no current item, as in an empty list, Edit starts a new item instead.
    const std::optional<qint64> id = currentItem();
    if (!id) {
        mnuNewClick();
        return;
    }
    ui::Hourglass hourglass;
    // The editor gets the key and not the row, so it does not depend on where the list moves
    // afterwards. EditRecord's result is handed back to showPrepared, whereas NewRecord's
    // preparation returns nothing.
    core::showPrepared(newEditor(), [&](TfrmItem &f) { return f.EditRecord(*id); });
}

// Reads the current row, so there must be one. For item A-1 named Pen the question is 删除 'A-1:
// Pen'?, and any answer but OK counts as a refusal.
bool TfrmItems::confirmDelete()
{
    const QString text = QStringLiteral("删除 '")
        + tblItem->fieldByName(QStringLiteral("ItemNo"))->asString() + QStringLiteral(": ")
        + tblItem->fieldByName(QStringLiteral("ItemDescription"))->asString()
        + QStringLiteral("'?");
    return ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Question, text)
                                 .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                 .withDefault(ui::Button::Ok))
        == ui::Button::Ok;
}

void TfrmItems::mnuDeleteClick()
{
    // The row is tested first, because confirmDelete reads its fields. The question is put before
    // the transaction starts, so none is held open while the user thinks.
    if (!currentItem() || !confirmDelete())
        return;
    // The guard reads and the row goes in one transaction, so no document can name the item in
    // between.
    QScopedValueRollback confirmed(confirmed_, true);
    store::Transaction transaction(db_);
    tblItem->deleteRecord();
    // Reached only when the hook let the row go: a throw from it skips the commit. On either way
    // out confirmed_ returns to its former value, so the next deletion is asked about again.
    transaction.commit();
}

void TfrmItems::mnuFilterClick()
{
    TfrmItemsFilter &dialog = TfrmItemsFilter::instance(db_);
    // The dialog is shared, so each opening names the list that its OK is to filter.
    dialog.setList(this);
    dialog.execute();
}

void TfrmItems::mnuFindClick()
{
    TfrmItemsFind &dialog = TfrmItemsFind::instance(db_);
    // The dialog keeps no pointer to this window; its OK looks the window up again by this name.
    dialog.CallerName = QStringLiteral("frmItems");
    dialog.execute();
}

void TfrmItems::mnuSortNumberClick()
{
    ui::Hourglass hourglass;
    // Choosing the menu entry has checked it already; this keeps the mark right when the handler
    // is called directly.
    mnuSortNumber->setChecked(true);
    tblItem->setIndexName(QStringLiteral("ItemNo"));
    // The new order is shown from its start, so the item that was current before is left.
    tblItem->first();
}

// Works as the sort by number does, on the index that also orders the names in the find dialog.
void TfrmItems::mnuSortNameClick()
{
    ui::Hourglass hourglass;
    mnuSortName->setChecked(true);
    tblItem->setIndexName(QStringLiteral("ItemDescription1"));
    tblItem->first();
}

// The table holds one filter text, so a click here replaces the filter dialog's. That dialog takes
// a single type, while this takes the whole branch: for type 3 with types 7 and 8 beneath it, the
// keys are 3, 7 and 8.
void TfrmItems::DBTreeView1Click()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    if (!selected.isValid())
        return;
    ui::Hourglass hourglass;
    // The chosen type and every type below it, by key: a type of the same name in another
    // branch is another type.
    const qint64 key = DBTreeView1->treeModel()->keyOf(selected).toLongLong();
    // The types are loaded anew at each click, so the branch is the one the database holds now,
    // even when the tree was drawn earlier.
    const QList<qint64> keys = core::TypeTree::load(*db_, itemTypeKind()).subtreeKeys(key);
    tblItem->setFilter(core::BuildTypeIDFilter(keys, QStringLiteral("ItemTypeID")));
    tblItem->setFiltered(true);
}

namespace {

    // The drill to a stock window of the current item: the right, the window (through the
    // registry, so the list does not depend on it), its filter on the item, shown.
    void drill(const core::ModuleContext *context, const std::optional<qint64> &item,
        const QString &right, const QString &description, const QString &formName)
    {
        // The item is tested first, so in an empty list the command ends before any right is
        // checked.
        if (!item || !core::checkSecurity(context, right, description))
            return;
        ui::Hourglass hourglass;
        QWidget *window = core::findOrCreateWindow(formName);
        // Tested before the cast below, which needs a window to work on.
        if (!window) {
            core::notAvailable();
            return;
        }
        // The window is narrowed to the item before it is shown, so it does not first appear with
        // other items.
        core::windowAs<ItemDrillWindow>(window, "inventory::ItemDrillWindow").showItemOnly(*item);
        core::restoreAndShow(window);
    }

} // namespace

// The two drills differ only in the right, its description and the window name; a further stock
// window needs just another such call, provided it is an ItemDrillWindow.
void TfrmItems::mnuTotalsClick()
{
    drill(context(), currentItem(), QStringLiteral("InvTotals"), QStringLiteral("库存汇总"),
        QStringLiteral("frmInvTotals"));
}

void TfrmItems::mnuHistoryClick()
{
    drill(context(), currentItem(), QStringLiteral("InvHistory"), QStringLiteral("历史记录"),
        QStringLiteral("frmInvHistory"));
}

void TfrmItems::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    tblItem->refresh();
}

void TfrmItems::mnuPrintClick()
{
    // Declared outside the block so that the pages outlive it, while the hourglass ends with it
    // and is gone before the preview opens.
    std::shared_ptr<report::PreparedReport> pages;
    {
        ui::Hourglass hourglass;
        ItemReportCriteria criteria;
        criteria.byName = mnuSortName->isChecked();
        criteria.filtered = mnuFilter->isChecked();
        if (criteria.filtered) {
            // existing() is used and not instance(), so printing does not make a dialog just to
            // read it. Without one, the type and the suspended state keep the criteria's initial
            // values.
            if (TfrmItemsFilter *dialog = TfrmItemsFilter::existing()) {
                criteria.suspended = dialog->suspendedChoice();
                criteria.typeId = dialog->typeChoice();
            }
        }
        pages = prepareItemList(db_, criteria);
    }
    report::preview(pages);
}

void TfrmItems::mnuHelpClick()
{
    ui::Messages::information(
        QStringLiteral("商品：您买卖的任何东西都可以作为商品输入，既可以是库存的货物，"
                       "也可以是不计库存的服务或费用项目。商品按商品类别分类管理，"
                       "每个商品有自己的编号、名称、价格、成本和总账科目。"),
        QStringLiteral("商品 帮助"));
}

} // namespace inventory
