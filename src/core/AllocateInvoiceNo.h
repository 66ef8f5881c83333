#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

namespace store {
class Database;
}

namespace core {

// The key and number a new invoice-like document takes.
struct InvoiceKey
{
    qint64 id = 0;
    QString number;
    friend bool operator==(const InvoiceKey &, const InvoiceKey &) = default;
};

// The counter tables of the seven invoice-like families (sales, cash sale, retail, POS, customer
// return, return, exchange), each one row of NextInvoiceID and NextInvoiceNo.
const QStringList &invoiceCounterTables();

// Takes the key and number of a new document from `counterTable` (one of invoiceCounterTables())
// in one write transaction (a savepoint inside the caller's), so both fields move together or
// neither does:
//  - the key is NextInvoiceID as it stands, with no floor: an empty counter gives 0 (a real
//    key), and the row then holds 1;
//  - the number is NextInvoiceNo under store::invoiceNumbers: below 1001 or above 10000000 it
//    restarts at 10001; the row keeps the number used plus one.
// An empty counter table gets its row here. Numbers taken are never given back, whatever becomes
// of the document. Throws store::Error (code::lockFailed while another copy keeps the counter or
// the company's write lock past the busy wait; nothing is taken then) and std::invalid_argument
// for a table that is not an invoice counter.
InvoiceKey AllocateInvoiceNo(store::Database &db, QStringView counterTable);

} // namespace core
