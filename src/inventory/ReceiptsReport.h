#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QString>

#include <memory>

namespace store {
class Dataset;
class Table;
} // namespace store

namespace inventory {

// The period as the receipt lists show it: the period, "/" and the year ("3/2024"); empty when
// either is missing.
QString receiptPeriodText(const store::Dataset &receipt);

// Adds the list's calculated period and the vendor and warehouse names (looked up through
// `vendors` and `warehouses`) to a receipt or return table.
void addReceiptListFields(store::Table &receipts, store::Table *vendors, store::Table *warehouses);

// The printed list of purchase receipts or returns: A4 portrait, the title on the first page,
// the column heads and the page foot on every page, one line per document (月份, 日期, 编号,
// 订单号, 供应商, 仓库门市, 登帐) in PeriodDateDESC order, with the list's filter when it is
// filtered.
class ReceiptsReport : public report::Report
{
public:
    ~ReceiptsReport() override;

    store::Table *tblReceipt;

protected:
    // Throws store::Error when the table cannot be opened, store::FilterError for a filter text
    // that cannot be read.
    ReceiptsReport(const store::DatabasePtr &db, const QString &table, const QString &title,
        const QString &filterText, bool filtered);

private:
    // The lookups go after the table that looks up in them.
    std::unique_ptr<store::Table> vendors_;
    std::unique_ptr<store::Table> warehouses_;
    std::unique_ptr<store::Table> table_;
    std::unique_ptr<report::DatasetSource> rows_;
};

class TrptInvReceipts : public ReceiptsReport
{
public:
    TrptInvReceipts(const store::DatabasePtr &db, const QString &filterText, bool filtered);
};

class TrptUnInvReceipts : public ReceiptsReport
{
public:
    TrptUnInvReceipts(const store::DatabasePtr &db, const QString &filterText, bool filtered);
};

} // namespace inventory
