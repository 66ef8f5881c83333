/*
 * Asks for an item type and a suspended state and turns them into the filter of an item list. Each
 * showing reloads the types and notes the state chosen; OK writes the filter text to the list's
 * table, sets the list's check mark and has the list start again, while Cancel puts back what was
 * noted. The list must be handed over with setList first, since without one OK only closes the
 * dialog. The choices stay in the hidden dialog, where the list's printing reads them later.
 */
#include "inventory/ItemsFilterForm.h"

#include "core/TypeTree.h"
#include "inventory/ItemTypes.h"
#include "inventory/ItemsForm.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace inventory {

TfrmItemsFilter::TfrmItemsFilter(store::DatabasePtr db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmItemsFilter"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("商品筛选"));
    cboItemType = new QComboBox(this);
    cboItemType->setObjectName(QStringLiteral("cboItemType"));
    auto *suspended = new QGroupBox(QStringLiteral("暂停"), this);
    suspended->setObjectName(QStringLiteral("grpSuspended"));
    optSuspendedYes = new QRadioButton(QStringLiteral("是"), suspended);
    optSuspendedYes->setObjectName(QStringLiteral("optSuspendedYes"));
    optSuspendedNo = new QRadioButton(QStringLiteral("否"), suspended);
    optSuspendedNo->setObjectName(QStringLiteral("optSuspendedNo"));
    optSuspendedAll = new QRadioButton(QStringLiteral("全部"), suspended);
    optSuspendedAll->setObjectName(QStringLiteral("optSuspendedAll"));
    optSuspendedAll->setChecked(true);
    auto *radios = new QHBoxLayout(suspended);
    radios->addWidget(optSuspendedYes);
    radios->addWidget(optSuspendedNo);
    radios->addWidget(optSuspendedAll);
    btnReset = new QPushButton(QStringLiteral("重置(&R)"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ui::connectHandler(btnReset, &QPushButton::clicked, this, &TfrmItemsFilter::btnResetClick);
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmItemsFilter::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmItemsFilter::btnCancelClick);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("类别:"), cboItemType);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(suspended);
    layout->addLayout(ui::buttonRow({ btnReset, btnOK, btnCancel }));
}

TfrmItemsFilter &TfrmItemsFilter::instance(const store::DatabasePtr &db)
{
    TfrmItemsFilter *dialog = existing();
    // A dialog of another company's list offers that company's types: it goes.
    if (dialog && dialog->db_ != db) {
        delete dialog;
        dialog = nullptr;
    }
    // The parent is the window active at this moment, or none.
    if (!dialog)
        dialog = new TfrmItemsFilter(db, qApp->activeWindow());
    return *dialog;
}

TfrmItemsFilter *TfrmItemsFilter::existing()
{
    return ui::formRegistry().find<TfrmItemsFilter>(u"frmItemsFilter");
}

std::optional<qint64> TfrmItemsFilter::typeChoice() const
{
    // With no current row, currentData is an invalid variant and would read as 0, which is a type
    // key too; only the index tells the two apart.
    if (cboItemType->currentIndex() < 0)
        return std::nullopt;
    return cboItemType->currentData().toLongLong();
}

void TfrmItemsFilter::setTypeChoice(std::optional<qint64> type)
{
    // findData gives -1 for a key that is not among the types, which leaves no type chosen.
    cboItemType->setCurrentIndex(type ? cboItemType->findData(*type) : -1);
}

std::optional<bool> TfrmItemsFilter::suspendedChoice() const
{
    if (optSuspendedYes->isChecked())
        return true;
    if (optSuspendedNo->isChecked())
        return false;
    return std::nullopt;
}

// The parts are joined with AND. Type 5 with 否 gives (ItemTypeID = 5) AND (Suspended = false);
// type 0 with 全部 gives (ItemTypeID = 0) AND (ItemTypeID <> null).
QString TfrmItemsFilter::filterText() const
{
    QString text;
    if (const std::optional<qint64> type = typeChoice()) {
        text = QStringLiteral("(ItemTypeID = %1)").arg(*type);
        // A filter reads an empty number as 0: an item without a type is not of type 0.
        if (*type == 0)
            text += QStringLiteral(" AND (ItemTypeID <> null)");
    }
    if (const std::optional<bool> suspended = suspendedChoice()) {
        if (!text.isEmpty())
            text += QStringLiteral(" AND ");
        text += *suspended ? QStringLiteral("(Suspended = true)")
                           : QStringLiteral("(Suspended = false)");
    }
    return text;
}

void TfrmItemsFilter::FormShow()
{
    // The types as they are now, none chosen; what is chosen on showing is what Cancel restores.
    cboItemType->clear();
    const core::TypeTree tree = core::TypeTree::load(*db_, itemTypeKind());
    for (const core::TypeTree::Node &node : tree.nodes())
        cboItemType->addItem(node.name, node.key);
    // Sorting moves each name together with its key, so currentData still belongs to the text
    // shown.
    cboItemType->model()->sort(0);
    cboItemType->setCurrentIndex(-1);
    shownType_ = typeChoice();
    // The radio buttons are not reset on showing, so the state from the last use is still there to
    // be noted.
    shownSuspended_ = optSuspendedYes->isChecked() ? optSuspendedYes
        : optSuspendedNo->isChecked()              ? optSuspendedNo
                                                   : optSuspendedAll;
}

void TfrmItemsFilter::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored;
    // reloading then would drop the type being chosen. FormShow reads the database, and an
    // exception from it must not pass through Qt's event delivery.
    if (!event->spontaneous())
        ui::guarded([&] { FormShow(); });
}

void TfrmItemsFilter::btnResetClick()
{
    // Only the choices change here; the list keeps its filter until OK.
    cboItemType->setCurrentIndex(-1);
    optSuspendedAll->setChecked(true);
    if (isVisible())
        cboItemType->setFocus();
}

void TfrmItemsFilter::btnOKClick()
{
    cboItemType->hidePopup();
    // The QPointer turns null by itself when the list window is destroyed.
    if (list_) {
        const QString text = filterText();
        // The mark must be set before the list's FormShow is called below, because that method
        // takes its filtered state from it.
        list_->mnuFilter->setChecked(!text.isEmpty());
        if (text.isEmpty()) {
            list_->tblItem->setFiltered(false);
        } else {
            list_->tblItem->setFilter(text);
            list_->tblItem->setFiltered(true);
        }
        list_->FormShow();
    }
    cboItemType->setFocus();
    accept();
}

void TfrmItemsFilter::btnCancelClick()
{
    reject();
}

void TfrmItemsFilter::reject()
{
    setTypeChoice(shownType_);
    // Null until the first showing. Checking one button unchecks the others of its group.
    if (shownSuspended_)
        shownSuspended_->setChecked(true);
    cboItemType->setFocus();
    ui::Dialog::reject();
}

bool TfrmItemsFilter::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The combo box has no row for "no type", so Delete is the way back to it, apart from 重置.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Delete
        && target == cboItemType) {
        cboItemType->setCurrentIndex(-1);
        return true;
    }
    return ui::Dialog::keyPreview(target, event);
}

} // namespace inventory
