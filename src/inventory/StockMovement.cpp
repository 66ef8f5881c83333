#include "inventory/StockMovement.h"

#include "base/Gbk.h"
#include "base/IsoDate.h"
#include "store/AutoInc.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/SqlDialect.h"

#include <cmath>
#include <limits>

namespace inventory {

QString receiptWord()
{
    return QStringLiteral("进货");
}

QString returnWord()
{
    return QStringLiteral("进退货");
}

QString countWord()
{
    return QStringLiteral("盘点");
}

qint64 reserveMovementIds(store::Database &db, int count)
{
    return store::reserveAutoInc(db, QStringLiteral("IHist"), count);
}

void writeMovement(store::Database &db, qint64 id, const StockMovement &m)
{
    // The source field is one of a handful of names from the postings themselves, never text a
    // user typed; it is checked all the same, since it becomes part of the SQL. Each one's
    // statement text is made once.
    static const QStringList sourceFields { "ReceiptID", "AdjustmentID", "ARInvoiceID",
        "ARInvoicePOSID", "UNARInvoiceID", "UNARExInvoiceID", "ARInvoicePOSPAYID",
        "ARInvoicePAYID" };
    static const QStringList inserts = [] {
        QStringList sql;
        for (const QString &field : sourceFields)
            sql.append(
                QStringLiteral("INSERT INTO IHist (IHistID, ItemID, WarehouseID, GLYear, GLPeriod,"
                               " TransType, TransDate, Quantity, UnitCost, TransDescription, %1)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS BIGINT), ?, ?)")
                    .arg(field));
        return sql;
    }();
    const qsizetype field = sourceFields.indexOf(m.sourceField);
    if (field < 0)
        throw store::Error(store::code::invalidUse,
            QStringLiteral("IHist has no source field %1").arg(m.sourceField));
    store::Statement st = db.prepare(inserts.at(field));
    st.bind(1, id);
    st.bind(2, m.itemId);
    st.bind(3, m.warehouseId);
    st.bind(4, m.year);
    st.bind(5, m.period);
    st.bind(6, m.transType);
    st.bind(7, m.date.isValid() ? QVariant(base::isoDate(m.date)) : QVariant());
    st.bind(8, m.quantity);
    st.bind(9, m.unitCost ? QVariant(qint64(m.unitCost->raw())) : QVariant());
    st.bind(10, gbk::cut(m.description, movementDescriptionBytes));
    st.bind(11, m.sourceKey);
    st.run();
}

void addToBalance(store::Database &db, qint64 itemId, qint64 warehouseId, double delta)
{
    static const QString sql = store::sql::upsert(QStringLiteral("IBalance"),
        { QStringLiteral("ItemID"), QStringLiteral("WarehouseID"), QStringLiteral("QtyOnHand") },
        { QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("?3") },
        { QStringLiteral("ItemID"), QStringLiteral("WarehouseID") },
        QStringLiteral("QtyOnHand = coalesce(IBalance.QtyOnHand, 0) + excluded.QtyOnHand"));
    store::Statement st = db.prepare(sql);
    st.bind(1, itemId);
    st.bind(2, warehouseId);
    st.bind(3, delta);
    st.run();
}

double quantityOnHand(store::Database &db, qint64 itemId)
{
    store::Statement st = db.prepare(
        QStringLiteral("SELECT coalesce(sum(QtyOnHand), 0) FROM IBalance WHERE ItemID = ?"));
    st.bind(1, itemId);
    st.step();
    return st.column(0).toDouble();
}

bool isPostableQuantity(double quantity)
{
    return std::isfinite(quantity) && std::fabs(quantity) <= maxLineQuantity;
}

std::vector<UnsoundBalance> unsoundBalances(store::Database &db)
{
    // The range test finds what either back end keeps of an overflow: SQLite an infinity (and a
    // null for infinity minus infinity), a server 'Infinity' or 'NaN' (NaN sorts above every
    // number there). The row's value is read back as stored, not trusted to the test.
    store::Statement st
        = db.prepare(QStringLiteral("SELECT ItemID, WarehouseID, QtyOnHand FROM IBalance"
                                    " WHERE QtyOnHand IS NULL OR NOT (QtyOnHand BETWEEN ? AND ?)"
                                    " ORDER BY ItemID, WarehouseID"));
    const double largest = std::numeric_limits<double>::max();
    st.bind(1, -largest);
    st.bind(2, largest);
    std::vector<UnsoundBalance> rows;
    while (st.step())
        rows.push_back({ st.columnInt64(0), st.columnInt64(1), st.column(2) });
    return rows;
}

} // namespace inventory
