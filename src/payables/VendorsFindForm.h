#pragma once
#include "core/FindDialogBase.h"
#include "store/Database.h"

class QComboBox;

namespace payables {

// The vendor list's find (frmVendorsFind, "查询供应商"): a vendor number typed or a name
// chosen, the other following it; OK puts the list on that vendor when the list (as filtered)
// holds it.
class TfrmVendorsFind : public core::FindDialogBase
{
    Q_OBJECT
public:
    TfrmVendorsFind(
        const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editVendor;
    QComboBox *cboVendor;

    // After each key: the vendor of that exact number shown in the combo, or none.
    void editVendorChange();
    // Leaving the box with a text that is no vendor number refuses it, the text selected.
    void editVendorExit();
    // A chosen name writes its vendor's number into the box.
    void cboVendorClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void findDocument() override;

private:
    void fillVendors();
    // Refuses a number that is no vendor's, the text selected; else shows its vendor.
    void checkNumber();

    store::DatabasePtr db_;
};

} // namespace payables
