#pragma once
#include "ledger/GLHistory.h"
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"

#include <memory>

namespace store {
class Table;
}
namespace ledger {

// GLHist as the history shows it: read only, latest period first, the account number and name
// looked up in `accounts`, Periodppyyyy and SourceType calculated, dates in `dateFormat`.
void setUpHistoryTable(store::Table &hist, store::Table &accounts, const QString &dateFormat);

// The printed history "历史记录": A4 portrait, the rows of `condition` (all when it is empty),
// latest first, with the sum of Amount under "合计报告:", left out when there are no rows.
class TrptGLHistory : public report::Report
{
public:
    TrptGLHistory(const store::DatabasePtr &db, const ledger::BoundCondition &condition);
    ~TrptGLHistory() override;

    store::Table *tblGLHist;

private:
    std::unique_ptr<store::Table> accounts_, hist_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace ledger
