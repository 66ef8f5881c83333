#pragma once
#include "core/DocumentListWindow.h"

namespace core {
class ModuleContext;
}

namespace payables {

class TfrmAPInvoicesFilter;
class TfrmAPInvoicesFind;

// The payable invoice list (应付票据) on the document list kit: every invoice newest first (or by
// number), new, edit, delete (not a posted one; lines and header in one transaction), filter by
// vendor, currency and posted, find, the printed list, posting, the cheques applied to the
// current invoice, the vendor, dial and mail. Closing it closes the cheques window and offers
// the posting when any invoice waits (payable invoices are never printed); it is then hidden and
// reused.
class TfrmAPInvoices : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmAPInvoices(store::DatabasePtr db, QWidget *parent = nullptr);

    store::Table *tblAPInv;

    TfrmAPInvoicesFilter *filterDialog();
    TfrmAPInvoicesFind *findDialog();

    void mnuVendorClick();
    void mnuChequesClick();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace payables
