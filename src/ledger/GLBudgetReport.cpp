/*
 * Prints the budget list by running its SQL and filter in a query of its own, so the list window's
 * cursor stays where it is.
 */
#include "ledger/GLBudgetReport.h"

#include "ledger/GLBalancesReport.h"
#include "report/ListFrame.h"
#include "store/Query.h"

namespace ledger {

TrptGLBudget::TrptGLBudget(
    const store::DatabasePtr &db, const QStringList &sql, const TotalsFilter &filter)
    : query_(std::make_unique<store::Query>(db))
{
    qryGLAccnt = query_.get();
    qryGLAccnt->setObjectName(QStringLiteral("qryGLAccnt"));
    setUpQuery(*qryGLAccnt, sql, filter, QStringLiteral("B"));
    qryGLAccnt->open();
    rows_ = std::make_unique<report::DatasetSource>(*qryGLAccnt);
    setSource(rows_.get());

    font = report::reportFont(8);
    const std::vector<report::ListColumn> columns = accountYearColumns("Amount");
    report::addStandardListFrame(*this, QStringLiteral("预算"), columns,
        report::PageNumbering::Page, QPageLayout::Landscape);
    report::addListDetail(*this, columns);
}

// Defined here, where store::Query is a complete type. The header just declares it, and the
// unique_ptr member could not delete it there.
TrptGLBudget::~TrptGLBudget() = default;

} // namespace ledger
