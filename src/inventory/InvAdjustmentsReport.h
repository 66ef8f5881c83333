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

// A count's period as the lists show it: the period, "/" and the four-digit year ("3/2024");
// empty when either is missing.
QString countPeriodText(const store::Dataset &count);

// The printed count list "库存盘点": A4 portrait, the title on the first page, the column heads
// and the page foot on every page, one line per count (period, date, description, warehouse,
// posted) newest period first, with the filter the list gives it.
class TrptInvAdjustments : public report::Report
{
public:
    // `filterText` applies when `filtered`. Throws store::Error when a table cannot be opened
    // and store::Error(code::invalidFilter) for a filter text that cannot be read.
    TrptInvAdjustments(const store::DatabasePtr &db, const QString &filterText, bool filtered);
    ~TrptInvAdjustments() override;

    store::Table *tblIAdjust;

private:
    std::unique_ptr<store::Table> warehouses_;
    std::unique_ptr<store::Table> table_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace inventory
