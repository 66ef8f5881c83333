#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "sales/ARInvoicesReport.h"
#include "sales/ReceiptFamily.h"
#include "store/Database.h"

#include <memory>

namespace store {
class Table;
}

namespace sales {

// The fields the receipt list and its report add to the receipts before they open: the party's
// number, name, Phone and EMail (CustomerNo, CustomerName, ...) looked up in `parties`, and
// Periodppyyyy ("3/2009", empty without a period).
void addReceiptListFields(
    const ReceiptFamily &family, store::Table &receipts, store::Table *parties);

// The printed receipt list: A4 portrait, the title "收款单" (or "收款单〖未付〗" for the
// outstanding view), one line per receipt in the list's order and filter (the currency's
// condition beside the text), and the total of the amounts under "合计报告:" unless there is no
// receipt.
class TrptARPayments : public report::Report
{
public:
    // `view.index` is the list's. Throws store::Error when a table cannot be opened or the filter
    // text cannot be read.
    TrptARPayments(const store::DatabasePtr &db, const InvoiceListView &view);
    // Another receipt family's printed list (its title "零售收款单", its tables and party).
    TrptARPayments(
        const ReceiptFamily &receipts, const store::DatabasePtr &db, const InvoiceListView &view);
    ~TrptARPayments() override;

    store::Table *tblARPmt;

private:
    std::unique_ptr<store::Table> customers_;
    std::unique_ptr<store::Table> table_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace sales
