/*
 * Previews sales invoices and marks them printed once the user confirms the paper. The constructor
 * sets up a query for the unprinted invoices, and single mode swaps its WHERE line for one
 * invoice. OK counts on the lock on ARInv: the keys are read again after it is had, and that one
 * list feeds both the report and the marking. The dialog result is set ahead of the steps and
 * taken back on the ways out that mark nothing.
 */
#include "sales/ARInvoicesPrintForm.h"

#include "core/PostingDialog.h"
#include "core/ProgressThrottle.h"
#include "core/WindowCommands.h"
#include "report/PreviewDialog.h"
#include "sales/ARInvoiceReport.h"
#include "sales/ARInvoicesPrinted.h"
#include "store/Field.h"
#include "store/LockGuard.h"
#include "store/Query.h"
#include "ui/Buttons.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace sales {

namespace {

    const QString kCaption = QStringLiteral("销售单据 打印");
    // Also serves as the mark of a reprint: isReprint looks for it at the start of the caption.
    // Changing how selectDocument builds the title can therefore change whether invoices get
    // marked.
    const QString kReprint = QStringLiteral("重新打印");
    // Line 5 of the query chooses the invoices.
    constexpr int kSelectionLine = 5;
    const QString kUnprinted = QStringLiteral("WHERE (I.Printed = false OR I.Printed IS NULL)");

} // namespace

QString TfrmARInvoicesPrint::editorOpenText()
{
    return QStringLiteral("程序冲突...\r请关闭 '销售单据' 窗体");
}

QString TfrmARInvoicesPrint::lockQuestion()
{
    return QStringLiteral("无法锁定销售单据表... 该表正在被另一任务更新.");
}

QString TfrmARInvoicesPrint::printedQuestion()
{
    return QStringLiteral("销售单据已经打印完毕吗?");
}

TfrmARInvoicesPrint::TfrmARInvoicesPrint(store::DatabasePtr db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmARInvoicesPrint"), parent)
    , db_(std::move(db))
{
    setWindowTitle(kCaption);
    qryARInv = new store::Query(db_, this);
    qryARInv->setObjectName(QStringLiteral("qryARInv"));
    // Each list entry is one numbered line, counted from 0, so the WHERE text is entry 5. A line
    // added or removed above it must be matched in kSelectionLine, or selectDocument overwrites
    // the wrong part of the query.
    qryARInv->setSql(QStringList {
        QStringLiteral("SELECT I.*,"),
        QStringLiteral("C.CustomerNo, C.CustomerName, C.AddressLine1, C.AddressLine2, C.City, "
                       "C.StateProv, C.ZipCode, C.Country, C.CurrencyID, C.CustomerMessage,"),
        QStringLiteral("C.ShipToName, C.ShipToAddressLine1, C.ShipToAddressLine2, C.ShipToCity, "
                       "C.ShipToStateProv, C.ShipToZipCode, C.ShipToCountry, C.TaxNo"),
        QStringLiteral("FROM ARInv I"),
        QStringLiteral("INNER JOIN Customer C ON I.CustomerID = C.CustomerID"),
        kUnprinted,
        // The key after the number keeps two invoices of one number in a fixed order.
        QStringLiteral("ORDER BY I.InvoiceNo, I.ARInvoiceID"),
    });

    lblRecordCount = new QLabel(QStringLiteral("0 张销售单据被打印"), this);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Qt shows a bar with the range 0 to 0 as a moving busy sign, so the upper end starts at 1.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    btnOK = ui::okButton(this, &TfrmARInvoicesPrint::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblRecordCount);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(360, 120);

    CountInvoicesToPrint();
}

TfrmARInvoicesPrint::~TfrmARInvoicesPrint() = default;

void TfrmARInvoicesPrint::CountInvoicesToPrint()
{
    qryARInv->close();
    qryARInv->open();
    count_ = qryARInv->recordCount();
    lblRecordCount->setText(QStringLiteral("打印%1 张销售单据").arg(count_));
}

void TfrmARInvoicesPrint::selectDocument(qint64 key)
{
    // The line is replaced before the parameter is set, because the batch text has no :ARInvoiceID
    // to bind. A printed invoice is found too, since the test on Printed goes with the old line.
    qryARInv->setSqlLine(kSelectionLine, QStringLiteral("WHERE I.ARInvoiceID = :ARInvoiceID"));
    qryARInv->setParam(QStringLiteral("ARInvoiceID"), key);
    QString number;
    bool printed = false;
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT InvoiceNo, Printed FROM ARInv WHERE ARInvoiceID = ?"));
    st.bind(1, key);
    // When the key has no row the number stays empty and the caption is that of a first print; the
    // count then shows 0 and OK closes with Cancel.
    if (st.step()) {
        number = st.columnIsNull(0) ? QString() : st.column(0).toString();
        printed = !st.columnIsNull(1) && st.columnInt64(1) != 0;
    }
    setWindowTitle((printed ? kReprint + QLatin1Char(' ') : QStringLiteral("打印 "))
        + QStringLiteral("销售单据 ") + number);
    CountInvoicesToPrint();
}

bool TfrmARInvoicesPrint::isReprint() const
{
    return windowTitle().startsWith(kReprint);
}

// Reopens the query, so the keys are those stored now and may differ from count_. They come in the
// order of the query, by invoice number and then key.
std::vector<qint64> TfrmARInvoicesPrint::selectedInvoices()
{
    qryARInv->close();
    qryARInv->open();
    std::vector<qint64> keys;
    keys.reserve(size_t(qryARInv->recordCount()));
    store::Field *key = qryARInv->fieldByName(QStringLiteral("ARInvoiceID"));
    for (qryARInv->first(); !qryARInv->eof(); qryARInv->next())
        keys.push_back(key->asInteger());
    qryARInv->first();
    return keys;
}

void TfrmARInvoicesPrint::btnOKClick()
{
    // Whatever stops the printing before the lock is had, or while marking, closes with Cancel;
    // the error shows through the boundary after the dialog has gone.
    setResult(QDialog::Rejected);
    try {
        print();
    } catch (...) {
        reject();
        throw;
    }
}

void TfrmARInvoicesPrint::print()
{
    // count_ dates from the last CountInvoicesToPrint, so this spares the lock when there was
    // nothing to do. A list that has become empty since then is caught after the lock.
    if (count_ == 0) {
        reject();
        return;
    }
    if (core::isFormOpen(u"frmARInvoice")) {
        ui::Messages::error(editorOpenText());
        reject();
        return;
    }
    {
        // Held through the preview and the marking; released before any error shows.
        store::TableLockGuard locks(*db_);
        core::lockWithRetry(locks, QStringLiteral("ARInv"), lockQuestion());
        // Success is assumed from here on. An empty list, a reprint and the answer No each set
        // Rejected again, and an exception reaches btnOKClick, which rejects.
        setResult(QDialog::Accepted);

        std::vector<qint64> invoices;
        {
            ui::Hourglass hourglass;
            // Read again under the lock: another copy may have printed some meanwhile.
            invoices = selectedInvoices();
            ProgressBar1->setRange(0, std::max<int>(int(invoices.size()), 1));
            ProgressBar1->setValue(0);
            TrptARInvoice report(db_, invoices);
            report.prepare();
            // The pages are shared, so they outlast the local report and can still be previewed
            // after this block.
            previewed_ = report.pages();
        }
        if (invoices.empty()) {
            setResult(QDialog::Rejected);
        } else {
            report::previewModal(previewed_, this);
            if (isReprint()) {
                setResult(QDialog::Rejected);
            } else {
                lblRecordCount->setText(QStringLiteral("%1 张销售单据已更新").arg(invoices.size()));
                if (ui::Messages::question(printedQuestion(), ui::Button::Yes | ui::Button::No)
                    == ui::Button::Yes) {
                    lblRecordCount->setText(QStringLiteral("更新单据"));
                    ui::Hourglass hourglass;
                    core::ProgressThrottle progress(ProgressBar1);
                    // The keys marked are the ones previewed, not a new selection, so an invoice
                    // the user has not seen cannot be marked.
                    markInvoicesPrinted(
                        *db_, invoices, [&progress](int done) { progress.step(done); });
                    progress.flush();
                } else {
                    setResult(QDialog::Rejected);
                }
            }
        }
    }
    // Closes with whatever result the branches above left, after the block has given up the table
    // lock.
    done(result());
}

} // namespace sales
