/*
 * Builds a posting test's starting point by writing rows straight into the tables, past the
 * editors and their checks, and reads back what a posting left there. Receipts and returns share
 * the same code, because the table, key and reference names come from the ReceiptFamily passed in.
 * Vendors, warehouses and items are separate rows that a document names only by id, and nothing
 * here checks that those ids exist. setOnHand() and expectBalancesFollowMovements() belong
 * together: the first writes a balance with its movement, the second compares IBalance with the
 * sum of IHist.
 */
#include "ReceiptFixture.h"

#include "inventory/StockPosting.h"
#include "store/AutoInc.h"
#include "ui/Errors.h"

namespace inventorytest {

void ReceiptFixture::setPeriods(const CompanyPeriods &p)
{
    // The old row goes first, so a test can change the settings several times and the table still
    // holds one company.
    db()->exec("DELETE FROM Company");
    // The allowed range fills the EPeriod columns and the expected range the WPeriod columns.
    // Values are bound by position, so their order must follow the column list.
    db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
               " EPeriodFromYYYY, EPeriodFromPP, EPeriodToYYYY, EPeriodToPP, WPeriodFromYYYY,"
               " WPeriodFromPP, WPeriodToYYYY, WPeriodToPP)"
               " VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { p.fiscalYear, p.defaultYear, p.defaultPeriod, p.allowedFromYear, p.allowedFromPeriod,
            p.allowedToYear, p.allowedToPeriod, p.expectedFromYear, p.expectedFromPeriod,
            p.expectedToYear, p.expectedToPeriod });
}

QString ReceiptFixture::refusal(const std::function<void()> &f)
{
    try {
        // Only a UserError becomes text; an exception of another type, such as one a test expects
        // with EXPECT_THROW, passes through to the caller.
        f();
    } catch (const ui::UserError &e) {
        return e.text();
    }
    return {};
}

void ReceiptFixture::addVendor(
    qint64 id, const QString &number, std::optional<double> rate, bool suspended)
{
    QVariant currency;
    if (rate) {
        // The currency's id is derived from the vendor's, so vendors 1 and 2 get currencies 101
        // and 102 and never share a rate. Without a rate the vendor's CurrencyID stays null.
        currency = id + 100;
        addRow(QStringLiteral("Currency"),
            { { "CurrencyID", currency }, { "CurrencyName", QStringLiteral("币") + number },
                { "ExchangeRate", *rate } });
    }
    addRow(QStringLiteral("Vendor"),
        { { "VendorID", id }, { "VendorNo", number },
            { "VendorName", QStringLiteral("供应商") + number }, { "CurrencyID", currency },
            { "Suspended", suspended ? 1 : 0 } });
}

void ReceiptFixture::addWarehouse(qint64 id, const QString &name)
{
    addRow(QStringLiteral("Warehse"), { { "WarehouseID", id }, { "WarehouseName", name } });
}

void ReceiptFixture::addStockItem(qint64 id, const QString &number, qint64 averageRaw)
{
    addRow(QStringLiteral("Item"),
        { { "ItemID", id }, { "ItemNo", number },
            { "ItemDescription", QStringLiteral("商品") + number }, { "SalesGLAccountID", 1 },
            { "WgtAvgCost", averageRaw }, { "Suspended", 0 } });
}

void ReceiptFixture::setOnHand(qint64 item, qint64 warehouse, double quantity)
{
    // An opening balance as a stock count would leave it, so the journal still explains it.
    db()->exec(
        QStringLiteral("INSERT INTO IBalance (ItemID, WarehouseID, QtyOnHand) VALUES (?, ?, ?)"),
        { item, warehouse, quantity });
    // The movement carries the same quantity under the count's word, which the signed sum adds:
    // 100 on hand is explained by +100. Both statements insert, so a second call for the same item
    // and warehouse does not replace the first.
    db()->exec(
        QStringLiteral("INSERT INTO IHist (IHistID, ItemID, WarehouseID, TransType, Quantity)"
                       " VALUES (?, ?, ?, '盘点', ?)"),
        { store::reserveAutoInc(*db(), QStringLiteral("IHist")), item, warehouse, quantity });
}

void ReceiptFixture::addDocument(const inventory::ReceiptFamily &family, qint64 id,
    const QString &number, qint64 vendor, qint64 warehouse, const std::vector<TestLine> &lines,
    const QString &reference)
{
    // Only the key and reference columns differ in name between the families. Period 3/2024 lies
    // inside the default CompanyPeriods.
    addRow(family.headerTable,
        { { family.keyField, id }, { "ReceiptNo", number }, { "GLYear", 2024 }, { "GLPeriod", 3 },
            { "ReceiptDate", QStringLiteral("2024-03-15") }, { family.referenceField, reference },
            { "VendorID", vendor }, { "WarehouseID", warehouse }, { "Posted", 0 } });
    int seq = 0;
    for (const TestLine &l : lines) {
        addRow(family.lineTable,
            { { family.keyField, id }, { "Seq", ++seq }, { "ItemID", l.itemId },
                { "QtyReceived", l.quantity }, { "UnitCost", l.unitCostRaw } });
    }
}

qint64 ReceiptFixture::averageRaw(qint64 item) const
{
    return scalar("SELECT WgtAvgCost FROM Item WHERE ItemID = ?", { item }).toLongLong();
}

double ReceiptFixture::onHand(qint64 item, qint64 warehouse) const
{
    return scalar(
        "SELECT QtyOnHand FROM IBalance WHERE ItemID = ? AND WarehouseID = ?", { item, warehouse })
        .toDouble();
}

bool ReceiptFixture::posted(const inventory::ReceiptFamily &family, qint64 id) const
{
    return scalar(QStringLiteral("SELECT Posted FROM %1 WHERE %2 = ?")
                      .arg(family.headerTable, family.keyField),
               { id })
               .toLongLong()
        != 0;
}

void ReceiptFixture::expectBalancesFollowMovements() const
{
    // Three words add the quantity as stored and any other word subtracts it. A 盘点 row of 100 and
    // a 进货 row of 2 give Moved = 102.
    const QString signedSum = QStringLiteral(
        "SELECT ItemID, WarehouseID, sum(CASE TransType WHEN '进货' THEN Quantity"
        " WHEN '退货' THEN Quantity WHEN '盘点' THEN Quantity ELSE -Quantity END) AS Moved"
        " FROM IHist GROUP BY ItemID, WarehouseID");
    // The left join keeps movements that have no balance row, so these count as mismatches too.
    // The tolerance absorbs rounding in sums of doubles.
    const QVariant mismatches
        = scalar(QStringLiteral("SELECT count(*) FROM (%1) M LEFT JOIN IBalance B"
                                " ON B.ItemID = M.ItemID AND B.WarehouseID = M.WarehouseID"
                                " WHERE B.ItemID IS NULL OR abs(B.QtyOnHand - M.Moved) > 0.000001")
                     .arg(signedSum));
    EXPECT_EQ(mismatches.toLongLong(), 0);
    // The first query starts from IHist and cannot see a balance without movements, so this one
    // looks from the other side. A balance of about zero needs no movement.
    const QVariant unexplained = scalar(QStringLiteral(
        "SELECT count(*) FROM IBalance B WHERE abs(B.QtyOnHand) > 0.000001 AND NOT EXISTS"
        " (SELECT 1 FROM IHist H WHERE H.ItemID = B.ItemID AND H.WarehouseID = B.WarehouseID)"));
    EXPECT_EQ(unexplained.toLongLong(), 0);
}

} // namespace inventorytest
