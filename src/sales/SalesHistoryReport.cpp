/*
 * Prints the sales history from a query of its own that runs the text given to the constructor.
 * The lines go from that query, opened through SalesHistoryRows, by way of a DatasetSource to the
 * report's bands. One column table places the headings, the detail cells and the sums of the
 * summary, so they stay in line. The constructor only lays out; open() must run before the lines
 * are printed.
 */
#include "sales/SalesHistoryReport.h"

#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/Page.h"
#include "sales/SalesHistory.h"
#include "store/Query.h"

namespace sales {

namespace {

    const char *const kHistoryMoney = "#,###,##0.00#;(#,###,##0.00#)";
    constexpr int kHistoryLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr int kHistoryRight = Qt::AlignRight | Qt::AlignVCenter;

    // Caption, field, left edge, width, alignment and mask. A column starts a few units after the
    // one before ends: 62 + 70 = 132, the next at 136. The summary below refers to columns by
    // their place here, so a new column in between shifts those numbers.
    const report::ListColumn kHistoryColumns[] = {
        { "月份", "Periodppyyyy", 0, 56, kHistoryRight },
        { "日期", "InvoiceDate", 62, 70, kHistoryLeft, "dd mmm yy" },
        { "单据编号", "InvoiceNo", 136, 80, kHistoryLeft },
        { "客户", "CustomerName", 220, 200, kHistoryLeft },
        { "商品名称", "Description", 424, 250, kHistoryLeft },
        { "数量", "Quantity", 678, 60, kHistoryRight },
        { "单位售价", "UnitPrice", 742, 96, kHistoryRight, kHistoryMoney },
        { "金额", "ExtAmount", 842, 100, kHistoryRight, kHistoryMoney },
        { "本国货币", "Domestic", 946, 100, kHistoryRight, kHistoryMoney },
    };

} // namespace

// query_ is declared first among the members, so it is destroyed last, after rows_ and source_,
// which refer to it.
TrptSalesHistory::TrptSalesHistory(const store::DatabasePtr &db, const QStringList &sql)
    : query_(std::make_unique<store::Query>(db))
{
    qryARInvDet = query_.get();
    qryARInvDet->setObjectName(QStringLiteral("qryARInvDet"));
    rows_ = std::make_unique<SalesHistoryRows>(db, *qryARInvDet);
    qryARInvDet->setSql(sql);
    source_ = std::make_unique<report::DatasetSource>(*qryARInvDet);
    setSource(source_.get());

    title = QStringLiteral("销售历史记录");
    orientation = QPageLayout::Landscape;
    font = report::reportFont(8);
    report::addStandardListFrame(
        *this, title, kHistoryColumns, report::PageNumbering::Page, QPageLayout::Landscape);
    report::Band &detail = report::addListDetail(*this, kHistoryColumns);

    report::Band &summary = addBand(report::BandType::Summary, 26);
    // A local copy for the condition to capture: it then holds the query's pointer and not the
    // report's. With no lines the whole summary, rule included, stays away.
    store::Query *rows = qryARInvDet;
    summary.printIf = [rows](const report::Context &) { return !rows->isEmpty(); };
    summary.addLine(QLineF(0, 2, report::landscapeListBodyWidth, 2), 0.5);
    summary.addLabel(QStringLiteral("合计报告:"), report::listCell(kHistoryColumns[3], 6))
        .bold()
        .named(QStringLiteral("lblSummary"));
    // Places in kHistoryColumns, counted from 0: quantity, amount and home amount. Column 6, the
    // unit price, is left out, since a sum of prices means nothing. Each sum takes the cell and
    // mask of its column.
    const struct
    {
        int column;
        const char *name;
    } sums[] = { { 5, "sumQuantity" }, { 7, "lblTotExtAmount" }, { 8, "lblTotDomestic" } };
    for (const auto &s : sums) {
        const report::ListColumn &c = kHistoryColumns[s.column];
        const report::Aggregate &sum
            = addSum(report::fieldExpr(QString::fromLatin1(c.field)), detail);
        summary.addAggregate(sum, report::listCell(c, 6), QString::fromLatin1(c.format))
            .aligned(kHistoryRight)
            .named(QString::fromLatin1(s.name));
    }
}

TrptSalesHistory::~TrptSalesHistory() = default;

void TrptSalesHistory::open()
{
    rows_->open();
}

} // namespace sales
