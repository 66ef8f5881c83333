/*
 * Runs and values the stock query shared by the value reports and supplies the bands they are
 * built from. The caller makes a report with makeValueReport(), applies a selection with select(),
 * then calls open(); the report engine pulls rows through the nested row source. That source
 * starts on qryIBalance and may move to the full copy from wholeResult(), so both queries get the
 * same calculated fields from setUpQuery(). Derived constructors must call addDetail() before any
 * method that adds a sum, because the sums are tied to the detail band.
 */
#include "inventory/ValueReport.h"

#include "inventory/ValueByItemReport.h"
#include "inventory/ValueByItemWhseReport.h"
#include "inventory/ValueByTypeItemReport.h"
#include "inventory/ValueByTypeItemWhseReport.h"
#include "inventory/ValueByTypeReport.h"
#include "store/Field.h"
#include "store/Query.h"

namespace inventory {

namespace {

    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    // Keeps an absent or null cost apart from a cost of zero, so that valuationUnitCost() can tell
    // them apart.
    std::optional<Money> moneyOf(const store::Field *field)
    {
        if (!field || field->isNull())
            return std::nullopt;
        return field->asMoney();
    }

    // Rows the first block holds: the first pages of any of the reports.
    constexpr int kFirstRows = 256;

} // namespace

// The report's rows: those of qryIBalance up to the end of its first block when it is read in
// blocks, then those of the whole result from the same row on; every row from qryIBalance
// otherwise. Moves as report::DatasetSource does.
class ValueReport::Rows : public report::RowSource
{
public:
    explicit Rows(ValueReport &report)
        : report_(report)
    { }

    void first() override
    {
        // Once the full copy is open, a new pass starts on it directly and never needs to switch.
        // Without it, an empty paged-reading key means qryIBalance holds every row, marked by
        // blockEnd_ -1.
        store::Query *query = report_.qryIBalance;
        if (report_.whole_ && report_.whole_->isOpen())
            query = report_.whole_.get();
        else if (report_.qryIBalance->pagedReading().isEmpty())
            blockEnd_ = -1;
        else
            blockEnd_ = report_.qryIBalance->blockSize();
        rows_ = query;
        rows_->first();
        row_ = 0;
        eof_ = rows_->isEmpty();
    }

    void next() override
    {
        if (eof_)
            return;
        // With a block of 256 rows the switch comes while row_ is 255, the last row of the block.
        // A result that ends earlier reaches its end on qryIBalance and never causes the full copy
        // to be made.
        if (rows_ == report_.qryIBalance && blockEnd_ > 0 && row_ + 1 >= blockEnd_) {
            // Past the first block: the whole result from this row on.
            store::Query &whole = report_.wholeResult();
            whole.moveTo(row_ + 1);
            rows_ = &whole;
        }
        rows_->next();
        // At the end row_ keeps the number of the last row, which lets prior() come back to it
        // without counting.
        if (!rows_->eof())
            ++row_;
        eof_ = rows_->eof();
    }

    void prior() override
    {
        if (!rows_ || rows_->isEmpty())
            return;
        // After running off the end the query still stands on its last row, so stepping back only
        // clears eof_. Moving the query as well would skip that last row. A step back across the
        // block boundary stays in the full copy, which holds the earlier rows too.
        if (!eof_) {
            rows_->prior();
            if (!rows_->bof())
                --row_;
        }
        eof_ = false;
    }

    bool eof() const override { return eof_; }

    // Forgets the rows read before the query opened again.
    void restart()
    {
        // The pointer may refer to the full copy that open() is about to destroy, so it must be
        // dropped first.
        rows_ = nullptr;
        eof_ = true;
    }

    QVariant value(const QString &field) const override
    {
        // An unknown field name, or a read before first(), gives an invalid QVariant instead of an
        // error.
        const store::Field *f = rows_ ? rows_->findField(field) : nullptr;
        return f ? f->value() : QVariant();
    }

private:
    ValueReport &report_;
    store::Query *rows_ = nullptr;
    // The current row (0-based) and the row the first block ends before (-1: no block).
    int row_ = 0;
    int blockEnd_ = -1;
    bool eof_ = true;
};

ValueReport::ValueReport(const store::DatabasePtr &db, ValueReportKind kind, const QStringList &sql,
    bool perWarehouse, std::span<const report::ListColumn> columns, bool selectionLabel)
    : kind_(kind)
    , perWarehouse_(perWarehouse)
    , query_(std::make_unique<store::Query>(db))
{
    qryIBalance = query_.get();
    qryIBalance->setObjectName(QStringLiteral("qryIBalance"));
    qryIBalance->setSql(sql);
    setUpQuery(*qryIBalance);
    // The stock row orders the rows of one item and warehouse name. The reports summed per item
    // read their query whole: its first block would cost the whole sum.
    if (perWarehouse)
        rowKey_ = QStringLiteral("B.rowid");
    rows_ = std::make_unique<Rows>(*this);
    setSource(rows_.get());

    // The costing method of every type, read once for the report's one run.
    store::Statement st
        = db->prepare(QStringLiteral("SELECT ItemTypeID, CostingMethod FROM ItemType"));
    // A type without a key or a costing method is left out of the table, so calcFields() treats
    // its items as having no method.
    while (st.step()) {
        if (!st.column(0).isNull() && !st.column(1).isNull())
            costingMethods_.insert(st.columnInt64(0), int(st.columnInt64(1)));
    }

    font = report::reportFont(9);
    report::Band &titleBand = report::addStandardListFrame(*this, valueReportTitle(kind), columns);
    if (selectionLabel) {
        titleBand.height = 52;
        lblSelection = &titleBand.addLabel(
            QString(), QRectF(report::listBodyWidth - 420, 32, 420, report::listLineHeight));
        lblSelection->aligned(kRight).named(QStringLiteral("lblSelection"));
    }
}

ValueReport::~ValueReport() = default;

void ValueReport::setUpQuery(store::Query &query)
{
    // ItemQtyOnHand is a Sum() expression and not a stored column, so its type is set explicitly.
    if (!perWarehouse_)
        query.setFieldType(QStringLiteral("ItemQtyOnHand"), store::FieldType::Float);
    query.addCalcField(QStringLiteral("CostingMethod"), store::FieldType::SmallInt);
    query.addCalcField(QStringLiteral("UnitCost"), store::FieldType::Currency);
    query.addCalcField(valueField(), store::FieldType::Currency);
    // The hook holds a pointer to this report, which owns both queries, so they cannot outlive it.
    query.hooks.calcFields = [this](store::Dataset &ds) { calcFields(ds); };
}

store::Query &ValueReport::wholeResult()
{
    if (!whole_) {
        whole_ = std::make_unique<store::Query>(qryIBalance->database());
        whole_->setObjectName(QStringLiteral("qryIBalanceWhole"));
        QStringList sql = qryIBalance->sql();
        if (!rowKey_.isEmpty())
            sql.last() += QStringLiteral(", ") + rowKey_;
        whole_->setSql(sql);
        for (auto it = params_.cbegin(); it != params_.cend(); ++it)
            whole_->setParam(it.key(), it.value());
        setUpQuery(*whole_);
    }
    // Checked apart from the creation above, so that a copy whose open() threw is tried again on
    // the next call.
    if (!whole_->isOpen())
        whole_->open();
    return *whole_;
}

QString ValueReport::quantityField() const
{
    return perWarehouse_ ? QStringLiteral("QtyOnHand") : QStringLiteral("ItemQtyOnHand");
}

QString ValueReport::valueField() const
{
    return perWarehouse_ ? QStringLiteral("ItemWhseValue") : QStringLiteral("ItemValue");
}

void ValueReport::calcFields(store::Dataset &ds)
{
    // The method stays empty when the item has no type or the type has no costing method;
    // CostingMethod is then null, and valuationUnitCost() is still asked for a cost.
    std::optional<int> method;
    const store::Field *type = ds.findField(QStringLiteral("ItemTypeID"));
    if (type && !type->isNull()) {
        const auto it = costingMethods_.constFind(type->asLargeInt());
        if (it != costingMethods_.cend())
            method = *it;
    }
    store::Field *costingMethod = ds.fieldByName(QStringLiteral("CostingMethod"));
    if (method)
        costingMethod->setValue(*method);
    else
        costingMethod->clear();
    const Money unitCost
        = valuationUnitCost(method, moneyOf(ds.findField(QStringLiteral("StandardCost"))),
            moneyOf(ds.findField(QStringLiteral("WgtAvgCost"))));
    ds.fieldByName(QStringLiteral("UnitCost"))->setAsMoney(unitCost);
    // A null quantity counts as 0, so the row still gets a value and the sums have a number to
    // add.
    const store::Field *quantity = ds.fieldByName(quantityField());
    ds.fieldByName(valueField())
        ->setAsMoney(stockValue(quantity->isNull() ? 0.0 : quantity->asFloat(), unitCost));
}

void ValueReport::select(const ValueSelection &selection)
{
    qryIBalance->setSqlLine(2, selection.where);
    for (auto it = selection.params.cbegin(); it != selection.params.cend(); ++it)
        qryIBalance->setParam(it.key(), it.value());
    // Kept because wholeResult() has to bind the same parameters to its own query, and because
    // open() decides on block reading by whether there are any.
    params_ = selection.params;
    if (lblSelection)
        lblSelection->text = selection.label;
}

void ValueReport::open()
{
    // Read in blocks, the text takes no parameter.
    const bool blocks = !rowKey_.isEmpty() && params_.isEmpty();
    // The empty key turns block reading off, which also covers a report that is opened again after
    // a selection with parameters. Rows::first() reads this same setting to know whether there is
    // a block end.
    qryIBalance->setPagedReading(blocks ? rowKey_ : QString());
    if (blocks)
        qryIBalance->setBlockSize(kFirstRows);
    // The row source lets go of its query before the copy is destroyed. The copy has to go because
    // it was made for the previous selection.
    rows_->restart();
    whole_.reset();
    qryIBalance->open();
}

report::Band &ValueReport::addDetail(
    std::span<const report::ListColumn> columns, const report::Group *itemGroup, qreal height)
{
    report::Band &detail = addBand(report::BandType::Detail, height);
    // The sums added later are taken over this band, so it is remembered here.
    detail_ = &detail;
    if (itemGroup)
        rowsOfItem_ = &addCount(detail, report::Aggregate::perGroup(*itemGroup));
    for (const report::ListColumn &column : columns) {
        const QString field = QString::fromUtf8(column.field);
        report::FieldText &text
            = detail.addField(field, report::listCell(column), QString::fromUtf8(column.format));
        text.aligned(column.alignment).named(field);
        // The item's number and description stand on its first row only.
        if (rowsOfItem_
            && (field == QLatin1String("ItemNo") || field == QLatin1String("ItemDescription"))) {
            // The count is read as the cell prints, before the current row is included: 0 on an
            // item's first row, 1 on its second. The pointer is copied so that the condition does
            // not depend on this local scope.
            const report::Aggregate *rows = rowsOfItem_;
            text.when([rows](const report::Context &) { return rows->count() == 0; });
        }
    }
    return detail;
}

void ValueReport::addItemFooter(report::Group &itemGroup, const report::ListColumn &labelColumn,
    const report::ListColumn &qtyColumn, const report::ListColumn &valueColumn)
{
    const report::Aggregate *rows = rowsOfItem_;
    // Evaluated at print time, when the item's rows have all been counted. An item in one
    // warehouse would only repeat its single line as a subtotal, so everything in the footer
    // depends on this test.
    const auto several = [rows](const report::Context &) { return rows && rows->count() >= 2; };
    report::Band &footer = itemGroup.footer;
    footer.beforePrint = [rows](report::Band &band, const report::Context &) {
        band.height = rows && rows->count() >= 2 ? 30 : 5;
    };
    // Draws a rule 80 wide ending at the column's right edge: a column at 436 with width 90 gets
    // one from 446 to 526.
    const auto rule = [&](const report::ListColumn &column) {
        const qreal right = column.x + column.width;
        footer.addLine(QLineF(right - 80, 3, right, 3), 0.5).when(several);
    };
    rule(qtyColumn);
    rule(valueColumn);
    footer.addLabel(QStringLiteral("商品合计:"), report::listCell(labelColumn, 6))
        .when(several)
        .named(QStringLiteral("lblItemTotal"));
    const report::Aggregate &qty = addSum(
        report::fieldExpr(quantityField()), *detail_, report::Aggregate::perGroup(itemGroup));
    footer.addAggregate(qty, report::listCell(qtyColumn, 6))
        .aligned(kRight)
        .when(several)
        .named(QStringLiteral("sumItemQty"));
    const report::Aggregate &value
        = addSum(report::fieldExpr(valueField()), *detail_, report::Aggregate::perGroup(itemGroup));
    footer.addAggregate(value, report::listCell(valueColumn, 6), kAmountFormat)
        .aligned(kRight)
        .when(several)
        .named(QStringLiteral("sumItemValue"));
}

void ValueReport::addValueSum(report::Band &band, const QString &name, const QString &caption,
    const report::ListColumn &labelColumn, const report::ListColumn &valueColumn,
    report::Aggregate::Scope scope, qreal y)
{
    if (!caption.isEmpty()) {
        band.addLabel(caption, report::listCell(labelColumn, y))
            .aligned(kLeft)
            .named(QStringLiteral("lbl") + name);
    }
    // Dereferences detail_, so addDetail() must have run. The scope decides where the sum starts
    // again: at each group, or not at all for the whole report.
    const report::Aggregate &sum = addSum(report::fieldExpr(valueField()), *detail_, scope);
    band.addAggregate(sum, report::listCell(valueColumn, y), kAmountFormat)
        .aligned(kRight)
        .named(QStringLiteral("sum") + name);
}

void ValueReport::addSummary(
    const report::ListColumn &labelColumn, const report::ListColumn &valueColumn)
{
    report::Band &summary = addBand(report::BandType::Summary, 26);
    summary.addLine(QLineF(0, 2, report::listBodyWidth, 2));
    addValueSum(summary, QStringLiteral("Summary"), QStringLiteral("合计报告:"), labelColumn,
        valueColumn, report::Aggregate::wholeReport(), 6);
}

report::Group &ValueReport::addTypeGroup(qreal headerHeight, qreal footerHeight)
{
    return addGroup(report::fieldExpr(QStringLiteral("ItemTypeID")), headerHeight, footerHeight);
}

report::Group &ValueReport::addItemGroup()
{
    // Keyed by ItemID and not by the printed number, so two items sharing a number keep separate
    // subtotals. The footer height of 30 is only a start value; addItemFooter() sets 30 or 5
    // before each print.
    return addGroup(report::fieldExpr(QStringLiteral("ItemID")), 0, 30);
}

std::unique_ptr<ValueReport> makeValueReport(const store::DatabasePtr &db, ValueReportKind kind)
{
    switch (kind) {
    case ValueReportKind::ByItem:
        return std::make_unique<TrptValueByItem>(db);
    case ValueReportKind::ByItemWhse:
        return std::make_unique<TrptValueByItemWhse>(db);
    case ValueReportKind::ByType:
        return std::make_unique<TrptValueByType>(db);
    case ValueReportKind::ByTypeItem:
        return std::make_unique<TrptValueByTypeItem>(db);
    case ValueReportKind::ByTypeItemWhse:
        return std::make_unique<TrptValueByTypeItemWhse>(db);
    }
    // Reached only with a value that is none of the enumerators above.
    return nullptr;
}

} // namespace inventory
