#pragma once
#include <QString>

#include <optional>
#include <span>

namespace store {
class Database;
class Dataset;
} // namespace store

// The rules of one item row without any widget: what a new item starts with and what must hold
// before it is stored.
namespace inventory {

struct ItemCheckFailure
{
    QString message;
    QString field; // the field whose control takes the focus
};

// The editor's checks of `item` in order: number, name, sales account, the cost and stock
// accounts as a pair, then that every account given exists. The first that fails, or nothing.
// Throws store::Error.
std::optional<ItemCheckFailure> checkItem(store::Database &db, const store::Dataset &item);

// A new item's defaults: not suspended, and the company's default sales, cost and stock
// accounts where they are set (not 0). Throws store::Error.
void setNewItemDefaults(store::Database &db, store::Dataset &item);

// Every column of another table that names an item (ItemID); an item is not deleted while a
// row has it.
struct ItemUse
{
    const char *table;
    const char *reason;
};
std::span<const ItemUse> itemUses();
// The first use of item `itemId`, or nullptr. Throws store::Error.
const ItemUse *findItemUse(store::Database &db, qint64 itemId);
// "无法删除 '" number ": " name "'..." and the use's reason on a line of its own.
QString itemInUseText(const ItemUse &use, const QString &number, const QString &name);

// What the editor says when no item key can be had from the counter for a save.
QString itemKeyUnavailableText();

} // namespace inventory
