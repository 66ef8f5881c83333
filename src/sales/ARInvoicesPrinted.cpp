/*
 * Writes and reads the printed mark of invoices. The short form of the marking passes the sales
 * invoice family to the general one, which takes table and key names from the family and commits
 * after the last invoice.
 */
#include "sales/ARInvoicesPrinted.h"

#include "sales/ARInvoicePosting.h"
#include "store/Transaction.h"

namespace sales {

void markInvoicesPrinted(store::Database &db, const std::vector<qint64> &invoices,
    const std::function<void(int done)> &progress)
{
    markInvoicesPrinted(db, salesInvoiceFamily(), invoices, progress);
}

void markInvoicesPrinted(store::Database &db, const InvoiceFamily &family,
    const std::vector<qint64> &invoices, const std::function<void(int done)> &progress)
{
    store::Transaction tx(db);
    int done = 0;
    // Names of tables and columns cannot be bound as parameters, so they go into the text, while
    // the key is bound.
    const QString sql
        = QStringLiteral("UPDATE %1 SET Printed = 1 WHERE %2 = ?").arg(family.header, family.key);
    for (qint64 key : invoices) {
        store::Statement mark = db.prepare(sql);
        mark.bind(1, key);
        mark.run();
        // Counts keys handled, not rows changed: a key without a row still moves the progress on.
        ++done;
        if (progress)
            progress(done);
    }
    tx.commit();
}

std::optional<bool> invoicePrinted(store::Database &db, qint64 key)
{
    store::Statement st
        = db.prepare(QStringLiteral("SELECT Printed FROM ARInv WHERE ARInvoiceID = ?"));
    st.bind(1, key);
    if (!st.step())
        return std::nullopt;
    return !st.columnIsNull(0) && st.columnInt64(0) != 0;
}

} // namespace sales
