#pragma once
#include "ui/DataSource.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// A tree model over a type-tree table: each row is a node keyed by its key field, showing its
// name field and hanging under the row whose key its parent field names. A row is at the top
// level when its parent names no row, is null, or is its own key (and so is every row of a
// parent loop in the stored data). Siblings keep the dataset's order when the tree is built; a
// node added later goes after its siblings until the next build.
//
// The tree is read whole by rebuild() (in long blocks) without moving the dataset. Its
// changes are written through the dataset at once, with the dataset's events: rename, move,
// add, remove. Those throw what the dataset throws, after cancelling the row they began; the
// tree keeps its shape when they fail.
class TypeTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // What a top-level row stores as its parent.
    enum class TopParent { Null, OwnKey };
    // Called before a node's parent changes: throw (ui::UserError, ui::Abort) to refuse.
    using MoveCheck = std::function<void(const QVariant &key, const QVariant &newParentKey)>;

    static constexpr const char *mimeType = "application/x-velmora-tree-key";

    explicit TypeTreeModel(QObject *parent = nullptr);
    ~TypeTreeModel() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return source_; }
    store::Dataset *dataset() const;
    void setFields(const QString &keyField, const QString &parentField, const QString &nameField);
    const QString &keyField() const { return keyField_; }
    const QString &parentField() const { return parentField_; }
    const QString &nameField() const { return nameField_; }
    // The name field's width in GBK bytes (0: none).
    int nameWidth() const;
    void setTopParent(TopParent top) { top_ = top; }
    void setMoveCheck(MoveCheck check) { moveCheck_ = std::move(check); }
    // What reads the tree's rows without the dataset, for a form that can say in one statement
    // which rows its dataset shows and in what order: it hands each row's key and parent key (in
    // stored form) and its name to `row`, in the dataset's order, and returns true; false (the
    // dataset's rows are not what it would read) has the tree read them through the dataset.
    using RowSink = std::function<void(QVariant key, QVariant parentKey, QString name)>;
    using RowReader = std::function<bool(const RowSink &row)>;
    void setRowReader(RowReader reader) { rowReader_ = std::move(reader); }

    // Reads every row and builds the tree again.
    void rebuild();

    QModelIndex indexOfKey(const QVariant &key) const;
    QVariant keyOf(const QModelIndex &index) const;
    QString nameOf(const QModelIndex &index) const;
    // True when `node` lies below `ancestor` (not when they are the same node).
    bool isBelow(const QModelIndex &node, const QModelIndex &ancestor) const;
    // The highest key among the nodes as a number; -1 for an empty tree.
    qint64 maxKey() const;
    // The node of the dataset's current row.
    QModelIndex currentIndex() const;

    // Makes the node's row the dataset's current row; false when the row is gone.
    bool locate(const QModelIndex &node);
    void rename(const QModelIndex &node, const QString &name);
    // Makes `node` the last child of `newParent` (an invalid index: the top level). Moving onto
    // the present parent changes nothing; so does moving under itself or a node below it, which
    // the move check sees first.
    void move(const QModelIndex &node, const QModelIndex &newParent);
    // Appends a row named `name` under `parent` (invalid: the top level) and returns its node.
    // The dataset's new-row events give the key.
    QModelIndex add(const QModelIndex &parent, const QString &name);
    // Deletes the node's row and the rows of every node below it (those first), then builds the
    // tree again (a refused delete leaves what was not deleted).
    void remove(const QModelIndex &node);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Renames in place; errors show in the error box and return false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

signals:
    // The dataset's current row is the node at `index` now (invalid: none shown).
    void currentNodeChanged(const QModelIndex &index);

private:
    // A node. The nodes of a build live side by side in one block (nodesBuilt_), a node added
    // later on its own (nodesAdded_); a node holds its children by address.
    struct Node
    {
        QVariant key; // stored form
        QString name;
        Node *parent = nullptr;
        std::vector<Node *> children;
        // The node's place among its parent's children, kept as they change.
        int row = 0;
    };
    // Nodes by key, keys equal when their texts are: whole numbers are held as numbers, so that
    // a long chart costs no text per key, and a run of numbers with few gaps (counters' keys)
    // is a table read by position rather than a hash.
    class KeyIndex
    {
    public:
        Node *find(const QVariant &key) const;
        // Adds `node` under `key` unless the key has a node already.
        void add(const QVariant &key, Node *node);
        // Starts over with `nodes`, added in their order.
        void assign(std::vector<Node> &nodes);
        void clear();
        qint64 maxNumber() const;

    private:
        Node *findNumber(qint64 n) const;
        void addNumber(qint64 n, Node *node);

        // The nodes of the keys first_, first_ + 1, ... (null where no node has that key).
        std::vector<Node *> run_;
        qint64 first_ = 0;
        // Whole-number keys outside the run.
        QHash<qint64, Node *> numbers_;
        QHash<QString, Node *> texts_;
    };

    void connectSource();
    void build(const store::Field *key, const store::Field *up, const store::Field *name);
    void clearNodes();
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    int rowOf(const Node *node) const;
    store::Field *fieldNamed(const QString &name) const;
    void locateOrThrow(const Node *node);
    void setParentField(const Node *node, const Node *newParent);
    void collectBelow(Node *node, std::vector<Node *> &out) const;
    static QString keyText(const QVariant &stored);

    QPointer<DataSource> source_;
    QList<QMetaObject::Connection> connections_;
    QString keyField_;
    QString parentField_;
    QString nameField_;
    TopParent top_ = TopParent::Null;
    MoveCheck moveCheck_;
    RowReader rowReader_;
    Node root_;
    std::vector<Node> nodesBuilt_;
    std::vector<std::unique_ptr<Node>> nodesAdded_;
    KeyIndex byKey_;
    int busy_ = 0;
};

} // namespace ui
