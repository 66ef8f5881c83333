// make_company DIR|CONNECTION [--generate N] [--invoice-lines L] [--post] [--year-end]
//
// Creates an empty company in DIR (made when missing), or in the server
// database a connection text names (postgresql://user@host:port/dbname or the
// keyword form; the database must exist and be empty), with the program's own
// creation routine; with --generate, fills it with N accounts, customers and
// items, N purchase receipts, and vendors, returns, invoices, stock counts and
// vouchers in proportion, for benchmarks; with --post, posts every printed sales
// invoice through the invoice posting's routine (balances, stock and one voucher
// each), then every unposted voucher through the ledger's posting routine, so the
// company carries a posted
// ledger (GLActual equal to the sums of GLHist), and every receipt, return and
// stock count through the stock postings (stock on hand equal to the signed sums
// of the movements, and every one of them a finite number: a run that leaves one
// otherwise fails); with --year-end, carries the company's fiscal year into the
// next through the ledger's year end (the fiscal year itself stays, as when the
// user answers No to the closing question), or prints why it may not run;
// --year-end alone runs on the company already in DIR. --invoice-lines gives every generated
// sales invoice L lines (else one to five).
#include "core/PostingRun.h"
#include "generate/Generator.h"
#include "generate/RetailPosting.h"

#include "inventory/StockCountPosting.h"
#include "inventory/StockMovement.h"
#include "inventory/StockPosting.h"
#include "ledger/JVPosting.h"
#include "ledger/LedgerError.h"
#include "ledger/YearEnd.h"
#include "payables/APChequePrinting.h"
#include "payables/APInvoicePosting.h"
#include "retail/RetailReceipts.h"
#include "sales/ARInvoicePosting.h"
#include "sales/CashSalePosting.h"
#include "sales/ReceiptPosting.h"
#include "store/BatchRun.h"
#include "store/Company.h"
#include "store/Error.h"
#include "store/LockGuard.h"
#include "store/ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Long enough for a run of a few hundred thousand documents to commit once, short enough that
// a far larger run keeps its log to a bounded size.
constexpr int generationBatchMs = 30000;

int usage()
{
    std::fprintf(stderr,
        "usage: make_company DIR|CONNECTION [--generate N] [--invoice-lines L] [--post]"
        " [--year-end]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString dir;
    int size = -1;
    int invoiceLines = 0;
    bool post = false;
    bool yearEnd = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--generate")) {
            bool ok = false;
            size = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || size <= 0)
                return usage();
        } else if (args[i] == QLatin1String("--invoice-lines")) {
            bool ok = false;
            invoiceLines = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || invoiceLines <= 0)
                return usage();
        } else if (args[i] == QLatin1String("--post")) {
            post = true;
        } else if (args[i] == QLatin1String("--year-end")) {
            yearEnd = true;
        } else if (dir.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
            dir = args[i];
        } else {
            return usage();
        }
    }
    if (dir.isEmpty())
        return usage();

    try {
        const bool server = store::isConnectionText(dir);
        if (!server && !QDir().mkpath(dir))
            throw store::Error(store::code::notFound, QStringLiteral("无法建立目录 '%1'").arg(dir));
        QElapsedTimer timer;
        timer.start();
        // --year-end alone works on the company already there.
        const bool existing = yearEnd && size < 0 && !post;
        if (!existing) {
            store::createCompanyTables(dir);
            std::printf("created %s (%lld ms)\n",
                qPrintable(server ? dir : QDir(dir).absolutePath()), timer.restart());
        }
        // The company is this program's alone while it is made: its postings
        // commit in long batches rather than in the program's short ones, which
        // keep other copies' waits short, so that a page many documents write
        // (an index's, a balance's) goes to the log about once per run.
        store::DatabasePtr db = store::Database::open(dir);
        store::setBatchLength(*db, generationBatchMs);
        if (size > 0) {
            generate::Context context;
            context.db = db;
            context.size = size;
            context.invoiceLines = invoiceLines;
            for (const generate::Generator &g : generate::generators()) {
                const int rows = g.run(context);
                std::printf("%-10s %8d (%lld ms)\n", qPrintable(g.name), rows, timer.restart());
            }
        }
        if (post) {
            // The printed invoices first, so that their vouchers are posted with the others.
            const core::PostingResult invoices
                = sales::postPrintedInvoices(*db, QDate::currentDate());
            if (invoices.error)
                throw *invoices.error;
            std::printf("invoices   %8d (%lld ms), %d refused\n", invoices.posted, timer.restart(),
                int(invoices.refused.size()));
            int marked = 0;
            const core::PostingResult retailInvoices
                = generate::markAndPostRetailInvoices(*db, &marked);
            if (retailInvoices.error)
                throw *retailInvoices.error;
            std::printf("retail     %8d (%lld ms), %d marked, %d refused\n", retailInvoices.posted,
                timer.restart(), marked, int(retailInvoices.refused.size()));
            // Payable invoices before the cheques that pay them.
            const core::PostingResult apInvoices = payables::postUnpostedInvoices(*db);
            if (apInvoices.error)
                throw *apInvoices.error;
            std::printf("ap invoices%8d (%lld ms), %d refused\n", apInvoices.posted,
                timer.restart(), int(apInvoices.refused.size()));
            // Cheques numbered bank by bank as a print run numbers them, then posted.
            const core::PostingResult cheques = payables::numberAndPostCheques(*db);
            if (cheques.error)
                throw *cheques.error;
            std::printf("cheques    %8d (%lld ms), %d refused\n", cheques.posted, timer.restart(),
                int(cheques.refused.size()));
            // The receipts settle the invoices just posted.
            const core::PostingResult receipts = sales::postUnpostedReceipts(*db);
            if (receipts.error)
                throw *receipts.error;
            std::printf("receipts   %8d (%lld ms), %d refused\n", receipts.posted, timer.restart(),
                int(receipts.refused.size()));
            const core::PostingResult retailReceipts = retail::postUnpostedRetailReceipts(*db);
            if (retailReceipts.error)
                throw *retailReceipts.error;
            std::printf("retail rec %8d (%lld ms), %d refused\n", retailReceipts.posted,
                timer.restart(), int(retailReceipts.refused.size()));
            const core::PostingResult cashSales
                = sales::postPrintedCashSales(*db, sales::cashSaleTables(), QDate::currentDate());
            if (cashSales.error)
                throw *cashSales.error;
            std::printf("cash sales %8d (%lld ms), %d refused\n", cashSales.posted, timer.restart(),
                int(cashSales.refused.size()));
            const core::PostingResult result = ledger::postUnpostedVouchers(*db);
            if (result.error)
                throw *result.error;
            std::printf("posted     %8d (%lld ms), %d refused\n", int(result.posted),
                timer.restart(), int(result.refused.size()));
            // Receipts before returns, so that what is returned was received first.
            for (const inventory::ReceiptFamily *family :
                { &inventory::purchaseReceipts(), &inventory::purchaseReturns() }) {
                const core::PostingResult stock
                    = core::runPosting(*db, *inventory::receiptPosting(*db, *family),
                        inventory::unpostedDocuments(*db, *family));
                if (stock.error)
                    throw *stock.error;
                std::printf("%-10s %8d (%lld ms), %d refused\n", qPrintable(family->headerTable),
                    stock.posted, timer.restart(), int(stock.refused.size()));
            }
            const core::PostingResult counts = core::runPosting(
                *db, *inventory::stockCountPosting(*db), inventory::unpostedStockCountIds(*db));
            if (counts.error)
                throw *counts.error;
            std::printf("counts     %8d (%lld ms), %d refused\n", counts.posted, timer.restart(),
                int(counts.refused.size()));
            const std::vector<inventory::UnsoundBalance> unsound = inventory::unsoundBalances(*db);
            if (!unsound.empty()) {
                const inventory::UnsoundBalance &first = unsound.front();
                throw store::Error(store::code::invalidValue,
                    QStringLiteral("%1 个库存数量不是有限数值 (商品 %2, 仓库 %3: %4)")
                        .arg(unsound.size())
                        .arg(first.itemId)
                        .arg(first.warehouseId)
                        .arg(first.quantity.isNull() ? QStringLiteral("空")
                                                     : first.quantity.toString()));
            }
        }
        if (yearEnd) {
            store::TableLockGuard lock(*db, { QStringLiteral("GLActual") });
            const int fiscalYear = ledger::storedFiscalYear(*db);
            const ledger::YearEndSummary summary = ledger::runYearEnd(*db, fiscalYear);
            std::printf("year end   %8d (%lld ms), %d rows of %d written\n", summary.rows,
                timer.restart(), summary.written, fiscalYear + 1);
        }
    } catch (const ledger::Error &e) {
        std::fprintf(stderr, "make_company: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const store::Error &e) {
        std::fprintf(stderr, "make_company: %s (%d)\n", qPrintable(e.text()), e.code());
        return 1;
    } catch (const std::exception &e) {
        // Anything else still ends in a message and an exit code, never in an abort.
        std::fprintf(stderr, "make_company: %s\n", e.what());
        return 1;
    }
    return 0;
}
