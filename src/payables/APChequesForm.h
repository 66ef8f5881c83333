#pragma once
#include "core/DocumentListWindow.h"

namespace payables {

class TfrmAPChequesFilter;
class TfrmAPChequesFind;

// The cheque list (付款单) on the document list kit: every cheque newest first, a cheque without
// a number shown "未打印"; new, edit, delete (not a posted one), filter, find, the printed list,
// posting, 调整 flipping Reconciled, the vendor, dial and mail. Hidden, not freed, when closed.
class TfrmAPCheques : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmAPCheques(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmAPCheques() override;

    store::Table *tblAPCheq;
    QAction *mnuReconciled = nullptr;
    QAction *popReconciled = nullptr;
    QAction *mnuPrintCheques = nullptr;

    TfrmAPChequesFilter *filterDialog();
    TfrmAPChequesFind *findDialog();

    void mnuReconciledClick();
    void mnuVendorClick();
    void mnuPrintChequesClick();
    void popDialClick();
    void popEMailClick();

private:
    void showReconciled();
};

} // namespace payables
