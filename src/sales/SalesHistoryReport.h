#pragma once
#include "report/Report.h"
#include "store/Database.h"

#include <QStringList>

#include <memory>

namespace report {
class DatasetSource;
}
namespace store {
class Query;
}

namespace sales {

class SalesHistoryRows;

// The printed sales history (rptSalesHistory, "销售历史记录"): the browser's lines as its query
// text selects them, landscape A4, with the summary of quantity, amount and home amount.
class TrptSalesHistory : public report::Report
{
public:
    // `sql`: the browser query's text at the time of printing.
    TrptSalesHistory(const store::DatabasePtr &db, const QStringList &sql);
    ~TrptSalesHistory() override;

    store::Query *qryARInvDet;
    void open();

private:
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<SalesHistoryRows> rows_;
    std::unique_ptr<report::DatasetSource> source_;
};

} // namespace sales
