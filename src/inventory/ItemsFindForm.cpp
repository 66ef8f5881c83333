/*
 * Finds one item by number, pinyin code or name and keeps its key as the choice until the dialog
 * closes. Typing in either code box looks the text up at each key and fills the other fields;
 * picking a name goes by the row's ItemID. Leaving a code box with unknown text is refused, and OK
 * repeats that check when nothing is chosen. OK then has the list named in CallerName locate the
 * item, so the caller sets that name before executing the dialog. Both ways out clear the fields,
 * as the same dialog serves the next caller.
 */
#include "inventory/ItemsFindForm.h"

#include "core/WindowCommands.h"
#include "inventory/ItemDrill.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DatasetModel.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace inventory {

TfrmItemsFind::TfrmItemsFind(const store::DatabasePtr &db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmItemsFind"), parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("商品查询"));
    editItem = new QLineEdit(this);
    editItem->setObjectName(QStringLiteral("editItem"));
    editPinYinItem = new QLineEdit(this);
    editPinYinItem->setObjectName(QStringLiteral("editPinYinItem"));

    // The names come from a lazy model: a list of any length opens at once.
    tblItem = new store::Table(db, QStringLiteral("Item"), this);
    tblItem->setObjectName(QStringLiteral("tblItem"));
    tblItem->setIndexName(QStringLiteral("ItemDescription1"));
    tblItem->setReadOnly(true);
    tblItem->open();
    auto *model = new ui::DatasetModel(this);
    model->setDataSource(new ui::DataSource(tblItem, this));
    model->setColumns({ ui::GridColumn(QStringLiteral("ItemDescription")),
        ui::GridColumn(QStringLiteral("ItemID")) });
    cboItem = new QComboBox(this);
    cboItem->setObjectName(QStringLiteral("cboItem"));
    cboItem->setEditable(true);
    cboItem->setInsertPolicy(QComboBox::NoInsert);
    cboItem->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboItem->setMinimumContentsLength(20);
    // With uniform sizes the view can take one row's height for all, instead of measuring every
    // name of the lazy model.
    if (auto *view = qobject_cast<QListView *>(cboItem->view()))
        view->setUniformItemSizes(true);
    cboItem->setModel(model);
    cboItem->setModelColumn(0);
    cboItem->setCurrentIndex(-1);
    // Column 1 of the model carries the ItemID, so two items of the same name stay apart.
    connect(cboItem, &QComboBox::activated, this, [this, model](int row) {
        ui::guarded([&] { chooseItem(model->index(row, 1).data(Qt::EditRole).toLongLong()); });
    });

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmItemsFind::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmItemsFind::btnCancelClick);
    // textEdited comes from the user's typing and not from setText, so the boxes can fill each
    // other without setting off the other's lookup.
    ui::connectHandler(editItem, &QLineEdit::textEdited, this, &TfrmItemsFind::editItemChanged);
    ui::connectHandler(
        editPinYinItem, &QLineEdit::textEdited, this, &TfrmItemsFind::editPinYinItemChanged);
    ui::connectLeaveCheck(editItem, this, &TfrmItemsFind::editItemExit);
    ui::connectLeaveCheck(editPinYinItem, this, &TfrmItemsFind::editPinYinItemExit);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("编号"), editItem);
    form->addRow(QStringLiteral("拼音码"), editPinYinItem);
    form->addRow(QStringLiteral("商品名称"), cboItem);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
}

TfrmItemsFind &TfrmItemsFind::instance(const store::DatabasePtr &db)
{
    // The QPointer turns null when the dialog is deleted, here or together with its parent window,
    // and the next call then makes a new one.
    static QPointer<TfrmItemsFind> dialog;
    if (dialog && dialog->db_ != db)
        delete dialog.data();
    if (!dialog)
        dialog = new TfrmItemsFind(db, qApp->activeWindow());
    return *dialog;
}

// Should several items share the text, the order by ItemID with LIMIT 1 takes the lowest key: of
// items 12 and 40, item 12. The text is bound as a parameter, so quotes in it need no escaping.
std::optional<TfrmItemsFind::Found> TfrmItemsFind::find(
    const char *field, const QString &text) const
{
    // Exact and letter case counting on both back ends; the field name is one of two literals.
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT ItemID, ItemNo, ItemDescriptionPinYin, ItemDescription FROM Item"
                       " WHERE %1 = ? ORDER BY ItemID LIMIT 1")
            .arg(QLatin1String(field)));
    st.bind(1, text);
    if (!st.step())
        return std::nullopt;
    return Found { st.columnInt64(0), st.column(1).toString(), st.column(2).toString(),
        st.column(3).toString() };
}

// The item is read by its key at the moment of choosing, and chosen_ is set only once the row is
// there. No key, or an item deleted since the list was filled, ends in clearAll.
void TfrmItemsFind::chooseItem(std::optional<qint64> itemId)
{
    chosen_.reset();
    if (itemId) {
        store::Statement st = db_->prepare(QStringLiteral(
            "SELECT ItemNo, ItemDescriptionPinYin, ItemDescription FROM Item WHERE ItemID = ?"));
        st.bind(1, *itemId);
        if (st.step()) {
            chosen_ = itemId;
            editItem->setText(st.column(0).toString());
            editPinYinItem->setText(st.column(1).toString());
            cboItem->setEditText(st.column(2).toString());
            return;
        }
    }
    clearAll();
}

void TfrmItemsFind::clearAll()
{
    chosen_.reset();
    editItem->clear();
    editPinYinItem->clear();
    // setEditText changes the text alone and leaves the current row, so row and text are cleared
    // separately.
    cboItem->setCurrentIndex(-1);
    cboItem->setEditText(QString());
}

// On a miss the typed text stays, as it may be the start of a longer number. Where A12 exists and
// A1 does not, typing A1 empties the other fields and the next key, 2, fills them.
void TfrmItemsFind::editItemChanged()
{
    if (const auto found = find("ItemNo", editItem->text())) {
        chosen_ = found->id;
        editPinYinItem->setText(found->pinyin);
        cboItem->setEditText(found->name);
    } else {
        chosen_.reset();
        editPinYinItem->clear();
        cboItem->setEditText(QString());
    }
}

// Works as editItemChanged does, with the two boxes exchanged.
void TfrmItemsFind::editPinYinItemChanged()
{
    if (const auto found = find("ItemDescriptionPinYin", editPinYinItem->text())) {
        chosen_ = found->id;
        editItem->setText(found->number);
        cboItem->setEditText(found->name);
    } else {
        chosen_.reset();
        editItem->clear();
        cboItem->setEditText(QString());
    }
}

void TfrmItemsFind::editItemExit()
{
    const QString text = editItem->text();
    if (text.isEmpty() || find("ItemNo", text))
        return;
    // The choice and the other fields go, while the unknown text stays, focused and selected for
    // retyping. All this precedes the throw, which ends the method.
    chosen_.reset();
    editPinYinItem->clear();
    cboItem->setEditText(QString());
    editItem->setFocus();
    editItem->selectAll();
    throw ui::UserError(QStringLiteral("商品编号 '") + text + QStringLiteral("' 未找到"), editItem);
}

// Empty text is no search, so the box may be left; only text without a matching item is refused.
void TfrmItemsFind::editPinYinItemExit()
{
    const QString text = editPinYinItem->text();
    if (text.isEmpty() || find("ItemDescriptionPinYin", text))
        return;
    chosen_.reset();
    editItem->clear();
    cboItem->setEditText(QString());
    editPinYinItem->setFocus();
    editPinYinItem->selectAll();
    throw ui::UserError(
        QStringLiteral("拼音码 '") + text + QStringLiteral("' 未找到，请检查拼写及字母的大小写。"),
        editPinYinItem);
}

void TfrmItemsFind::btnOKClick()
{
    cboItem->hidePopup();
    // For unknown text the exit checks throw, which keeps the dialog open. With no choice and both
    // boxes empty, OK closes it without moving the list.
    if (!chosen_) {
        if (!editItem->text().isEmpty())
            editItemExit();
        else if (!editPinYinItem->text().isEmpty())
            editPinYinItemExit();
    }
    if (chosen_
        && (CallerName == QLatin1String("frmItems")
            || CallerName == QLatin1String("frmInvTotals"))) {
        QWidget *caller = core::findWindow(CallerName);
        // Casting a null caller gives null too, so a list closed meanwhile and an item the list
        // can't locate end in the same message. The throw comes before clearAll, so the choice is
        // kept.
        auto *list = dynamic_cast<ItemLocatingWindow *>(caller);
        if (!list || !list->locateItem(*chosen_))
            throw ui::UserError(
                QStringLiteral("'") + cboItem->currentText() + QStringLiteral("' 未找到"));
    }
    // Cleared only now, since the lines above need the key and the name.
    clearAll();
    editItem->setFocus();
    accept();
}

void TfrmItemsFind::btnCancelClick()
{
    reject();
}

void TfrmItemsFind::reject()
{
    clearAll();
    editItem->setFocus();
    ui::Dialog::reject();
}

bool TfrmItemsFind::keyPreview(QWidget *target, QKeyEvent *event)
{
    // In an editable combo box the keys go to its line edit, hence both targets. Delete here
    // empties the whole search, not a single letter of the name.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Delete
        && (target == cboItem || target == cboItem->lineEdit())) {
        clearAll();
        return true;
    }
    return ui::Dialog::keyPreview(target, event);
}

} // namespace inventory
