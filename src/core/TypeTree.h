#pragma once
#include "store/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace report {
class PreparedReport;
}
namespace store {
class Dataset;
}

// The type trees of items, customers, vendors and buyers as data: which table, key, parent and
// name field make the tree and which words its window uses; and the routines every list that
// shows such a tree filters with. Nothing here touches a widget.
namespace core {

// A column of another table that holds a type's key; a type is not deleted while a row has it.
struct TypeUse
{
    const char *table;
    const char *field;
    const char *reason; // the refusal's second line
};

struct TypeTreeKind
{
    const char *table; // ItemType
    const char *keyField; // ItemTypeID
    const char *parentField; // ItemTypeUpNO
    const char *nameField; // TypeName
    const char *nameIndex; // TypeName1
    bool topIsOwnKey; // a top-level type stores its own key as its parent (else null)
    const char *formName; // frmItemTypesTree
    const char *caption; // 商品类别
    int helpContext;
    const char *newName; // 新建分类
    const char *childSuffix; // " -> 子类名称"
    const char *helpItem; // 商品类别 帮助(&H)
    const char *helpText;
    std::span<const TypeUse> uses;
    std::span<const char *const> copiedFields; // copied with a subtree besides the name
    const char *reportTitle; // empty: the window prints nothing
    const char *reportSql;
    // The field of the rows a list shows beside the tree and filters by type (CustomerTypeID).
    const char *memberField = nullptr;
    // The refusal's second line for a type with types below it; null: they are deleted with it.
    const char *childrenReason = nullptr;
    // The tree's Delete key runs the delete command, checks and all; otherwise it asks a question
    // of its own and deletes the subtree row by row.
    bool deleteKeyRunsCommand = false;
};

// The tree as stored, read whole (type trees are small). A type hangs under the type its parent
// field names; it is at the top when that is its own key, null, or no type at all (and so is
// every type of a parent loop in stored data). Siblings are in name order, letter case ignored,
// then by key.
class TypeTree
{
public:
    struct Node
    {
        qint64 key = 0;
        QString name;
        int parent = -1; // index into nodes(); -1: top level
        std::vector<int> children;
    };

    static TypeTree load(store::Database &db, const TypeTreeKind &kind);
    // From rows of (key, parent or null, name), in any order.
    struct Row
    {
        qint64 key;
        std::optional<qint64> parent;
        QString name;
    };
    static TypeTree fromRows(std::vector<Row> rows);

    const std::vector<Node> &nodes() const { return nodes_; }
    const std::vector<int> &topLevel() const { return top_; }
    // The index of the node keyed `key`, -1 when there is none.
    int find(qint64 key) const;
    // True when `node` lies below `ancestor` (not when they are the same node).
    bool isBelow(qint64 node, qint64 ancestor) const;
    // `key` and the keys of every type below it, that type first; empty when there is none.
    QList<qint64> subtreeKeys(qint64 key) const;
    // The key a new type takes: the highest plus 1, 0 in an empty tree.
    qint64 nextKey() const;

private:
    std::vector<Node> nodes_;
    std::vector<int> top_;
};

// The names of every type below `key`: for each child in order, first the names below that
// child, then the child's own name.
QStringList CollectSubTypes(const TypeTree &tree, qint64 key);
// "TypeName='a' or TypeName='b'" over `nameField`, each quote inside a name doubled: the type
// rows bearing any of the names.
QString BuildTypeNameFilter(const QStringList &names, const QString &nameField);
// The rows whose `keyField` holds one of `keys`: "ItemTypeID<>null and ItemTypeID in (0, 3)". A
// row without a type is never taken for type 0, which is a type like any other; an empty list
// takes no row at all.
QString BuildTypeIDFilter(const QList<qint64> &keys, const QString &keyField);
// The cycle test of a parent change: true when the node of `newParent` lies below the node of
// `key`; false when either is missing or both are the same.
bool ParentIsDescendant(const TypeTree &tree, qint64 key, qint64 newParent);

// The descendant filter of a list beside the tree, by names first: the names of type `key` and
// of every type below it become the name filter of `typeRows` (a second table of the kind's
// types, switched to that filter and re-read), and the keys of the rows that pass are the
// result, so a type elsewhere bearing one of those names is taken too. Empty when there is no
// type `key`. Throws store::Error.
QList<qint64> typeBranchKeys(
    const TypeTreeKind &kind, const TypeTree &tree, qint64 key, store::Dataset &typeRows);
// The filter of the member rows (the kind's memberField) for those keys.
QString typeBranchFilter(
    const TypeTreeKind &kind, const TypeTree &tree, qint64 key, store::Dataset &typeRows);

// The first row elsewhere that names type `key`, or nullptr. Throws store::Error.
const TypeUse *findTypeUse(store::Database &db, const TypeTreeKind &kind, qint64 key);
// Whether a stored type names `key` as its parent (a top-level type naming itself does not).
// Throws store::Error.
bool hasChildTypes(store::Database &db, const TypeTreeKind &kind, qint64 key);
// "无法删除！'" name "'..." and the reason on a line of its own (none for an empty reason).
QString typeRefusalText(const char *reason, const QString &name);
QString typeInUseText(const TypeUse &use, const QString &name);

// Adds `key` and every type below it again under `target` (nothing: at the top level) as new
// rows with new keys, the same names and copied fields, in one transaction, and returns the key
// of the copy of `key`. The subtree is read before anything is written, so a copy under the
// type's own descendants ends. Throws store::Error.
qint64 copySubtree(
    store::Database &db, const TypeTreeKind &kind, qint64 key, std::optional<qint64> target);

// The printed list of the types: the kind's query on A4 with its title, the column "名称", one
// line per type, and the page number and print time at the foot.
std::shared_ptr<report::PreparedReport> prepareTypeList(
    const store::DatabasePtr &db, const TypeTreeKind &kind, const QDateTime &printTime = {});

} // namespace core
