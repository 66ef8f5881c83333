#pragma once
#include "core/FindDialogBase.h"
#include "store/Database.h"

#include <optional>

class QComboBox;

namespace payables {

// The cheque list's find (付款单 查询): a vendor by number or from the combo, and a cheque
// number ("记录编号:"). Both: the vendor's cheque of that number; the number alone: the first
// cheque of that number in the list's order; the vendor alone: the vendor's first cheque. What
// matches nothing is refused with the box's text selected and the dialog left open.
class TfrmAPChequesFind : public core::FindDialogBase
{
    Q_OBJECT
public:
    TfrmAPChequesFind(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editVendor;
    QLineEdit *editCheque;
    QComboBox *cboVendor;

    void editVendorChange();
    void editVendorExit();
    void cboVendorClick();
    void done(int result) override;

protected:
    void findDocument() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillVendors();
    std::optional<qint64> chosenVendor();

    store::DatabasePtr db_;
};

} // namespace payables
