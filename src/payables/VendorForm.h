#pragma once
#include "core/PartyEditor.h"

class QGroupBox;

namespace ui {
class DataSource;
class DbEdit;
} // namespace ui

namespace payables {

// The editor of one vendor (frmVendor; further copies frmVendor_1, ...): the party editor frame
// with its address, terms, contacts and notes tabs. A new vendor takes its number and key from
// VendCtl before its row exists; the checks run in order before the row is stored, and the list
// frmVendors, when open, is put on the saved vendor. The terms group and the phone button exist
// hidden: their fields are kept as stored and read by the payable invoice editor. The currency
// list and the contacts are re-read as their tabs come up. Frees itself when closed.
class TfrmVendor : public core::PartyEditor
{
    Q_OBJECT
public:
    TfrmVendor(
        core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent = nullptr);

    store::Table *tblVendor;
    ui::DataSource *dsVendor;
    store::Table *tblVContact;
    ui::DataSource *dsVContact;
    ui::DbEdit *editVendorNo, *editVendorName;
    QComboBox *cboVendorType; // the type tree, each type shown with its ancestors
    QPushButton *btnVendorType;
    QGroupBox *grpTerms, *grpOther;
    ui::DbEdit *editDiscPC, *editDiscDays, *editNetDays, *editDelayDays;
    ui::DbEdit *editTaxNo, *editDefaultInvDescription;

    // The type tree opened at the vendor's type.
    void btnVendorTypeClick() { btnTypeClick(); }
    // The caption and the buttons follow the vendor row.
    void dsVendorDataChange() { dsPartyDataChange(); }
    void dsVContactDataChange() { dsContactDataChange(); }

protected:
    // The vendor checks in order (checkVendor).
    void checkRecord() override;
};

// A new editor (frmVendor, frmVendor_1, ...) on a new vendor, shown; nullptr when no number
// could be had (the lock message was shown).
TfrmVendor *showNewVendor(core::ModuleContext &context);
// A new editor on the vendor `vendorId`, shown; nullptr when there is no such vendor.
TfrmVendor *showVendor(core::ModuleContext &context, qint64 vendorId);

} // namespace payables
