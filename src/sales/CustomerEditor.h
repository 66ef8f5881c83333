#pragma once
#include "core/PartyEditor.h"

class QGroupBox;

namespace ui {
class DataSource;
class DbCheck;
class DbEdit;
class DbLookupCombo;
class DbMemo;
} // namespace ui

namespace sales {

struct PartyWindows;

// The editor of one customer (frmCustomer; further copies frmCustomer_1, ...): the party editor
// frame with its address, shipping, terms, sales, contacts and notes tabs. A new customer takes
// its number and key from CustCtl before its row exists; the checks run in order before the row
// is stored, and the list frmCustomers, when open, is put on the saved customer. Frees itself
// when closed.
class TfrmCustomer : public core::PartyEditor
{
    Q_OBJECT
public:
    TfrmCustomer(
        core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent = nullptr);
    // The editor of another party family sharing the customer's (the buyer's): its tables, names
    // and words come from `family`, which outlives the window.
    TfrmCustomer(const PartyWindows &family, core::ModuleContext &context,
        const store::DatabasePtr &db, QWidget *parent = nullptr);

    const PartyWindows &family() const { return family_; }

    store::Table *tblCustomer;
    ui::DataSource *dsCustomer;
    store::Table *tblCContact;
    ui::DataSource *dsCContact;
    store::Table *tblSalesman, *tblTax;
    ui::DbEdit *editCustomerNo, *editCustomerName;
    ui::DbEdit *editShipToName, *editShipToAddressLine1, *editShipToAddressLine2, *editShipToCity;
    ui::DbEdit *editShipToStateProv, *editShipToZipCode, *editShipToCountry;
    ui::DbMemo *memoCustomerMessage;
    ui::DbCheck *chkPrintStatement;
    QGroupBox *grpTerms, *grpTax;
    ui::DbEdit *editDiscPC, *editDiscDays, *editNetDays, *editCreditLimit;
    ui::DbCheck *chkCOD, *chkAllowBackorders;
    ui::DbLookupCombo *cboTax1, *cboTax2;
    ui::DbEdit *editTax1ExemptionNo, *editTax2ExemptionNo, *editTaxNo;
    QPushButton *btnTax1, *btnTax2;
    ui::DbLookupCombo *cboSalesman;
    QComboBox *cboCustomerType; // the type tree, each type shown with its ancestors
    QPushButton *btnSalesman, *btnCustomerType;

    // The salesman list and the type tree opened at the customer's choice.
    void btnSalesmanClick();
    void btnCustomerTypeClick() { btnTypeClick(); }
    void btnTax1Click();
    void btnTax2Click();
    // The caption and the buttons follow the customer row.
    void dsCustomerDataChange() { dsPartyDataChange(); }
    void dsCContactDataChange() { dsContactDataChange(); }

protected:
    // The customer checks in order (checkParty).
    void checkRecord() override;

private:
    const PartyWindows &family_;
};

// A new editor (frmCustomer, frmCustomer_1, ...) on a new customer, shown; nullptr when no
// number could be had (the lock message was shown).
TfrmCustomer *showNewCustomer(core::ModuleContext &context);
// A new editor on the customer `customerId`, shown; nullptr when there is no such customer.
TfrmCustomer *showCustomer(core::ModuleContext &context, qint64 customerId);

} // namespace sales
