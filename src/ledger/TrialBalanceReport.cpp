/*
 * Lays out the trial balance as a printed report. The constructor computes all figures first,
 * wraps them in Rows as the report's source, and then adds the title, heading, detail and summary
 * bands. kColumns drives the headings, the detail and the summary cells, so they line up, and its
 * field names must match those given in Rows.
 */
#include "ledger/TrialBalanceReport.h"

#include "ledger/FinancialStmtReport.h"
#include "report/ListFrame.h"

namespace ledger {

namespace {

    // The part after the semicolon prints negative amounts in parentheses.
    const char *const kAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    // The summary relies on this order: the name column at index 1 and the four amounts from index
    // 3, in the order of TrialBalance::sums.
    const report::ListColumn kColumns[] = {
        { "科目编号", "GLAccount", 0, 60, kLeft },
        { "名称", "AccountName", 62, 190, kLeft },
        { "类别", "AccountTypeName", 254, 64, kLeft },
        { "兑换", "ActualChange", 320, 96, kRight, kAmountFormat },
        { "余额", "ActualBalance", 420, 96, kRight, kAmountFormat },
        { "兑换", "BudgetChange", 520, 96, kRight, kAmountFormat },
        { "余额", "BudgetBalance", 620, 96, kRight, kAmountFormat },
    };

} // namespace

// The computed rows as the report reads them, without a copy of every figure into variants: the
// texts and amounts print from where they stand.
class TrptTrialBalance::Rows : public report::RowsOf<TrialBalanceRow>
{
    using Row = TrialBalanceRow;

public:
    // Each entry gives a field name, a getter for a variant, and a direct getter for either the
    // text or the raw amount. Amount columns pass nullptr in the text position to reach the last
    // one.
    explicit Rows(const std::vector<TrialBalanceRow> &rows)
        : RowsOf(
            { { "GLAccount", [](const Row &r) { return QVariant(r.GLAccount); },
                  [](const Row &r) -> const QString & { return r.GLAccount; } },
                { "AccountName", [](const Row &r) { return QVariant(r.AccountName); },
                    [](const Row &r) -> const QString & { return r.AccountName; } },
                { "AccountTypeName", [](const Row &r) { return QVariant(r.AccountTypeName); },
                    [](const Row &r) -> const QString & { return r.AccountTypeName; } },
                { "ActualChange", [](const Row &r) { return QVariant::fromValue(r.ActualChange); },
                    nullptr, [](const Row &r) -> qint64 { return r.ActualChange.raw(); } },
                { "ActualBalance",
                    [](const Row &r) { return QVariant::fromValue(r.ActualBalance); }, nullptr,
                    [](const Row &r) -> qint64 { return r.ActualBalance.raw(); } },
                { "BudgetChange", [](const Row &r) { return QVariant::fromValue(r.BudgetChange); },
                    nullptr, [](const Row &r) -> qint64 { return r.BudgetChange.raw(); } },
                { "BudgetBalance",
                    [](const Row &r) { return QVariant::fromValue(r.BudgetBalance); }, nullptr,
                    [](const Row &r) -> qint64 { return r.BudgetBalance.raw(); } } },
            &rows)
    { }
};

// The period comes first here but the year comes first in computeTrialBalance; both are int, so a
// mix-up would still compile. data_ has to be built before rows_, which is given the address of
// its rows.
TrptTrialBalance::TrptTrialBalance(const store::DatabasePtr &db, int period, int year)
    : data_(computeTrialBalance(*db, year, period))
    , rows_(std::make_unique<Rows>(data_.rows))
{
    // Passes a plain pointer; rows_ keeps ownership.
    setSource(rows_.get());

    font = report::reportFont(9);
    report::Band &title = report::addStandardListFrame(*this, QStringLiteral("试算表"), kColumns);
    // Makes room for the period label, which starts at 32.
    title.height = 52;
    title.addLabel(periodLabel(period, year), QRectF(0, 32, 300, report::listLineHeight))
        .named(QStringLiteral("lblPeriod"));

    // Two heading lines: the spanning group headings over their two columns each.
    report::Band &heads = addBand(report::BandType::ColumnHeader, 42);
    // Spans both actual columns, from 320 to 420 + 96 = 516; the budget heading does the same from
    // 520 to 716.
    heads.addLabel(QStringLiteral("----------- 实际 -----------"), QRectF(320, 2, 196, 18))
        .aligned(Qt::AlignCenter)
        .bold()
        .named(QStringLiteral("lblActual"));
    heads.addLabel(QStringLiteral("---------- 预算 -----------"), QRectF(520, 2, 196, 18))
        .aligned(Qt::AlignCenter)
        .bold()
        .named(QStringLiteral("lblBudget"));
    // The column captions go on the second line, at 20, below the group headings.
    for (const report::ListColumn &column : kColumns) {
        heads.addLabel(QString::fromUtf8(column.caption), report::listCell(column, 20))
            .aligned(column.alignment)
            .bold()
            .named(QStringLiteral("lbl") + QString::fromLatin1(column.field));
    }
    heads.addLine(QLineF(0, 41, report::listBodyWidth, 41));

    report::addListDetail(*this, kColumns);
    report::Band &summary = addBand(report::BandType::Summary, 24);
    summary.addLine(QLineF(0, 2, report::listBodyWidth, 2));
    // Placed in the name column, left of the totals.
    summary.addLabel(QStringLiteral("合计报告:"), report::listCell(kColumns[1], 4))
        .named(QStringLiteral("lblSummary"));
    // Sum i belongs under column i + 3, so sums[0] prints under ActualChange and sums[3] under
    // BudgetBalance. Each expression holds its own copy of the sum and does not add up the printed
    // rows.
    for (std::size_t i = 0; i < data_.sums.size(); ++i) {
        const report::ListColumn &column = kColumns[i + 3];
        summary
            .addExpr(
                [sum = data_.sums[i]](const report::Context &) { return QVariant::fromValue(sum); },
                report::listCell(column, 4), QString::fromLatin1(kAmountFormat))
            .aligned(kRight)
            .named(QStringLiteral("sum") + QString::fromLatin1(column.field));
    }
}

// Defined here because destroying the unique_ptr needs the complete Rows type, which exists only
// in this source.
TrptTrialBalance::~TrptTrialBalance() = default;

} // namespace ledger
