#pragma once
#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace store {
class Query;
}

namespace sales {

// What the printed customer list follows: the list's order, and the filter dialog's choices while
// the list's filter mark is on (the type tree's branch is not printed).
struct CustomerReportCriteria
{
    bool byName = true;
    bool filtered = false;
    std::optional<qint64> salesmanId;
    std::optional<qint64> customerTypeId;
    std::optional<qint64> currencyId;
    std::optional<bool> suspended;
};

// The two lines of the report's query (TrptCustomers.qryCustomer): the select with the filter's
// conditions, then the order. Keys are numbers, never user text.
QStringList customerReportSql(const CustomerReportCriteria &criteria);

// The list's notes column grows with its text (report/ListFrame.h).
using report::stretchListField;

// TrptCustomers: A4, title "客户", the number, name, phone and notes of each customer, page and
// print date at the foot. Throws store::Error when the query cannot run.
class TrptCustomers : public report::Report
{
public:
    TrptCustomers(const store::DatabasePtr &db, const CustomerReportCriteria &criteria);
    ~TrptCustomers() override;

    store::Query *qryCustomer;

private:
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace sales
