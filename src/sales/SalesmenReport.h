#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QStringList>

#include <memory>

namespace store {
class Query;
}

namespace sales {

// The two lines of TrptSalesmen's query: every salesman with the upper-cased names as the sort
// key. The store makes `+` on text null-safe, so a salesman with one name empty is still sorted
// by the other.
QStringList salesmenReportSql();

// TrptSalesmen: A4, title "销售员", name, job title, phone, extension and notes of each salesman,
// print date and page at the foot. Throws store::Error when the query cannot run.
class TrptSalesmen : public report::Report
{
public:
    explicit TrptSalesmen(const store::DatabasePtr &db);
    ~TrptSalesmen() override;

    store::Query *qrySalesman;

private:
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace sales
