/*
 * Finds a receipt by party, by number or by both and moves the list to it. The number box and the
 * name combo stand for one choice: typing a number selects the name, choosing a name fills in the
 * number, and the combo's index is what the search reads. findDocument resolves the party through
 * chosenCustomer, then calls locate on the list's table; a miss is thrown as ui::UserError with
 * the box concerned. The combo is refilled at each showing and cleared at each close.
 */
#include "sales/ARPaymentsFindForm.h"

#include "store/Table.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace sales {

namespace {

    // A combo item holds two values: the party's key under Qt::UserRole, the default role of
    // addItem and currentData, and the party's number under this one.
    constexpr int receiptCustomerNoRole = Qt::UserRole + 1;

    core::FindCriteria receiptFind(const ReceiptFamily &r)
    {
        core::FindCriteria c;
        c.formName = r.findName;
        c.caption = r.findCaption;
        // The order here fixes what box(0) and box(1) mean in the constructor.
        c.fields = { { QStringLiteral("edit") + r.tables.partyTable, r.filterPartyLabel, 10 },
            { QStringLiteral("editCheque"), QStringLiteral("记录:"), 8 } };
        c.focusAfterClose = 0;
        return c;
    }

    QString receiptQuoted(const QString &text)
    {
        return QStringLiteral("'") + text + QStringLiteral("'");
    }

} // namespace

TfrmARPaymentsFind::TfrmARPaymentsFind(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : TfrmARPaymentsFind(customerReceiptFamily(), std::move(db), list, parent)
{ }

TfrmARPaymentsFind::TfrmARPaymentsFind(const ReceiptFamily &receipts, store::DatabasePtr db,
    core::DocumentListWindow *list, QWidget *parent)
    : core::FindDialogBase(receiptFind(receipts), list, parent)
    , editCustomer(box(0))
    , editCheque(box(1))
    , db_(std::move(db))
    , receipts_(receipts)
{
    cboCustomer = new QComboBox(this);
    cboCustomer->setObjectName(QStringLiteral("cbo") + receipts.tables.partyTable);
    if (auto *fields = findChild<QFormLayout *>())
        fields->insertRow(1, QString(), cboCustomer);
    cboCustomer->installEventFilter(this);
    editCustomer->installEventFilter(this);
    // textEdited and activated fire on the user's own actions, not on setText or setCurrentIndex,
    // so the two boxes can update each other without going round in a loop.
    connect(editCustomer, &QLineEdit::textEdited, this,
        [this] { ui::guarded([this] { editCustomerChange(); }); });
    connect(cboCustomer, &QComboBox::activated, this,
        [this] { ui::guarded([this] { cboCustomerClick(); }); });
    fillCustomers();
}

void TfrmARPaymentsFind::fillCustomers()
{
    cboCustomer->clear();
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %2, %1")
                           .arg(receipts_.tables.partyField, receipts_.partyNameField,
                               receipts_.partyNumberField, receipts_.tables.partyTable));
    while (st.step()) {
        cboCustomer->addItem(st.column(1).toString(), st.column(0).toLongLong());
        cboCustomer->setItemData(
            cboCustomer->count() - 1, st.column(2).toString(), receiptCustomerNoRole);
    }
    // Adding the first item to an empty combo makes it current; without this line the first party
    // by name would count as chosen.
    cboCustomer->setCurrentIndex(-1);
}

void TfrmARPaymentsFind::showEvent(QShowEvent *event)
{
    // Customers written since the last showing are offered too.
    fillCustomers();
    core::FindDialogBase::showEvent(event);
}

void TfrmARPaymentsFind::editCustomerChange()
{
    // Party numbers compare exactly, as the invoices' own numbers do.
    cboCustomer->setCurrentIndex(
        cboCustomer->findData(editCustomer->text(), receiptCustomerNoRole, Qt::MatchExactly));
}

void TfrmARPaymentsFind::cboCustomerClick()
{
    if (cboCustomer->currentIndex() >= 0)
        editCustomer->setText(cboCustomer->currentData(receiptCustomerNoRole).toString());
}

// An empty box is allowed. Other text is looked up again, since the combo may not match it yet,
// and without a match the throw stops the caller, such as chosenCustomer.
void TfrmARPaymentsFind::editCustomerExit()
{
    const QString text = editCustomer->text();
    if (text.isEmpty())
        return;
    editCustomerChange();
    if (cboCustomer->currentIndex() >= 0)
        return;
    editCustomer->selectAll();
    throw ui::UserError(receipts_.partyNumberWord + QStringLiteral(" '") + text
            + QStringLiteral("'") + QStringLiteral(" 未找到"),
        editCustomer);
}

bool TfrmARPaymentsFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboCustomer && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Both are cleared together: a number left behind would be resolved to a party again by
        // chosenCustomer.
        cboCustomer->setCurrentIndex(-1);
        editCustomer->clear();
        return true;
    }
    // Leaving for OK (which resolves the number itself) or Cancel asks nothing here.
    if (watched == editCustomer && event->type() == QEvent::FocusOut && isVisible()) {
        // Qt has already moved the focus when it sends FocusOut, so this is the widget being
        // entered, or null when no widget of the program has the focus.
        const QWidget *to = QApplication::focusWidget();
        if (to != btnOK && to != btnCancel)
            ui::guarded([this] { editCustomerExit(); });
    }
    return core::FindDialogBase::eventFilter(watched, event);
}

// An index already set wins, and the typed text is then not looked up again. When editCustomerExit
// returns normally here the index is set, as it throws otherwise.
std::optional<qint64> TfrmARPaymentsFind::chosenCustomer()
{
    if (cboCustomer->currentIndex() < 0 && !editCustomer->text().isEmpty())
        editCustomerExit();
    if (cboCustomer->currentIndex() < 0)
        return std::nullopt;
    return cboCustomer->currentData().toLongLong();
}

void TfrmARPaymentsFind::findDocument()
{
    cboCustomer->hidePopup();
    core::DocumentListWindow *list = this->list();
    const std::optional<qint64> customer = chosenCustomer();
    const QString number = editCheque->text();
    const QString name = cboCustomer->currentText();
    store::Table *receipts = list->table();
    const QString word = receipts_.findNumberWord + QStringLiteral(" ");
    const QString &party = receipts_.tables.partyField;
    // With both given, one locate tests the pair: customer 12 and number 501 search the fields
    // CustomerID;ChequeNo for the values 12 and 501. With neither given no branch runs and the
    // list stays where it was.
    if (!number.isEmpty() && customer) {
        if (!receipts->locate(party + QStringLiteral(";ChequeNo"), { *customer, number })) {
            editCheque->selectAll();
            throw ui::UserError(
                word + receiptQuoted(number) + QStringLiteral(" 未找到对于 ") + receiptQuoted(name),
                editCheque);
        }
    } else if (!number.isEmpty()) {
        if (!receipts->locate(QStringLiteral("ChequeNo"), { number })) {
            editCheque->selectAll();
            throw ui::UserError(
                word + receiptQuoted(number) + QStringLiteral(" 未找到"), editCheque);
        }
    } else if (customer) {
        if (!receipts->locate(party, { *customer })) {
            editCustomer->selectAll();
            throw ui::UserError(receipts_.findPartyOnlyText + receiptQuoted(name), editCustomer);
        }
    }
}

void TfrmARPaymentsFind::done(int result)
{
    cboCustomer->setCurrentIndex(-1);
    core::FindDialogBase::done(result);
}

} // namespace sales
