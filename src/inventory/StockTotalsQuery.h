#pragma once
#include "store/Query.h"

namespace inventory {

// The five lines of the stock totals' query (qryIBalance): every balance row with its item's
// number, name and type and its warehouse's name, in the order of the fifth line.
QStringList stockTotalsSql();
QString stockTotalsOrderByNumber(); // "ORDER BY I.ItemNo, W.WarehouseName"
QString stockTotalsOrderByName(); // "ORDER BY I.ItemDescription, W.WarehouseName"

// The stock totals' query as the window reads it. A snapshot of 300,000 balance rows sorted by
// an item's number costs far more than a screen of them, so while every balance row has its item
// (the item list refuses to delete an item with stock) the rows are paged straight from the
// tables: the items along their number (or name) index, each item's balances beside it, so a
// screen reads a screen of rows and the count reads one index of IBalance. Rows whose item is
// gone (old or imported data) cannot be reached along the item's index; then the query runs as
// a plain snapshot of its SQL, as every other query does. Whether there are such rows is looked
// up on opening, once until a balance or an item is written.
//
// The fifth line decides the order (number or name, then warehouse name); the name order ignores
// letter case, as the name index does. Filters name the columns of the first line.
class StockTotalsQuery : public store::Query
{
    Q_OBJECT
public:
    explicit StockTotalsQuery(const store::DatabasePtr &db, QObject *parent = nullptr);

    // True while the rows are paged from the tables (no balance row without its item).
    bool isPaged() const { return paged_; }

    void refresh() override;

protected:
    void openSource() override;
    void closeSource() override;
    const Source &source() const override;
    void checkSource() override;
    bool columnsKnown() const override;
    QString countFrom() const override;
    const quint64 *versionSlot() const override;

private:
    bool hasOrphanBalances() const;
    QString column(const QString &name) const;

    bool paged_ = false;
    Source live_;
    const quint64 *version_ = nullptr;
};

} // namespace inventory
