/*
 * Edits one item on three pages: general data, ledger accounts and notes. Most controls are bound
 * to dsItem and so to the current record of tblItem; the type box is not, and showType and
 * typeChosen carry its value between list and field. NewRecord or EditRecord chooses the record,
 * and SaveRecord moves pending input to the fields, checks them, makes sure of a key, posts and
 * updates an open item list. Errors are thrown with the control to blame, which controls_ finds by
 * field name.
 */
#include "inventory/ItemForm.h"

#include "core/TypeTree.h"
#include "inventory/ItemCarNameCodeSearchForm.h"
#include "inventory/ItemNumbering.h"
#include "inventory/ItemRecord.h"
#include "inventory/ItemTypes.h"
#include "inventory/ItemTypesTreeForm.h"
#include "inventory/ItemsForm.h"
#include "ledger/AccountWindows.h"
#include "store/Error.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/AccountEntryRow.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbCheck.h"
#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace inventory {

namespace {

    bool isEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

    // The type box's list: every type shown with its ancestors' names joined by ".", in tree
    // order.
    void addTypes(QComboBox *box, const core::TypeTree &tree, const std::vector<int> &nodes,
        const QString &prefix)
    {
        for (int n : nodes) {
            const core::TypeTree::Node &node = tree.nodes()[n];
            const QString path
                = prefix.isEmpty() ? node.name : prefix + QLatin1Char('.') + node.name;
            // The key travels as the entry's data: showType finds the entry by it, and typeChosen
            // reads it back, so the path is for display only.
            box->addItem(path, node.key);
            addTypes(box, tree, node.children, path);
        }
    }

} // namespace

TfrmItem::TfrmItem(const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(QStringLiteral("frmItem"), parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("商品"));
    setHelpContext(710);

    tblGLAccnt = new store::Table(db, QStringLiteral("GLAccnt"), this);
    tblGLAccnt->setObjectName(QStringLiteral("tblGLAccnt"));
    tblGLAccnt->setIndexName(QStringLiteral("GLAccount"));
    tblGLAccnt->open();
    auto *accounts = new ui::DataSource(tblGLAccnt, this);
    tblItemType = new store::Table(db, QStringLiteral("ItemType"), this);
    tblItemType->setObjectName(QStringLiteral("tblItemType"));
    tblItemType->open();

    tblItem = new store::Table(db, QStringLiteral("Item"), this);
    tblItem->setObjectName(QStringLiteral("tblItem"));
    // A new item's numbers and defaults are no change of the user's: closing it untouched asks
    // nothing.
    tblItem->hooks.newRecord = [this](store::Dataset &item) {
        // If no numbers can be had, the new record still opens with its defaults. SaveRecord then
        // tries again for ItemID, but does not fill in ItemNo.
        if (const std::optional<ItemKey> key
            = tryTakeItemNumbers(*db_, itemNumberAttempts, itemNumberPauseMs)) {
            item.fieldByName(QStringLiteral("ItemNo"))->setAsString(key->itemNo);
            item.fieldByName(QStringLiteral("ItemID"))->setAsInteger(key->itemId);
        }
        setNewItemDefaults(*db_, item);
    };
    tblItem->open();
    dsItem = new ui::DataSource(tblItem, this);
    dsItem->setObjectName(QStringLiteral("dsItem"));
    setRecordDataset(tblItem);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("tabGeneral"));
    PageControl1->addTab(general, QStringLiteral("概要"));
    auto *ledgerPage = new QWidget;
    ledgerPage->setObjectName(QStringLiteral("tabGL"));
    PageControl1->addTab(ledgerPage, QStringLiteral("总账科目"));
    auto *notesPage = new QWidget;
    notesPage->setObjectName(QStringLiteral("tabNotes"));
    PageControl1->addTab(notesPage, QStringLiteral("备注"));

    auto *form = new QFormLayout(general);
    // Each box is also entered in controls_ under its field name, so that a failed check on that
    // field can lead the user to it.
    const auto edit = [&](const char *name, const char *field, const char *label) {
        auto *box = new ui::DbEdit(dsItem, QLatin1String(field), general);
        box->setObjectName(QLatin1String(name));
        form->addRow(QString::fromUtf8(label), box);
        controls_.insert(QLatin1String(field), box);
        return box;
    };
    editItemNo = edit("editItemNo", "ItemNo", "商品编号:");
    editItemHuoHao = edit("editItemHuoHao", "ItemHuoHao", "货号:");
    editItemDescription = edit("editItemDescription", "ItemDescription", "商品名称:");
    editItemDescriptionPinYin
        = edit("editItemDescriptionPinYin", "ItemDescriptionPinYin", "拼音码:");
    DBLookUpTreeView1 = new QComboBox(general);
    DBLookUpTreeView1->setObjectName(QStringLiteral("DBLookUpTreeView1"));
    btnItemType = ui::lookupButton(general, QStringLiteral("btnItemType"));
    btnItemType->setFocusPolicy(Qt::StrongFocus);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(DBLookUpTreeView1, 1);
    typeRow->addWidget(btnItemType);
    form->addRow(QStringLiteral("商品类型:"), typeRow);
    // The lookup by field name needs this entry too, although the box itself is not bound to the
    // field.
    controls_.insert(QStringLiteral("ItemTypeID"), DBLookUpTreeView1);
    editItemDanWei = edit("editItemDanWei", "ItemDanWei", "计量单位:");
    editXingHao = edit("editXingHao", "ItemXingHao", "型号:");
    editXingHao->setMaxBytes(8); // the table holds 18; the editor stores 8
    editGuiGe = edit("editGuiGe", "ItemGuiGe", "规格:");
    editUnitPrice = edit("editUnitPrice", "UnitPrice", "单位售价:");
    editTaxCodes = edit("editTaxCodes", "TaxCodes", "税代码:");
    editTaxCodes->setVisible(false);
    form->labelForField(editTaxCodes)->setVisible(false);
    editWgtAvgCost = edit("editWgtAvgCost", "WgtAvgCost", "加权平均成本:");
    editStandardCost = edit("editStandardCost", "StandardCost", "标准成本:");
    for (ui::DbEdit *money : { editUnitPrice, editWgtAvgCost, editStandardCost })
        money->setDisplayFormat(QStringLiteral("0.00#"));
    chkSuspended = new ui::DbCheck(general);
    chkSuspended->setObjectName(QStringLiteral("chkSuspended"));
    chkSuspended->setText(QStringLiteral("暂停"));
    chkSuspended->setToolTip(
        QStringLiteral("Check here to prevent further transactions from being entered"));
    chkSuspended->setDataSource(dsItem);
    chkSuspended->setDataField(QStringLiteral("Suspended"));
    // A switch of the form, not a field of the item: it locks and unlocks the average cost box and
    // is not stored.
    chkReadOnly = new QCheckBox(QStringLiteral("只读"), general);
    chkReadOnly->setObjectName(QStringLiteral("chkReadOnly"));
    btnItemCarNameCode = ui::lookupButton(general, QStringLiteral("btnItemCarNameCode"));
    btnItemCarNameCode->setVisible(false);
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkSuspended);
    checks->addWidget(chkReadOnly);
    checks->addStretch(1);
    form->addRow(checks);

    auto *ledgerForm = new QFormLayout(ledgerPage);
    // The three rows differ in the item field they fill and the end of their error text, and share
    // one source of accounts. The row's inner edit goes into controls_, because that is what a
    // failed check should point to.
    const auto accountRow = [&](const char *field, const char *number, const char *label,
                                const char *suffix) {
        auto *row = new ui::AccountEntryRow(
            dsItem, QLatin1String(field), QLatin1String(number), accounts, ledgerPage);
        row->setMissingAccountText(QStringLiteral("科目未找到!"));
        row->setUnknownNumberText(QStringLiteral("科目 '%1' 未找到") + QString::fromUtf8(suffix));
        // The context is asked for when the picker is used, not while the form is being built.
        row->setPicker(
            [this](std::optional<qint64> key) { ledger::openGLAccountsAt(context(), key); });
        ledgerForm->addRow(QString::fromUtf8(label), row);
        controls_.insert(QLatin1String(field), row->edit());
        return row;
    };
    rowSalesGLAccount = accountRow("SalesGLAccountID", "SalesGLAccount", "销售收入:", "");
    rowCOGSGLAccount = accountRow("COGSGLAccountID", "COGSGLAccount", "销售费用:", "!");
    rowInventoryGLAccount
        = accountRow("InventoryGLAccountID", "InventoryGLAccount", "库存商品:", "!");

    memoNotes = new ui::DbMemo(notesPage);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));
    memoNotes->setDataSource(dsItem);
    memoNotes->setDataField(QStringLiteral("Notes"));
    auto *notesLayout = new QVBoxLayout(notesPage);
    notesLayout->addWidget(memoNotes);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmItem::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmItem::btnCancelClick);
    ui::connectHandler(chkReadOnly, &QCheckBox::clicked, this, &TfrmItem::chkReadOnlyClick);
    ui::connectHandler(btnItemType, &QPushButton::clicked, this, &TfrmItem::btnItemTypeClick);
    ui::connectHandler(
        btnItemCarNameCode, &QPushButton::clicked, this, &TfrmItem::btnItemCarNameCodeClick);
    // Qt emits activated for the user's choice only, not for setCurrentIndex, so showing a type
    // does not write it back to the item.
    connect(DBLookUpTreeView1, &QComboBox::activated, this,
        [this](int index) { ui::guarded([&] { typeChosen(index); }); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    QLayout *buttons = ui::buttonRow({ btnOK, btnCancel });
    layout->addLayout(buttons);
    resize(460, 480);

    // setChecked does not emit clicked, so the handler is called by hand to bring the cost box
    // into its locked state.
    chkReadOnly->setChecked(true);
    chkReadOnlyClick();
    fillTypes();
    connect(dsItem, &ui::DataSource::stateChanged, this, [this] { updateCaption(); });
    connect(dsItem, &ui::DataSource::currentChanged, this, [this] {
        updateCaption();
        showType();
    });
    // A null field names no single one, so the type is shown again as well.
    connect(dsItem, &ui::DataSource::fieldChanged, this, [this](store::Field *field) {
        updateCaption();
        if (!field || field->name() == QLatin1String("ItemTypeID"))
            showType();
    });
}

TfrmItem::~TfrmItem()
{
    // The table and the data source are children and are destroyed after this body, when the
    // form's own members are already gone. Without these two lines a late hook or signal could
    // still call into the form.
    tblItem->hooks = {};
    disconnect(dsItem, nullptr, this, nullptr);
}

QWidget *TfrmItem::controlOf(const QString &field) const
{
    return controls_.value(field);
}

void TfrmItem::fillTypes()
{
    {
        // Clearing and filling change the box's current entry, which must not count as a choice.
        // The block ends before showType is called, since that returns at once while the flag is
        // set.
        QScopedValueRollback guard(showingType_, true);
        DBLookUpTreeView1->clear();
        const core::TypeTree tree = core::TypeTree::load(*db_, itemTypeKind());
        addTypes(DBLookUpTreeView1, tree, tree.topLevel(), QString());
    }
    showType();
}

void TfrmItem::showType()
{
    if (showingType_ || !tblItem->isOpen())
        return;
    QScopedValueRollback guard(showingType_, true);
    const store::Field *type = tblItem->fieldByName(QStringLiteral("ItemTypeID"));
    // An item without a type shows an empty box. So does a key missing from the list, as findData
    // then gives -1; the field itself keeps its value.
    DBLookUpTreeView1->setCurrentIndex(
        type->isNull() ? -1 : DBLookUpTreeView1->findData(type->asLargeInt()));
}

void TfrmItem::typeChosen(int index)
{
    if (showingType_)
        return;
    // The field may be set only while the record is being edited; a new record is in Insert
    // already and stays there.
    if (!isEditing(tblItem))
        tblItem->edit();
    store::Field *type = tblItem->fieldByName(QStringLiteral("ItemTypeID"));
    // Index -1 stands for no type; keyPreview passes it for the Delete key.
    if (index < 0)
        type->clear();
    else
        type->setAsInteger(DBLookUpTreeView1->itemData(index).toLongLong());
}

void TfrmItem::updateCaption()
{
    if (!tblItem->isOpen())
        return;
    const QString name = tblItem->fieldByName(QStringLiteral("ItemDescription"))->asString();
    // A new item goes by the general title until it has a name; after that the title follows the
    // name field.
    if (tblItem->state() == store::DatasetState::Insert && name.isEmpty())
        setWindowTitle(QStringLiteral("新商品"));
    else
        setWindowTitle(name);
}

void TfrmItem::NewRecord()
{
    // Appending runs the newRecord hook, so the caption and type below are shown from a record
    // that already has its defaults.
    tblItem->append();
    updateCaption();
    showType();
}

bool TfrmItem::EditRecord(qint64 itemId)
{
    // The caller must look at the result: caption and type are shown from the current record even
    // when the item was not found.
    const bool found = tblItem->locate(QStringLiteral("ItemID"), { itemId });
    updateCaption();
    showType();
    return found;
}

void TfrmItem::SaveRecord()
{
    if (!isEditing(tblItem))
        return;
    // Must come before the check, which is given the dataset and knows nothing of text still in
    // the boxes.
    dsItem->updateRecord();
    if (const auto failure = checkItem(*db_, *tblItem)) {
        QWidget *control = controlOf(failure->field);
        // Climbs from the control to the tab page that holds it, so the page is in front when the
        // error points there. For ItemNo the box gives -1 and its parent, the general page, gives
        // 0. With no control for the field the loop does not run and the page stays.
        for (QWidget *w = control; w; w = w->parentWidget()) {
            const int index = PageControl1->indexOf(w);
            if (index >= 0) {
                PageControl1->setCurrentIndex(index);
                break;
            }
        }
        throw ui::UserError(failure->message, control);
    }
    // An item is never stored without its key: one the counter could not give when the item was
    // started is taken now.
    store::Field *id = tblItem->fieldByName(QStringLiteral("ItemID"));
    if (id->isNull()) {
        const std::optional<ItemKey> key
            = tryTakeItemNumbers(*db_, itemNumberAttempts, itemNumberPauseMs);
        // Thrown before anything is posted, so the entered data stays in the form and OK can be
        // pressed again.
        if (!key)
            throw ui::UserError(itemKeyUnavailableText(), editItemNo);
        id->setAsInteger(key->itemId);
    }
    try {
        tblItem->post();
    } catch (const store::Error &e) {
        // A key violation is reported as a duplicate item number, with the first page brought
        // forward because the number's box is on it. Other errors pass on unchanged.
        if (e.code() == store::code::keyViolation) {
            PageControl1->setCurrentIndex(0);
            throw ui::UserError(QStringLiteral("商品编号已经存在"), editItemNo);
        }
        throw;
    }
    const qint64 saved = id->asLargeInt();
    // The item is stored by now, so trouble in the list is handled here and does not reach the
    // caller as a failed save. The list must be read again before the item is located, or a new
    // item would have no row yet.
    ui::guarded([&] {
        if (auto *list = dynamic_cast<TfrmItems *>(ui::formRegistry().find(u"frmItems"))) {
            list->tblItem->refresh();
            list->locateItem(saved);
        }
    });
}

void TfrmItem::btnOKClick()
{
    // An exception from here skips close(), so after a failed save the form stays open with its
    // data.
    SaveRecord();
    close();
}

void TfrmItem::btnCancelClick()
{
    // The edit is cancelled first, so that close() finds no record in Edit or Insert.
    discardChanges();
    close();
}

void TfrmItem::discardChanges()
{
    if (isEditing(tblItem))
        tblItem->cancel();
}

void TfrmItem::chkReadOnlyClick()
{
    const bool locked = chkReadOnly->isChecked();
    editWgtAvgCost->setDataReadOnly(locked);
    // The skin's style sheet paints every box; only a sheet of the box's own turns it grey.
    editWgtAvgCost->setStyleSheet(
        locked ? QStringLiteral("QLineEdit { background-color: silver; }") : QString());
    // Unlocking puts the cursor in the cost box at once. The constructor's call is with the box
    // locked and so leaves the focus alone.
    if (!locked)
        editWgtAvgCost->setFocus();
}

void TfrmItem::btnItemTypeClick()
{
    const store::Field *type = tblItem->fieldByName(QStringLiteral("ItemTypeID"));
    // Without a type the window is opened with no key to go to.
    openItemTypesAt(context(), type->isNull() ? std::nullopt : std::optional(type->asLargeInt()));
}

void TfrmItem::btnItemCarNameCodeClick()
{
    auto &pick = TfrmItemCarNameCodeSearch::instance(db_);
    // The dialog is shared and kept between uses, so a filter left on its table would hide entries
    // here.
    pick.table->setFiltered(false);
    if (pick.execute() != QDialog::Accepted)
        return;
    if (!isEditing(tblItem))
        tblItem->edit();
    // The accepted entry is the table's current row. Its name and code replace both fields,
    // whatever they held.
    tblItem->fieldByName(QStringLiteral("ItemDescription"))
        ->setAsString(pick.table->fieldByName(QStringLiteral("ItemCarName"))->asString());
    tblItem->fieldByName(QStringLiteral("ItemDescriptionPinYin"))
        ->setAsString(pick.table->fieldByName(QStringLiteral("Code"))->asString());
}

bool TfrmItem::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Delete
        && target == DBLookUpTreeView1) {
        // The box offers no entry for "no type", so Delete clears the field, and showType then
        // empties the box to match. The key is consumed here.
        typeChosen(-1);
        showType();
        return true;
    }
    return ui::EditForm::keyPreview(target, event);
}

void TfrmItem::FormShow()
{
    // The page comes first, because a box on a hidden page cannot take the focus.
    PageControl1->setCurrentIndex(0);
    editItemNo->setFocus();
}

void TfrmItem::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored; the
    // user's page and focus are then left as they were.
    if (!event->spontaneous())
        FormShow();
}

} // namespace inventory
