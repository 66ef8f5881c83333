// Vendors, purchase receipts and purchase returns, numbered through VendCtl and ItemCtl as their
// editors number them; the returns send back part of what was received.
#include "generate/Generator.h"

#include "inventory/ReceiptNumbering.h"
#include "store/Counter.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <QDate>

#include <limits>

namespace {

constexpr store::NumberRule partyIds { 1, std::numeric_limits<int>::max(), 10000 };

int generateVendors(generate::Context &c)
{
    store::Transaction tx(c.db);
    store::Table t(c.db, "Vendor");
    t.open();
    const int count = std::max(3, c.size / 10);
    for (int i = 0; i < count; ++i) {
        t.append();
        t.fieldByName("VendorID")
            ->setAsInteger(store::takeNumber(*c.db, "VendCtl", "NextVendorID", partyIds));
        t.fieldByName("VendorNo")
            ->setAsString(QString::number(
                store::takeNumber(*c.db, "VendCtl", "NextVendorNo", store::documentNumbers)));
        t.fieldByName("VendorName")->setAsString(QStringLiteral("供应商%1有限公司").arg(i + 1));
        t.fieldByName("City")->setAsString(QStringLiteral("城市%1").arg(i % 13));
        // One vendor in five sells in the generated foreign currency.
        t.fieldByName("CurrencyID")->setAsInteger(i % 5 == 4 ? 2 : 1);
        t.fieldByName("NetDays")->setAsInteger(30);
        t.fieldByName("Suspended")->setAsBool(false);
        t.post();
    }
    tx.commit();
    return count;
}

// Documents of one family: `count` headers with 1 to 5 lines each.
int writeDocuments(generate::Context &c, const QString &header, const QString &lineTable,
    const QString &key, const QString &reference, int count, bool returns)
{
    const QList<int> vendors
        = generate::integers(*c.db, QStringLiteral("SELECT VendorID FROM Vendor"));
    const QList<int> items
        = generate::integers(*c.db, QStringLiteral("SELECT ItemID FROM Item ORDER BY ItemID"));
    const QList<int> warehouses
        = generate::integers(*c.db, QStringLiteral("SELECT WarehouseID FROM Warehse"));
    if (vendors.isEmpty() || items.isEmpty() || warehouses.isEmpty())
        return 0;
    const auto pick = [&](const QList<int> &from) {
        return from[int(c.random.bounded(qsizetype(from.size())))];
    };
    store::Transaction tx(c.db);
    store::Table doc(c.db, header);
    store::Table lines(c.db, lineTable);
    doc.open();
    lines.open();
    const int year = QDate::currentDate().year();
    for (int n = 0; n < count; ++n) {
        const inventory::ReceiptKey k = inventory::AllocateReceiptNo(*c.db);
        doc.append();
        doc.fieldByName(key)->setAsInteger(k.receiptId);
        doc.fieldByName("ReceiptNo")->setAsString(k.receiptNo);
        doc.fieldByName("GLYear")->setAsInteger(year);
        doc.fieldByName("GLPeriod")->setAsInteger(n % 12 + 1);
        doc.fieldByName("ReceiptDate")->setAsDate(QDate(year, n % 12 + 1, 1 + n % 28));
        doc.fieldByName("VendorID")->setAsInteger(pick(vendors));
        doc.fieldByName("WarehouseID")->setAsInteger(pick(warehouses));
        doc.fieldByName("Posted")->setAsBool(false);
        if (n % 3 == 0)
            doc.fieldByName(reference)->setAsString(QStringLiteral("PO%1").arg(n + 1));
        doc.post();
        const int lineCount = int(c.random.bounded(1, 6));
        for (int s = 0; s < lineCount; ++s) {
            lines.append();
            lines.fieldByName(key)->setAsInteger(k.receiptId);
            lines.fieldByName("Seq")->setAsInteger(s + 1);
            lines.fieldByName("ItemID")->setAsInteger(pick(items));
            lines.fieldByName("QtyReceived")
                ->setAsFloat(returns ? c.random.bounded(1, 4) : c.random.bounded(5, 100));
            lines.fieldByName("UnitCost")
                ->setAsMoney(Money::fromRaw(qint64(c.random.bounded(100, 60000)) * 100));
            lines.post();
        }
    }
    tx.commit();
    return count;
}

int generateReceipts(generate::Context &c)
{
    return writeDocuments(c, QStringLiteral("IReceipt"), QStringLiteral("IRecDet"),
        QStringLiteral("ReceiptID"), QStringLiteral("PurchaseOrderNo"), c.size, false);
}

int generateReturns(generate::Context &c)
{
    return writeDocuments(c, QStringLiteral("UnIReceipt"), QStringLiteral("UnIRecDet"),
        QStringLiteral("UnReceiptID"), QStringLiteral("iReceiptNo"), std::max(1, c.size / 10),
        true);
}

const generate::Registration vendors(QStringLiteral("vendors"), 32, &generateVendors);
const generate::Registration receipts(QStringLiteral("receipts"), 54, &generateReceipts);
const generate::Registration returns(QStringLiteral("returns"), 56, &generateReturns);

} // namespace
