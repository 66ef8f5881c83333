#pragma once
#include "core/DocumentPrinting.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QPrintDialog;
class QPrinter;
class QProgressBar;
class QPushButton;

namespace core {
class ModuleContext;
}
namespace store {
class Query;
}

namespace retail {

// TfrmARInvoicesPOSPrint, "零售单据 打印": prints every unprinted retail invoice (batch mode) or
// one chosen invoice (single mode, selectDocument) in TrptARInvoicePOS straight to the printer
// chosen in the print dialog (no preview) and, once the user says so, marks them printed, which
// makes them postable. A printed invoice chosen in single mode is a reprint: it prints and
// nothing is asked or marked.
//
// OK: nothing to print closes with Cancel; an open retail invoice editor (frmARInvoicePOS or a
// later copy) refuses; the print dialog proposes 2 collated copies (Cancel there leaves this
// dialog open with nothing printed or locked); ARInvPOS is locked (Cancel/Retry while another
// copy holds it) from before the printing until the marking, and the invoices are read again
// under the lock. The copies asked for always come out: max(1, copies) passes of all invoices
// when collated, else one pass with each invoice that many times in a row, the printer's own copy
// count set to 1 so nothing is doubled. A printer that cannot be opened shows an error and marks
// nothing. Yes to "要打印单据吗?" marks exactly the invoices printed, in one transaction, and
// closes with OK; No, a reprint or an error closes with Cancel with nothing marked.
class TfrmARInvoicesPOSPrint : public ui::Dialog, public core::DocumentPrintDialog
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesPOSPrint(
        store::DatabasePtr db, QString companyDir = {}, QWidget *parent = nullptr);
    ~TfrmARInvoicesPOSPrint() override;

    store::Query *qryARInvPOS;
    QPrintDialog *PrintDialog1;
    QLabel *lblRecordCount;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Opens the print query, keeps its row count and shows it on the count label.
    void CountInvoicesToPrint();
    int invoicesToPrint() const { return count_; }
    void selectDocument(qint64 key) override;
    bool isReprint() const;

    void btnOKClick();

    QPrinter &printer() { return *printer_; }
    // The invoices each pass of the last OK sent to the printer, in order.
    const std::vector<std::vector<qint64>> &passes() const { return passes_; }
    // The pages of the last OK's pass, one report per OK.
    int pagesPerPass() const { return pagesPerPass_; }

    // The passes of `invoices` for `copies` copies: collated, max(1, copies) runs of them all;
    // uncollated, one run with each invoice max(1, copies) times in a row.
    static std::vector<std::vector<qint64>> printPasses(
        const std::vector<qint64> &invoices, int copies, bool collate);

    static QString editorOpenText(); // "程序冲突...\r请关闭 '零售单据' 窗体"
    static QString lockQuestion(); // "无法锁定单据表... 该表正在被另一任务更新."
    static QString printedQuestion(); // "要打印单据吗?"

private:
    void print();
    std::vector<qint64> selectedInvoices();

    store::DatabasePtr db_;
    QString companyDir_;
    std::unique_ptr<QPrinter> printer_;
    int count_ = 0;
    std::vector<std::vector<qint64>> passes_;
    int pagesPerPass_ = 0;
};

// Registers the dialog under "frmARInvoicesPOSPrint" (batch mode; the retail invoice list sets
// single mode through core::printDocuments).
void registerRetailInvoicePrinting(core::ModuleContext &context);

} // namespace retail
