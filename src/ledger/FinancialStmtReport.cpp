/*
 * Lays out and feeds the printed financial statement. The constructor sets up the figure
 * computation, opens a query over the statement's lines whose calculated fields take their values
 * from that computation, and then builds the title, column header, detail and footer bands. Each
 * row gets its figures through qryFStmtLinCalcFields, and DetailBeforePrint restyles the one
 * detail band by the row's LineType before it prints. Both hooks capture this object, so neither
 * the query nor the band may call them after it is gone.
 */
#include "ledger/FinancialStmtReport.h"

#include "report/ListFrame.h"
#include "report/Page.h"
#include "store/Query.h"

namespace ledger {

namespace {

    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    constexpr int kColumns = 6;
    constexpr qreal kColumnWidth = 84;
    constexpr qreal kRuleWidth = 50;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    // Column n (1 to 6): the six figures fill the right of the page.
    qreal columnX(int n)
    {
        // Column 6 starts 84 left of the body's right edge and column 1 starts 504 left of it (84
        // * 6); the space before column 1 is for the heading.
        return report::listBodyWidth - kColumnWidth * (kColumns + 1 - n);
    }

    QString itemName(const char *prefix, int n)
    {
        return QString::fromLatin1(prefix) + QString::number(n);
    }

    // How a line of each type prints.
    struct LineStyle
    {
        bool bold;
        qreal indent;
        qreal height;
        qreal drop; // heading and figures this far below the band's top
        bool rules;
    };

    // The styles are static, so the returned pointer stays valid. A type that is none of the three
    // gives null, which the caller must test.
    const LineStyle *styleOf(const QString &type)
    {
        static const LineStyle heading { true, 12, 18, 0, false };
        static const LineStyle detail { false, 36, 16, 0, false };
        // The text is 16 high and dropped by 4, which fills the height of 20 exactly and leaves
        // the gap at the top for the rule.
        static const LineStyle total { false, 24, 20, 4, true };
        if (type == stmtHeadingType())
            return &heading;
        if (type == stmtDetailType())
            return &detail;
        if (type == stmtTotalType())
            return &total;
        return nullptr;
    }

    // Takes the first row; with no row in Company the label prints empty.
    QString companyName(store::Database &db)
    {
        store::Statement st = db.prepare(QStringLiteral("SELECT CompanyName FROM Company"));
        return st.step() ? st.column(0).toString() : QString();
    }

} // namespace

QString periodLabel(int period, int year)
{
    return QStringLiteral("月份: %1/%2").arg(period, 2, 10, QLatin1Char('0')).arg(year);
}

// Members are initialised in their declared order and destroyed in reverse: rows_ goes before the
// query it reads, and the query before the computation its hook calls. Keep that order in the
// class.
TrptFinancialStmt::TrptFinancialStmt(
    const store::DatabasePtr &db, const StmtChoice &stmt, int period, int year)
    : period_(period)
    , year_(year)
    , columns_(stmtColumns(stmt.ColumnFormat))
    , computation_(
          std::make_unique<StmtComputation>(*db, stmt.StmtID, stmt.ColumnFormat, period, year))
    , query_(std::make_unique<store::Query>(db))
{
    qryFStmtLin = query_.get();
    qryFStmtLin->setObjectName(QStringLiteral("qryFStmtLin"));
    qryFStmtLin->setSql(QStringList { QStringLiteral("SELECT * FROM FStmtLin"),
        QStringLiteral("WHERE StmtID=:SelectedStmtID"), QStringLiteral("ORDER BY LineNo") });
    qryFStmtLin->setParam(QStringLiteral("SelectedStmtID"), stmt.StmtID);
    // Every figure gets a field, whether or not a column shows it, because the calculation below
    // writes all of them. Fields, parameter and hook are in place before open(), so the first row
    // read is already complete.
    for (int n = 0; n < stmtFigureCount; ++n) {
        qryFStmtLin->addCalcField(
            stmtFigureName(static_cast<StmtFigure>(n)), store::FieldType::Currency);
    }
    qryFStmtLin->hooks.calcFields = [this](store::Dataset &ds) { qryFStmtLinCalcFields(ds); };
    qryFStmtLin->open();
    rows_ = std::make_unique<report::DatasetSource>(*qryFStmtLin);
    setSource(rows_.get());

    title = stmt.StmtTitle;
    font = report::reportFont(9);
    const qreal width = report::listBodyWidth;

    report::Band &titleBand = addBand(report::BandType::Title, 48);
    titleBand.addSystem(report::SystemValue::Title, QRectF(0, 0, 300, 22))
        .bold()
        .pointSize(11)
        .named(QStringLiteral("lblTitle"));
    titleBand.addLabel(companyName(*db), QRectF(0, 0, width, 22))
        .aligned(Qt::AlignCenter)
        .bold()
        .pointSize(11)
        .named(QStringLiteral("lblCompanyName"));
    titleBand.addLabel(periodLabel(period, year), QRectF(0, 24, 300, 18))
        .named(QStringLiteral("lblPeriod"));

    report::Band &heads = addBand(report::BandType::ColumnHeader, 22);
    for (int n = 1; n <= kColumns; ++n) {
        // With four columns in the format, n = 5 and 6 are unbound: their items are still made,
        // but empty and hidden, so that DetailBeforePrint can look up all six by name.
        const bool bound = n <= int(columns_.size());
        report::Label &label
            = heads.addLabel(bound ? columns_[std::size_t(n - 1)].caption : QString(),
                QRectF(columnX(n), 2, kColumnWidth, 18));
        label.aligned(kRight).bold().named(itemName("lblColumn", n));
        label.font.setUnderline(true);
        label.visible = bound;
    }

    report::Band &detail = addBand(report::BandType::Detail, 16);
    detail.addField(QStringLiteral("LineHeading"), QRectF(36, 0, columnX(1) - 40, 16))
        .named(QStringLiteral("txtLineHeading"));
    for (int n = 1; n <= kColumns; ++n) {
        const bool bound = n <= int(columns_.size());
        const QString field
            = bound ? stmtFigureName(columns_[std::size_t(n - 1)].figure) : QString();
        report::FieldText &text
            = detail.addField(field, QRectF(columnX(n), 0, kColumnWidth, 16), kAmountFormat);
        text.aligned(kRight).named(itemName("txtColumn", n));
        text.visible = bound;
        // The rule covers the right 50 of the column's 84, ending flush with the figures. It stays
        // hidden until a total line turns it on.
        const qreal right = columnX(n) + kColumnWidth;
        report::Line &rule = detail.addLine(QLineF(right - kRuleWidth, 0, right, 0), 1);
        rule.named(itemName("rulColumn", n));
        rule.visible = false;
    }
    detail.beforePrint
        = [this](report::Band &band, const report::Context &ctx) { DetailBeforePrint(band, ctx); };

    report::Band &foot = addBand(report::BandType::PageFooter, 24);
    foot.addLine(QLineF(0, 2, width, 2), 0.5);
    foot.addSystem(report::SystemValue::PrintDateTime, QRectF(0, 4, 300, 18),
            QStringLiteral("打印日期 %1"))
        .named(QStringLiteral("lblPrintDate"));
    foot.addSystem(report::SystemValue::PageNumber, QRectF(width - 200, 4, 200, 18),
            QStringLiteral("页 %1"))
        .aligned(kRight)
        .named(QStringLiteral("lblPage"));
}

// Defined here because the header only forward-declares store::Query, and deleting it through
// unique_ptr needs the complete type.
TrptFinancialStmt::~TrptFinancialStmt() = default;

// Adds to what `blocks` already holds; a caller that wants this line alone must pass empty blocks.
void TrptFinancialStmt::GetLineAmounts(qint64 seq, StmtBlocks &blocks) const
{
    blocks += computation_->lineAmounts(seq);
}

void TrptFinancialStmt::GetAndAddRangeTotals(
    const QString &from, const QString &to, StmtBlocks &blocks) const
{
    computation_->addRangeTotals(from, to, blocks);
}

void TrptFinancialStmt::qryFStmtLinCalcFields(store::Dataset &ds) const
{
    const StmtLineFigures figures
        = computation_->lineFigures(ds.fieldByName(QStringLiteral("Seq"))->asInteger(),
            ds.fieldByName(QStringLiteral("LineType"))->asString());
    for (int n = 0; n < stmtFigureCount; ++n) {
        const auto figure = static_cast<StmtFigure>(n);
        store::Field *field = ds.fieldByName(stmtFigureName(figure));
        // A figure without a value clears its field, which keeps "no figure" distinct from an
        // amount of zero.
        if (const std::optional<Money> value = figures[figure])
            field->setAsMoney(*value);
        else
            field->clear();
    }
}

// The band keeps its settings from one line to the next, so every property that differs between
// styles is set here for each line, including those going back to plain.
void TrptFinancialStmt::DetailBeforePrint(report::Band &band, const report::Context &context) const
{
    const LineStyle *style = styleOf(context.field(QStringLiteral("LineType")).toString());
    if (!style)
        return; // a line of another type keeps the previous line's style
    band.height = style->height;
    report::Item *heading = band.item(QStringLiteral("txtLineHeading"));
    heading->font.setBold(style->bold);
    // The width shrinks as the indent grows, so the heading ends 4 before column 1 in every style.
    heading->rect = QRectF(style->indent, style->drop, columnX(1) - style->indent - 4, 16);
    for (int n = 1; n <= kColumns; ++n) {
        // The names must match those given in the constructor, as the items found are used without
        // a null test. moveTop shifts the text and keeps its height.
        report::Item *text = band.item(itemName("txtColumn", n));
        text->rect.moveTop(style->drop);
        band.item(itemName("rulColumn", n))->visible = style->rules && n <= int(columns_.size());
    }
}

} // namespace ledger
