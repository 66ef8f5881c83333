/*
 * Hands out a document key and number from one counter table inside a single transaction. The
 * table name is matched against a fixed list first, then the two counter fields are advanced one
 * after the other, and the pair is returned only once the commit has gone through.
 */
#include "core/AllocateInvoiceNo.h"

#include "store/Counter.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <stdexcept>

namespace core {

const QStringList &invoiceCounterTables()
{
    static const QStringList tables { QStringLiteral("ARInvCtl"), QStringLiteral("ARInvCtlPAY"),
        QStringLiteral("ARInvCtlPOS"), QStringLiteral("ARInvCtlPOSPAY"),
        QStringLiteral("CARInvCtl"), QStringLiteral("UnARInvCtl"), QStringLiteral("UnARExInvCtl") };
    return tables;
}

InvoiceKey AllocateInvoiceNo(store::Database &db, QStringView counterTable)
{
    // The name becomes part of the counter's SQL: only the seven known tables pass.
    const qsizetype at = invoiceCounterTables().indexOf(counterTable);
    if (at < 0) {
        throw std::invalid_argument(
            "AllocateInvoiceNo: not an invoice counter: " + counterTable.toString().toStdString());
    }
    // Taken from the list, so the SQL is built from the listed spelling and not from the caller's
    // text.
    const QString &table = invoiceCounterTables().at(at);
    store::Transaction tx(db);
    InvoiceKey key;
    key.id = store::takeCounter(db, table, QStringLiteral("NextInvoiceID"));
    key.number = QString::number(
        store::takeNumber(db, table, QStringLiteral("NextInvoiceNo"), store::invoiceNumbers));
    tx.commit();
    return key;
}

} // namespace core
