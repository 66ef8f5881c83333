/*
 * Holds the rules of an item row at three moments: the defaults it starts with, the checks before
 * it is stored, and the search for rows that forbid its deletion. It keeps no state; the database
 * and dataset come from the caller, and findings go back as values with a Chinese text to show.
 * The checks and the defaults work on the same three account fields and agree that only null means
 * unset.
 */
#include "inventory/ItemRecord.h"

#include "store/Database.h"
#include "store/Dataset.h"
#include "store/Field.h"

namespace inventory {

namespace {

    // An account key is set when it is not null; 0 is the key of an account like any other.
    bool isSet(const store::Field &field)
    {
        return !field.isNull();
    }

    bool accountExists(store::Database &db, qint64 id)
    {
        store::Statement st
            = db.prepare(QStringLiteral("SELECT 1 FROM GLAccnt WHERE GLAccountID = ? LIMIT 1"));
        st.bind(1, id);
        return st.step();
    }

    // Document lines, stock and history all name the item: deleting it would leave them
    // pointing at nothing.
    constexpr ItemUse uses[] = {
        { "ARInvDet", "该商品单据已存在!" },
        { "ARInvDetPAY", "该商品现款销售单据已存在!" },
        { "ARInvDetPOS", "该商品零售单据已存在!" },
        { "ARInvDetPOSPAY", "该商品POS单据已存在!" },
        { "IRecDet", "该商品入库单已存在!" },
        { "UnIRecDet", "该商品进货退货单已存在!" },
        { "IAdjDet", "该商品库存盘点已存在!" },
        { "IHist", "该商品历史纪录已存在!" },
        { "IBalance", "该商品库存已存在!" },
        { "CIBalance", "该商品客户库存已存在!" },
        { "CIRecDet", "该商品客户入库单已存在!" },
        { "CIAdjDet", "该商品客户库存盘点已存在!" },
        { "CARInvDet", "该商品客户销售单据已存在!" },
        { "UnARInvDet", "该商品退货单据已存在!" },
        { "UnARExInvDet", "该商品换货单据已存在!" },
    };

} // namespace

std::span<const ItemUse> itemUses()
{
    // The span views a constant static array, so it and the pointers findItemUse returns stay
    // valid for the whole run.
    return uses;
}

const ItemUse *findItemUse(store::Database &db, qint64 itemId)
{
    // The order of the list decides the reason reported: an item found in both ARInvDet and IHist
    // is refused for ARInvDet. An unused item costs one lookup in each table.
    for (const ItemUse &use : uses) {
        // Table names from the list above, never from input.
        store::Statement st = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE ItemID = ? LIMIT 1")
                                             .arg(QLatin1String(use.table)));
        st.bind(1, itemId);
        if (st.step())
            return &use;
    }
    return nullptr;
}

QString itemInUseText(const ItemUse &use, const QString &number, const QString &name)
{
    return QStringLiteral("无法删除 '") + number + QStringLiteral(": ") + name
        + QStringLiteral("'...\r") + QString::fromUtf8(use.reason);
}

std::optional<ItemCheckFailure> checkItem(store::Database &db, const store::Dataset &item)
{
    const auto field = [&](const char *name) { return item.fieldByName(QLatin1String(name)); };
    const auto fail = [](const char *message, const char *name) {
        return ItemCheckFailure { QString::fromUtf8(message), QLatin1String(name) };
    };
    if (field("ItemNo")->asString().isEmpty())
        return fail("字段 '商品编号' 必须输入数值！", "ItemNo");
    if (field("ItemDescription")->asString().isEmpty())
        return fail("字段 '商品名称' 必须输入数值！", "ItemDescription");
    const store::Field &sales = *field("SalesGLAccountID");
    const store::Field &cogs = *field("COGSGLAccountID");
    const store::Field &stock = *field("InventoryGLAccountID");
    if (!isSet(sales))
        return fail("字段 '销售额科目' 必须输入数值！", "SalesGLAccountID");
    // Cost and stock accounts come both or not at all; the failure names the missing half, so the
    // focus goes where input is needed.
    if (isSet(stock) && !isSet(cogs))
        return fail("字段 '销货成本科目' 必须输入数值如果'库存科目' 已输入", "COGSGLAccountID");
    if (isSet(cogs) && !isSet(stock))
        return fail(
            "字段 '存货科目' 必须输入数值如果'售出商品成本科目' 已输入", "InventoryGLAccountID");
    // Sales is known to be set by now; cost and stock may both be null and are then skipped.
    for (const store::Field *account : { &sales, &cogs, &stock }) {
        if (isSet(*account) && !accountExists(db, account->asLargeInt()))
            return ItemCheckFailure { QStringLiteral("科目不存在!"), account->name() };
    }
    return std::nullopt;
}

void setNewItemDefaults(store::Database &db, store::Dataset &item)
{
    item.fieldByName(QStringLiteral("Suspended"))->setAsBool(false);
    store::Statement st = db.prepare(
        QStringLiteral("SELECT DfltSalesGLAccountID, DfltCOGSGLAccountID, DfltInventoryGLAccountID"
                       " FROM Company LIMIT 1"));
    if (!st.step())
        return;
    // Entry i must match column i of the SELECT above, so both lists change together.
    const char *fields[] = { "SalesGLAccountID", "COGSGLAccountID", "InventoryGLAccountID" };
    for (int i = 0; i < 3; ++i) {
        // Only a null default is skipped; a default of 0 is copied, since isSet takes 0 as an
        // account key.
        if (!st.columnIsNull(i))
            item.fieldByName(QLatin1String(fields[i]))->setAsInteger(st.columnInt64(i));
    }
}

QString itemKeyUnavailableText()
{
    return QStringLiteral("商品计数器正被其他用户使用，无法取得商品内部编号，请稍后再保存。");
}

} // namespace inventory
