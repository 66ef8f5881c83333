/*
 * Finds a party in the open list by typed number or by chosen name, keeping the two boxes in step
 * through queries on the party table. Typing looks the number up and selects its name; choosing a
 * name writes back its number. On confirmation the combo's key, not the text, decides which row of
 * the list is located. Refusals are thrown as user errors tied to the box concerned.
 */
#include "sales/CustomersFindForm.h"

#include "sales/PartyWindows.h"

#include "store/Table.h"
#include "ui/Errors.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace sales {

namespace {

    core::FindCriteria customerFind(const PartyWindows &w)
    {
        core::FindCriteria c;
        c.formName = w.findName;
        c.caption = w.findCaption;
        c.fields = { { w.findEditName, w.findNumberLabel, 10 } };
        c.focusAfterClose = 0;
        return c;
    }

} // namespace

TfrmCustomersFind::TfrmCustomersFind(
    const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent)
    : TfrmCustomersFind(customerWindows(), db, list, parent)
{ }

TfrmCustomersFind::TfrmCustomersFind(const PartyWindows &family, const store::DatabasePtr &db,
    core::DocumentListWindow *list, QWidget *parent)
    : core::FindDialogBase(customerFind(family), list, parent)
    , editCustomer(box(0))
    , party_(family)
    , db_(db)
{
    cboCustomer = new QComboBox(this);
    cboCustomer->setObjectName(family.findComboName);
    auto *row = new QFormLayout;
    row->addRow(QStringLiteral("姓名"), cboCustomer);
    // Position 1 puts the name row directly after the first item of the dialog's vertical layout.
    if (auto *layout = qobject_cast<QVBoxLayout *>(this->layout()))
        layout->insertLayout(1, row);
    // The boxes update each other, and these two signals keep that from looping: textEdited is
    // silent on setText(), and activated is silent on setCurrentIndex(). Switching to textChanged
    // or currentIndexChanged would make each handler set off the other.
    ui::connectHandler(
        editCustomer, &QLineEdit::textEdited, this, &TfrmCustomersFind::editCustomerChange);
    ui::connectLeaveCheck(editCustomer, this, [this] { editCustomerExit(); });
    ui::connectHandler(
        cboCustomer, &QComboBox::activated, this, &TfrmCustomersFind::cboCustomerClick);
}

void TfrmCustomersFind::fillCustomers()
{
    cboCustomer->clear();
    store::Statement st = db_->prepare(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2, %1")
                                           .arg(party_.keyField, party_.nameField, party_.table));
    while (st.step())
        cboCustomer->addItem(st.column(1).toString(), st.columnInt64(0));
    // Adding the first item to an empty combo box selects it, so the selection is taken back after
    // filling.
    cboCustomer->setCurrentIndex(-1);
}

void TfrmCustomersFind::showEvent(QShowEvent *event)
{
    // Customers come and go while the dialog is kept between uses.
    fillCustomers();
    core::FindDialogBase::showEvent(event);
}

void TfrmCustomersFind::editCustomerChange()
{
    const QString number = editCustomer->text();
    std::optional<qint64> found;
    if (!number.isEmpty()) {
        store::Statement st
            = db_->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                               .arg(party_.keyField, party_.table, party_.numberField));
        st.bind(1, number);
        if (st.step())
            found = st.columnInt64(0);
    }
    // A number can belong to a customer stored after the combo was filled. Its key is then missing
    // from the items, so they are read again before the key is looked up a second time.
    if (found && cboCustomer->findData(*found) < 0)
        fillCustomers();
    cboCustomer->setCurrentIndex(found ? cboCustomer->findData(*found) : -1);
}

void TfrmCustomersFind::cboCustomerClick()
{
    if (cboCustomer->currentIndex() < 0)
        return;
    store::Statement st = db_->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                           .arg(party_.numberField, party_.table, party_.keyField));
    st.bind(1, cboCustomer->currentData().toLongLong());
    // If the customer has been deleted since the combo was filled, no row comes back and the
    // number box is emptied.
    editCustomer->setText(st.step() ? st.column(0).toString() : QString());
}

void TfrmCustomersFind::checkNumber()
{
    const QString number = editCustomer->text();
    if (number.isEmpty())
        return;
    // The lookup is repeated here, so the check relies on the present text and table and not on an
    // earlier keystroke. An empty text has already passed as "nothing asked for".
    editCustomerChange();
    if (cboCustomer->currentIndex() >= 0)
        return;
    editCustomer->setFocus();
    editCustomer->selectAll();
    throw ui::UserError(party_.findNumberLabel + QStringLiteral(" '") + number + QStringLiteral("'")
            + QStringLiteral(" 未找到"),
        editCustomer);
}

void TfrmCustomersFind::editCustomerExit()
{
    // The focus leaving a dialog that is closing checks nothing.
    if (isVisible())
        checkNumber();
}

void TfrmCustomersFind::findDocument()
{
    cboCustomer->hidePopup();
    // A name already chosen is enough; the number is checked only when there is none. With both
    // boxes empty the check passes and the method returns without moving the list.
    if (cboCustomer->currentIndex() < 0)
        checkNumber();
    if (cboCustomer->currentIndex() < 0 || !list())
        return;
    const qint64 key = cboCustomer->currentData().toLongLong();
    // The customer exists but may be missing from the list's rows, for instance because of its
    // filter, so a failed locate is reported too.
    if (!list()->table()->locate(party_.keyField, { key }))
        throw ui::UserError(QStringLiteral("'") + cboCustomer->currentText() + QStringLiteral("'")
                + QStringLiteral(" 未找到"),
            cboCustomer);
}

void TfrmCustomersFind::done(int result)
{
    cboCustomer->setCurrentIndex(-1);
    core::FindDialogBase::done(result);
}

} // namespace sales
