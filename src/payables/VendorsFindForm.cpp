/*
 * Finds a vendor by number or by name and moves the list to it. The combo's current entry is the
 * shared result: typing a number looks up its vendor and selects it there, choosing a name selects
 * it directly and fills in the number, and findDocument reads the key from the combo alone. The
 * combo is refilled at each show and its selection cleared at each close.
 */
#include "payables/VendorsFindForm.h"

#include "store/Table.h"
#include "ui/Errors.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace payables {

namespace {

    core::FindCriteria vendorFind()
    {
        core::FindCriteria c;
        c.formName = QStringLiteral("frmVendorsFind");
        c.caption = QStringLiteral("查询供应商");
        c.fields = { { QStringLiteral("editVendor"), QStringLiteral("供应商编号"), 10 } };
        c.focusAfterClose = 0;
        return c;
    }

} // namespace

TfrmVendorsFind::TfrmVendorsFind(
    const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent)
    : core::FindDialogBase(vendorFind(), list, parent)
    , editVendor(box(0))
    , db_(db)
{
    cboVendor = new QComboBox(this);
    cboVendor->setObjectName(QStringLiteral("cboVendor"));
    auto *row = new QFormLayout;
    row->addRow(QStringLiteral("名称"), cboVendor);
    // Index 1 puts the name row right after the first item of the base's layout.
    if (auto *layout = qobject_cast<QVBoxLayout *>(this->layout()))
        layout->insertLayout(1, row);
    // textEdited and activated fire on user input, not on setText or setCurrentIndex. The two
    // boxes can therefore update each other without setting off a loop.
    ui::connectHandler(
        editVendor, &QLineEdit::textEdited, this, &TfrmVendorsFind::editVendorChange);
    ui::connectLeaveCheck(editVendor, this, [this] { editVendorExit(); });
    ui::connectHandler(cboVendor, &QComboBox::activated, this, &TfrmVendorsFind::cboVendorClick);
}

void TfrmVendorsFind::fillVendors()
{
    cboVendor->clear();
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT VendorID, VendorName FROM Vendor ORDER BY VendorName, "
                       "VendorID"));
    while (st.step())
        cboVendor->addItem(st.column(1).toString(), st.columnInt64(0));
    // Qt selects the first item added to an empty combo; -1 undoes that, so no vendor counts as
    // chosen until the user picks one.
    cboVendor->setCurrentIndex(-1);
}

void TfrmVendorsFind::showEvent(QShowEvent *event)
{
    // Vendors come and go while the dialog is kept between uses.
    fillVendors();
    core::FindDialogBase::showEvent(event);
}

void TfrmVendorsFind::editVendorChange()
{
    const QString number = editVendor->text();
    std::optional<qint64> found;
    if (!number.isEmpty()) {
        store::Statement st = db_->prepare(
            QStringLiteral("SELECT VendorID FROM Vendor WHERE VendorNo = ? LIMIT 1"));
        st.bind(1, number);
        if (st.step())
            found = st.columnInt64(0);
    }
    // A vendor added since the dialog was shown is in the table but not yet in the combo. One
    // refill brings it in before it is selected.
    if (found && cboVendor->findData(*found) < 0)
        fillVendors();
    cboVendor->setCurrentIndex(found ? cboVendor->findData(*found) : -1);
}

void TfrmVendorsFind::cboVendorClick()
{
    if (cboVendor->currentIndex() < 0)
        return;
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT VendorNo FROM Vendor WHERE VendorID = ?"));
    st.bind(1, cboVendor->currentData().toLongLong());
    editVendor->setText(st.step() ? st.column(0).toString() : QString());
}

void TfrmVendorsFind::checkNumber()
{
    const QString number = editVendor->text();
    if (number.isEmpty())
        return;
    // The lookup is repeated here, so the verdict rests on the text as it now stands and not on an
    // earlier selection.
    editVendorChange();
    if (cboVendor->currentIndex() >= 0)
        return;
    // Focus and selection come before the throw, as nothing after it would run.
    editVendor->setFocus();
    editVendor->selectAll();
    throw ui::UserError(
        QStringLiteral("供应商编号 '") + number + QStringLiteral("'") + QStringLiteral(" 未找到"),
        editVendor);
}

void TfrmVendorsFind::editVendorExit()
{
    // The focus leaving a dialog that is closing checks nothing.
    if (isVisible())
        checkNumber();
}

void TfrmVendorsFind::findDocument()
{
    cboVendor->hidePopup();
    // With no vendor selected, a typed number is checked once more and refused with a message if
    // unknown. An empty box passes that check, so the next test ends the search quietly.
    if (cboVendor->currentIndex() < 0)
        checkNumber();
    if (cboVendor->currentIndex() < 0 || !list())
        return;
    const qint64 key = cboVendor->currentData().toLongLong();
    // A vendor can exist in the database and still be absent from the list's current rows; that
    // case is reported against the combo.
    if (!list()->table()->locate(QStringLiteral("VendorID"), { key }))
        throw ui::UserError(QStringLiteral("'") + cboVendor->currentText() + QStringLiteral("'")
                + QStringLiteral(" 未找到"),
            cboVendor);
}

void TfrmVendorsFind::done(int result)
{
    cboVendor->setCurrentIndex(-1);
    core::FindDialogBase::done(result);
}

} // namespace payables
