/*
 * Shows a modal list from which the user picks an item, and offers it to other modules through
 * their context. The three text boxes search by prefix through findPrefix, which probes with
 * tblItemSeek and moves the visible tblItem only on a hit. The type combo and the type tree set
 * the filter of tblItem instead, the later choice replacing the earlier. chooseItem is the
 * picker's entry: it gets the kept instance, drops the filter, positions the list, runs the dialog
 * and reads the key back. Because the instance is reused, showEvent resets what the last showing
 * left behind.
 */
#include "inventory/ItemSearchForm.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/TypeTree.h"
#include "inventory/ItemTypes.h"
#include "store/Table.h"
#include "ui/Application.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/PrefixSearch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace inventory {

namespace {

    const QString kItemNoIndex = QStringLiteral("ItemNo");
    // The pinyin and description indexes are not named like their fields, which is why findPrefix
    // takes index and field separately.
    const QString kPinYinIndex = QStringLiteral("ItemDescriptionPinYin1");
    const QString kDescriptionIndex = QStringLiteral("ItemDescription1");

    // Widths of the first four grid columns and of the four search controls (number,
    // description, pinyin, type) at a scale of 1.
    constexpr int kColumnWidths[] = { 124, 248, 120, 220 };
    constexpr int kBoxWidths[] = { 124, 248, 120, 238 };
    constexpr int kTreeWidth = 180;

    int times(int value, double scale)
    {
        // Rounds to the nearest pixel, halves away from zero: a spacing of 2 at a scale of 1.25 is
        // 2.5 and becomes 3.
        return int(std::lround(value * scale));
    }

    // Whether `value` begins with `prefix`, letters compared as the case-insensitive indexes
    // order them (ASCII letters in either case) when `caseInsensitive`.
    bool beginsWith(const QString &value, const QString &prefix, bool caseInsensitive)
    {
        if (!caseInsensitive)
            return value.startsWith(prefix);
        if (value.size() < prefix.size())
            return false;
        // An empty prefix skips the loop and matches every value. Characters outside A to Z
        // compare by their exact code unit, so "zt01" begins with "ZT" but Chinese text must be
        // identical.
        for (int i = 0; i < prefix.size(); ++i) {
            const char16_t a = value.at(i).unicode();
            const char16_t b = prefix.at(i).unicode();
            const auto fold
                = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
            if (fold(a) != fold(b))
                return false;
        }
        return true;
    }

} // namespace

TfrmItemSearch::TfrmItemSearch(const store::DatabasePtr &db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmItemSearch"), parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("商品"));

    tblItemType = new store::Table(db, QStringLiteral("ItemType"), this);
    tblItemType->setObjectName(QStringLiteral("tblItemType"));
    tblItemType->setIndexName(QStringLiteral("TypeName1"));
    tblItemType->setReadOnly(true);
    dsItemType = new ui::DataSource(tblItemType, this);
    dsItemType->setObjectName(QStringLiteral("dsItemType"));
    // A second cursor on the same table. fillTypeCombo and DBTreeView1Click walk and filter it;
    // doing that on tblItemType would disturb the tree and the type names in the grid, which both
    // read from there.
    tblItemTypeFilter = new store::Table(db, QStringLiteral("ItemType"), this);
    tblItemTypeFilter->setObjectName(QStringLiteral("tblItemTypeFilter"));
    tblItemTypeFilter->setIndexName(QStringLiteral("TypeName1"));
    tblItemTypeFilter->setReadOnly(true);

    tblItem = new store::Table(db, QStringLiteral("Item"), this);
    tblItem->setObjectName(QStringLiteral("tblItem"));
    tblItem->setIndexName(kItemNoIndex);
    tblItem->setReadOnly(true);
    tblItem->addLookupField(QStringLiteral("TypeName"), store::FieldType::Text, 40,
        QStringLiteral("ItemTypeID"), tblItemType, QStringLiteral("ItemTypeID"),
        QStringLiteral("TypeName"));
    dsItem = new ui::DataSource(tblItem, this);
    // This cursor has no data source, so a search that finds nothing leaves the grid and its
    // current row alone.
    tblItemSeek = new store::Table(db, QStringLiteral("Item"), this);
    tblItemSeek->setObjectName(QStringLiteral("tblItemSeek"));
    tblItemSeek->setIndexName(kItemNoIndex);
    tblItemSeek->setReadOnly(true);
    dsItem->setObjectName(QStringLiteral("dsItem"));
    tblItemType->open();
    tblItemTypeFilter->open();
    tblItem->open();
    tblItemSeek->open();

    auto *lblFindItemNo = new QLabel(QStringLiteral("商品编号"), this);
    editFindItemNo = new QLineEdit(this);
    editFindItemNo->setObjectName(QStringLiteral("editFindItemNo"));
    lblFindItemNo->setBuddy(editFindItemNo);
    lblFindItemDescription = new QLabel(QStringLiteral("商品名称"), this);
    lblFindItemDescription->setObjectName(QStringLiteral("lblFindItemDescription"));
    editFindItemDescription = new QLineEdit(this);
    editFindItemDescription->setObjectName(QStringLiteral("editFindItemDescription"));
    lblFindItemDescription->setBuddy(editFindItemDescription);
    auto *lblFindPinYin = new QLabel(QStringLiteral("拼音码"), this);
    editFindItemDescriptionPinYin = new QLineEdit(this);
    editFindItemDescriptionPinYin->setObjectName(QStringLiteral("editFindItemDescriptionPinYin"));
    lblFindPinYin->setBuddy(editFindItemDescriptionPinYin);
    auto *lblItemType = new QLabel(QStringLiteral("商品类别"), this);
    cboItemType = new QComboBox(this);
    cboItemType->setObjectName(QStringLiteral("cboItemType"));
    lblItemType->setBuddy(cboItemType);
    // Hidden but still wired: the box keeps its search, its event filter and its place in the
    // layout, and applyScale sizes it like the others.
    lblFindItemDescription->hide();
    editFindItemDescription->hide();

    ui::PrefixSearch::attach(
        editFindItemNo, [this](const QString &text) { return findItemNo(text); });
    ui::PrefixSearch::attach(
        editFindItemDescriptionPinYin, [this](const QString &text) { return findPinYin(text); });
    ui::PrefixSearch::attach(
        editFindItemDescription, [this](const QString &text) { return findDescription(text); });
    for (QWidget *w :
        { static_cast<QWidget *>(editFindItemNo), static_cast<QWidget *>(editFindItemDescription),
            static_cast<QWidget *>(editFindItemDescriptionPinYin),
            static_cast<QWidget *>(cboItemType) })
        w->installEventFilter(this);
    // activated fires only when the user chooses. The setCurrentIndex(-1) calls in fillTypeCombo
    // and keyPreview therefore do not come back here, and whoever makes them sees to the filter
    // itself.
    ui::connectHandler(
        cboItemType, &QComboBox::activated, this, &TfrmItemSearch::cboItemTypeChange);

    DBGrid1 = new ui::DbGrid(dsItem, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({ { QStringLiteral("ItemNo"), QStringLiteral("Item no."), 124 },
        { QStringLiteral("ItemDescription"), QStringLiteral("Description"), 248 },
        { QStringLiteral("ItemGuiGe"), QStringLiteral("尺码"), 120 },
        { QStringLiteral("ItemXingHao"), QStringLiteral("颜色"), 220 },
        { QStringLiteral("ItemDescriptionPinYin"), QStringLiteral("拼音码"), 120 },
        { QStringLiteral("TypeName"), QStringLiteral("商品类别"), 160 } });
    DBGrid1->setReadOnly(true);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    grpItemType = new QGroupBox(QStringLiteral("商品类别"), this);
    grpItemType->setObjectName(QStringLiteral("grpItemType"));
    DBTreeView1 = new ui::DbTree(grpItemType);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->setFields(
        QStringLiteral("ItemTypeID"), QStringLiteral("ItemTypeUpNO"), QStringLiteral("TypeName"));
    DBTreeView1->setDataSource(dsItemType);
    // A picker shows the tree; it does not change it.
    DBTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBTreeView1->setDragDropMode(QAbstractItemView::NoDragDrop);
    DBTreeView1->setDragEnabled(false);
    DBTreeView1->setAcceptDrops(false);
    ui::connectHandler(
        DBTreeView1, &QAbstractItemView::clicked, this, &TfrmItemSearch::DBTreeView1Click);
    auto *treeLayout = new QVBoxLayout(grpItemType);
    treeLayout->addWidget(DBTreeView1);

    btnOK = ui::okButton(this, &QDialog::accept, QStringLiteral("&OK"));
    btnCancel = ui::cancelButton(this, &QDialog::reject, QStringLiteral("&Cancel"));
    btnCancel->setAutoDefault(false);
    // Tab passes over the buttons and stays among the search boxes, the tree and the grid.
    for (QPushButton *button : { btnOK, btnCancel })
        button->setFocusPolicy(Qt::ClickFocus);

    auto *search = searchLayout_ = new QGridLayout;
    search->setContentsMargins(0, 0, 0, 0);
    const std::pair<QLabel *, QWidget *> boxes[]
        = { { lblFindItemNo, editFindItemNo }, { lblFindItemDescription, editFindItemDescription },
              { lblFindPinYin, editFindItemDescriptionPinYin }, { lblItemType, cboItemType } };
    for (int column = 0; column < 4; ++column) {
        search->addWidget(boxes[column].first, 0, column);
        search->addWidget(boxes[column].second, 1, column);
    }
    // The empty fifth column takes up the spare width, which keeps the four fixed-width boxes
    // together on the left.
    search->setColumnStretch(4, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(search);
    right->addWidget(DBGrid1, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(grpItemType);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));

    fillTypeCombo();
    DBTreeView1->rebuild();
    // applyScale reads the grid's columns, searchLayout_ and the dialog's layout, so it can run
    // only once all of them exist.
    applyScale(ui::screenScale());
    recordClientSize();
}

TfrmItemSearch::~TfrmItemSearch()
{
    // The tables go before the boxes: a box losing focus on its way out must find no search and
    // no filter of this window left to run.
    for (QWidget *w :
        { static_cast<QWidget *>(editFindItemNo), static_cast<QWidget *>(editFindItemDescription),
            static_cast<QWidget *>(editFindItemDescriptionPinYin),
            static_cast<QWidget *>(cboItemType) })
        w->removeEventFilter(this);
    // The attached searches capture this. They are cut while the window is still whole, because
    // QWidget deletes the boxes only after this destructor's body has run and the class's own
    // members are gone.
    for (QLineEdit *box :
        { editFindItemNo, editFindItemDescription, editFindItemDescriptionPinYin })
        ui::PrefixSearch::detach(box);
}

TfrmItemSearch *TfrmItemSearch::instance(const store::DatabasePtr &db)
{
    auto *picker = ui::formRegistry().find<TfrmItemSearch>(u"frmItemSearch");
    // The tables are bound to the database given to the constructor, so a picker for another one
    // is replaced, not switched over. A caller must not keep the pointer across a change of
    // company, as the old window is deleted here.
    if (picker && picker->db_ != db) {
        // Made for a company no longer open.
        delete picker;
        picker = nullptr;
    }
    return picker ? picker : new TfrmItemSearch(db);
}

void TfrmItemSearch::applyScale(double scale)
{
    int sum = 0;
    for (int column = 0; column < DBGrid1->model()->columnCount(); ++column) {
        // The first four columns scale from the table above, 712 pixels in all at a scale of 1 and
        // 1068 at 1.5. Later columns take the grid's designedWidth as it is, without scaling it
        // again.
        const int designed = column < 4 ? kColumnWidths[column] : DBGrid1->designedWidth(column);
        const int width = column < 4 ? times(designed, scale) : designed;
        DBGrid1->setColumnWidth(column, width);
        sum += width;
    }
    // Beyond the columns themselves, six columns at a scale of 1 add 6 + 16 + 3 = 25 pixels.
    const int gridWidth = DBGrid1->model()->columnCount() + times(16, scale) + 3 + sum;
    const int treeWidth = times(kTreeWidth, scale);
    DBGrid1->setMinimumWidth(gridWidth);
    grpItemType->setFixedWidth(treeWidth);
    const int rowHeight = DBGrid1->verticalHeader()->defaultSectionSize();
    // Room for at least ten rows: with rows of 24 pixels the minimum is 253.
    DBGrid1->setMinimumHeight(10 * rowHeight + 13);
    QWidget *controls[]
        = { editFindItemNo, editFindItemDescription, editFindItemDescriptionPinYin, cboItemType };
    for (int i = 0; i < 4; ++i)
        controls[i]->setFixedWidth(times(kBoxWidths[i], scale));
    searchLayout_->setHorizontalSpacing(times(2, scale));
    // adjustSize comes first to settle the height from the layout; resize then keeps that height
    // and sets the width from tree, grid and the margins on both sides.
    adjustSize();
    resize(gridWidth + treeWidth + 2 * layout()->contentsMargins().left(), height());
}

void TfrmItemSearch::fillTypeCombo()
{
    cboItemType->clear();
    // The last click in the tree leaves its filter on this table; without dropping it the combo
    // would offer only that branch.
    tblItemTypeFilter->setFiltered(false);
    for (tblItemTypeFilter->first(); !tblItemTypeFilter->eof(); tblItemTypeFilter->next()) {
        cboItemType->addItem(tblItemTypeFilter->fieldByName(QStringLiteral("TypeName"))->asString(),
            tblItemTypeFilter->fieldByName(QStringLiteral("ItemTypeID"))->value());
    }
    // Qt makes the first entry added to an empty combo the current one. Back to -1, or the box
    // would name a type the list is not filtered by.
    cboItemType->setCurrentIndex(-1);
    cboItemType->setToolTip(
        cboItemType->count() == 0 ? QStringLiteral("商品类别筛选 ") : QString());
}

void TfrmItemSearch::SetItemID(int itemId)
{
    if (!tblItem->locate(QStringLiteral("ItemID"), { itemId }))
        tblItem->first();
}

int TfrmItemSearch::GetItemID() const
{
    return tblItem->isEmpty() ? 0 : tblItem->fieldByName(QStringLiteral("ItemID"))->asInteger();
}

void TfrmItemSearch::useIndex(const QString &index)
{
    if (tblItem->indexName().compare(index, Qt::CaseInsensitive) != 0)
        tblItem->setIndexName(index);
}

bool TfrmItemSearch::findPrefix(
    const QString &index, const QString &field, const QString &text, bool caseInsensitive)
{
    // The list takes the new order even when the search then fails; only the move to another row
    // depends on a hit.
    useIndex(index);
    // The rows that begin with `text` stand together in the index, right at the first key not
    // below it: a seek there and a look at that one row answer the search in the time of one
    // index lookup, where a scan for the prefix would read every row when none has it.
    if (tblItemSeek->indexName().compare(index, Qt::CaseInsensitive) != 0)
        tblItemSeek->setIndexName(index);
    // The probe must see the same rows as the list. With a type filter on the list alone, it could
    // report a match that the list does not show.
    if (tblItemSeek->filter() != tblItem->filter())
        tblItemSeek->setFilter(tblItem->filter());
    if (tblItemSeek->filtered() != tblItem->filtered())
        tblItemSeek->setFiltered(tblItem->filtered());
    // With numbers 1001, 1010 and 2001, "101" lands on 1010 and is a hit, while "15" lands on
    // 2001, which does not begin with it. When no row has the prefix, the check below fails
    // wherever the probe ends up.
    tblItemSeek->findNearest({ text });
    if (tblItemSeek->isEmpty()
        || !beginsWith(tblItemSeek->fieldByName(field)->asString(), text, caseInsensitive))
        return false;
    // Same order, same filter: the list's own seek lands on that row.
    tblItem->findNearest({ text });
    return true;
}

bool TfrmItemSearch::findItemNo(const QString &text)
{
    return findPrefix(kItemNoIndex, QStringLiteral("ItemNo"), text, false);
}

bool TfrmItemSearch::findPinYin(const QString &text)
{
    // The flag reaches only beginsWith; the seek follows the order of the index. The two must
    // agree on letter case, or a row the seek lands on is turned down.
    return findPrefix(kPinYinIndex, QStringLiteral("ItemDescriptionPinYin"), text, true);
}

bool TfrmItemSearch::findDescription(const QString &text)
{
    return findPrefix(kDescriptionIndex, QStringLiteral("ItemDescription"), text, true);
}

void TfrmItemSearch::cboItemTypeChange(int item)
{
    // Index -1 gives an invalid QVariant, which leads to the branch that shows every item.
    const QVariant type = item >= 0 ? cboItemType->itemData(item) : QVariant();
    if (type.isValid()) {
        // That type only; an item without a type is not one of type 0.
        tblItem->setFilter(
            core::BuildTypeIDFilter({ type.toLongLong() }, QStringLiteral("ItemTypeID")));
        tblItem->setFiltered(true);
    } else {
        tblItem->setFiltered(false);
    }
}

void TfrmItemSearch::DBTreeView1Click()
{
    const QModelIndex node = DBTreeView1->currentIndex();
    if (!node.isValid())
        return;
    // The wait cursor lasts until this method returns, covering the tree load and both queries.
    ui::Hourglass hourglass;
    const ui::TypeTreeModel *model = DBTreeView1->treeModel();
    const qint64 key = model->keyOf(node).toLongLong();
    // Through the names, so a type of the same name elsewhere in the tree comes too.
    QStringList names { model->nameOf(node) };
    names += core::CollectSubTypes(core::TypeTree::load(*db_, itemTypeKind()), key);
    // The branch goes from names to keys in two steps. If type 3 has child 7, and type 12
    // elsewhere bears the child's name, the two names select keys 3, 7 and 12, and the item list
    // is then filtered by those three.
    tblItemTypeFilter->setFilter(core::BuildTypeNameFilter(names, QStringLiteral("TypeName")));
    tblItemTypeFilter->setFiltered(true);
    tblItemTypeFilter->refresh();
    QList<qint64> keys;
    for (tblItemTypeFilter->first(); !tblItemTypeFilter->eof(); tblItemTypeFilter->next())
        keys << tblItemTypeFilter->fieldByName(QStringLiteral("ItemTypeID"))->asLargeInt();
    tblItem->setFilter(core::BuildTypeIDFilter(keys, QStringLiteral("ItemTypeID")));
    tblItem->setFiltered(true);
    tblItem->refresh();
}

bool TfrmItemSearch::keyPreview(QWidget *target, QKeyEvent *event)
{
    const bool searchBox = target == editFindItemNo || target == editFindItemDescription
        || target == editFindItemDescriptionPinYin;
    // Lets the user type a prefix and walk on through the rows without the mouse; returning true
    // keeps the key from the box.
    if (searchBox && event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        DBGrid1->setFocus();
        return true;
    }
    if (target == cboItemType && event->key() == Qt::Key_Delete
        && event->modifiers() == Qt::NoModifier) {
        cboItemType->setCurrentIndex(-1);
        // Changing the index in code does not emit activated, so the filter has to be switched off
        // here.
        tblItem->setFiltered(false);
        return true;
    }
    return ui::Dialog::keyPreview(target, event);
}

void TfrmItemSearch::showEvent(QShowEvent *event)
{
    // The window is kept between showings, so combo and tree are filled again to take in types
    // changed since the last one.
    fillTypeCombo();
    DBTreeView1->rebuild();
    tblItem->setFiltered(false);
    editFindItemNo->clear();
    editFindItemDescription->clear();
    editFindItemDescriptionPinYin->clear();
    // Typing can start at once in the pinyin box.
    editFindItemDescriptionPinYin->setFocus();
    ui::Dialog::showEvent(event);
}

bool TfrmItemSearch::eventFilter(QObject *watched, QEvent *event)
{
    // Entering one box empties others, so text from an earlier search does not stay beside the new
    // one: the number box clears the description, the pinyin and description boxes clear the
    // number, and the combo clears both number and description.
    if (event->type() == QEvent::FocusIn) {
        if (watched == editFindItemNo) {
            editFindItemDescription->clear();
        } else if (watched == editFindItemDescriptionPinYin || watched == editFindItemDescription) {
            editFindItemNo->clear();
        } else if (watched == cboItemType) {
            editFindItemNo->clear();
            editFindItemDescription->clear();
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

std::optional<qint64> chooseItem(const store::DatabasePtr &db, std::optional<qint64> currentItemId)
{
    TfrmItemSearch *picker = nullptr;
    {
        // The inner scope ends the wait cursor before execute starts the modal loop; otherwise it
        // would stay on while the user chooses.
        ui::Hourglass hourglass;
        picker = TfrmItemSearch::instance(db);
        // The filter must go before the positioning. Left on from the last showing, it could hide
        // the current item, and SetItemID would fall back to the first row.
        if (picker->tblItem->filtered())
            picker->tblItem->setFiltered(false);
        if (currentItemId)
            picker->SetItemID(int(*currentItemId));
        else
            picker->tblItem->first();
    }
    // OK on an empty list, for instance after filtering to a type without items, counts as no
    // choice; GetItemID would return 0, which a caller could take for a key.
    if (picker->execute() != QDialog::Accepted || picker->tblItem->isEmpty())
        return std::nullopt;
    return picker->GetItemID();
}

QString itemPickerKind()
{
    return QStringLiteral("item");
}

core::LookupWords itemCodeWords()
{
    core::LookupWords w;
    w.keyField = QStringLiteral("ItemID");
    w.codeField = QStringLiteral("ItemNo");
    w.notFoundText = QStringLiteral("商品未找到...\r请按 Esc 键取消或者输入一个不同的商品编号");
    w.codeWidth = 20;
    w.pickAction = QStringLiteral("actPickItem");
    w.pickTip = QStringLiteral("选择商品");
    return w;
}

void registerItemSearch(core::ModuleContext &context)
{
    // The lambdas capture this pointer by value and ask for company() on each call, so a picker
    // opened after a change of company gets the database open at that moment.
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmItemSearch"), [ctx] { return new TfrmItemSearch(ctx->company()); });
    // The widget passed in is ignored, since the shared picker is made without a parent. The
    // window factory above differs in that it makes a new window on each call.
    context.setPicker(itemPickerKind(), [ctx](std::optional<qint64> current, QWidget *) {
        return chooseItem(ctx->company(), current);
    });
}

} // namespace inventory
