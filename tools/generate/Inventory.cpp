// Item types and items, numbered through ItemCtl as the item editor does.
#include "generate/Generator.h"

#include "store/Counter.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <limits>

namespace {

constexpr store::NumberRule itemIds { 1, std::numeric_limits<int>::max(), 10000 };

int generateItems(generate::Context &c)
{
    const int sales = generate::firstValue(*c.db,
        QStringLiteral("SELECT min(GLAccountID) FROM "
                       "GLAccnt WHERE AccountType = 3"))
                          .toInt();
    const int cogs = generate::firstValue(*c.db,
        QStringLiteral("SELECT min(GLAccountID) FROM "
                       "GLAccnt WHERE AccountType = 4"))
                         .toInt();
    const int stock = generate::firstValue(*c.db,
        QStringLiteral("SELECT min(GLAccountID) FROM "
                       "GLAccnt WHERE AccountType = 1"))
                          .toInt();
    store::Transaction tx(c.db);
    store::Table types(c.db, "ItemType");
    types.open();
    const char *typeNames[] = { "配件", "整机", "服务" };
    for (int i = 0; i < 3; ++i) {
        types.append();
        types.fieldByName("ItemTypeID")->setAsInteger(i + 1);
        types.fieldByName("TypeName")->setAsString(QString::fromUtf8(typeNames[i]));
        types.fieldByName("Inventory")->setAsBool(i < 2);
        types.fieldByName("CostingMethod")->setAsInteger(1);
        types.post();
    }
    store::Table t(c.db, "Item");
    t.open();
    for (int i = 0; i < c.size; ++i) {
        const Money price = Money::fromRaw(qint64(c.random.bounded(100, 100000)) * 100);
        t.append();
        t.fieldByName("ItemID")->setAsInteger(
            store::takeNumber(*c.db, "ItemCtl", "NextItemID", itemIds));
        t.fieldByName("ItemNo")->setAsString(QString::number(
            store::takeNumber(*c.db, "ItemCtl", "NextItemNo", store::documentNumbers)));
        t.fieldByName("ItemDescription")->setAsString(QStringLiteral("商品%1").arg(i + 1));
        t.fieldByName("SalesGLAccountID")->setAsInteger(sales);
        t.fieldByName("COGSGLAccountID")->setAsInteger(cogs);
        t.fieldByName("InventoryGLAccountID")->setAsInteger(stock);
        t.fieldByName("UnitPrice")->setAsMoney(price);
        t.fieldByName("WgtAvgCost")->setAsMoney(price * 0.6L);
        t.fieldByName("Suspended")->setAsBool(false);
        t.fieldByName("ItemTypeID")->setAsInteger(i % 3 + 1);
        t.fieldByName("ItemDanWei")->setAsString(QStringLiteral("个"));
        t.post();
    }
    tx.commit();
    return c.size;
}

const generate::Registration items(QStringLiteral("items"), 40, &generateItems);

} // namespace
