/*
 * Prints the unprinted retail invoices, or one chosen invoice, and then marks them as printed if
 * the user confirms. The constructor prepares a query for all unprinted invoices; selectDocument
 * narrows it to one key and sets the caption that isReprint later reads. OK runs print, which asks
 * for the printer, locks ARInvPOS, reads the keys again, prints them in passes and asks before
 * marking. The dialog result carries the outcome: it stays Accepted only when the marking was
 * confirmed and finished.
 */
#include "retail/ARInvoicesPOSPrintForm.h"

#include "core/ModuleContext.h"
#include "core/PostingDialog.h"
#include "core/ProgressThrottle.h"
#include "core/WindowCommands.h"
#include "report/Dialogs.h"
#include "report/Printing.h"
#include "retail/RetailInvoiceReport.h"
#include "retail/RetailPosting.h"
#include "sales/ARInvoicesPrinted.h"
#include "store/Field.h"
#include "store/LockGuard.h"
#include "store/Query.h"
#include "ui/Buttons.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace retail {

namespace {

    const QString kPosPrintCaption = QStringLiteral("零售单据 打印");
    const QString kPosReprint = QStringLiteral("重新打印");
    // The sixth line of the query chooses the invoices.
    constexpr int kPosSelectionLine = 5;

} // namespace

QString TfrmARInvoicesPOSPrint::editorOpenText()
{
    return QStringLiteral("程序冲突...\r请关闭 '零售单据' 窗体");
}

QString TfrmARInvoicesPOSPrint::lockQuestion()
{
    return QStringLiteral("无法锁定单据表... 该表正在被另一任务更新.");
}

QString TfrmARInvoicesPOSPrint::printedQuestion()
{
    return QStringLiteral("要打印单据吗?");
}

TfrmARInvoicesPOSPrint::TfrmARInvoicesPOSPrint(
    store::DatabasePtr db, QString companyDir, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmARInvoicesPOSPrint"), parent)
    , db_(std::move(db))
    , companyDir_(std::move(companyDir))
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(kPosPrintCaption);
    qryARInvPOS = new store::Query(db_, this);
    qryARInvPOS->setObjectName(QStringLiteral("qryARInvPOS"));
    qryARInvPOS->setSql(QStringList {
        QStringLiteral("SELECT I.*,"),
        QStringLiteral("B.BuyerNo, B.BuyerName, B.AddressLine1, B.AddressLine2, B.City, "
                       "B.StateProv, B.ZipCode, B.Country, B.CurrencyID, B.BuyerMessage,"),
        QStringLiteral("B.ShipToName, B.ShipToAddressLine1, B.ShipToAddressLine2, B.ShipToCity, "
                       "B.ShipToStateProv, B.ShipToZipCode, B.ShipToCountry, B.TaxNo"),
        QStringLiteral("FROM ARInvPOS I "),
        QStringLiteral("INNER JOIN Buyer B ON I.BuyerID = B.BuyerID"),
        QStringLiteral("WHERE (I.Printed = false OR I.Printed IS NULL)"),
        // The key after the number keeps two invoices of one number in a fixed order.
        QStringLiteral("ORDER BY I.InvoiceNo, I.ARInvoicePOSID"),
    });

    PrintDialog1 = new QPrintDialog(printer_.get(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    lblRecordCount = new QLabel(QStringLiteral("0 张零售单据被打印"), this);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 would make QProgressBar show its busy animation, so an idle bar gets a
    // range of 1.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    btnOK = ui::okButton(this, &TfrmARInvoicesPOSPrint::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblRecordCount);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(360, 120);

    // Comes last because it writes to lblRecordCount, which has to exist by then.
    CountInvoicesToPrint();
}

// Defined where QPrinter is a complete type, as the unique_ptr in printer_ needs in order to
// delete it.
TfrmARInvoicesPOSPrint::~TfrmARInvoicesPOSPrint() = default;

// Closing and opening again runs the query with its present text and parameter. print relies on
// count_ to decide whether there is anything to do.
void TfrmARInvoicesPOSPrint::CountInvoicesToPrint()
{
    qryARInvPOS->close();
    qryARInvPOS->open();
    count_ = qryARInvPOS->recordCount();
    lblRecordCount->setText(QStringLiteral("%1 张零售单据已打印").arg(count_));
}

// Turns the dialog from all unprinted invoices to a single one, printed or not. The buyer is still
// joined with INNER JOIN, so an invoice without a buyer row gives a count of 0 and OK then just
// cancels.
void TfrmARInvoicesPOSPrint::selectDocument(qint64 key)
{
    qryARInvPOS->setSqlLine(
        kPosSelectionLine, QStringLiteral("WHERE I.ARInvoicePOSID = :ARInvoicePOSID"));
    qryARInvPOS->setParam(QStringLiteral("ARInvoicePOSID"), key);
    QString number;
    bool isPrinted = false;
    // The number and the printed flag are read directly from the table, without the join. A null
    // flag counts as not printed, as in the query's own WHERE; a missing invoice leaves the number
    // empty.
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT InvoiceNo, Printed FROM ARInvPOS WHERE ARInvoicePOSID = ?"));
    st.bind(1, key);
    if (st.step()) {
        number = st.columnIsNull(0) ? QString() : st.column(0).toString();
        isPrinted = !st.columnIsNull(1) && st.columnInt64(1) != 0;
    }
    // The caption is also state: isReprint tests for its opening word, so that word must stay
    // first for an invoice already printed.
    setWindowTitle((isPrinted ? kPosReprint + QLatin1Char(' ') : QStringLiteral("打印 "))
        + QStringLiteral("零售单据 ") + number);
    CountInvoicesToPrint();
}

// False for the caption set by the constructor, which begins with other words, so a run over all
// unprinted invoices is not taken for a reprint.
bool TfrmARInvoicesPOSPrint::isReprint() const
{
    return windowTitle().startsWith(kPosReprint);
}

// Lays out the copies as lists of keys, one list per pass. For invoices 7 and 8 with 2 copies,
// collated gives {7, 8} and {7, 8}; uncollated gives the single list {7, 7, 8, 8}.
std::vector<std::vector<qint64>> TfrmARInvoicesPOSPrint::printPasses(
    const std::vector<qint64> &invoices, int copies, bool collate)
{
    // Must come before the casts to size_t, where a negative count would become a huge one.
    copies = std::max(copies, 1);
    if (collate)
        return std::vector<std::vector<qint64>>(size_t(copies), invoices);
    std::vector<qint64> run;
    run.reserve(invoices.size() * size_t(copies));
    for (qint64 key : invoices)
        run.insert(run.end(), size_t(copies), key);
    return { run };
}

// Returns the keys in the query's order, by invoice number and then key, which becomes the order
// of printing. The field is looked up once and gives the value of whichever row the query stands
// on.
std::vector<qint64> TfrmARInvoicesPOSPrint::selectedInvoices()
{
    qryARInvPOS->close();
    qryARInvPOS->open();
    std::vector<qint64> keys;
    keys.reserve(size_t(qryARInvPOS->recordCount()));
    store::Field *key = qryARInvPOS->fieldByName(QStringLiteral("ARInvoicePOSID"));
    for (qryARInvPOS->first(); !qryARInvPOS->eof(); qryARInvPOS->next())
        keys.push_back(key->asInteger());
    qryARInvPOS->first();
    return keys;
}

void TfrmARInvoicesPOSPrint::btnOKClick()
{
    // Whatever stops the work once the lock is asked for closes with Cancel; the error shows
    // through the boundary after the dialog has gone.
    setResult(QDialog::Rejected);
    try {
        print();
    } catch (...) {
        // print may already have set Accepted after taking the lock; reject overrides that and
        // closes the dialog before the same exception is passed on.
        reject();
        throw;
    }
}

void TfrmARInvoicesPOSPrint::print()
{
    // Cancelling the printer choice leaves the dialog open, so OK can be pressed again; each
    // attempt starts with no recorded passes.
    passes_.clear();
    pagesPerPass_ = 0;
    if (count_ == 0) {
        reject();
        return;
    }
    if (core::isFormOpen(u"frmARInvoicePOS")) {
        ui::Messages::error(editorOpenText());
        reject();
        return;
    }
    PrintDialog1->setOptions({});
    // Two collated copies are proposed on each attempt, replacing what an earlier choice left in
    // the printer. They are set before the dialog runs, and the values are read back after it.
    printer_->setCopyCount(2);
    printer_->setCollateCopies(true);
    if (!report::runPrintDialog(*PrintDialog1)) {
        setResult(0);
        return; // the dialog stays open; nothing printed, nothing locked
    }
    // Has to be read before the printer's own count goes back to 1 below.
    const int copies = std::max(printer_->copyCount(), 1);
    const bool collate = printer_->collateCopies();
    // The passes below make every copy; the printer must not multiply them again.
    printer_->setCopyCount(1);
    repaint();
    {
        // Held through the printing and the marking; released before any error shows.
        store::TableLockGuard locks(*db_);
        core::lockWithRetry(locks, QStringLiteral("ARInvPOS"), lockQuestion());
        // Accepted is only provisional from here on; the branches below turn it back to Rejected
        // unless the invoices get marked.
        setResult(QDialog::Accepted);

        std::vector<qint64> invoices;
        bool printedAll = true;
        {
            ui::Hourglass hourglass;
            // Read again under the lock: another copy may have printed some meanwhile.
            invoices = selectedInvoices();
            ProgressBar1->setRange(0, std::max<int>(int(invoices.size()), 1));
            ProgressBar1->setValue(0);
            if (!invoices.empty()) {
                const auto runs = printPasses(invoices, copies, collate);
                report::PrintSession session(*printer_);
                // Collated passes are one report printed again; an uncollated run is one report
                // of each invoice its copies times.
                std::unique_ptr<TrptARInvoicePOS> report;
                for (const std::vector<qint64> &run : runs) {
                    // With 3 collated copies the report is built on the first pass and printed
                    // three times. Without collation there is one run, so it is built once there
                    // as well.
                    if (!report || !collate) {
                        report = std::make_unique<TrptARInvoicePOS>(db_, run, companyDir_);
                        report->prepare();
                        pagesPerPass_ = report->pages()->pageCount();
                    }
                    if (!report->print(session)) {
                        printedAll = false;
                        break;
                    }
                    // Reached only after a successful print, so passes_ lists the completed passes
                    // and leaves out the one that failed.
                    passes_.push_back(run);
                    repaint();
                    QCoreApplication::processEvents();
                }
            }
        }
        // With nothing left under the lock, or for a reprint, no flag needs changing, so the
        // question is skipped.
        if (invoices.empty() || isReprint()) {
            setResult(QDialog::Rejected);
        } else if (!printedAll) {
            setResult(QDialog::Rejected);
            // Released before the message box, so other tasks need not wait for ARInvPOS until the
            // user closes it.
            locks.release();
            ui::Messages::error(
                QStringLiteral("无法打印到 %1")
                    .arg(printer_->outputFileName().isEmpty() ? printer_->printerName()
                                                              : printer_->outputFileName()));
        } else {
            lblRecordCount->setText(QStringLiteral("%1 张零售单据已更新").arg(invoices.size()));
            // The lock is still held while the user answers, and the marking follows under the
            // same lock.
            if (ui::Messages::question(printedQuestion(), ui::Button::Yes | ui::Button::No)
                == ui::Button::Yes) {
                lblRecordCount->setText(QStringLiteral("更新单据"));
                ui::Hourglass hourglass;
                core::ProgressThrottle progress(ProgressBar1);
                // Takes the plain list of keys, not the passes, so an invoice printed in several
                // copies is handed over once.
                sales::markInvoicesPrinted(*db_, retailInvoiceFamily(), invoices,
                    [&progress](int done) { progress.step(done); });
                progress.flush();
            } else {
                // After a No the invoices keep their unprinted state and are chosen again the next
                // time all unprinted ones are printed.
                setResult(QDialog::Rejected);
            }
        }
    }
    // Closes with whatever result the branches left. It stands outside the block, so the table
    // lock is gone before the caller continues.
    done(result());
}

void registerRetailInvoicePrinting(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARInvoicesPOSPrint"), [ctx]() -> QWidget * {
        const store::DatabasePtr db = ctx->company();
        // A company on a server has no directory for the logo.
        return new TfrmARInvoicesPOSPrint(db, db->isServer() ? QString() : db->directory());
    });
}

} // namespace retail
