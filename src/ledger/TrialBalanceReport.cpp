#include "ledger/TrialBalanceReport.h"

#include "ledger/FinancialStmtReport.h"
#include "report/ListFrame.h"

#include <QHash>

namespace ledger {

namespace {

    const char *const kAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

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

// The computed rows as the report reads them, without a copy of every figure into variants.
class TrptTrialBalance::Rows : public report::RowSource
{
public:
    explicit Rows(const std::vector<TrialBalanceRow> &rows)
        : rows_(rows)
    {
        for (int c = 0; c < int(std::size(kColumns)); ++c)
            columns_.insert(QString::fromLatin1(kColumns[c].field), c);
    }

    void first() override
    {
        pos_ = 0;
        eof_ = rows_.empty();
    }
    void next() override
    {
        if (eof_)
            return;
        if (pos_ + 1 < rows_.size())
            ++pos_;
        else
            eof_ = true;
    }
    void prior() override
    {
        if (rows_.empty())
            return;
        if (!eof_ && pos_ > 0)
            --pos_;
        eof_ = false;
    }
    bool eof() const override { return eof_; }
    QVariant value(const QString &field) const override
    {
        const int column = columns_.value(field, -1);
        if (column < 0 || rows_.empty())
            return {};
        const TrialBalanceRow &r = rows_[pos_];
        switch (column) {
        case 0:
            return r.GLAccount;
        case 1:
            return r.AccountName;
        case 2:
            return r.AccountTypeName;
        case 3:
            return QVariant::fromValue(r.ActualChange);
        case 4:
            return QVariant::fromValue(r.ActualBalance);
        case 5:
            return QVariant::fromValue(r.BudgetChange);
        default:
            return QVariant::fromValue(r.BudgetBalance);
        }
    }

private:
    const std::vector<TrialBalanceRow> &rows_;
    QHash<QString, int> columns_;
    std::size_t pos_ = 0;
    bool eof_ = true;
};

TrptTrialBalance::TrptTrialBalance(const store::DatabasePtr &db, int period, int year)
    : data_(computeTrialBalance(*db, year, period))
    , rows_(std::make_unique<Rows>(data_.rows))
{
    setSource(rows_.get());

    font = report::reportFont(9);
    report::Band &title = report::addStandardListFrame(*this, QStringLiteral("试算表"), kColumns);
    title.height = 52;
    title.addLabel(periodLabel(period, year), QRectF(0, 32, 300, report::listLineHeight))
        .named(QStringLiteral("lblPeriod"));

    // Two heading lines: the spanning group headings over their two columns each.
    report::Band &heads = addBand(report::BandType::ColumnHeader, 42);
    heads.addLabel(QStringLiteral("----------- 实际 -----------"), QRectF(320, 2, 196, 18))
        .aligned(Qt::AlignCenter)
        .bold()
        .named(QStringLiteral("lblActual"));
    heads.addLabel(QStringLiteral("---------- 预算 -----------"), QRectF(520, 2, 196, 18))
        .aligned(Qt::AlignCenter)
        .bold()
        .named(QStringLiteral("lblBudget"));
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
    summary.addLabel(QStringLiteral("合计报告:"), report::listCell(kColumns[1], 4))
        .named(QStringLiteral("lblSummary"));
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

TrptTrialBalance::~TrptTrialBalance() = default;

} // namespace ledger
