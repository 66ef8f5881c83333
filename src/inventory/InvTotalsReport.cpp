/*
 * Prints the stock totals from a query of its own, built from the SQL lines it is given so that
 * the order matches the list. The query is opened first, then wrapped as the row source.
 */
#include "inventory/InvTotalsReport.h"

#include "report/ListFrame.h"
#include "store/Query.h"

namespace inventory {

namespace {

    const report::ListColumn kColumns[] = {
        { "商品编号", "ItemNo", 0, 110 },
        { "名称", "ItemDescription", 116, 300 },
        { "仓库门市", "WarehouseName", 422, 160 },
        { "现存数量", "QtyOnHand", 588, 130, Qt::AlignRight | Qt::AlignVCenter },
    };

} // namespace

TrptInvTotals::TrptInvTotals(
    const store::DatabasePtr &db, const QStringList &sqlLines, const QString &filterText)
    : query_(std::make_unique<store::Query>(db))
{
    qryIBalance = query_.get();
    qryIBalance->setObjectName(QStringLiteral("qryIBalance"));
    qryIBalance->setSql(sqlLines);
    qryIBalance->setFilter(filterText);
    // Blank text counts as no filter.
    qryIBalance->setFiltered(!filterText.trimmed().isEmpty());
    qryIBalance->open();
    rows_ = std::make_unique<report::DatasetSource>(*qryIBalance);
    setSource(rows_.get());
    // Frame and detail take the same columns, so titles stand over their values.
    report::addStandardListFrame(*this, QStringLiteral("库存汇总"), kColumns);
    report::addListDetail(*this, kColumns);
}

TrptInvTotals::~TrptInvTotals() = default;

} // namespace inventory
