// The type tree: built from parent keys, selection and the dataset follow each other, names are
// renamed in place, moves go through the cycle check.
#include "ui/DbTree.h"
#include "DbFixture.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "support/ModelChecker.h"
#include "ui/Errors.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The item types: 商品 > 配件 > 轮胎, 杂项 naming a parent that does not exist, 油品 without a
// parent, and 甲 and 乙 naming each other.
class DbTreeTest : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        // Type 1 names itself, which marks a top-level type here. Types 6 and 7 form a loop that
        // no top-level type leads to, so the tree must break it to show them at all.
        sql("INSERT INTO ItemType (ItemTypeID, TypeName, ItemTypeUpNO) VALUES "
            "(1, '商品', 1), (2, '配件', 1), (3, '轮胎', 2), (4, '杂项', 99), (5, '油品', NULL), "
            "(6, '甲', 7), (7, '乙', 6)");
        types = std::make_unique<store::Table>(db(), QStringLiteral("ItemType"));
        types->open();
        source = std::make_unique<ui::DataSource>(types.get());
        tree = std::make_unique<ui::DbTree>();
        // OwnKey makes a type moved or added at the top level store its own key as its parent.
        tree->treeModel()->setTopParent(ui::TypeTreeModel::TopParent::OwnKey);
        tree->setFields(QStringLiteral("ItemTypeID"), QStringLiteral("ItemTypeUpNO"),
            QStringLiteral("TypeName"));
        tree->setDataSource(source.get());
        // The form's cycle test: the new parent lies below the type.
        tree->treeModel()->setMoveCheck([this](const QVariant &key, const QVariant &newParent) {
            // isBelow asks whether the new parent lies under the moved type. Moving 1 onto 3 is
            // refused because 3 hangs under 2 and 2 under 1.
            if (model()->isBelow(node(newParent.toInt()), node(key.toInt())))
                throw ui::UserError(QStringLiteral("循环"));
        });
        tree->resize(300, 400);
        tree->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    }

    ui::TypeTreeModel *model() const { return tree->treeModel(); }
    QModelIndex node(int key) const { return model()->indexOfKey(key); }
    // The parent key shown by the tree (0 for the top level).
    int shownParent(int key) const { return model()->keyOf(node(key).parent()).toInt(); }
    // Asks the database while shownParent() asks the model, and the two can rightly differ: a type
    // moved to the top stores its own key but shows 0. Returning a QVariant keeps NULL distinct
    // from 0.
    QVariant storedParent(int key) const
    {
        return scalar(
            QStringLiteral("SELECT ItemTypeUpNO FROM ItemType WHERE ItemTypeID = ?"), { key });
    }
    void drop(int key, int ontoKey)
    {
        // mimeData() hands ownership to the caller, and both events keep only a raw pointer, so
        // the data must live until the second one is delivered.
        std::unique_ptr<QMimeData> mime(model()->mimeData({ node(key) }));
        // Key 0 aims near the bottom left of the viewport. That is empty only while the expanded
        // tree is shorter than the window, so many more types would turn it into a drop onto a
        // node.
        const QPoint at = ontoKey ? tree->visualRect(node(ontoKey)).center()
                                  : QPoint(5, tree->viewport()->height() - 5);
        // A drop reaches only the widget that accepted the drag's entry.
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }

    // The tree is destroyed first, then the source, then the table, so none of them outlives what
    // it points to.
    std::unique_ptr<store::Table> types;
    std::unique_ptr<ui::DataSource> source;
    std::unique_ptr<ui::DbTree> tree;
};

TEST_F(DbTreeTest, BuildsFromTheParentKeys)
{
    struct
    {
        int key;
        int parent; // 0: top level
    } const expected[] = { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 0 }, { 5, 0 }, { 6, 0 }, { 7, 6 } };
    for (const auto &e : expected) {
        ASSERT_TRUE(node(e.key).isValid()) << e.key;
        EXPECT_EQ(shownParent(e.key), e.parent) << "type " << e.key;
    }
    // Types 1, 4, 5 and 6. The missing parent 99 and the NULL both lead to the top level, and the
    // loop is opened at 6 with 7 beneath it.
    EXPECT_EQ(model()->rowCount(), 4);
    EXPECT_EQ(model()->nameOf(node(3)), QStringLiteral("轮胎"));
    EXPECT_TRUE(tree->isExpanded(node(2))) << "built fully expanded";
    EXPECT_EQ(model()->maxKey(), 7);
}

TEST_F(DbTreeTest, SelectionAndTheDatasetFollowEachOther)
{
    tree->setCurrentIndex(node(3));
    EXPECT_EQ(types->fieldByName(QStringLiteral("ItemTypeID"))->asInteger(), 3);
    // Now the dataset moves and the tree must follow, the reverse of the step above.
    ASSERT_TRUE(types->locate(QStringLiteral("ItemTypeID"), { 4 }));
    EXPECT_EQ(tree->currentIndex(), node(4));
    types->first();
    EXPECT_EQ(tree->currentIndex(), node(1));
}

TEST_F(DbTreeTest, ASelectionThatCannotLeaveItsRowGoesBack)
{
    testsupport::MessageScript script;
    tree->setCurrentIndex(node(2));
    types->hooks.beforePost
        = [](store::Dataset &) { throw ui::UserError(QStringLiteral("成本计算方法必须输入")); };
    // A field is really changed so that leaving the row has something to post, and the hook can
    // refuse it.
    types->edit();
    types->fieldByName(QStringLiteral("Inventory"))->setAsBool(true);
    tree->setCurrentIndex(node(5));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("成本计算方法必须输入"));
    // The selection had been asked to go to 5. It must return to 2, or the tree would mark one
    // type while the dataset still edits another.
    EXPECT_EQ(tree->currentIndex(), node(2));
    EXPECT_EQ(types->fieldByName(QStringLiteral("ItemTypeID"))->asInteger(), 2);
    // Drops the pending change, which could not be posted while the hook refuses.
    types->cancel();
}

// One drop and its outcome. The stored and the shown parent are separate because a top-level type
// may store a key, and an empty message means that no message may appear.
struct MoveCase
{
    const char *name;
    int key;
    int onto; // 0: the empty part of the tree
    QVariant stored;
    int shownParent;
    QString message;
};

// GoogleTest finds this through the argument's namespace and prints the case name in its reports
// instead of the raw bytes of the struct.
void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class DbTreeMove : public DbTreeTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(DbTreeMove, DropsMoveThroughTheCycleCheck)
{
    const MoveCase &c = GetParam();
    testsupport::MessageScript script;
    drop(c.key, c.onto);
    EXPECT_EQ(storedParent(c.key), c.stored);
    EXPECT_EQ(shownParent(c.key), c.shownParent);
    if (c.message.isEmpty())
        EXPECT_TRUE(script.messages().empty());
    else
        EXPECT_EQ(script.lastMessage().text, c.message);
    // Whatever happened, the tree still holds every type.
    for (int key = 1; key <= 7; ++key)
        EXPECT_TRUE(node(key).isValid()) << key;
}

// In the case of 6 onto 7, type 6 is shown at the top but stores 7 as its parent from the start,
// so a refused move must leave 7 stored and 0 shown. The names become test names, so they may hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(Moves, DbTreeMove,
    ::testing::Values(MoveCase { "OntoAnotherBranch", 3, 5, 5, 5, {} },
        MoveCase { "ToTheTopStoresItsOwnKey", 2, 0, 2, 0, {} },
        MoveCase { "UnderItsGrandchildIsACycle", 1, 3, 1, 0, QStringLiteral("循环") },
        MoveCase { "UnderItsChildIsACycle", 6, 7, 7, 0, QStringLiteral("循环") },
        MoveCase { "OntoItselfChangesNothing", 2, 2, 1, 1, {} },
        MoveCase { "OntoItsParentChangesNothing", 3, 2, 2, 2, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DbTreeTest, WithoutACheckAMoveUnderADescendantIsRefusedSilently)
{
    // With no check installed, the model's own refusal is all that remains. It must leave both the
    // row and the branch as they were, and it gives no message.
    model()->setMoveCheck(nullptr);
    testsupport::MessageScript script;
    drop(1, 3);
    EXPECT_EQ(storedParent(1).toInt(), 1);
    EXPECT_EQ(shownParent(3), 2);
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(DbTreeTest, RenamesInPlaceWithinTheNameWidth)
{
    tree->setCurrentIndex(node(2));
    tree->editCurrentName();
    auto *editor = tree->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    dbtest::type(editor, QString(25, QChar(0x8F6E))); // 轮 × 25: 50 bytes
    // At two bytes per character the 50 bytes typed are cut to 40, which leaves 20 characters.
    EXPECT_EQ(editor->text(), QString(20, QChar(0x8F6E)));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits queued
    EXPECT_EQ(model()->nameOf(node(2)), QString(20, QChar(0x8F6E)));
    // Unlike a cell edit in the grid, a rename is posted as soon as it is committed. The new name
    // is already stored and the dataset is back in Browse without leaving the node.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT TypeName FROM ItemType WHERE ItemTypeID = 2")).toString(),
        QString(20, QChar(0x8F6E)));
    EXPECT_EQ(types->state(), store::DatasetState::Browse);
}

TEST_F(DbTreeTest, AddsNodesLastAmongTheirSiblingsAndRemovesBranches)
{
    // Runs while addNode() creates the record and supplies its key. The highest key is 7, so the
    // first node gets 8 and the second 9.
    types->hooks.newRecord = [this](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("ItemTypeID"))->setAsInteger(model()->maxKey() + 1);
    };
    const QModelIndex top = tree->addNode({}, QStringLiteral("新建分类"));
    EXPECT_EQ(model()->keyOf(top).toInt(), 8);
    EXPECT_EQ(storedParent(8).toInt(), 8) << "a top-level type is its own parent";
    EXPECT_EQ(top.row(), model()->rowCount() - 1);
    EXPECT_EQ(tree->currentIndex(), top);

    const QModelIndex child = tree->addNode(node(1), QStringLiteral("商品 -> 子类名称"));
    EXPECT_EQ(storedParent(9).toInt(), 1);
    EXPECT_EQ(child.row(), 1) << "after 配件, though it sorts before it";

    // Removing 1 takes its whole branch: 2, 3 and the added 9. Seven rows plus two added minus
    // these four leave 5.
    tree->removeNode(node(1));
    for (int gone : { 1, 2, 3, 9 })
        EXPECT_FALSE(node(gone).isValid()) << gone;
    EXPECT_EQ(rowCount(QStringLiteral("ItemType")), 5);
}

// Qt's model checker watches the tree's model while nodes are added, renamed, moved, removed
// and the tree is built again from the dataset.
TEST_F(DbTreeTest, TheModelKeepsQtsModelRulesThroughAddsMovesAndRemoves)
{
    testsupport::ModelChecker checker(model());
    types->hooks.newRecord = [this](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("ItemTypeID"))->setAsInteger(model()->maxKey() + 1);
    };
    tree->addNode({}, QStringLiteral("新建分类"));
    tree->addNode(node(2), QStringLiteral("子类"));
    ASSERT_TRUE(model()->setData(node(5), QStringLiteral("燃油")));
    // Puts 5 into the branch of 1 and then takes 3 out of it, so the removal below must follow the
    // moved structure: 5 goes and 3 stays.
    drop(5, 1);
    EXPECT_EQ(shownParent(5), 1);
    drop(3, 0);
    EXPECT_EQ(shownParent(3), 0);
    tree->removeNode(node(1));
    EXPECT_FALSE(node(5).isValid());
    // Refreshing, closing and opening rebuild the tree from the stored rows. Node 8 has to be
    // found again, which shows it was really saved.
    types->refresh();
    types->close();
    types->open();
    EXPECT_TRUE(node(8).isValid());

    EXPECT_EQ(checker.problems(), QStringList());
}

// Keys as the stored rows give them: a run with gaps, keys far apart, a negative key. Each node
// is found by its key and hangs under its parent's; a key no row has finds nothing; a node added
// later (the next key, or one far past the others) is found too.
class DbTreeKeys : public dbtest::DbFixture,
                   public ::testing::WithParamInterface<std::vector<std::pair<qint64, qint64>>>
{
};

TEST_P(DbTreeKeys, FindsEveryNodeByItsKey)
{
    // Each row: its key and its parent's (0: none).
    const std::vector<std::pair<qint64, qint64>> &rows = GetParam();
    // Starting at -1 works because each parameter list holds a positive key; a list with only
    // lower keys would need a lower start.
    qint64 highest = -1;
    for (const auto &[key, parent] : rows) {
        sql(QStringLiteral(
                "INSERT INTO ItemType (ItemTypeID, TypeName, ItemTypeUpNO) VALUES (?, ?, ?)"),
            { key, QStringLiteral("类") + QString::number(key),
                parent ? QVariant(parent) : QVariant() });
        highest = std::max(highest, key);
    }
    store::Table types(db(), QStringLiteral("ItemType"));
    types.open();
    ui::DataSource source(&types);
    ui::DbTree tree;
    tree.setFields(
        QStringLiteral("ItemTypeID"), QStringLiteral("ItemTypeUpNO"), QStringLiteral("TypeName"));
    tree.setDataSource(&source);
    ui::TypeTreeModel *model = tree.treeModel();
    // A top-level node has an invalid parent index, whose key converts to 0. That matches the 0
    // used for no parent in the rows.
    const auto parentOf = [&](qint64 key) { return model->keyOf(model->indexOfKey(key).parent()); };

    for (const auto &[key, parent] : rows) {
        const QModelIndex at = model->indexOfKey(key);
        ASSERT_TRUE(at.isValid()) << key;
        EXPECT_EQ(model->nameOf(at), QStringLiteral("类") + QString::number(key));
        // A parent counts only if some row has that key: 16 names 12, which has no row, so 16 is
        // expected at the top. Order does not matter, as 2000000000 names -3, which is inserted
        // after it.
        const bool parentShown = std::any_of(
            rows.begin(), rows.end(), [&](const auto &r) { return r.first == parent; });
        EXPECT_EQ(parentOf(key).toLongLong(), parentShown ? parent : 0) << key;
    }
    // Candidates that a parameter list does contain are skipped. Key 12 is the telling one: a row
    // names it as its parent, yet it must not be found as a node.
    for (qint64 absent : { qint64(12), qint64(14), qint64(-1000), highest + 1 }) {
        if (std::none_of(
                rows.begin(), rows.end(), [&](const auto &r) { return r.first == absent; })) {
            EXPECT_FALSE(model->indexOfKey(absent).isValid()) << absent;
        }
    }
    EXPECT_EQ(model->maxKey(), highest);

    qint64 next = highest + 1;
    // The hook holds a reference to `next`, so the loop below must set it before each addNode()
    // call. For the first list the keys are 17 and 1000016.
    types.hooks.newRecord = [&next](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("ItemTypeID"))->setAsInteger(next);
    };
    const qint64 far = highest + 1000000;
    for (const qint64 key : { next, far }) {
        next = key;
        // The parent is looked up again on each pass, because a plain QModelIndex should not be
        // kept across changes to the model.
        const QModelIndex added
            = tree.addNode(model->indexOfKey(rows.front().first), QStringLiteral("新"));
        ASSERT_TRUE(added.isValid()) << key;
        EXPECT_EQ(model->indexOfKey(key), added);
        EXPECT_EQ(parentOf(key).toLongLong(), rows.front().first);
    }
    EXPECT_EQ(model->maxKey(), far);
}

INSTANTIATE_TEST_SUITE_P(Keys, DbTreeKeys,
    ::testing::Values(
        // Close together, with gaps: 12 and 14 have no row.
        std::vector<std::pair<qint64, qint64>> {
            { 10, 0 }, { 11, 10 }, { 13, 11 }, { 15, 13 }, { 16, 12 } },
        // Far apart and below zero.
        std::vector<std::pair<qint64, qint64>> {
            { 7, 0 }, { 2000000000, -3 }, { -3, 7 }, { 9, 2000000000 }, { 400, 5 } }));

TEST_F(DbTreeTest, ARefusedDeleteKeepsTheNodes)
{
    types->hooks.beforeDelete = [](store::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("ItemTypeID"))->asInteger() == 2)
            throw ui::UserError(QStringLiteral("无法删除！'配件'..."));
    };
    // The branch is deleted from the bottom up: 3 goes, then the hook refuses 2, and the error
    // leaves removeNode() before 1 is tried. Deletions already made are not undone, so 7 - 1 = 6
    // rows remain, and the tree must show the same.
    EXPECT_THROW(tree->removeNode(node(1)), ui::UserError);
    EXPECT_FALSE(node(3).isValid()) << "the grandchild went first";
    EXPECT_TRUE(node(2).isValid());
    EXPECT_TRUE(node(1).isValid());
    EXPECT_EQ(rowCount(QStringLiteral("ItemType")), 6);
}

} // namespace
