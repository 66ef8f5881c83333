#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"
#include "store/Filter.h"

#include <QDate>
#include <QString>

#include <memory>

namespace store {
class Table;
}

namespace payables {

// What the printed invoice list shows: the list's order and filter (text, the condition beside
// it and whether the filter is on) and whether the outstanding view is on.
struct APInvoiceListView
{
    QString index = QStringLiteral("InvoiceDateInvoiceNoDESC");
    QString filterText;
    store::FilterSql condition;
    bool filtered = false;
    bool outstanding = false;
};

// The fields the payable invoice list and its report add to APInv before it opens: the
// vendor's VendorNo, VendorName, CurrencyID, Phone and EMail, Periodppyyyy and Age.
void addAPInvoiceListFields(
    store::Table &invoices, store::Table *vendors, QDate today = QDate::currentDate());

// The printed payable invoice list: A4 portrait, the title "应付单据" (or "应付票据〖未付〗" for
// the outstanding view), the column heads and the page foot ("页", "打印日期") on every page, one
// line per invoice in the list's order and filter, and the totals of amount and amount owing
// under "合计报告:" unless there is no invoice.
class TrptAPInvoices : public report::Report
{
public:
    // Throws store::Error when a table cannot be opened or the filter text cannot be read.
    TrptAPInvoices(const store::DatabasePtr &db, const APInvoiceListView &view,
        QDate today = QDate::currentDate());
    ~TrptAPInvoices() override;

    store::Table *tblAPInv;

private:
    std::unique_ptr<store::Table> vendors_;
    std::unique_ptr<store::Table> table_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace payables
