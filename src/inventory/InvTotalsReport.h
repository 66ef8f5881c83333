#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QStringList>

#include <memory>

namespace store {
class Query;
}

namespace inventory {

// The printed stock totals "库存汇总" (A4): the list's query lines, so it prints in the list's
// order, with `filterText` when the list's filter mark is on (empty: every balance row); the
// item number, name, warehouse and quantity on hand of each row.
class TrptInvTotals : public report::Report
{
public:
    TrptInvTotals(
        const store::DatabasePtr &db, const QStringList &sqlLines, const QString &filterText);
    ~TrptInvTotals() override;

    store::Query *qryIBalance;

private:
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace inventory
