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
    // A three-level type tree (10 x 9 x 10 = 1,000 types for a large company, 3 x 2 x 2 for a
    // small one); the items go round its leaves. The last top type and its branch are services,
    // kept out of stock.
    const bool large = c.size >= 10000;
    const int tops = large ? 10 : 3;
    const int middles = large ? 9 : 2;
    const int leavesPer = large ? 10 : 2;
    store::Table types(c.db, "ItemType");
    types.open();
    int nextType = 1;
    QList<int> leaves;
    const auto addType = [&](const QString &name, int parent, bool stocked) {
        const int id = nextType++;
        types.append();
        types.fieldByName("ItemTypeID")->setAsInteger(id);
        types.fieldByName("TypeName")->setAsString(name);
        types.fieldByName("Inventory")->setAsBool(stocked);
        types.fieldByName("CostingMethod")->setAsInteger(1);
        types.fieldByName("ItemTypeUpNO")->setAsInteger(parent ? parent : id);
        types.post();
        return id;
    };
    for (int t = 0; t < tops; ++t) {
        const bool stocked = t + 1 < tops;
        const int top = addType(QStringLiteral("类别%1").arg(t + 1), 0, stocked);
        for (int m = 0; m < middles; ++m) {
            const int middle
                = addType(QStringLiteral("类别%1-%2").arg(t + 1).arg(m + 1), top, stocked);
            for (int l = 0; l < leavesPer; ++l) {
                leaves << addType(QStringLiteral("类别%1-%2-%3").arg(t + 1).arg(m + 1).arg(l + 1),
                    middle, stocked);
            }
        }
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
        // A pinyin code of two to six capitals.
        QString pinyin;
        for (int n = 2 + int(c.random.bounded(5)); n > 0; --n)
            pinyin += QChar(u'A' + int(c.random.bounded(26)));
        t.fieldByName("ItemDescriptionPinYin")->setAsString(pinyin);
        t.fieldByName("SalesGLAccountID")->setAsInteger(sales);
        t.fieldByName("COGSGLAccountID")->setAsInteger(cogs);
        t.fieldByName("InventoryGLAccountID")->setAsInteger(stock);
        t.fieldByName("UnitPrice")->setAsMoney(price);
        t.fieldByName("WgtAvgCost")->setAsMoney(price * 0.6L);
        t.fieldByName("Suspended")->setAsBool(false);
        t.fieldByName("ItemTypeID")->setAsInteger(leaves.at(i % leaves.size()));
        t.fieldByName("ItemDanWei")->setAsString(QStringLiteral("个"));
        t.post();
    }
    tx.commit();
    return c.size;
}

const generate::Registration items(QStringLiteral("items"), 40, &generateItems);

} // namespace
