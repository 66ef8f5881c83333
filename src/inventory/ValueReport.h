#pragma once
#include "inventory/StockValue.h"
#include "report/ListFrame.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QHash>

#include <memory>
#include <span>

namespace store {
class Dataset;
class Field;
class Query;
} // namespace store

namespace inventory {

// What the five stock value reports share: the query qryIBalance over the stock on hand, whose
// line 2 (counting from 0) is empty as stored and takes the selection's WHERE line; the
// valuation each row gets (CostingMethod, UnitCost and ItemValue or ItemWhseValue); the A4
// frame with the title, the selection label lblSelection at the right (not in every report),
// the column heads and the page foot. A report is made for one preview: the query line it was
// given belongs to it alone.
//
// A report of one line per stock row (the reports by warehouse) opens qryIBalance for reading in
// blocks along its order when the selection binds no parameter, so its first page costs one
// block; the report reads the rows after the first block from one copy of the whole result,
// made the first time it gets there, in the same order (ties broken by the stock row), so the
// pages are those of the query copied whole. The reports summed per item copy the whole result
// when they open, as the sums of a first block would cost all of it.
class ValueReport : public report::Report
{
public:
    ~ValueReport() override;

    ValueReportKind kind() const { return kind_; }

    store::Query *qryIBalance;
    // Null in the report that offers no choice.
    report::Label *lblSelection = nullptr;

    // Puts the selection's WHERE line into line 2 of the query, binds its parameters and shows
    // its label (the query must be closed).
    void select(const ValueSelection &selection);
    // Runs the query: its first block, or the whole of it where the report does not read it in
    // blocks (see above). Throws store::Error (the engine's text).
    void open();
    // The whole result of the query as selected, valued, in the report's order: the copy the
    // report reads beyond the first block, made on first use (open() drops it). Throws
    // store::Error.
    store::Query &wholeResult();

protected:
    // `sql`: the query's stored text, line 2 empty; `perWarehouse`: the rows are stock rows of
    // one warehouse (QtyOnHand, ItemWhseValue) rather than an item's summed stock
    // (ItemQtyOnHand, ItemValue).
    ValueReport(const store::DatabasePtr &db, ValueReportKind kind, const QStringList &sql,
        bool perWarehouse, std::span<const report::ListColumn> columns, bool selectionLabel);

    QString quantityField() const;
    QString valueField() const;

    // The detail line: `columns`' fields where they stand; with `itemGroup`, the item's number
    // and description only on its first row within that group.
    report::Band &addDetail(std::span<const report::ListColumn> columns,
        const report::Group *itemGroup = nullptr, qreal height = report::listLineHeight);
    // The item footer of the per-warehouse reports under `itemGroup`: with two or more rows,
    // "商品合计:" with the item's summed quantity and value under short rules, 30 high; with
    // one, nothing, 5 high. `labelColumn`, `qtyColumn`, `valueColumn`: where they print.
    void addItemFooter(report::Group &itemGroup, const report::ListColumn &labelColumn,
        const report::ListColumn &qtyColumn, const report::ListColumn &valueColumn);
    // A footer line: `caption` in `labelColumn` and the sum of the value over `scope` in
    // `valueColumn`; the items are named lbl<name> and sum<name>.
    void addValueSum(report::Band &band, const QString &name, const QString &caption,
        const report::ListColumn &labelColumn, const report::ListColumn &valueColumn,
        report::Aggregate::Scope scope, qreal y = 4);
    // The summary "合计报告:" with the sum of every row's value.
    void addSummary(const report::ListColumn &labelColumn, const report::ListColumn &valueColumn);
    // The group of the item type (key ItemTypeID) and of the item (key ItemID).
    report::Group &addTypeGroup(qreal headerHeight, qreal footerHeight);
    report::Group &addItemGroup();

private:
    class Rows;

    void setUpQuery(store::Query &query);
    void calcFields(store::Dataset &ds);

    ValueReportKind kind_;
    bool perWarehouse_;
    // The expression unique in each row that orders rows the stored order leaves tied, and with
    // which the query is read in blocks; empty for the reports that copy the whole result.
    QString rowKey_;
    QVariantMap params_;
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<store::Query> whole_;
    std::unique_ptr<Rows> rows_;
    QHash<qint64, int> costingMethods_;
    report::Band *detail_ = nullptr;
    report::Aggregate *rowsOfItem_ = nullptr;
};

// A new report of that kind on the company. Throws store::Error.
std::unique_ptr<ValueReport> makeValueReport(const store::DatabasePtr &db, ValueReportKind kind);

} // namespace inventory
