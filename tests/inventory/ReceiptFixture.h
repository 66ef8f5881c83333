#pragma once
// A company with what purchase receipts and returns need: vendors (with a currency and its rate),
// a warehouse, items, and documents written with plain SQL; and the checks the postings must keep.
#include "InventoryFixture.h"

#include <QString>

#include <functional>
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

// The company's period settings (FiscalYear, default, allowed and expected ranges).
struct CompanyPeriods
{
    int fiscalYear = 2024;
    int defaultYear = 2024, defaultPeriod = 3;
    int allowedFromYear = 2024, allowedFromPeriod = 1;
    int allowedToYear = 0, allowedToPeriod = 0;
    int expectedFromYear = 0, expectedFromPeriod = 0;
    int expectedToYear = 0, expectedToPeriod = 0;
};

class ReceiptFixture : public InventoryFixture
{
protected:
    void setPeriods(const CompanyPeriods &p);
    // The text of the ui::UserError `f` throws; empty when it throws none.
    static QString refusal(const std::function<void()> &f);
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
