#pragma once
#include "core/DocumentPrinting.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace report {
class PreparedReport;
}
namespace store {
class Query;
}

namespace sales {

// TfrmARInvoicesPrint, "销售单据 打印": previews every unprinted invoice (batch mode) or one
// chosen invoice (single mode, selectDocument) in TrptARInvoice and, once the user says the
// paper came out, marks them printed. A printed invoice chosen in single mode is a reprint: it
// is previewed and nothing is asked or marked.
//
// OK: nothing to print closes with Cancel; an open invoice editor (frmARInvoice or a later
// copy) refuses; `ARInv` is locked (Cancel/Retry while another copy holds it; Cancel passes the
// lock error on) and held through the preview and the marking; the invoices are read again under
// the lock, so what is previewed is what is marked. Yes to "销售单据已经打印完毕吗?" marks them
// in one transaction and closes with OK; No, a reprint or a failure closes with Cancel, nothing
// marked.
class TfrmARInvoicesPrint : public ui::Dialog, public core::DocumentPrintDialog
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesPrint(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmARInvoicesPrint() override;

    store::Query *qryARInv;
    QLabel *lblRecordCount;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Opens the print query, keeps its row count and shows it on the count label.
    void CountInvoicesToPrint();
    int invoicesToPrint() const { return count_; }
    // Single mode: the query selects the invoice `key`; the caption names its number, as a
    // reprint when it is printed already.
    void selectDocument(qint64 key) override;
    bool isReprint() const;

    void btnOKClick();

    // The pages the last OK previewed (null before).
    const std::shared_ptr<report::PreparedReport> &previewed() const { return previewed_; }

    // The texts the dialog shows.
    static QString editorOpenText();
    static QString lockQuestion();
    static QString printedQuestion();

private:
    void print();
    std::vector<qint64> selectedInvoices();

    store::DatabasePtr db_;
    int count_ = 0;
    std::shared_ptr<report::PreparedReport> previewed_;
};

} // namespace sales
