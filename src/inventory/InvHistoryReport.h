#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"

#include <memory>

namespace store {
class Table;
}

namespace inventory {

// IHist as the stock history shows it: read only, newest period first (PeriodDateDESC), the
// item's number and name looked up in `items` (ItemNo, ItemDescription), the warehouse's name in
// `warehouses` (WarehouseName), Periodppyyyy calculated, dates in `dateFormat`.
void setUpStockHistoryTable(
    store::Table &hist, store::Table &items, store::Table &warehouses, const QString &dateFormat);

// The printed stock history "历史记录" (A4 landscape): the movements of `filterText` (every
// movement when it is empty), newest first.
class TrptInvHistory : public report::Report
{
public:
    TrptInvHistory(const store::DatabasePtr &db, const QString &filterText);
    ~TrptInvHistory() override;

    store::Table *tblIHist;

private:
    std::unique_ptr<store::Table> items_, warehouses_, hist_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace inventory
