#pragma once
#include "report/Report.h"
#include "store/Database.h"

#include <QStringList>

#include <memory>

namespace report {
class DatasetSource;
class PreviewWindow;
} // namespace report
namespace store {
class Query;
}
namespace ledger {

// The printed chart of accounts: A4 portrait, title "科目", the columns 科目编号, 名称, 类别 and
// 备注 on every page, one line per account of the query, and the page number and print date at
// the foot of each page.
class TrptGLAccounts : public report::Report
{
public:
    // `sql`: the query's lines (ledger::accountListSql).
    TrptGLAccounts(const store::DatabasePtr &db, const QStringList &sql);
    ~TrptGLAccounts() override;

    store::Query *qryGLAccnt;

    // Runs the query and lays out the pages.
    const report::PreparedReport &run();

private:
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

// Prepares the printed list of `sql` and opens the standard preview on it, from which the user
// prints; the report itself is gone once its pages are made.
report::PreviewWindow *previewGLAccounts(const store::DatabasePtr &db, const QStringList &sql);

} // namespace ledger
