#include "inventory/StockTotalsQuery.h"

#include "store/Schema.h"
#include "store/Sql.h"

#include <memory>

namespace inventory {

QStringList stockTotalsSql()
{
    return {
        QStringLiteral("SELECT B.ItemID, B.WarehouseID, B.QtyOnHand, I.ItemNo, I.ItemDescription, "
                       "W.WarehouseName,I.ItemTypeID"),
        QStringLiteral("FROM IBalance B"),
        QStringLiteral("LEFT OUTER JOIN Item I ON B.ItemID = I.ItemID"),
        QStringLiteral("LEFT OUTER JOIN Warehse W ON B.WarehouseID = W.WarehouseID"),
        stockTotalsOrderByNumber(),
    };
}

QString stockTotalsOrderByNumber()
{
    return QStringLiteral("ORDER BY I.ItemNo, W.WarehouseName");
}

QString stockTotalsOrderByName()
{
    return QStringLiteral("ORDER BY I.ItemDescription, W.WarehouseName");
}

namespace {

    // The columns of the first line, where each comes from and which of them IBalance holds.
    struct Column
    {
        const char *name;
        const char *expr;
        const char *table;
        bool inBalance;
    };
    // The item's key is taken from the item, equal to the balance's in the join: a search by it
    // then goes straight to the item.
    constexpr Column columns[] = {
        { "ItemID", "I.ItemID", "IBalance", true },
        { "WarehouseID", "B.WarehouseID", "IBalance", true },
        { "QtyOnHand", "B.QtyOnHand", "IBalance", true },
        { "ItemNo", "I.ItemNo", "Item", false },
        { "ItemDescription", "I.ItemDescription", "Item", false },
        { "WarehouseName", "W.WarehouseName", "Warehse", false },
        { "ItemTypeID", "I.ItemTypeID", "Item", false },
    };
    constexpr int itemNoColumn = 3;
    constexpr int descriptionColumn = 4;
    constexpr int warehouseNameColumn = 5;

} // namespace

StockTotalsQuery::StockTotalsQuery(const store::DatabasePtr &db, QObject *parent)
    : store::Query(db, parent)
{
    setSql(stockTotalsSql());
}

QString StockTotalsQuery::column(const QString &name) const
{
    // The server keeps names in lower case.
    return store::sql::quote(database()->isServer() ? name.toLower() : name);
}

bool StockTotalsQuery::hasOrphanBalances() const
{
    // The answer holds until a balance or an item is written (here or, seen through the epoch,
    // by another copy): reopening and refreshing the list cost nothing while nothing moved.
    struct Known
    {
        std::weak_ptr<store::Database> db;
        quint64 balances = 0, items = 0, epoch = 0;
        bool orphans = false;
    };
    static Known known;
    store::Database &db = *database();
    db.checkExternalChanges();
    const quint64 balances = db.tableVersion(QStringLiteral("IBalance"));
    const quint64 items = db.tableVersion(QStringLiteral("Item"));
    if (known.db.lock() == database() && known.balances == balances && known.items == items
        && known.epoch == db.epoch())
        return known.orphans;
    // Both sides along their item index, merged: no probe per item.
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT ItemID FROM IBalance EXCEPT SELECT ItemID FROM Item ORDER BY 1 LIMIT 1"));
    known = Known { database(), balances, items, db.epoch(), st.step() };
    return known.orphans;
}

void StockTotalsQuery::openSource()
{
    const QStringList lines = sql();
    const QString order = lines.value(4).trimmed();
    const bool byNumber = order == stockTotalsOrderByNumber();
    const bool byName = order == stockTotalsOrderByName();
    paged_ = lines.mid(0, 4) == stockTotalsSql().mid(0, 4) && (byNumber || byName)
        && !hasOrphanBalances();
    if (!paged_) {
        store::Query::openSource();
        return;
    }

    const store::Schema &schema = store::Schema::company();
    QList<store::FieldDef> defs;
    QStringList selected { QStringLiteral("B.rowid AS rowid") };
    live_ = Source {};
    for (const Column &c : columns) {
        const QString name = QString::fromLatin1(c.name);
        store::FieldDef def = *schema.tableOrThrow(QString::fromLatin1(c.table)).field(name);
        def.required = false;
        defs.append(def);
        selected.append(QString::fromLatin1(c.expr) + QLatin1String(" AS ") + column(name));
        live_.columns.append(column(name));
    }
    // Item first, along the index of the sort, each item's balances beside it: a screen of rows
    // reads a screen of index entries (SQLite keeps the tables in the order written here).
    live_.from = QStringLiteral("(SELECT %1 FROM Item I CROSS JOIN IBalance B LEFT OUTER JOIN "
                                "Warehse W ON B.WarehouseID = W.WarehouseID "
                                "WHERE B.ItemID = I.ItemID) q")
                     .arg(selected.join(QLatin1String(", ")));
    const int first = byNumber ? itemNoColumn : descriptionColumn;
    live_.order = {
        OrderTerm { live_.columns[first], first, false, byName },
        OrderTerm { live_.columns[warehouseNameColumn], warehouseNameColumn, false, false },
        OrderTerm { QStringLiteral("rowid"), -1, false, false },
    };
    version_ = database()->versionSlot(QStringLiteral("IBalance"));
    setDataFields(defs);
}

void StockTotalsQuery::closeSource()
{
    if (paged_) {
        live_ = Source {};
        paged_ = false;
        return;
    }
    store::Query::closeSource();
}

auto StockTotalsQuery::source() const -> const Source &
{
    return paged_ ? live_ : store::Query::source();
}

void StockTotalsQuery::checkSource()
{
    if (!paged_)
        store::Query::checkSource();
}

bool StockTotalsQuery::columnsKnown() const
{
    return paged_ ? !live_.columns.isEmpty() : store::Query::columnsKnown();
}

QString StockTotalsQuery::countFrom() const
{
    if (!paged_)
        return store::Query::countFrom();
    // Every balance row has its item and the warehouse join keeps every row: the rows are those
    // of IBalance, as long as the filter reads only its columns.
    const QString where = filtered() ? filterWhere() : QString();
    for (const Column &c : columns) {
        if (!c.inBalance
            && where.contains(column(QString::fromLatin1(c.name)), Qt::CaseInsensitive))
            return live_.from;
    }
    return QStringLiteral("IBalance");
}

const quint64 *StockTotalsQuery::versionSlot() const
{
    return paged_ ? version_ : store::Query::versionSlot();
}

void StockTotalsQuery::refresh()
{
    if (!paged_) {
        store::Query::refresh();
        return;
    }
    // Balance rows whose item went since the query opened: from here on a snapshot.
    if (hasOrphanBalances()) {
        close();
        open();
        return;
    }
    store::Dataset::refresh();
}

} // namespace inventory
