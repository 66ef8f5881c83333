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

namespace payables {

// The editor of one vendor (frmVendor; further copies frmVendor_1, ...): its address, terms,
// contacts and notes tabs. A new vendor takes its number and key from VendCtl before its row
// exists; the checks run in order before the row is stored, and the list frmVendors, when open,
// is put on the saved vendor. The terms group and the phone button exist hidden: their fields
// are kept as stored and read by the payable invoice editor. Frees itself when closed.
class TfrmVendor : public ui::EditForm, public core::ContactEditorWindow
{
    Q_OBJECT
public:
    TfrmVendor(
        core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmVendor() override;

    store::Table *tblVendor;
    ui::DataSource *dsVendor;
    store::Table *tblVContact;
    ui::DataSource *dsVContact;
    store::Table *tblCurrency;
    QTabWidget *PageControl1;
    ui::DbEdit *editVendorNo, *editVendorName, *editAddressLine1, *editAddressLine2, *editCity;
    ui::DbEdit *editStateProv, *editZipCode, *editCountry, *editContact, *editPhone, *editFax;
    ui::DbEdit *editEMail, *editWebPage;
    ui::DbCheck *chkSuspended;
    QComboBox *cboVendorType; // the type tree, each type shown with its ancestors
    QGroupBox *grpTerms, *grpOther;
    ui::DbEdit *editDiscPC, *editDiscDays, *editNetDays, *editDelayDays;
    ui::DbEdit *editTaxNo, *editDefaultInvDescription;
    ui::DbLookupCombo *cboCurrency;
    ui::DbGrid *grdContacts;
    QMenu *PopupMenu1;
    QAction *popNew, *popEdit, *popDelete, *popPhone, *popEmail;
    ui::DbMemo *memoNotes;
    QAction *mnuWordWrap;
    QPushButton *btnEmail, *btnWebPage, *btnPhone, *btnCurrency, *btnVendorType;
    QPushButton *btnNew, *btnEdit, *btnDelete;
    QPushButton *btnOK, *btnCancel;

    // A new vendor: number and key taken from VendCtl, then the row in insert state with the
    // vendor defaults. When the counter cannot be had the lock message shows and false is
    // returned (no row).
    bool NewRecord();
    // The vendor `vendorId`; false when there is none.
    bool EditRecord(qint64 vendorId);
    // The checks in order (focus on the control of the failing field), the post, the list put
    // on the vendor. Throws ui::UserError.
    void SaveRecord();
    void btnOKClick();
    void btnCancelClick();
    // Contacts: new (after saving a new vendor when the user agrees), edit, delete.
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void popPhoneClick();
    void popEmailClick();
    void btnEmailClick();
    void btnWebPageClick();
    void btnPhoneClick();
    // The currency list and the type tree opened at the vendor's choice.
    void btnCurrencyClick();
    void btnVendorTypeClick();
    void FormShow();
    // The caption and the buttons follow the vendor row.
    void dsVendorDataChange();
    void dsVContactDataChange();

    std::optional<qint64> currentPartyId() const override;
    void locateContact(qint64 contactId) override;

    void saveChanges() override { SaveRecord(); }
    void discardChanges() override;
    bool keyPreview(QWidget *target, QKeyEvent *event) override;
    bool entersMoveFocus(const QWidget *target) const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<qint64> keyOf(const char *field) const;
    QWidget *controlOf(const QString &field) const;
    void focusControl(QWidget *control);
    void fillTypes();
    void showType();
    void typeChosen(int index);

    core::ModuleContext &context_;
    store::DatabasePtr db_;
    QHash<QString, QWidget *> controls_;
    std::optional<core::PartyNo> pending_;
    bool showingType_ = false;
};

// A new editor (frmVendor, frmVendor_1, ...) on a new vendor, shown; nullptr when no number
// could be had (the lock message was shown).
TfrmVendor *showNewVendor(core::ModuleContext &context);
// A new editor on the vendor `vendorId`, shown; nullptr when there is no such vendor.
TfrmVendor *showVendor(core::ModuleContext &context, qint64 vendorId);

} // namespace payables
