/*
 * Runs retail invoice posting through the shared sales routines, handing each the same fixed
 * description of table names, column names, texts and a link callback.
 */
#include "retail/RetailPosting.h"

#include "ledger/VoucherWriter.h"
#include "sales/ARInvoicePosting.h"

namespace retail {

namespace {

    // Called through the pointer stored in the family; it sets these two ids and leaves the other
    // links untouched.
    void linkRetailInvoice(ledger::VoucherLinks &links, qint64 buyer, qint64 invoice)
    {
        links.buyerId = buyer;
        links.arInvoicePosId = invoice;
    }

} // namespace

QString retailSource()
{
    return QStringLiteral("零售");
}

const sales::InvoiceFamily &retailInvoiceFamily()
{
    // Built once, on the first call, so the returned reference stays valid afterwards. Values bind
    // by position: two swapped strings would still compile.
    static const sales::InvoiceFamily family { QStringLiteral("ARInvPOS"),
        QStringLiteral("ARInvDetPOS"), QStringLiteral("ARInvoicePOSID"), QStringLiteral("Buyer"),
        QStringLiteral("BuyerID"), QStringLiteral("BBalance"), retailSource(),
        QStringLiteral("零售单据"), QStringLiteral("顾客不存在"), &linkRetailInvoice };
    return family;
}

std::vector<qint64> printedUnpostedRetailInvoiceIds(store::Database &db)
{
    return sales::printedUnpostedInvoiceIds(db, retailInvoiceFamily());
}

std::unique_ptr<core::DocumentPosting> retailInvoicePosting(
    store::Database &db, const QDate &postingDay)
{
    return sales::invoicePosting(db, retailInvoiceFamily(), postingDay);
}

core::PostingResult postPrintedRetailInvoices(
    store::Database &db, const QDate &postingDay, const core::PostingProgress &progress)
{
    return sales::postPrintedInvoices(db, retailInvoiceFamily(), postingDay, progress);
}

} // namespace retail
