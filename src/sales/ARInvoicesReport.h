#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"
#include "store/Filter.h"

#include <QDate>
#include <QString>

#include <memory>

namespace store {
class Dataset;
class Table;
} // namespace store

namespace sales {

struct InvoiceListWindows;

// An invoice's period as the list shows it: the period, "/" and the year ("3/2006"); empty when
// either is missing.
QString invoicePeriodText(const store::Dataset &invoice);

// The fields the invoice list and its report add to ARInv before it opens: the customer's
// CustomerNo, CustomerName, CurrencyID, Phone and EMail looked up in `customers` (open when rows
// are read), Periodppyyyy and Age (days from InvoiceDate to `today`; null without a date).
void addInvoiceListFields(
    store::Table &invoices, store::Table *customers, QDate today = QDate::currentDate());
// The same for another invoice family: its party's number, name, CurrencyID, Phone and EMail
// looked up in `parties` by the party's key.
void addPartyInvoiceListFields(const InvoiceListWindows &family, store::Table &invoices,
    store::Table *parties, QDate today = QDate::currentDate());

// What the printed list shows: the list's order and filter (text, the condition beside it and
// whether the filter is on) and whether the outstanding view is on.
struct InvoiceListView
{
    QString index = QStringLiteral("InvoiceDateInvoiceNoDESC");
    QString filterText;
    store::FilterSql condition;
    bool filtered = false;
    bool outstanding = false;
};

// The printed sales invoice list: A4 portrait, the title "销售单据" (or "销售单据〖未收〗" for the
// outstanding view) on the first page, the column heads and the page foot ("页", "打印日期") on
// every page, one line per invoice in the list's order and filter, and the totals of amount and
// amount owing under "合计报表:" unless there is no invoice.
class TrptARInvoices : public report::Report
{
public:
    // Throws store::Error when a table cannot be opened or the filter text cannot be read.
    TrptARInvoices(const store::DatabasePtr &db, const InvoiceListView &view,
        QDate today = QDate::currentDate());
    // The printed list of another invoice family: its tables, its party and its caption as
    // the title.
    TrptARInvoices(const InvoiceListWindows &family, const store::DatabasePtr &db,
        const InvoiceListView &view, QDate today = QDate::currentDate());
    ~TrptARInvoices() override;

    store::Table *tblARInv;

private:
    std::unique_ptr<store::Table> customers_;
    std::unique_ptr<store::Table> table_;
    std::unique_ptr<report::DatasetSource> rows_;
    QByteArray partyNo_, partyName_;
};

} // namespace sales
