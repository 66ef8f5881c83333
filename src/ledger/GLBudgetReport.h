#pragma once
#include "ledger/GLTotals.h"
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QStringList>

#include <memory>

namespace store {
class Query;
}

namespace ledger {

// The printed budgets "预算": A4 landscape, one line per account and budget year with the
// opening balance and the twelve amounts as stored; no totals.
class TrptGLBudget : public report::Report
{
public:
    TrptGLBudget(const store::DatabasePtr &db, const QStringList &sql, const TotalsFilter &filter);
    ~TrptGLBudget() override;

    store::Query *qryGLAccnt;

private:
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace ledger
