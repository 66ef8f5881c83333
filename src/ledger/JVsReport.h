#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"
#include "store/Filter.h"

#include <QString>

#include <memory>

namespace store {
class Dataset;
class Table;
} // namespace store
namespace ledger {

// A filter text of the voucher lists ("(Source = '总账') AND (Posted =
// false)") over the columns of `table`. Throws store::FilterError for a
// text that cannot be read.
store::FilterSql tableFilter(const store::Table &table, const QString &text);

// The voucher period as the lists show it: the period, "/" and the
// four-digit year ("3/2024"); empty when either is missing.
QString periodText(const store::Dataset &jv);

// The printed voucher list "分类账凭证": A4 portrait, the title on the first
// page, the column heads and the page foot (page number, print date) on
// every page, one line per voucher in the order and with the filter the
// list gives it.
class TrptJVs : public report::Report
{
public:
    // `indexName` orders the rows (empty: the primary index); `filterText`
    // applies when `filtered`. Throws store::Error when JV cannot be opened.
    TrptJVs(const store::DatabasePtr &db, const QString &indexName, const QString &filterText,
        bool filtered);
    ~TrptJVs() override;

    store::Table *tblJV;

private:
    std::unique_ptr<store::Table> table_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace ledger
