#pragma once
#include "store/Filter.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace store {
class Dataset;
class Table;
struct TableDef;
} // namespace store

// What the lists of a party's documents (sales invoices, retail invoices, payable invoices)
// share apart from their windows: the party's fields shown beside each document, the period and
// age columns, the party's currency as a condition of the list's query, and the list's filter as
// a query reads it.
namespace core {

// How a document family names its party in the list.
struct PartyListWords
{
    QString partyTable; // "Vendor"
    QString partyKey; // "VendorID", in the party table and the document table
    QString partyNo; // "VendorNo"
    QString partyName; // "VendorName"
    QString dateField = QStringLiteral("InvoiceDate"); // the date Age counts from
};

// A document's period as the lists show it: the period, "/" and the year ("3/2006"); empty when
// either is missing.
QString documentPeriodText(const store::Dataset &document);

// The fields a list (or its printed list) adds to the document table before it opens: the
// party's number (10), name (40), CurrencyID, Phone (20) and EMail (30) looked up in `parties`
// (open when rows are read) by the party's key; Periodppyyyy (7) and Age, the days from the
// document's date to `today` (null without a date).
void addPartyDocumentFields(store::Table &documents, store::Table *parties,
    const PartyListWords &words, QDate today = QDate::currentDate());

// The condition a currency choice adds to the list's query: the documents whose party is in
// the chosen currency, asked of the party table inside the query (so a filtered list stays
// paged). A document whose party is gone has no currency and is not shown.
std::function<store::FilterSql(const QVariant &currencyId)> partyCurrencyCondition(
    const QString &partyTable, const QString &partyKey);

// The filter of a list as a query over its table reads it: the text's clauses (parsed against
// `table`, values bound) with the condition beside them, joined by AND. Empty when neither says
// anything. Throws store::Error for a text that cannot be read.
store::FilterSql listFilterSql(
    const store::TableDef *table, const QString &text, const store::FilterSql &condition);

} // namespace core
