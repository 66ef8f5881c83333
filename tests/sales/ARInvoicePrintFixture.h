/*
 * Fills the test database with the least an invoice needs to be printed, and reads back which
 * invoices are marked. SetUp writes the master data first, because addInvoice looks up its items
 * by number and stores the keys it finds. Tests then add invoices with keys of their own choosing,
 * printed or not, and compare printedInvoices before and after. Prices and totals are in
 * ten-thousandths throughout.
 */
#pragma once
// Invoices to print, written with plain SQL: the company row, a warehouse, items, and invoices
// with their lines.
#include "SalesFixture.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace salestest {

struct PrintLine
{
    QString itemNo; // an item added by addItem
    double quantity;
    qint64 unitPriceRaw; // ten-thousandths
    // Left empty, it is stored as NULL and not as an empty text.
    QString override; // ItemOvDesc
};

class InvoicePrintFixture : public SalesFixture
{
protected:
    // The base class goes first, since the rows below are written through its db().
    void SetUp() override
    {
        SalesFixture::SetUp();
        db()->exec(QStringLiteral(
            "INSERT INTO Company (CompanyNo, CompanyName, AddressLine1, AddressLine2, "
            "AddressLine3, Phone, TaxNo) VALUES (1, '华信贸易有限公司', '北京市海淀区', "
            "'中关村大街1号', '', '010-12345678', 'TX-889')"));
        db()->exec(
            QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '总仓')"));
        addCustomer(1, QStringLiteral("1001"));
        addCustomer(2, QStringLiteral("1002"));
        addItem(1, QStringLiteral("P100"), QStringLiteral("刹车片"));
        addItem(2, QStringLiteral("P200"), QStringLiteral("机油滤清器"));
    }

    void addItem(qint64 id, const QString &number, const QString &description)
    {
        db()->exec(QStringLiteral("INSERT INTO Item (ItemID, ItemNo, ItemDescription, "
                                  "SalesGLAccountID) VALUES (?, ?, ?, 0)"),
            { id, number, description });
    }

    // An invoice of customer `customer` with `lines`; InvoiceAmount is the sum of the lines.
    void addInvoice(qint64 id, const QString &number, bool printed,
        const std::vector<PrintLine> &lines, qint64 customer = 1, bool timeInvoice = false)
    {
        // Summed while the lines are written, which is why the invoice row itself is inserted
        // last.
        qint64 total = 0;
        int seq = 1;
        for (const PrintLine &l : lines) {
            const qint64 itemId
                = scalar(QStringLiteral("SELECT ItemID FROM Item WHERE ItemNo = ?"), { l.itemNo })
                      .toLongLong();
            db()->exec(QStringLiteral("INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity, ItemID, "
                                      "UnitPrice, ItemOvDesc) VALUES (?, ?, ?, ?, ?, ?)"),
                { id, seq++, l.quantity, itemId, l.unitPriceRaw,
                    l.override.isEmpty() ? QVariant() : QVariant(l.override) });
            // The cast cuts off fractions of a ten-thousandth: 3333 x 1.5 is 4999.5 and adds 4999.
            total += qint64(double(l.unitPriceRaw) * l.quantity);
        }
        // The invoice is always unposted, in warehouse 1 and period 2026/12; only the print mark
        // varies.
        db()->exec(
            QStringLiteral("INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, "
                           "WarehouseID, InvoiceDate, InvoiceAmount, PurchaseOrderNo, "
                           "Printed, Posted, TimeInvoice, GLYear, GLPeriod) "
                           "VALUES (?, ?, ?, 1, '2026-12-01', ?, 'PO-7', ?, 0, ?, 2026, 12)"),
            { id, customer, number, total, printed ? 1 : 0, timeInvoice ? 1 : 0 });
    }

    // Keys of the printed invoices, in key order, as "1 3".
    QString printedInvoices() const
    {
        return rowsText(
            QStringLiteral("SELECT ARInvoiceID FROM ARInv WHERE Printed = 1 ORDER BY ARInvoiceID"));
    }

    // `n` lines of item P100 at 1.00.
    static std::vector<PrintLine> linesOf(int n)
    {
        // Each line is 1 x 10000, so n lines make an invoice of n.00.
        return std::vector<PrintLine>(
            size_t(n), PrintLine { QStringLiteral("P100"), 1, 10000, {} });
    }
};

} // namespace salestest
