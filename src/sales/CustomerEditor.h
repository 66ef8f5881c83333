#pragma once
#include "core/ContactForm.h"
#include "core/PartyNumbers.h"
#include "store/Database.h"
#include "ui/EditForm.h"

#include <QHash>

#include <optional>

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;

namespace core {
class ModuleContext;
}
namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbCheck;
class DbEdit;
class DbGrid;
class DbLookupCombo;
class DbMemo;
} // namespace ui

namespace sales {

struct PartyWindows;

// The editor of one customer (frmCustomer; further copies frmCustomer_1, ...): its address,
// shipping, terms, sales, contacts and notes tabs. A new customer takes its number and key from
// CustCtl before its row exists; the checks run in order before the row is stored, and the list
// frmCustomers, when open, is put on the saved customer. Frees itself when closed.
class TfrmCustomer : public ui::EditForm, public core::ContactEditorWindow
{
    Q_OBJECT
public:
    TfrmCustomer(
        core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent = nullptr);
    // The editor of another party family sharing the customer's (the buyer's): its tables, names
    // and words come from `family`, which outlives the window.
    TfrmCustomer(const PartyWindows &family, core::ModuleContext &context,
        const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmCustomer() override;

    const PartyWindows &family() const { return family_; }

    store::Table *tblCustomer;
    ui::DataSource *dsCustomer;
    store::Table *tblCContact;
    ui::DataSource *dsCContact;
    store::Table *tblCurrency, *tblSalesman, *tblTax;
    QTabWidget *PageControl1;
    ui::DbEdit *editCustomerNo, *editCustomerName, *editAddressLine1, *editAddressLine2, *editCity;
    ui::DbEdit *editStateProv, *editZipCode, *editCountry, *editContact, *editPhone, *editFax;
    ui::DbEdit *editEMail, *editWebPage;
    ui::DbCheck *chkSuspended;
    ui::DbEdit *editShipToName, *editShipToAddressLine1, *editShipToAddressLine2, *editShipToCity;
    ui::DbEdit *editShipToStateProv, *editShipToZipCode, *editShipToCountry;
    ui::DbLookupCombo *cboCurrency;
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
    ui::DbGrid *grdContacts;
    QMenu *PopupMenu1;
    QAction *popNew, *popEdit, *popDelete, *popPhone, *popEmail;
    ui::DbMemo *memoNotes;
    QAction *mnuWordWrap;
    QPushButton *btnEmail, *btnWebPage, *btnPhone, *btnCurrency, *btnSalesman, *btnCustomerType;
    QPushButton *btnNew, *btnEdit, *btnDelete;
    QPushButton *btnOK, *btnCancel;

    // A new customer: number and key taken from CustCtl, then the row in insert state with the
    // customer defaults. When the counter cannot be had the lock message shows and false is
    // returned (no row).
    bool NewRecord();
    // The customer `customerId`; false when there is none.
    bool EditRecord(qint64 customerId);
    // The checks in order (focus on the control of the failing field), the post, the list put
    // on the customer. Throws ui::UserError.
    void SaveRecord();
    void btnOKClick();
    void btnCancelClick();
    // Contacts: new (after saving a new customer when the user agrees), edit, delete.
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void popPhoneClick();
    void popEmailClick();
    void btnEmailClick();
    void btnWebPageClick();
    void btnPhoneClick();
    // The currency, salesman and type lists opened at the customer's choice.
    void btnCurrencyClick();
    void btnSalesmanClick();
    void btnCustomerTypeClick();
    void btnTax1Click();
    void btnTax2Click();
    void FormShow();
    // The caption and the buttons follow the customer row.
    void dsCustomerDataChange();
    void dsCContactDataChange();

    std::optional<qint64> currentPartyId() const override;
    void locateContact(qint64 contactId) override;

    void saveChanges() override { SaveRecord(); }
    void discardChanges() override;
    bool keyPreview(QWidget *target, QKeyEvent *event) override;
    bool entersMoveFocus(const QWidget *target) const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<qint64> keyOf(const QString &field) const;
    QWidget *controlOf(const QString &field) const;
    void focusControl(QWidget *control);
    void fillTypes();
    void showType();
    void typeChosen(int index);
    void openList(const QString &right, const QString &description, const QString &formName,
        const QString &dataset, const QString &keyField, const QString &field);

    const PartyWindows &family_;
    core::ModuleContext &context_;
    store::DatabasePtr db_;
    QHash<QString, QWidget *> controls_;
    std::optional<core::PartyNo> pending_;
    bool showingType_ = false;
};

// A new editor (frmCustomer, frmCustomer_1, ...) on a new customer, shown; nullptr when no
// number could be had (the lock message was shown).
TfrmCustomer *showNewCustomer(core::ModuleContext &context);
// A new editor on the customer `customerId`, shown; nullptr when there is no such customer.
TfrmCustomer *showCustomer(core::ModuleContext &context, qint64 customerId);

} // namespace sales
