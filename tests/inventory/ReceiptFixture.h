#pragma once
// A company with what purchase receipts and returns need: vendors (with a currency and its rate),
// a warehouse, items, and documents written with plain SQL; and the checks the postings must keep.
#include "InventoryFixture.h"

#include <QString>

#include <optional>
#include <vector>

namespace inventory {
struct ReceiptFamily;
}

namespace inventorytest {

struct TestLine
{
    qint64 itemId;
    double quantity;
    qint64 unitCostRaw; // ten-thousandths
};

class ReceiptFixture : public InventoryFixture
{
protected:
    // A vendor; `rate` nothing: no currency.
    void addVendor(
        qint64 id, const QString &number, std::optional<double> rate = {}, bool suspended = false);
    void addWarehouse(qint64 id, const QString &name);
    // An item with an average cost (ten-thousandths).
    void addStockItem(qint64 id, const QString &number, qint64 averageRaw = 0);
    void setOnHand(qint64 item, qint64 warehouse, double quantity);
    // An unposted document of the family with `lines` (Seq 1, 2, ...).
    void addDocument(const inventory::ReceiptFamily &family, qint64 id, const QString &number,
        qint64 vendor, qint64 warehouse, const std::vector<TestLine> &lines,
        const QString &reference = {});

    qint64 averageRaw(qint64 item) const;
    double onHand(qint64 item, qint64 warehouse) const;
    bool posted(const inventory::ReceiptFamily &family, qint64 id) const;

    // Every item and warehouse with movements has a balance row equal to their signed sum, and
    // no balance is held without movements; fails the test otherwise. setOnHand() writes its
    // quantity as a count's movement, so it keeps this too.
    void expectBalancesFollowMovements() const;
};

} // namespace inventorytest
