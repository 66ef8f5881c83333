/*
 * Handles types stored as rows that name their parent by key, with the table and its fields
 * described by a TypeTreeKind. load() reads the rows into a tree whose nodes refer to each other
 * by index, and the searches, branch filters and copySubtree() work from that tree. The checks
 * before a deletion ask the database directly instead. A loaded tree is a snapshot, so it must be
 * loaded again after the table changes.
 */
#include "core/TypeTree.h"

#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "store/Dataset.h"
#include "store/Query.h"
#include "store/Sql.h"
#include "store/Transaction.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace core {

namespace {

    QString name(const char *utf8)
    {
        return QString::fromUtf8(utf8);
    }

} // namespace

TypeTree TypeTree::load(store::Database &db, const TypeTreeKind &kind)
{
    std::vector<Row> rows;
    store::Statement st = db.prepare(
        QStringLiteral("SELECT %1, %2, %3 FROM %4")
            .arg(store::sql::quote(name(kind.keyField)), store::sql::quote(name(kind.parentField)),
                store::sql::quote(name(kind.nameField)), store::sql::quote(name(kind.table))));
    while (st.step()) {
        // A row without a key could be neither found nor referred to. A null parent stays empty
        // and does not become 0, because 0 can be a real key: nextKey() gives it to the first
        // type.
        if (st.columnIsNull(0))
            continue;
        Row row { st.columnInt64(0), std::nullopt, st.column(2).toString() };
        if (!st.columnIsNull(1))
            row.parent = st.columnInt64(1);
        rows.push_back(std::move(row));
    }
    return fromRows(std::move(rows));
}

// Sorting comes first because node indexes follow it, and the links made at the end keep that
// order: siblings stand by name without regard to case, then by key.
TypeTree TypeTree::fromRows(std::vector<Row> rows)
{
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.key < b.key;
    });
    TypeTree tree;
    QHash<qint64, int> byKey;
    tree.nodes_.reserve(rows.size());
    for (const Row &row : rows) {
        // Of several rows with one key, the first in sorted order gives the node.
        if (byKey.contains(row.key))
            continue;
        byKey.insert(row.key, int(tree.nodes_.size()));
        tree.nodes_.push_back(Node { row.key, row.name, -1, {} });
    }
    // Needs a second pass, since a parent may sort after its child and byKey must hold all keys by
    // then. A parent that is absent, unknown or the row itself leaves the node at the top.
    for (const Row &row : rows) {
        const int self = byKey.value(row.key);
        if (row.parent && *row.parent != row.key && byKey.contains(*row.parent))
            tree.nodes_[self].parent = byKey.value(*row.parent);
    }
    // A parent loop in the stored rows would hang no node of it anywhere: its members go to the
    // top, as the tree view shows them.
    std::vector<int> inLoop;
    // Walks up from each node to see whether it meets itself. The step limit is for nodes that
    // hang below a loop without being in it: with A under B, B under A and C under A, the walk
    // from C never meets C and would not end. C keeps its place under A.
    for (int i = 0; i < int(tree.nodes_.size()); ++i) {
        int steps = 0;
        for (int p = tree.nodes_[i].parent; p >= 0 && steps <= int(tree.nodes_.size());
             p = tree.nodes_[p].parent, ++steps) {
            if (p == i) {
                inLoop.push_back(i);
                break;
            }
        }
    }
    // Cut only after all members are known. Cutting A at once would open the loop, and B would no
    // longer be recognised as part of it.
    for (int i : inLoop)
        tree.nodes_[i].parent = -1;
    for (int i = 0; i < int(tree.nodes_.size()); ++i) {
        const int p = tree.nodes_[i].parent;
        (p < 0 ? tree.top_ : tree.nodes_[p].children).push_back(i);
    }
    return tree;
}

int TypeTree::find(qint64 key) const
{
    for (int i = 0; i < int(nodes_.size()); ++i) {
        if (nodes_[i].key == key)
            return i;
    }
    return -1;
}

// Gives false for an unknown key and for a node compared with itself. The walk up ends because
// fromRows() leaves no parent loops.
bool TypeTree::isBelow(qint64 node, qint64 ancestor) const
{
    const int n = find(node);
    const int a = find(ancestor);
    if (n < 0 || a < 0 || n == a)
        return false;
    for (int p = nodes_[n].parent; p >= 0; p = nodes_[p].parent) {
        if (p == a)
            return true;
    }
    return false;
}

// Lists the type itself, then each child followed by its own branch. Children are pushed in
// reverse so that the first is popped first: if 1 has children 2 and 3, and 2 has child 4, the
// result is 1, 2, 4, 3. An unknown key gives an empty list.
QList<qint64> TypeTree::subtreeKeys(qint64 key) const
{
    QList<qint64> keys;
    const int start = find(key);
    if (start < 0)
        return keys;
    std::vector<int> pending { start };
    while (!pending.empty()) {
        const int n = pending.back();
        pending.pop_back();
        keys.append(nodes_[n].key);
        const auto &children = nodes_[n].children;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return keys;
}

qint64 TypeTree::nextKey() const
{
    if (nodes_.empty())
        return 0;
    // Starts from a real key and not from 0, so a table with only negative keys works too: -5 and
    // -3 give -2.
    qint64 highest = nodes_.front().key;
    for (const Node &n : nodes_)
        highest = std::max(highest, n.key);
    return highest + 1;
}

// Gives the names below the type without its own, each child after its descendants. In a tree
// where 1 has children 2 and 3, and 2 has child 4, the order is 4, 2, 3.
QStringList CollectSubTypes(const TypeTree &tree, qint64 key)
{
    QStringList names;
    const int start = tree.find(key);
    if (start < 0)
        return names;
    const std::function<void(int)> collect = [&](int node) {
        for (int child : tree.nodes()[node].children) {
            collect(child);
            names.append(tree.nodes()[child].name);
        }
    };
    collect(start);
    return names;
}

QString BuildTypeNameFilter(const QStringList &names, const QString &nameField)
{
    QStringList terms;
    // Takes each name by value because replace() changes it in place. Quotes are doubled to stay
    // inside the literal: A and O'B on field F give F='A' or F='O''B'.
    for (QString n : names)
        terms << nameField + QStringLiteral("='")
                + n.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return terms.join(QStringLiteral(" or "));
}

QString BuildTypeIDFilter(const QList<qint64> &keys, const QString &keyField)
{
    // No keys must match no rows. The field cannot be null and not null at once, whereas an empty
    // filter text would not restrict anything.
    if (keys.isEmpty())
        return keyField + QStringLiteral("=null and ") + keyField + QStringLiteral("<>null");
    QStringList values;
    for (qint64 key : keys)
        values << QString::number(key);
    return keyField + QStringLiteral("<>null and ") + keyField + QStringLiteral(" in (")
        + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The new parent goes in as the node and the moved type as the ancestor. Choosing the type as its
// own parent gives false here, so a caller has to test that separately.
bool ParentIsDescendant(const TypeTree &tree, qint64 key, qint64 newParent)
{
    return tree.isBelow(newParent, key);
}

// Matches by name, so a type elsewhere in typeRows that shares a name with one in the branch gives
// its key too. On return typeRows is still filtered and stands at its end; for an unknown key it
// is not touched.
QList<qint64> typeBranchKeys(
    const TypeTreeKind &kind, const TypeTree &tree, qint64 key, store::Dataset &typeRows)
{
    QList<qint64> keys;
    const int node = tree.find(key);
    if (node < 0)
        return keys;
    QStringList names { tree.nodes()[node].name };
    names += CollectSubTypes(tree, key);
    // A name repeated in the branch would only lengthen the filter.
    names.removeDuplicates();
    typeRows.setFilter(BuildTypeNameFilter(names, name(kind.nameField)));
    typeRows.setFiltered(true);
    typeRows.refresh();
    store::Field *keyField = typeRows.fieldByName(name(kind.keyField));
    for (typeRows.first(); !typeRows.eof(); typeRows.next()) {
        if (!keyField->isNull())
            keys << keyField->asLargeInt();
    }
    return keys;
}

QString typeBranchFilter(
    const TypeTreeKind &kind, const TypeTree &tree, qint64 key, store::Dataset &typeRows)
{
    return BuildTypeIDFilter(typeBranchKeys(kind, tree, key, typeRows), name(kind.memberField));
}

// Returns the first use in the kind's order that has a row with this key. The pointer leads into
// kind.uses and is valid only as long as that list.
const TypeUse *findTypeUse(store::Database &db, const TypeTreeKind &kind, qint64 key)
{
    for (const TypeUse &use : kind.uses) {
        // Names from the kind's description, never from input.
        store::Statement st = db.prepare(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                .arg(store::sql::quote(name(use.table)), store::sql::quote(name(use.field))));
        st.bind(1, key);
        if (st.step())
            return &use;
    }
    return nullptr;
}

// The second condition leaves out a type stored as its own parent, which would otherwise count as
// its own child.
bool hasChildTypes(store::Database &db, const TypeTreeKind &kind, qint64 key)
{
    // Names from the kind's description, never from input.
    store::Statement st = db.prepare(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 <> ? LIMIT 1")
            .arg(store::sql::quote(name(kind.table)), store::sql::quote(name(kind.parentField)),
                store::sql::quote(name(kind.keyField))));
    st.bind(1, key);
    st.bind(2, key);
    return st.step();
}

QString typeRefusalText(const char *reason, const QString &typeName)
{
    // A kind whose refusal gives no reason ends at the dots.
    if (!reason || !*reason)
        return QStringLiteral("无法删除！'") + typeName + QStringLiteral("'...");
    return QStringLiteral("无法删除！'") + typeName + QStringLiteral("'...\r") + name(reason);
}

QString typeInUseText(const TypeUse &use, const QString &typeName)
{
    return typeRefusalText(use.reason, typeName);
}

qint64 copySubtree(
    store::Database &db, const TypeTreeKind &kind, qint64 key, std::optional<qint64> target)
{
    // Opened before the tree is loaded, so that reading the highest key and inserting the copies
    // belong to one transaction.
    store::Transaction tx(db);
    const TypeTree tree = TypeTree::load(db, kind);
    const int start = tree.find(key);
    if (start < 0)
        return -1;
    QStringList fields { name(kind.nameField) };
    for (const char *f : kind.copiedFields)
        fields << name(f);
    QStringList quoted;
    for (const QString &f : fields)
        quoted << store::sql::quote(f);
    const QString table = store::sql::quote(name(kind.table));
    const QString keyColumn = store::sql::quote(name(kind.keyField));
    const QString parentColumn = store::sql::quote(name(kind.parentField));

    qint64 next = tree.nextKey();
    QHash<int, qint64> copies; // node index -> key of its copy
    std::vector<int> order; // parents before children
    order.push_back(start);
    // The list grows while it is walked, so it goes by index: push_back() may move the elements
    // and would invalidate an iterator.
    for (size_t i = 0; i < order.size(); ++i) {
        for (int child : tree.nodes()[order[i]].children)
            order.push_back(child);
    }
    for (int node : order) {
        // Parents come first in the order, so the new key of a node's parent is already in copies.
        // With 9 as the highest key, copying 4 and its child 6 gives 10 and 11, and 11 gets 10 as
        // its parent.
        const qint64 copy = next++;
        copies.insert(node, copy);
        // Stays null, which stores the copy as a top type, when there is no target and the kind
        // does not mark top types by their own key.
        QVariant parent;
        if (node != start)
            parent = copies.value(tree.nodes()[node].parent);
        else if (target)
            parent = *target;
        else if (kind.topIsOwnKey)
            parent = copy;
        // The same column list serves the insert and the select, so each value lands in its own
        // column. The values are copied inside the database from the row with the old key.
        db.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT ?, ?, %4 FROM %1 WHERE %2 = ?")
                    .arg(table, keyColumn, parentColumn, quoted.join(QStringLiteral(", "))),
            { copy, parent, tree.nodes()[node].key });
    }
    tx.commit();
    return copies.value(start);
}

std::shared_ptr<report::PreparedReport> prepareTypeList(
    const store::DatabasePtr &db, const TypeTreeKind &kind, const QDateTime &printTime)
{
    const report::ListColumn columns[] = { { "名称", kind.nameField, 0, 400 } };
    store::Query query(db);
    query.setObjectName(QStringLiteral("qry") + QLatin1String(kind.table));
    query.setSql(QString::fromUtf8(kind.reportSql));
    query.open();
    report::DatasetSource rows(query);
    report::Report printed;
    if (printTime.isValid())
        printed.setPrintTime(printTime);
    printed.setSource(&rows);
    report::addStandardListFrame(printed, QString::fromUtf8(kind.reportTitle), columns);
    report::addListDetail(printed, columns);
    // Has to run before the return, because the report reads from rows and query, which are
    // locals. Only the finished pages leave the function.
    printed.prepare();
    return printed.pages();
}

} // namespace core
