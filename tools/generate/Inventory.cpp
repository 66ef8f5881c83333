// Item types a few levels deep, items numbered through ItemCtl as the item editor numbers them,
// further warehouses and the stock count types.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "inventory/ItemNumbering.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <QDate>

#include <vector>

namespace {

// An aggregate query without GROUP BY returns one row even when nothing matches, so a missing
// account type comes back as null and turns into 0. With the accounts of Ledger.cpp alone, types
// 3, 4 and 1 give accounts 4, 5 and 1, the top account of each type.
int accountOfType(generate::Context &c, int type)
{
    return generate::firstValue(*c.db,
        QStringLiteral("SELECT min(GLAccountID) FROM GLAccnt WHERE AccountType = %1").arg(type))
        .toInt();
}

// Three top-level types (the first keyed 0, as the type tree keys an empty tree's first type),
// each with four children of three children each; returns the keys of the types items go to.
std::vector<qint64> generateTypes(generate::Context &c)
{
    store::Table types(c.db, "ItemType");
    types.open();
    // Keys count up from 0 without looking at the table, so this relies on ItemType starting
    // empty. One top-level type and its descendants use 17 keys (1 + 4 + 12), which puts the tops
    // at 0, 17 and 34 and the last key at 50.
    qint64 next = 0;
    const auto add = [&](const QString &name, std::optional<qint64> parent, bool stocked) {
        const qint64 key = next++;
        types.append();
        types.fieldByName("ItemTypeID")->setAsInteger(key);
        types.fieldByName("TypeName")->setAsString(name);
        // A top-level type has no parent and points to itself, so code walking up the tree must
        // stop where the two keys are equal.
        types.fieldByName("ItemTypeUpNO")->setAsInteger(parent.value_or(key));
        types.fieldByName("Inventory")->setAsBool(stocked);
        // Keys 4, 9, 14 and so on get method 2, which mixes both methods within the tree.
        types.fieldByName("CostingMethod")->setAsInteger(key % 5 == 4 ? 2 : 1);
        types.post();
        return key;
    };
    const char *tops[] = { "配件", "整机", "服务" };
    // Despite the name, this receives the tops and the middle level as well, 51 keys in ascending
    // order.
    std::vector<qint64> leaves;
    for (int t = 0; t < 3; ++t) {
        // The third top-level type is not stocked, and its descendants are given the same flag.
        const bool stocked = t < 2;
        const qint64 top = add(QString::fromUtf8(tops[t]), std::nullopt, stocked);
        leaves.push_back(top);
        for (int i = 1; i <= 4; ++i) {
            const QString childName
                = QStringLiteral("%1%2类").arg(QString::fromUtf8(tops[t])).arg(i);
            const qint64 child = add(childName, top, stocked);
            leaves.push_back(child);
            for (int j = 1; j <= 3; ++j)
                leaves.push_back(
                    add(QStringLiteral("%1-%2").arg(childName).arg(j), child, stocked));
        }
    }
    return leaves;
}

int generateItems(generate::Context &c)
{
    const int sales = accountOfType(c, 3);
    const int cogs = accountOfType(c, 4);
    const int stock = accountOfType(c, 1);
    // Opened before generateTypes, which has no transaction of its own, so types, warehouses,
    // count types and items are committed together.
    store::Transaction tx(c.db);
    const std::vector<qint64> types = generateTypes(c);

    store::Table warehouses(c.db, "Warehse");
    warehouses.open();
    const char *shops[] = { "门市一", "门市二", "分店" };
    // Read before the shops are appended. With no warehouse yet, the maximum is null, which
    // converts to 0, and the first shop becomes 1.
    const qint64 firstShop
        = generate::firstValue(*c.db, QStringLiteral("SELECT max(WarehouseID) FROM Warehse"))
              .toLongLong()
        + 1;
    for (int i = 0; i < 3; ++i) {
        warehouses.append();
        warehouses.fieldByName("WarehouseID")->setAsInteger(firstShop + i);
        warehouses.fieldByName("WarehouseName")->setAsString(QString::fromUtf8(shops[i]));
        warehouses.post();
    }
    store::Table countTypes(c.db, "IAdjustType");
    countTypes.open();
    const char *counts[] = { "盘点单", "报损单", "报溢单" };
    // These keys are fixed at 1 to 3, unlike the warehouse keys, which continue from the highest
    // one present.
    for (int i = 0; i < 3; ++i) {
        countTypes.append();
        countTypes.fieldByName("AdjustmentTypeID")->setAsInteger(i + 1);
        countTypes.fieldByName("AdjTypeDescription")->setAsString(QString::fromUtf8(counts[i]));
        countTypes.post();
    }

    generate::RowWriter t(*c.db, QStringLiteral("Item"),
        { "ItemID", "ItemNo", "ItemDescription", "ItemDescriptionPinYin", "SalesGLAccountID",
            "COGSGLAccountID", "InventoryGLAccountID", "UnitPrice", "WgtAvgCost", "Suspended",
            "ItemTypeID", "ItemDanWei" });
    generate::ItemNumbers numbers(*c.db);
    // Types are dealt out in turn: items 1 to 51 take keys 0 to 50, and item 52 starts again at 0.
    for (int i = 0; i < c.size; ++i) {
        const inventory::ItemKey key = numbers.next();
        // Gives 1.00 to 999.99 in whole cents. A price of 12.34 leads to a cost of 7.404, stored
        // as 7.40.
        const Money price = Money::fromRaw(qint64(c.random.bounded(100, 100000)) * 100);
        // The average cost on whole cents, as a receipt's posting leaves it.
        t.add({ key.itemId, key.itemNo, QStringLiteral("商品%1").arg(i + 1),
            QStringLiteral("SP%1").arg(i + 1), sales, cogs, stock, QVariant::fromValue(price),
            QVariant::fromValue((price * 0.6L).roundedToCents()), false,
            types[size_t(i) % types.size()], QStringLiteral("个") });
    }
    // Must follow the last next() and precede the commit, so the counter is saved with the items
    // it numbered.
    numbers.write();
    tx.commit();
    // Counts the items only, not the types, warehouses and count types written along with them.
    return c.size;
}

// Runs after the accounts at order 10, which accountOfType looks up, and before the cash sales at
// 52, which read the items.
const generate::Registration items(QStringLiteral("items"), 40, &generateItems);

} // namespace
