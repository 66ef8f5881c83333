#pragma once
#include "core/FindDialogBase.h"
#include "sales/ReceiptFamily.h"

class QComboBox;

namespace sales {

// The find dialog of the receipt list "销售收款单 查询": a customer (typed by number in
// editCustomer or chosen by name in cboCustomer) and a receipt number. OK puts the list, as
// filtered and in its order, on the first receipt matching exactly what was given (number and
// customer, number alone, or the customer's first receipt) and closes; what matches nothing is
// refused with the box's text selected and the list where it was. Closing empties both boxes and
// the customer. Made once and kept.
class TfrmARPaymentsFind : public core::FindDialogBase
{
    Q_OBJECT
public:
    explicit TfrmARPaymentsFind(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
    // The find dialog of another receipt family's list (its party boxes editBuyer, cboBuyer).
    TfrmARPaymentsFind(const ReceiptFamily &receipts, store::DatabasePtr db,
        core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editCustomer;
    QLineEdit *editCheque;
    QComboBox *cboCustomer;

    // The customer whose number the box holds is chosen as the user types; none when no
    // customer has that number.
    void editCustomerChange();
    // Leaving the number box with a number no customer has: refused, the box keeps the focus.
    void editCustomerExit();
    void cboCustomerClick();

    void done(int result) override;

protected:
    void findDocument() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillCustomers();
    // The customer chosen, resolving a typed number first; nothing when neither is given.
    std::optional<qint64> chosenCustomer();

    store::DatabasePtr db_;
    const ReceiptFamily &receipts_;
};

} // namespace sales
