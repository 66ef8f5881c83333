#pragma once
#include "core/FindDialogBase.h"
#include "store/Database.h"

class QComboBox;

namespace sales {

struct PartyWindows;

// The customer list's find (frmCustomersFind, "查询客户"): a customer number typed or a name
// chosen, the other following it; OK puts the list on that customer when the list (as filtered)
// holds it.
class TfrmCustomersFind : public core::FindDialogBase
{
    Q_OBJECT
public:
    TfrmCustomersFind(
        const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent = nullptr);
    // The find of another party family's list, in its words.
    TfrmCustomersFind(const PartyWindows &family, const store::DatabasePtr &db,
        core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editCustomer;
    QComboBox *cboCustomer;

    // After each key: the customer of that exact number shown in the combo, or none.
    void editCustomerChange();
    // Leaving the box with a text that is no customer number refuses it, the text selected.
    void editCustomerExit();
    // A chosen name writes its customer's number into the box.
    void cboCustomerClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void findDocument() override;

private:
    void fillCustomers();
    // Refuses a number that is no customer's, the text selected; else shows its customer.
    void checkNumber();

    const PartyWindows &party_;
    store::DatabasePtr db_;
};

} // namespace sales
