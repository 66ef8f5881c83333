#include "ui/TypeTreeModel.h"

#include "store/Error.h"
#include "ui/Errors.h"

#include <QMimeData>

#include <algorithm>
#include <optional>

namespace ui {

namespace {
    struct Busy
    {
        explicit Busy(int &count)
            : count_(count)
        {
            ++count_;
        }
        ~Busy() { --count_; }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;
        int &count_;
    };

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
        if (ok && QString::number(n) == text)
            return n;
        return std::nullopt;
    }
} // namespace

TypeTreeModel::Node *TypeTreeModel::KeyIndex::find(const QVariant &key) const
{
    if (const std::optional<qint64> n = wholeNumber(key))
        return numbers_.value(*n);
    return texts_.value(keyText(key));
}

void TypeTreeModel::KeyIndex::add(const QVariant &key, Node *node)
{
    if (const std::optional<qint64> n = wholeNumber(key)) {
        Node *&at = numbers_[*n];
        if (!at)
            at = node;
        return;
    }
    Node *&at = texts_[keyText(key)];
    if (!at)
        at = node;
}

void TypeTreeModel::KeyIndex::clear()
{
    numbers_.clear();
    texts_.clear();
}

qint64 TypeTreeModel::KeyIndex::maxNumber() const
{
    qint64 max = -1;
    for (auto it = numbers_.constBegin(); it != numbers_.constEnd(); ++it)
        max = std::max(max, it.key());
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
        const QModelIndex at = currentIndex();
        if (Node *n = nodeOf(at)) {
            n->name = f->asString();
            emit dataChanged(at, at);
        }
    });
}

store::Field *TypeTreeModel::fieldNamed(const QString &name) const
{
    store::Dataset *ds = source_ && source_->isActive() ? source_->dataset() : nullptr;
    return ds && !name.isEmpty() ? ds->findField(name) : nullptr;
}

void TypeTreeModel::rebuild()
{
    beginResetModel();
    root_.children.clear();
    byKey_.clear();
    const store::Field *key = fieldNamed(keyField_);
    const store::Field *up = fieldNamed(parentField_);
    const store::Field *name = fieldNamed(nameField_);
    try {
        if (key && up && name)
            build(key, up, name);
    } catch (...) {
        // A tree that cannot be read shows empty rather than half built.
        root_.children.clear();
        byKey_.clear();
    }
    endResetModel();
    emit currentNodeChanged(currentIndex());
}

void TypeTreeModel::build(const store::Field *key, const store::Field *up, const store::Field *name)
{
    std::vector<std::unique_ptr<Node>> nodes;
    const RowSink add = [&](QVariant k, QVariant parentKey, QString text) {
        auto node = std::make_unique<Node>();
        node->key = std::move(k);
        node->name = std::move(text);
        node->order = int(nodes.size());
        node->parentKey = std::move(parentKey);
        byKey_.add(node->key, node.get());
        nodes.push_back(std::move(node));
    };
    store::Dataset *ds = dataset();
    const bool browsing = ds->state() == store::DatasetState::Browse;
    if (browsing && rowReader_) {
        const int expected = ds->recordCount();
        nodes.reserve(size_t(expected));
        byKey_.reserve(expected);
    }
    const bool read = browsing && rowReader_ && rowReader_(add);
    if (!read) {
        nodes.clear();
        byKey_.clear();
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
        ds->setBlockSize(std::max(block.kept, std::min(rows, readingBlock)));
        nodes.reserve(size_t(rows));
        byKey_.reserve(rows);
        const std::function<void()> readRow
            = [&] { add(key->storedValue(), up->storedValue(), name->asString()); };
        for (int recNo = 1; recNo <= rows; ++recNo) {
            if (!ds->withRow(recNo, readRow))
                break;
        }
    }
    const int n = int(nodes.size());
    std::vector<int> parentOf(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        QVariant &parentKey = nodes[i]->parentKey;
        const bool number
            = parentKey.typeId() == QMetaType::LongLong || parentKey.typeId() == QMetaType::Int;
        if (!parentKey.isNull() && (number || !keyText(parentKey).isEmpty())) {
            if (const Node *p = byKey_.find(parentKey); p && p->order != i)
                parentOf[i] = p->order;
        }
        parentKey = QVariant();
    }
    // A loop of parents in the stored rows would hang its rows nowhere: the first of them met
    // goes to the top level.
    for (int i = 0; i < n; ++i) {
        int steps = 0;
        for (int j = parentOf[i]; j >= 0 && steps <= n; j = parentOf[j], ++steps) {
            if (j == i) {
                parentOf[i] = -1;
                break;
            }
        }
    }
    std::vector<Node *> raw(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        raw[i] = nodes[i].get();
    for (int i = 0; i < n; ++i) {
        Node *p = parentOf[i] < 0 ? &root_ : raw[parentOf[i]];
        nodes[i]->parent = p;
        p->children.push_back(std::move(nodes[i]));
    }
}

TypeTreeModel::Node *TypeTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

int TypeTreeModel::rowOf(const Node *node) const
{
    const auto &siblings = node->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == node)
            return int(i);
    }
    return -1;
}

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
    if (!key || ds->state() == store::DatasetState::Insert || ds->isEmpty())
        return {};
    return indexOfKey(key->storedValue());
}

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
        n->name = field->asString();
    } catch (...) {
        cancelEditing(ds);
        throw;
    }
    emit dataChanged(node, node);
}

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
    if (!n || !p || p == n || p == n->parent || !fieldNamed(parentField_))
        return;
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
    const int row = rowOf(n);
    const QModelIndex target = indexOf(p);
    beginMoveRows(indexOf(from), row, row, target, int(p->children.size()));
    std::unique_ptr<Node> moving = std::move(from->children[row]);
    from->children.erase(from->children.begin() + row);
    moving->parent = p;
    p->children.push_back(std::move(moving));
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
            if (p != &root_)
                up->setValue(p->key);
            else if (top_ == TopParent::OwnKey && !key->isNull())
                up->setValue(key->storedValue());
            ds->post();
        } catch (...) {
            cancelEditing(ds);
            throw;
        }
        node->key = key->storedValue();
        node->name = text->asString();
    }
    node->parent = p;
    Node *added = node.get();
    const int row = int(p->children.size());
    beginInsertRows(indexOf(p), row, row);
    p->children.push_back(std::move(node));
    byKey_.add(added->key, added);
    endInsertRows();
    const QModelIndex at = indexOf(added);
    emit currentNodeChanged(at);
    return at;
}

void TypeTreeModel::collectBelow(Node *node, std::vector<Node *> &out) const
{
    for (auto &child : node->children) {
        collectBelow(child.get(), out);
        out.push_back(child.get());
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
            if (!ds->locate(keyField_, { k }))
                continue;
            ds->deleteRecord();
        }
    } catch (...) {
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
    return createIndex(row, column, p->children[row].get());
}

QModelIndex TypeTreeModel::parent(const QModelIndex &child) const
{
    const Node *n = nodeOf(child);
    return n ? indexOf(n->parent) : QModelIndex();
}

int TypeTreeModel::rowCount(const QModelIndex &parent) const
{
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
    return guarded([&] { rename(index, value.toString()); });
}

QStringList TypeTreeModel::mimeTypes() const
{
    return { QString::fromLatin1(mimeType) };
}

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
