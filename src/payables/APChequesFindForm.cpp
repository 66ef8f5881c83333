/*
 * Finds a cheque in the list by vendor, number or both, and keeps the vendor box and the vendor
 * combo in step. Typing a vendor number selects the matching combo row, picking a row writes its
 * number back, and the combo's row is what the search finally uses. The vendors are read again
 * when the dialog is shown, and the search moves the list's own table to the cheque it locates.
 */
#include "payables/APChequesFindForm.h"

#include "store/Table.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace payables {

namespace {

    // Carries VendorNo on each combo row, beside the VendorID held as the row's default data.
    constexpr int vendorNoRole = Qt::UserRole + 1;

    core::FindCriteria chequeFind()
    {
        core::FindCriteria c;
        c.formName = QStringLiteral("frmAPChequesFind");
        c.caption = QStringLiteral("付款单 查询");
        c.fields = { { QStringLiteral("editVendor"), QStringLiteral("供应商:"), 10 },
            { QStringLiteral("editCheque"), QStringLiteral("记录编号:"), 10 } };
        c.focusAfterClose = 0;
        return c;
    }

    QString inQuotes(const QString &text)
    {
        return QStringLiteral("'") + text + QStringLiteral("'");
    }

} // namespace

TfrmAPChequesFind::TfrmAPChequesFind(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : core::FindDialogBase(chequeFind(), list, parent)
    , editVendor(box(0))
    , editCheque(box(1))
    , db_(std::move(db))
{
    cboVendor = new QComboBox(this);
    cboVendor->setObjectName(QStringLiteral("cboVendor"));
    if (auto *fields = findChild<QFormLayout *>())
        fields->insertRow(1, QString(), cboVendor);
    cboVendor->installEventFilter(this);
    editVendor->installEventFilter(this);
    // textEdited fires for the user's typing alone, so the setText in cboVendorClick does not come
    // back through here.
    connect(editVendor, &QLineEdit::textEdited, this,
        [this] { ui::guarded([this] { editVendorChange(); }); });
    connect(cboVendor, &QComboBox::activated, this,
        [this] { ui::guarded([this] { cboVendorClick(); }); });
    fillVendors();
}

void TfrmAPChequesFind::fillVendors()
{
    cboVendor->clear();
    store::Statement st = db_->prepare(QStringLiteral(
        "SELECT VendorID, VendorName, VendorNo FROM Vendor ORDER BY VendorName, VendorID"));
    while (st.step()) {
        cboVendor->addItem(st.column(1).toString(), st.column(0).toLongLong());
        cboVendor->setItemData(cboVendor->count() - 1, st.column(2).toString(), vendorNoRole);
    }
    // Adding to an empty combo makes its first row current, so the selection is cleared to keep a
    // vendor from being chosen unasked.
    cboVendor->setCurrentIndex(-1);
}

void TfrmAPChequesFind::showEvent(QShowEvent *event)
{
    fillVendors();
    core::FindDialogBase::showEvent(event);
}

void TfrmAPChequesFind::editVendorChange()
{
    // findData gives -1 for an unknown number, which clears the selection, so such a text leaves
    // no earlier vendor chosen.
    cboVendor->setCurrentIndex(
        cboVendor->findData(editVendor->text(), vendorNoRole, Qt::MatchExactly));
}

void TfrmAPChequesFind::cboVendorClick()
{
    if (cboVendor->currentIndex() >= 0)
        editVendor->setText(cboVendor->currentData(vendorNoRole).toString());
}

// An empty box is accepted as no vendor. Other text must match a VendorNo exactly, or it is
// selected for retyping and the error is thrown for the caller to show or pass on.
void TfrmAPChequesFind::editVendorExit()
{
    const QString text = editVendor->text();
    if (text.isEmpty())
        return;
    editVendorChange();
    if (cboVendor->currentIndex() >= 0)
        return;
    editVendor->selectAll();
    throw ui::UserError(
        QStringLiteral("付款结帐编号 '") + text + QStringLiteral("'") + QStringLiteral(" 未找到"),
        editVendor);
}

bool TfrmAPChequesFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboVendor && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cboVendor->setCurrentIndex(-1);
        editVendor->clear();
        return true;
    }
    if (watched == editVendor && event->type() == QEvent::FocusOut && isVisible()) {
        const QWidget *to = QApplication::focusWidget();
        // Leaving for OK is not checked here because chosenVendor makes the same check during the
        // search, and leaving for Cancel must not raise an error.
        if (to != btnOK && to != btnCancel)
            ui::guarded([this] { editVendorExit(); });
    }
    return core::FindDialogBase::eventFilter(watched, event);
}

std::optional<qint64> TfrmAPChequesFind::chosenVendor()
{
    // Showing the dialog refills the combo without a selection, so text still in the box is
    // resolved again here before the row is read.
    if (cboVendor->currentIndex() < 0 && !editVendor->text().isEmpty())
        editVendorExit();
    if (cboVendor->currentIndex() < 0)
        return std::nullopt;
    return cboVendor->currentData().toLongLong();
}

void TfrmAPChequesFind::findDocument()
{
    cboVendor->hidePopup();
    core::DocumentListWindow *list = this->list();
    const std::optional<qint64> vendor = chosenVendor();
    const QString number = editCheque->text().trimmed();
    const QString name = cboVendor->currentText();
    store::Table *cheques = list->table();
    bool ok = false;
    const qint64 chequeNo = number.toLongLong(&ok);
    // With no number and no vendor none of the branches runs, and the list stays where it is.
    if (!number.isEmpty() && vendor) {
        // A number such as 12a leaves ok false and is refused without a lookup.
        if (!ok || !cheques->locate(QStringLiteral("VendorID;ChequeNo"), { *vendor, chequeNo })) {
            editCheque->selectAll();
            throw ui::UserError(QStringLiteral("付款结帐 ") + inQuotes(number)
                    + QStringLiteral(" 未找到对于 ") + inQuotes(name),
                editCheque);
        }
    } else if (!number.isEmpty()) {
        if (!ok || !cheques->locate(QStringLiteral("ChequeNo"), { chequeNo })) {
            editCheque->selectAll();
            throw ui::UserError(
                QStringLiteral("付款结帐 ") + inQuotes(number) + QStringLiteral(" 未找到"),
                editCheque);
        }
    } else if (vendor) {
        if (!cheques->locate(QStringLiteral("VendorID"), { *vendor })) {
            editVendor->selectAll();
            throw ui::UserError(QStringLiteral("付款结帐未找到对于 ") + inQuotes(name), editVendor);
        }
    }
}

void TfrmAPChequesFind::done(int result)
{
    cboVendor->setCurrentIndex(-1);
    core::FindDialogBase::done(result);
}

} // namespace payables
