/*
 * Builds the whole printed history in the constructor: two tables are opened, the condition is put
 * on the history, and the rows feed a detail band laid out from one column table. The report owns
 * both tables and the row source, and the members' order destroys the row source first and the
 * looked-up accounts last.
 */
#include "ledger/GLHistoryReport.h"

#include "report/ListFrame.h"
#include "report/Page.h"
#include "store/Table.h"
namespace ledger {

namespace {

    // The part after the semicolon is for negative amounts: -1234.5 prints as (1,234.50).
    const char *const kAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    // Each row gives caption, field, left edge, width and alignment; 52 + 62 = 114, so the next
    // column starts at 116. The summary picks columns by index, so a column inserted before 摘要 or
    // 金额 would shift its cells.
    const report::ListColumn kColumns[] = {
        { "月份", "Periodppyyyy", 0, 50, kLeft },
        { "日期", "TransDate", 52, 62, kLeft, "dd mmm yy" },
        { "凭证编号", "JVNumber", 116, 54, kRight },
        { "来源", "SourceType", 174, 80, kLeft },
        { "摘要", "TransDescription", 256, 170, kLeft },
        { "金额", "Amount", 428, 90, kRight, kAmountFormat },
        { "科目编号", "GLAccount", 524, 60, kLeft },
        { "名称", "AccountName", 586, 132, kLeft },
    };

} // namespace

TrptGLHistory::TrptGLHistory(const store::DatabasePtr &db, const ledger::BoundCondition &condition)
    : accounts_(std::make_unique<store::Table>(db, QStringLiteral("GLAccnt")))
    , hist_(std::make_unique<store::Table>(db, QStringLiteral("GLHist")))
{
    tblGLHist = hist_.get();
    tblGLHist->setObjectName(QStringLiteral("tblGLHist"));
    ledger::setUpHistoryTable(*tblGLHist, *accounts_, QStringLiteral("dd mmm yy"));
    tblGLHist->setFilterWhere(condition.where, condition.values);
    // An empty condition leaves the filter off, which prints every row.
    tblGLHist->setFiltered(!condition.where.isEmpty());
    accounts_->open();
    tblGLHist->open();
    rows_ = std::make_unique<report::DatasetSource>(*tblGLHist);
    setSource(rows_.get());

    font = report::reportFont(9);
    report::addStandardListFrame(*this, QStringLiteral("历史记录"), kColumns);
    report::Band &detail = report::addListDetail(*this, kColumns);
    // This test needs the table already open.
    if (!tblGLHist->isEmpty()) {
        report::Band &summary = addBand(report::BandType::Summary, 24);
        summary.addLine(QLineF(0, 2, report::listBodyWidth, 2));
        summary.addLabel(QStringLiteral("合计报告:"), report::listCell(kColumns[4], 4));
        summary
            .addAggregate(addSum(report::fieldExpr(QStringLiteral("Amount")), detail),
                report::listCell(kColumns[5], 4), QString::fromLatin1(kAmountFormat))
            .alignment
            = kRight;
    }
}

TrptGLHistory::~TrptGLHistory() = default;

} // namespace ledger
