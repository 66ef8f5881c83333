/*
 * Marks the unprinted retail invoices with an even ARInvoicePOSID as printed, then runs the
 * posting and returns its result.
 */
#include "generate/RetailPosting.h"

#include "retail/RetailPosting.h"
#include "sales/ARInvoicesPrinted.h"

#include <QDate>

namespace generate {

core::PostingResult markAndPostRetailInvoices(store::Database &db, int *marked)
{
    // The ids are collected first, so the SELECT is finished and its statement gone before the
    // marking starts.
    std::vector<qint64> toMark;
    {
        store::Statement st = db.prepare(
            QStringLiteral("SELECT ARInvoicePOSID FROM ARInvPOS WHERE (Printed IS NULL OR"
                           " Printed = 0) AND ARInvoicePOSID % 2 = 0 ORDER BY ARInvoicePOSID"));
        while (st.step())
            toMark.push_back(st.columnInt64(0));
    }
    sales::markInvoicesPrinted(db, retail::retailInvoiceFamily(), toMark);
    if (marked)
        *marked = int(toMark.size());
    return retail::postPrintedRetailInvoices(db, QDate::currentDate());
}

} // namespace generate
