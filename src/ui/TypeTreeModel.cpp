/*
 * Shows a table whose rows name their parent by key as a tree of one column, and writes changes of
 * the tree back to the dataset. rebuild() reads the rows into nodes, indexes them by key and links
 * them; the item-model methods then answer from the nodes without reading rows. Moves and
 * additions are posted to the dataset first and made in the nodes afterwards, while a removal ends
 * in a rebuild. During its own writes busy_ is above zero, which keeps a dataset reset from
 * rebuilding the nodes in use. Model indexes carry plain node pointers, so nodes may be freed only
 * inside a model reset.
 */
#include "ui/TypeTreeModel.h"

#include "store/Error.h"
#include "ui/Errors.h"

#include <QMimeData>

#include <algorithm>
#include <optional>

namespace ui {

namespace {
    // Keeps a counter raised while a scope runs, and lowers it again when an exception leaves the
    // scope. Being a count and not a flag, it can nest: an inner scope ending takes 2 to 1, and
    // resets are still ignored.
    struct Busy
    {
        explicit Busy(int &count)
            : count_(count)
        {
            ++count_;
        }
        ~Busy() { --count_; }
        // A copy would lower the count a second time without having raised it.
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;
        int &count_;
    };

    // Called from catch blocks, where the step that failed may have come before or after the
    // dataset entered editing; outside Edit and Insert there is nothing to cancel.
    void cancelEditing(store::Dataset *ds)
    {
        if (ds->state() == store::DatasetState::Edit || ds->state() == store::DatasetState::Insert)
            ds->cancel();
    }
} // namespace

TypeTreeModel::TypeTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{ }

TypeTreeModel::~TypeTreeModel() = default;

// A null key and an empty text both give the empty string, so the index does not tell them apart.
QString TypeTreeModel::keyText(const QVariant &stored)
{
    return stored.isNull() ? QString() : stored.toString();
}

namespace {
    // The key as a whole number when its text is one, written as a number writes it.
    std::optional<qint64> wholeNumber(const QVariant &key)
    {
        if (key.isNull())
            return std::nullopt;
        switch (key.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
            return key.toLongLong();
        default:
            break;
        }
        const QString text = key.toString();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        // Only the plain spelling counts as a number: "12" becomes 12, while "012" and "+12" stay
        // texts. Otherwise keys that differ as texts would meet under one number.
        if (ok && QString::number(n) == text)
            return n;
        return std::nullopt;
    }
} // namespace

// The integer 12 and the text "12" find the same node, since both pass through wholeNumber(). The
// result is null when no node has the key.
TypeTreeModel::Node *TypeTreeModel::KeyIndex::find(const QVariant &key) const
{
    if (const std::optional<qint64> n = wholeNumber(key))
        return findNumber(*n);
    return texts_.value(keyText(key));
}

TypeTreeModel::Node *TypeTreeModel::KeyIndex::findNumber(qint64 n) const
{
    // The difference is taken unsigned, so keys far apart cannot overflow it. With first_ 100 and
    // 50 slots, key 149 is slot 49 and key 150 is looked up in the hash. An empty slot gives null
    // without a look into the hash, because addNumber() keeps numbers of the run's span out of it.
    if (n >= first_ && quint64(n) - quint64(first_) < run_.size())
        return run_[size_t(quint64(n) - quint64(first_))];
    return numbers_.value(n);
}

void TypeTreeModel::KeyIndex::addNumber(qint64 n, Node *node)
{
    if (n >= first_ && quint64(n) - quint64(first_) < run_.size()) {
        Node *&at = run_[size_t(quint64(n) - quint64(first_))];
        // The first node with a key keeps it. A later row repeating the key still gets a node in
        // the tree, but find() does not lead to it.
        if (!at)
            at = node;
        return;
    }
    // The key just after the run (the next key a counter gives) lengthens it.
    if (!run_.empty() && n > first_ && quint64(n) - quint64(first_) == run_.size()
        && !numbers_.contains(n)) {
        // The hash must not hold the number already: find() looks into the run first, so the node
        // added here would hide the earlier one.
        run_.push_back(node);
        return;
    }
    Node *&at = numbers_[n];
    if (!at)
        at = node;
}

void TypeTreeModel::KeyIndex::add(const QVariant &key, Node *node)
{
    if (const std::optional<qint64> n = wholeNumber(key)) {
        addNumber(*n, node);
        return;
    }
    Node *&at = texts_[keyText(key)];
    if (!at)
        at = node;
}

// Builds the index anew from pointers into `nodes`, so the vector must have its final size and
// must not move its elements while the index is in use.
void TypeTreeModel::KeyIndex::assign(std::vector<Node> &nodes)
{
    clear();
    // The keys' span first; the second pass reads each key again rather than keeping it.
    qint64 low = 0;
    qint64 high = -1;
    size_t count = 0;
    for (const Node &node : nodes) {
        if (const std::optional<qint64> n = wholeNumber(node.key)) {
            low = count == 0 ? *n : std::min(low, *n);
            high = count == 0 ? *n : std::max(high, *n);
            ++count;
        }
    }
    // A run at most about twice as long as its keys are many; keys far apart go to the hash.
    if (count > 0 && quint64(high) - quint64(low) < quint64(2 * count + 64)) {
        // 200 keys between 1001 and 1300 span 299, less than 464, and get a run of 300 slots with
        // gaps. The two keys 1 and 1000000 span 999999, not less than 68, and go to the hash. The
        // test also bounds the length computed below.
        first_ = low;
        run_.assign(size_t(high - low + 1), nullptr);
    } else {
        numbers_.reserve(qsizetype(count));
    }
    // Goes in row order, which decides which of several rows with the same key is found.
    for (Node &node : nodes)
        add(node.key, &node);
}

void TypeTreeModel::KeyIndex::clear()
{
    run_.clear();
    first_ = 0;
    numbers_.clear();
    texts_.clear();
}

// The largest key that reads as a number, or -1 when there is none above that.
qint64 TypeTreeModel::KeyIndex::maxNumber() const
{
    qint64 max = -1;
    // Slots may be empty, so the run is searched from its end; the first filled one holds its
    // largest key.
    for (size_t i = run_.size(); i > 0; --i) {
        if (run_[i - 1]) {
            max = std::max(max, first_ + qint64(i - 1));
            break;
        }
    }
    for (auto it = numbers_.constBegin(); it != numbers_.constEnd(); ++it)
        max = std::max(max, it.key());
    // Texts kept as such can still read as numbers: "007" counts as 7 here.
    for (auto it = texts_.constBegin(); it != texts_.constEnd(); ++it) {
        bool ok = false;
        const qint64 k = it.key().toLongLong(&ok);
        if (ok)
            max = std::max(max, k);
    }
    return max;
}

store::Dataset *TypeTreeModel::dataset() const
{
    return source_ ? source_->dataset() : nullptr;
}

void TypeTreeModel::setDataSource(DataSource *source)
{
    source_ = source;
    connectSource();
    rebuild();
}

// May be called before or after setDataSource(): each of them rebuilds, and the tree stays empty
// until the source is active and all three fields are found.
void TypeTreeModel::setFields(
    const QString &keyField, const QString &parentField, const QString &nameField)
{
    keyField_ = keyField;
    parentField_ = parentField;
    nameField_ = nameField;
    rebuild();
}

int TypeTreeModel::nameWidth() const
{
    const store::Field *f = fieldNamed(nameField_);
    return f && f->type() == store::FieldType::Text ? f->size() : 0;
}

void TypeTreeModel::connectSource()
{
    // Drops the connections to the previous source, whose signals would otherwise go on rebuilding
    // this tree.
    disconnectAll(connections_);
    if (!source_)
        return;
    DataSource *s = source_;
    // The tree's own writes keep its shape (a new node stays last among its siblings); anything
    // else that resets the rows builds it again.
    connections_ << connect(s, &DataSource::dataReset, this, [this] {
        if (busy_ == 0)
            rebuild();
    });
    connections_ << connect(
        s, &DataSource::currentChanged, this, [this] { emit currentNodeChanged(currentIndex()); });
    connections_ << connect(s, &DataSource::fieldChanged, this, [this](store::Field *f) {
        if (f != fieldNamed(nameField_))
            return;
        // While a record is being inserted currentIndex() is invalid, so the name that add() sets
        // changes no node here.
        const QModelIndex at = currentIndex();
        if (Node *n = nodeOf(at)) {
            n->name = f->asString();
            emit dataChanged(at, at);
        }
    });
}

// Null while the source is missing or inactive or the name is empty; the other methods use this as
// their test for a table to work on.
store::Field *TypeTreeModel::fieldNamed(const QString &name) const
{
    store::Dataset *ds = source_ && source_->isActive() ? source_->dataset() : nullptr;
    return ds && !name.isEmpty() ? ds->findField(name) : nullptr;
}

// The child lists and the index hold plain pointers into the two node stores, so all four are
// emptied together. Indexes held by views become stale as well, hence the model reset around each
// call.
void TypeTreeModel::clearNodes()
{
    root_.children.clear();
    byKey_.clear();
    nodesAdded_.clear();
    nodesBuilt_.clear();
}

void TypeTreeModel::rebuild()
{
    beginResetModel();
    clearNodes();
    const store::Field *key = fieldNamed(keyField_);
    const store::Field *up = fieldNamed(parentField_);
    const store::Field *name = fieldNamed(nameField_);
    try {
        if (key && up && name)
            build(key, up, name);
    } catch (...) {
        // A tree that cannot be read shows empty rather than half built.
        clearNodes();
    }
    endResetModel();
    // Sent after the reset has ended, so that a receiver can use the index with the finished tree.
    emit currentNodeChanged(currentIndex());
}

void TypeTreeModel::build(const store::Field *key, const store::Field *up, const store::Field *name)
{
    // The rows first, each node in the block with the key its parent field names beside it;
    // the nodes are linked once the block is whole and stays where it is.
    std::vector<Node> &nodes = nodesBuilt_;
    // The parent keys by row: a whole number as such (a chart's parents are), any other key
    // aside; a row whose parent field names nothing has none.
    enum class ParentKey : quint8 { None, Number, Other };
    std::vector<ParentKey> parentKinds;
    std::vector<qint64> parentNumbers;
    QHash<qsizetype, QVariant> otherParents;
    // The vectors grow in step, so entry i of each belongs to nodes[i]; the zeros only fill the
    // place. An integer parent of 0 is a real key to look up, not a sign for the top level.
    const RowSink add = [&](QVariant k, QVariant parentKey, QString text) {
        Node &node = nodes.emplace_back();
        node.key = std::move(k);
        node.name = std::move(text);
        const bool number
            = parentKey.typeId() == QMetaType::LongLong || parentKey.typeId() == QMetaType::Int;
        if (parentKey.isNull() || (!number && keyText(parentKey).isEmpty())) {
            parentKinds.push_back(ParentKey::None);
            parentNumbers.push_back(0);
        } else if (number) {
            parentKinds.push_back(ParentKey::Number);
            parentNumbers.push_back(parentKey.toLongLong());
        } else {
            parentKinds.push_back(ParentKey::Other);
            parentNumbers.push_back(0);
            otherParents.insert(qsizetype(nodes.size() - 1), std::move(parentKey));
        }
    };
    const auto reserve = [&](int rows) {
        nodes.reserve(size_t(rows));
        parentKinds.reserve(size_t(rows));
        parentNumbers.reserve(size_t(rows));
    };
    const auto forget = [&] {
        nodes.clear();
        parentKinds.clear();
        parentNumbers.clear();
        otherParents.clear();
    };
    store::Dataset *ds = dataset();
    const bool browsing = ds->state() == store::DatasetState::Browse;
    if (browsing && rowReader_)
        reserve(ds->recordCount());
    // The reader may have handed over some rows before returning false; forget() drops them, or
    // they would appear twice.
    const bool read = browsing && rowReader_ && rowReader_(add);
    if (!read) {
        forget();
        // Every row in turn, in long blocks: a chart of many thousand rows costs a few reads
        // rather than one per screenful. The dataset's own block size is back afterwards.
        struct BlockSize
        {
            store::Dataset *ds;
            int kept;
            ~BlockSize() { ds->setBlockSize(kept); }
        } block { ds, ds->blockSize() };
        constexpr int readingBlock = 4096;
        const int rows = ds->recordCount();
        // Never smaller than the size in force: starting from 100, a table of 10000 rows is read
        // in blocks of 4096, one of 300 rows in a block of 300, and one of 50 rows keeps 100.
        ds->setBlockSize(std::max(block.kept, std::min(rows, readingBlock)));
        reserve(rows);
        const std::function<void()> readRow
            = [&] { add(key->storedValue(), up->storedValue(), name->asString()); };
        // Record numbers start at 1. The first row that cannot be reached ends the reading, and
        // the rows read so far make the tree.
        for (int recNo = 1; recNo <= rows; ++recNo) {
            if (!ds->withRow(recNo, readRow))
                break;
        }
    }
    // From here on `nodes` must not grow: the index, the parent links, the child lists and later
    // the model indexes all point into it.
    byKey_.assign(nodes);
    const int n = int(nodes.size());
    std::vector<int> parentOf(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const Node *p = nullptr;
        if (parentKinds[i] == ParentKey::Number)
            p = byKey_.find(QVariant(parentNumbers[i]));
        else if (parentKinds[i] == ParentKey::Other)
            p = byKey_.find(otherParents.value(i));
        // A row naming itself as parent keeps -1 and so goes to the top level, as does a row whose
        // parent key no row has.
        if (p && p != &nodes[i])
            parentOf[i] = int(p - nodes.data());
    }
    parentKinds = {};
    parentNumbers = {};
    otherParents.clear();
    // A loop of parents in the stored rows would hang its rows nowhere: the first of them met
    // goes to the top level.
    for (int i = 0; i < n; ++i) {
        int steps = 0;
        // Walks up from row i and cuts its link if the walk comes back to it. With 0 under 1 and 1
        // under 0, row 0 goes to the top and row 1 stays below it. The bound on steps ends a walk
        // that runs into a loop not containing i; that loop is cut when one of its own rows has
        // its turn.
        for (int j = parentOf[i]; j >= 0 && steps <= n; j = parentOf[j], ++steps) {
            if (j == i) {
                parentOf[i] = -1;
                break;
            }
        }
    }
    // Each children list is made at its full length at once.
    std::vector<int> childCount(static_cast<size_t>(n), 0);
    int topCount = 0;
    for (int i = 0; i < n; ++i)
        ++(parentOf[i] < 0 ? topCount : childCount[parentOf[i]]);
    root_.children.reserve(size_t(topCount));
    for (int i = 0; i < n; ++i) {
        if (childCount[i] > 0)
            nodes[i].children.reserve(size_t(childCount[i]));
    }
    // Siblings keep the order in which their rows were read, and each node's row is its place in
    // the parent's list.
    for (int i = 0; i < n; ++i) {
        Node *p = parentOf[i] < 0 ? &root_ : &nodes[parentOf[i]];
        nodes[i].parent = p;
        nodes[i].row = int(p->children.size());
        p->children.push_back(&nodes[i]);
    }
}

TypeTreeModel::Node *TypeTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

// The stored row is tried first and searched for only when it does not match the list; -1 means
// the parent does not list the node. The node must have a parent, so root_ may not be passed.
int TypeTreeModel::rowOf(const Node *node) const
{
    const auto &siblings = node->parent->children;
    if (node->row >= 0 && size_t(node->row) < siblings.size() && siblings[node->row] == node)
        return node->row;
    const auto at = std::find(siblings.begin(), siblings.end(), node);
    return at == siblings.end() ? -1 : int(at - siblings.begin());
}

// root_ is never shown: it stands for the invalid index, which is how an item model names the
// parent of its top level.
QModelIndex TypeTreeModel::indexOf(const Node *node) const
{
    if (!node || node == &root_)
        return {};
    return createIndex(rowOf(node), 0, const_cast<Node *>(node));
}

QModelIndex TypeTreeModel::indexOfKey(const QVariant &key) const
{
    return indexOf(byKey_.find(key));
}

QVariant TypeTreeModel::keyOf(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->key : QVariant();
}

QString TypeTreeModel::nameOf(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->name : QString();
}

// A node does not count as below itself, and an invalid index on either side gives false.
bool TypeTreeModel::isBelow(const QModelIndex &node, const QModelIndex &ancestor) const
{
    const Node *n = nodeOf(node);
    const Node *a = nodeOf(ancestor);
    if (!n || !a)
        return false;
    for (const Node *p = n->parent; p && p != &root_; p = p->parent) {
        if (p == a)
            return true;
    }
    return false;
}

qint64 TypeTreeModel::maxKey() const
{
    return byKey_.maxNumber();
}

QModelIndex TypeTreeModel::currentIndex() const
{
    const store::Field *key = fieldNamed(keyField_);
    store::Dataset *ds = dataset();
    // A record still being inserted has no node yet. A key field that was found implies a dataset,
    // so `ds` needs no test of its own.
    if (!key || ds->state() == store::DatasetState::Insert || ds->isEmpty())
        return {};
    return indexOfKey(key->storedValue());
}

// The caller goes on to edit the current record, so a node whose row can no longer be found must
// stop it here; the change would otherwise fall on another record.
void TypeTreeModel::locateOrThrow(const Node *node)
{
    store::Dataset *ds = dataset();
    if (!ds || !ds->locate(keyField_, { node->key }))
        throw store::Error(store::code::recordChanged, QStringLiteral("记录已被另一用户删除"));
}

bool TypeTreeModel::locate(const QModelIndex &node)
{
    const Node *n = nodeOf(node);
    store::Dataset *ds = source_ && source_->isActive() ? dataset() : nullptr;
    if (!n || !ds)
        return false;
    // A reset during the search must not rebuild the tree, which would free `n` while it is in
    // use.
    Busy busy(busy_);
    return ds->locate(keyField_, { n->key });
}

void TypeTreeModel::rename(const QModelIndex &node, const QString &name)
{
    Node *n = nodeOf(node);
    if (!n || !fieldNamed(nameField_))
        return;
    Busy busy(busy_);
    locateOrThrow(n);
    store::Dataset *ds = dataset();
    ds->edit();
    try {
        store::Field *field = fieldNamed(nameField_);
        field->setAsString(name);
        ds->post();
        // Read back after the post, so that the node shows the name as the field now gives it,
        // even where that differs from the text passed in.
        n->name = field->asString();
    } catch (...) {
        cancelEditing(ds);
        throw;
    }
    emit dataChanged(node, node);
}

// Writes the top level in the form top_ asks for: node 7 gets 7 as its own parent under OwnKey,
// and an empty field otherwise. build() reads both as top level.
void TypeTreeModel::setParentField(const Node *node, const Node *newParent)
{
    store::Field *up = fieldNamed(parentField_);
    if (newParent != &root_)
        up->setValue(newParent->key);
    else if (top_ == TopParent::OwnKey)
        up->setValue(node->key);
    else
        up->clear();
}

void TypeTreeModel::move(const QModelIndex &node, const QModelIndex &newParent)
{
    Node *n = nodeOf(node);
    Node *p = newParent.isValid() ? nodeOf(newParent) : &root_;
    // A drop on the node itself or on its present parent changes nothing and writes nothing.
    if (!n || !p || p == n || p == n->parent || !fieldNamed(parentField_))
        return;
    // A null key stands for the top level. No result is looked at, so the check can stop the move
    // only by throwing.
    if (moveCheck_)
        moveCheck_(n->key, p == &root_ ? QVariant() : p->key);
    // Whatever the check says, a node never goes under itself.
    for (const Node *a = p; a && a != &root_; a = a->parent) {
        if (a == n)
            throw Abort();
    }
    {
        Busy busy(busy_);
        locateOrThrow(n);
        store::Dataset *ds = dataset();
        ds->edit();
        try {
            setParentField(n, p);
            ds->post();
        } catch (...) {
            cancelEditing(ds);
            throw;
        }
    }
    Node *from = n->parent;
    // Row and target are taken while the lists are still as the views know them. beginMoveRows()
    // refuses a move into the node's own branch, and its result is not tested; the checks above
    // rule that case out.
    const int row = rowOf(n);
    const QModelIndex target = indexOf(p);
    beginMoveRows(indexOf(from), row, row, target, int(p->children.size()));
    from->children.erase(from->children.begin() + row);
    // The siblings after the gap move up by one: when row 2 of five leaves, rows 3 and 4 become 2
    // and 3.
    for (size_t i = size_t(row); i < from->children.size(); ++i)
        from->children[i]->row = int(i);
    n->parent = p;
    n->row = int(p->children.size());
    p->children.push_back(n);
    endMoveRows();
}

QModelIndex TypeTreeModel::add(const QModelIndex &parent, const QString &name)
{
    Node *p = parent.isValid() ? nodeOf(parent) : &root_;
    store::Field *key = fieldNamed(keyField_);
    store::Field *up = fieldNamed(parentField_);
    store::Field *text = fieldNamed(nameField_);
    if (!p || !key || !up || !text)
        return {};
    auto node = std::make_unique<Node>();
    {
        Busy busy(busy_);
        store::Dataset *ds = dataset();
        ds->append();
        try {
            text->setAsString(name);
            // Under OwnKey a top-level row names itself, which works only if append() has already
            // given it a key. Without one the parent field is left as append() made it.
            if (p != &root_)
                up->setValue(p->key);
            else if (top_ == TopParent::OwnKey && !key->isNull())
                up->setValue(key->storedValue());
            ds->post();
        } catch (...) {
            cancelEditing(ds);
            throw;
        }
        // Taken after the post, so that key and name are those of the stored record.
        node->key = key->storedValue();
        node->name = text->asString();
    }
    node->parent = p;
    Node *added = node.get();
    const int row = int(p->children.size());
    added->row = row;
    beginInsertRows(indexOf(p), row, row);
    // Nodes added later are held one by one, because growing nodesBuilt_ could move the nodes that
    // others point to. `added` stays valid when this vector grows, as it moves only the owning
    // pointers.
    nodesAdded_.push_back(std::move(node));
    p->children.push_back(added);
    byKey_.add(added->key, added);
    endInsertRows();
    const QModelIndex at = indexOf(added);
    // Signals the dataset sent while storing came before the node was in the index, so they could
    // not name it.
    emit currentNodeChanged(at);
    return at;
}

// Lists children before their parent: for A over B over C it gives C, then B, and remove() puts A
// last. Deleting in this order, a failure midway leaves no remaining row of the branch without its
// parent.
void TypeTreeModel::collectBelow(Node *node, std::vector<Node *> &out) const
{
    for (Node *child : node->children) {
        collectBelow(child, out);
        out.push_back(child);
    }
}

void TypeTreeModel::remove(const QModelIndex &node)
{
    Node *n = nodeOf(node);
    if (!n)
        return;
    std::vector<Node *> doomed;
    collectBelow(n, doomed);
    doomed.push_back(n);
    std::vector<QVariant> keys;
    for (const Node *d : doomed)
        keys.push_back(d->key);
    try {
        Busy busy(busy_);
        store::Dataset *ds = dataset();
        for (const QVariant &k : keys) {
            // A row already gone needs no deleting, so the rest goes on.
            if (!ds->locate(keyField_, { k }))
                continue;
            ds->deleteRecord();
        }
    } catch (...) {
        // Some rows may be deleted by now; the tree is read again to show what is left before the
        // error goes on to the caller.
        rebuild();
        throw;
    }
    rebuild();
}

QModelIndex TypeTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = parent.isValid() ? nodeOf(parent) : &root_;
    if (!p || column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    return createIndex(row, column, p->children[row]);
}

QModelIndex TypeTreeModel::parent(const QModelIndex &child) const
{
    const Node *n = nodeOf(child);
    return n ? indexOf(n->parent) : QModelIndex();
}

int TypeTreeModel::rowCount(const QModelIndex &parent) const
{
    // By the convention of item models only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const Node *p = parent.isValid() ? nodeOf(parent) : &root_;
    return p ? int(p->children.size()) : 0;
}

int TypeTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TypeTreeModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const Node *n = nodeOf(index);
    return n ? QVariant(n->name) : QVariant();
}

Qt::ItemFlags TypeTreeModel::flags(const QModelIndex &index) const
{
    // Qt asks with an invalid index about the empty area of a view. Drops are allowed there, as
    // move() takes such an index for the top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A leaf says so: a view expanding every node then passes over the leaves.
    if (const Node *n = nodeOf(index); n && n->children.empty())
        flags |= Qt::ItemNeverHasChildren;
    if (isWritable(dataset())) {
        flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    }
    return flags;
}

bool TypeTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // rename() throws when the row is gone or the post fails, hence the call through guarded(),
    // whose result tells the view whether the edit was taken.
    return guarded([&] { rename(index, value.toString()); });
}

QStringList TypeTreeModel::mimeTypes() const
{
    return { QString::fromLatin1(mimeType) };
}

// Only the first index is carried, as its key in UTF-8 text. Null means there is nothing to drag;
// otherwise the caller takes over the object.
QMimeData *TypeTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty() || !nodeOf(indexes.first()))
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(mimeType), keyText(nodeOf(indexes.first())->key).toUtf8());
    return mime;
}

Qt::DropActions TypeTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TypeTreeModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

} // namespace ui
