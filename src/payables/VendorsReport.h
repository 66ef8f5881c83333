#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace store {
class Query;
}

namespace payables {

// What the printed vendor list follows: the list's order, and the filter dialog's choices while
// the list's filter mark is on (the type tree's branch is not printed).
struct VendorReportCriteria
{
    bool byName = true;
    bool filtered = false;
    std::optional<bool> suspended;
    qint64 currencyId = 0; // 0: any currency
};

// The two lines of the report's query (TrptVendors.qryVendor): the select with the filter's
// conditions, then the order. Keys are numbers, never user text.
QStringList vendorReportSql(const VendorReportCriteria &criteria);

// TrptVendors: A4, title "供应商", the number, name, phone and notes of each vendor, page and print
// date at the foot. Throws store::Error when the query cannot run.
class TrptVendors : public report::Report
{
public:
    TrptVendors(const store::DatabasePtr &db, const VendorReportCriteria &criteria);
    ~TrptVendors() override;

    store::Query *qryVendor;

private:
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace payables
