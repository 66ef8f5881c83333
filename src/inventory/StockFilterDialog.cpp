/*
 * Keeps one chosen item in step across the number box, the name list and item_, and turns it and
 * the warehouse into a filter text for a stock window. Typing, picking a name, presetting and
 * resetting all go through chooseItem(), while the warehouse choice lives only in its combo box.
 * OK looks up a number that has no item chosen yet, then hands filterText() to the window named by
 * listName_. The dialog is reused, so showEvent() clears the choices each time it appears.
 */
#include "inventory/StockFilterDialog.h"

#include "core/WindowCommands.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DatasetModel.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace inventory {

StockFilterDialog::StockFilterDialog(const QString &formName, const QString &caption,
    const QString &numberLabel, const QString &notFound, const QString &listName,
    store::DatabasePtr db, QWidget *parent)
    : ui::Dialog(formName, parent)
    , db_(std::move(db))
    , notFound_(notFound)
    , listName_(listName)
{
    setWindowTitle(caption);
    editItemNo = new QLineEdit(this);
    editItemNo->setObjectName(QStringLiteral("editItemNo"));

    // The names come from a lazy model over the items: a list of any length opens at once.
    auto *items = new store::Table(db_, QStringLiteral("Item"), this);
    items->setObjectName(QStringLiteral("tblItem"));
    items->setIndexName(QStringLiteral("ItemDescription1"));
    items->setReadOnly(true);
    items->open();
    auto *model = new ui::DatasetModel(this);
    model->setDataSource(new ui::DataSource(items, this));
    // Column 0 is the name shown; column 1 carries the key, which the activated handler below
    // reads from the chosen row.
    model->setColumns({ ui::GridColumn(QStringLiteral("ItemDescription")),
        ui::GridColumn(QStringLiteral("ItemID")) });
    cboItem = new QComboBox(this);
    cboItem->setObjectName(QStringLiteral("cboItem"));
    cboItem->setEditable(true);
    // Enter on a typed name must not try to add a row to the item list.
    cboItem->setInsertPolicy(QComboBox::NoInsert);
    // The width comes from a fixed length of 20 characters and the row height from one row, so Qt
    // need not measure every item and the lazy model stays lazy.
    cboItem->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboItem->setMinimumContentsLength(20);
    if (auto *view = qobject_cast<QListView *>(cboItem->view()))
        view->setUniformItemSizes(true);
    cboItem->setModel(model);
    cboItem->setModelColumn(0);
    // Setting a model makes its first row current; this takes that choice back.
    cboItem->setCurrentIndex(-1);
    cboItem->installEventFilter(this);
    // While the combo box is editable its line edit receives the keys, so the Delete key has to be
    // watched there too.
    cboItem->lineEdit()->installEventFilter(this);
    // activated comes only from the user's choice, so the changes chooseItem() makes to the box do
    // not lead back here.
    connect(cboItem, &QComboBox::activated, this, [this, model](int row) {
        ui::guarded([&] { cboItemChange(model->index(row, 1).data(Qt::EditRole).toLongLong()); });
    });

    cboWarehouse = new QComboBox(this);
    cboWarehouse->setObjectName(QStringLiteral("cboWarehouse"));
    cboWarehouse->installEventFilter(this);
    fillWarehouses();

    btnReset = ui::resetButton(this, &StockFilterDialog::btnResetClick);
    // Enter is meant for OK; an auto-default button would take it over when it has the focus.
    btnReset->setAutoDefault(false);
    btnOK = ui::okButton(this, &StockFilterDialog::btnOKClick);
    btnCancel = ui::cancelButton(this, &StockFilterDialog::btnCancelClick);
    btnCancel->setAutoDefault(false);
    // textEdited is not sent for setText(), so a number written by chooseItem() is not looked up
    // again.
    ui::connectHandler(
        editItemNo, &QLineEdit::textEdited, this, &StockFilterDialog::editItemNoKeyUp);
    ui::connectLeaveCheck(editItemNo, this, &StockFilterDialog::editItemNoExit);

    auto *fields = new QFormLayout;
    fields->addRow(numberLabel, editItemNo);
    fields->addRow(QStringLiteral("名称:"), cboItem);
    fields->addRow(QStringLiteral("仓库门市:"), cboWarehouse);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ui::buttonRow({ btnReset }, { btnOK, btnCancel }));
}

// Refills the list and restores the choice by key, since its row may have moved. A chosen
// warehouse that is gone leaves no choice.
void StockFilterDialog::fillWarehouses()
{
    const QVariant chosen = cboWarehouse->currentData();
    cboWarehouse->clear();
    store::Statement st = db_->prepare(QStringLiteral(
        "SELECT WarehouseID, WarehouseName FROM Warehse ORDER BY WarehouseName, WarehouseID"));
    while (st.step())
        cboWarehouse->addItem(st.column(1).toString(), st.columnInt64(0));
    // Needed even when nothing was chosen: the first item added to an empty combo box becomes
    // current by itself.
    cboWarehouse->setCurrentIndex(chosen.isValid() ? cboWarehouse->findData(chosen) : -1);
}

// When several items share a number, the one with the lowest ItemID is taken.
std::optional<StockFilterDialog::Item> StockFilterDialog::itemOfNumber(const QString &number) const
{
    // Exact and letter case counting.
    store::Statement st = db_->prepare(QStringLiteral(
        "SELECT ItemID, ItemNo, ItemDescription FROM Item WHERE ItemNo = ? ORDER BY ItemID"));
    st.bind(1, number);
    if (!st.step())
        return std::nullopt;
    return Item { st.columnInt64(0), st.column(1).toString(), st.column(2).toString() };
}

std::optional<StockFilterDialog::Item> StockFilterDialog::itemOfKey(qint64 itemId) const
{
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT ItemID, ItemNo, ItemDescription FROM Item WHERE ItemID = ?"));
    st.bind(1, itemId);
    if (!st.step())
        return std::nullopt;
    return Item { st.columnInt64(0), st.column(1).toString(), st.column(2).toString() };
}

// Sets the choice and what the boxes show of it. `writeNumber` is false when the number box is the
// source, so that the user's typing and cursor are left alone. item_ is what the filter reads, not
// the current row of the name list, which may differ from the text set here.
void StockFilterDialog::chooseItem(const std::optional<Item> &item, bool writeNumber)
{
    if (item) {
        item_ = item->id;
        cboItem->setEditText(item->name);
        if (writeNumber)
            editItemNo->setText(item->number);
    } else {
        item_.reset();
        cboItem->setCurrentIndex(-1);
        // Text can stand in an editable box with no row current, so it is cleared as well as the
        // row.
        cboItem->setEditText(QString());
        if (writeNumber)
            editItemNo->clear();
    }
}

void StockFilterDialog::SetItemID(qint64 itemId)
{
    chooseItem(itemOfKey(itemId), true);
}

void StockFilterDialog::SetWarehouseID(qint64 warehouseId)
{
    // A warehouse added since the last filling is found by a second reading. If the key is still
    // unknown, findData() gives -1 and no warehouse is chosen.
    if (cboWarehouse->findData(warehouseId) < 0)
        fillWarehouses();
    cboWarehouse->setCurrentIndex(cboWarehouse->findData(warehouseId));
}

std::optional<qint64> StockFilterDialog::warehouseChoice() const
{
    if (cboWarehouse->currentIndex() < 0)
        return std::nullopt;
    return cboWarehouse->currentData().toLongLong();
}

QString StockFilterDialog::filterText() const
{
    // Keys only, written as numbers: the store reads them into bound values.
    QStringList parts;
    // Item 5 with warehouse 2 gives "(ItemID = 5) AND (WarehouseID = 2)"; with one of them the AND
    // falls away.
    if (item_)
        parts << QStringLiteral("(ItemID = %1)").arg(*item_);
    if (const std::optional<qint64> w = warehouseChoice())
        parts << QStringLiteral("(WarehouseID = %1)").arg(*w);
    return parts.join(QStringLiteral(" AND "));
}

void StockFilterDialog::editItemNoKeyUp()
{
    // On the way to "123", typing "12" chooses item 12 if there is one; the next key replaces it,
    // or clears the choice when no item is numbered "123".
    chooseItem(itemOfNumber(editItemNo->text()), false);
}

void StockFilterDialog::editItemNoExit()
{
    const QString text = editItemNo->text();
    if (text.isEmpty())
        return;
    const std::optional<Item> item = itemOfNumber(text);
    if (item) {
        chooseItem(item, false);
        return;
    }
    // The choice, focus and selection are set before the throw, which ends the handler.
    chooseItem(std::nullopt, false);
    editItemNo->setFocus();
    editItemNo->selectAll();
    throw ui::UserError(
        QStringLiteral("商品编号 '") + text + QStringLiteral("'") + notFound_, editItemNo);
}

// The name list has no item number, so the item is read again by its key. One deleted meanwhile
// clears the choice and both boxes.
void StockFilterDialog::cboItemChange(qint64 itemId)
{
    chooseItem(itemOfKey(itemId), true);
}

void StockFilterDialog::btnOKClick()
{
    cboItem->hidePopup();
    cboWarehouse->hidePopup();
    // A number left from the last showing stands in the box without a choice. It is looked up
    // here; if it is no item's, the exception skips the filtering and the dialog stays open.
    if (!editItemNo->text().isEmpty() && !item_)
        editItemNoExit();
    {
        ui::Hourglass hourglass;
        // A result that is null or no StockFilterTarget is passed over, and the dialog still
        // closes.
        if (auto *list = dynamic_cast<StockFilterTarget *>(core::findWindow(listName_)))
            list->applyStockFilter(filterText());
    }
    editItemNo->setFocus();
    accept();
}

void StockFilterDialog::btnCancelClick()
{
    reject();
}

void StockFilterDialog::reject()
{
    if (shownItem_)
        SetItemID(*shownItem_);
    else
        chooseItem(std::nullopt, true);
    cboWarehouse->setCurrentIndex(shownWarehouse_ ? cboWarehouse->findData(*shownWarehouse_) : -1);
    ui::Dialog::reject();
}

// Clears the choices only; the list keeps its filter until OK hands over the empty text.
void StockFilterDialog::btnResetClick()
{
    chooseItem(std::nullopt, true);
    cboWarehouse->setCurrentIndex(-1);
    if (isVisible())
        editItemNo->setFocus();
}

void StockFilterDialog::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    // The number stays in the box; the choices start empty.
    item_.reset();
    cboItem->setCurrentIndex(-1);
    cboItem->setEditText(QString());
    // Cleared before the refill, so that fillWarehouses() finds no choice to restore.
    cboWarehouse->setCurrentIndex(-1);
    fillWarehouses();
    shownItem_.reset();
    shownWarehouse_.reset();
    editItemNo->setFocus();
    editItemNo->selectAll();
}

// Delete drops the whole choice at once. Returning true keeps the key from the box, which would
// otherwise delete a single character of the name.
bool StockFilterDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (watched == cboItem || watched == cboItem->lineEdit()) {
            chooseItem(std::nullopt, true);
            return true;
        }
        if (watched == cboWarehouse) {
            cboWarehouse->setCurrentIndex(-1);
            return true;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

} // namespace inventory
