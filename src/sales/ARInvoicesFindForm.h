#pragma once
#include "core/FindDialogBase.h"

class QComboBox;

namespace sales {

struct InvoiceListWindows;

// The find dialog of the sales invoice list: a customer (typed by number in editCustomer or
// chosen by name in cboCustomer) and an invoice number. OK puts the list, as filtered and in its
// order, on the first invoice matching exactly what was given (number and customer, number alone,
// or the customer's first invoice) and closes; what matches nothing is refused with the box's
// text selected and the list where it was. Closing empties both boxes and the customer. Made once
// and kept.
class TfrmARInvoicesFind : public core::FindDialogBase
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesFind(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
    // The find of another invoice family's list, on its party.
    TfrmARInvoicesFind(const InvoiceListWindows &family, store::DatabasePtr db,
        core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editCustomer;
    QLineEdit *editInvoice;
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

    const InvoiceListWindows &family_;
    store::DatabasePtr db_;
};

} // namespace sales
