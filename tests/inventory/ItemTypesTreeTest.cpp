// The item type tree: keys from 0, top-level types their own parent, moves and the cycle
// refusal, Ctrl+drag copies, the delete guard over every column naming a type, the printed list.
#include "InventoryFixture.h"
#include "inventory/ItemTypes.h"
#include "inventory/ItemTypesTreeForm.h"
#include "report/Page.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <memory>
#include <set>

namespace {

using inventorytest::InventoryFixture;

// Tests here seed types with addType, open the form on the same database, and then read the
// outcome back with SQL, so an expectation checks the stored rows and not what the form holds in
// memory. The form returned by open() belongs to the test, which deletes or closes it.
class ItemTypesTreeTest : public InventoryFixture
{
protected:
    inventory::TfrmItemTypesTree *open()
    {
        auto *tree = new inventory::TfrmItemTypesTree(db());
        tree->FormShow();
        return tree;
    }
    // A top-level type stores its own key as parent, so parentOf(k) equal to k is how the tests
    // recognise one. Key 0 is a real type here and does not mean "no parent".
    QVariant parentOf(qint64 key) const
    {
        return scalar("SELECT ItemTypeUpNO FROM ItemType WHERE ItemTypeID = ?", { key });
    }
    QString nameOf(qint64 key) const
    {
        return scalar("SELECT TypeName FROM ItemType WHERE ItemTypeID = ?", { key }).toString();
    }
};

TEST_F(ItemTypesTreeTest, KeysStartAt0AndTopLevelTypesAreTheirOwnParents)
{
    auto *tree = open();
    tree->btnNewClick(); // 0, top level
    EXPECT_EQ(parentOf(0), QVariant(0));
    EXPECT_EQ(nameOf(0), QStringLiteral("新建分类"));
    // The new type takes the level of the selected one, not its parent value. Copying the 0 stored
    // in type 0 would have put type 1 under it.
    tree->btnNewClick(); // beside 0: 1, top level
    EXPECT_EQ(parentOf(1), QVariant(1));
    ASSERT_TRUE(tree->locateType(0));
    tree->SpeedButton1Click(); // child of 0: 2
    EXPECT_EQ(parentOf(2), QVariant(0));
    EXPECT_EQ(nameOf(2), QStringLiteral("新建分类 -> 子类名称"));
    // This relies on the selection having followed the new row: type 2 is current, its parent is
    // 0, so type 3 gets parent 0 as well.
    tree->btnNewClick(); // beside 2: 3 under 0
    EXPECT_EQ(parentOf(3), QVariant(0));

    // 移到父级: a child of a top-level type goes to the top as its own parent; a top-level type
    // stays.
    ASSERT_TRUE(tree->locateType(3));
    // Simply taking the parent's parent would change nothing, because type 0 is its own parent and
    // 3 would get 0 again. Type 3 must get its own key, 3.
    tree->SpeedButton2Click();
    EXPECT_EQ(parentOf(3), QVariant(3));
    tree->SpeedButton2Click();
    EXPECT_EQ(parentOf(3), QVariant(3));
    delete tree;
}

TEST_F(ItemTypesTreeTest, AMoveUnderItsOwnDescendantIsRefusedWithCycle)
{
    addType(0, "配件");
    addType(1, "轮胎", 0);
    addType(2, "冬季胎", 1);
    auto *tree = open();
    const ui::TypeTreeModel *model = tree->DBTreeView1->treeModel();
    testsupport::MessageScript script;
    // Type 2 lies under 1, which lies under 0, so putting 0 under 2 would close a ring with no
    // top. The refusal arrives as a false result and one message.
    EXPECT_FALSE(ui::guarded(
        [&] { tree->DBTreeView1->moveNode(model->indexOfKey(0), model->indexOfKey(2)); }));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("循环"));
    EXPECT_EQ(parentOf(0), QVariant(0));
    // A move elsewhere is stored at once.
    EXPECT_TRUE(ui::guarded(
        [&] { tree->DBTreeView1->moveNode(model->indexOfKey(2), model->indexOfKey(0)); }));
    EXPECT_EQ(parentOf(2), QVariant(0));
    delete tree;
}

TEST_F(ItemTypesTreeTest, CtrlDragCopiesTheSubtreeWithItsSettings)
{
    addType(0, "配件");
    addType(1, "轮胎", 0);
    addType(2, "冬季胎", 1);
    addType(3, "整机");
    // The copied type needs settings of its own, or the checks on type 4 could not tell a copied
    // value from one never set.
    db()->exec("UPDATE ItemType SET Inventory = 1, CostingMethod = 2 WHERE ItemTypeID = 1");
    auto *tree = open();
    // The subtree of 1 is types 1 and 2. With 3 the highest key in use, the copies become 4 and 5,
    // parent first, and the count goes from 4 to 6.
    tree->copyType(1, 3);
    EXPECT_EQ(rowCount("ItemType"), 6);
    EXPECT_EQ(parentOf(4), QVariant(3));
    EXPECT_EQ(nameOf(4), QStringLiteral("轮胎"));
    EXPECT_EQ(scalar("SELECT CostingMethod FROM ItemType WHERE ItemTypeID = 4").toInt(), 2);
    EXPECT_EQ(scalar("SELECT Inventory FROM ItemType WHERE ItemTypeID = 4").toInt(), 1);
    // The copied child hangs under the copied parent 4, not under the source type 1.
    EXPECT_EQ(parentOf(5), QVariant(4));
    EXPECT_EQ(nameOf(5), QStringLiteral("冬季胎"));
    EXPECT_EQ(parentOf(1), QVariant(0)); // the original stays
    // Under its own descendant, and to the top level.
    tree->copyType(0, 2);
    // Type 0 had three types in its subtree, 0, 1 and 2, so 6 rows become 9. The set to copy must
    // be fixed before rows are added, or the copies arriving under 2 would be copied in turn.
    EXPECT_EQ(rowCount("ItemType"), 9);
    // The top level is asked for with an empty optional because 0 is a valid target key. The new
    // root takes key 9, names itself as parent and becomes the table's current row.
    tree->copyType(2, std::nullopt);
    EXPECT_EQ(parentOf(9), QVariant(9));
    EXPECT_EQ(tree->table->fieldByName("ItemTypeID")->asInteger(), 9);
    delete tree;
}

struct UseCase
{
    const char *table;
};

class ItemTypeUseTest : public ItemTypesTreeTest, public ::testing::WithParamInterface<UseCase>
{
};

// The button and the Delete key take different routes to the deletion, and both must end in the
// same refusal while another table's row names type 0.
TEST_P(ItemTypeUseTest, ATypeNamedElsewhereIsNotDeletedByCommandOrKey)
{
    addType(0, "配件");
    addType(1, "轮胎", 0);
    addRow(QLatin1String(GetParam().table), { { "ItemTypeID", 0 } });
    auto *tree = open();
    ASSERT_TRUE(tree->locateType(0));
    QString refusal;
    {
        testsupport::MessageScript script;
        EXPECT_FALSE(ui::guarded([&] { tree->btnDeleteClick(); }));
        // The text is kept so that the key's refusal can be compared with it word for word.
        refusal = script.lastMessage().text;
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("无法删除！'配件'...\r")));
    }
    {
        // The key asks the tree's question, then each row's, and still refuses.
        testsupport::MessageScript script;
        // Three answers serve three questions: the tree's own, then one for each type, child
        // before parent. The fourth entry recorded is the refusal.
        script.answer(ui::Button::Ok).answer(ui::Button::Ok).answer(ui::Button::Ok);
        QTest::keyClick(tree->DBTreeView1, Qt::Key_Delete);
        ASSERT_EQ(script.asked().size(), 4u);
        EXPECT_EQ(script.asked()[0].message.text,
            QStringLiteral("Do you want to delete the item \"配件\""));
        EXPECT_EQ(script.asked()[1].message.text, QStringLiteral("删除 '轮胎'?"));
        EXPECT_EQ(script.asked()[2].message.text, QStringLiteral("删除 '配件'?"));
        EXPECT_EQ(script.lastMessage().text, refusal);
    }
    // The key route had already removed the child 轮胎 when the refusal for 配件 came, so one of the
    // two rows is left.
    EXPECT_EQ(rowCount("ItemType"), 1);
    EXPECT_TRUE(tree->DBTreeView1->treeModel()->indexOfKey(0).isValid());
    delete tree;
}

// The table name becomes part of the test's name, so it must be unique in the list and hold only
// letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Guards, ItemTypeUseTest,
    ::testing::Values(UseCase { "Item" }, UseCase { "ARInvDet" }),
    [](const auto &info) { return std::string(info.param.table); });

// The guard's list is compared with the columns of the schema, so a new table with an ItemTypeID
// column fails here until itemTypeKind() names it. An extra entry in the list is not noticed.
TEST(ItemTypeUsage, EveryColumnNamingAnItemTypeIsChecked)
{
    std::set<QString> checked;
    for (const core::TypeUse &use : inventory::itemTypeKind().uses)
        checked.insert(QLatin1String(use.table) + QLatin1Char('.') + QLatin1String(use.field));
    for (const QString &column :
        inventorytest::columnsNamed({ QStringLiteral("ItemTypeID") }, QStringLiteral("ItemType")))
        EXPECT_TRUE(checked.count(column)) << "not checked: " << column.toStdString();
}

TEST_F(ItemTypesTreeTest, DeletingAnUnusedTypeTakesTheTypesBelowIt)
{
    addType(0, "配件");
    addType(1, "轮胎", 0);
    addType(2, "整机");
    auto *tree = open();
    ASSERT_TRUE(tree->locateType(0));
    testsupport::MessageScript script;
    script.answer(ui::Button::Ok).answer(ui::Button::Ok);
    EXPECT_TRUE(ui::guarded([&] { tree->btnDeleteClick(); }));
    EXPECT_EQ(rowCount("ItemType"), 1);
    // rowCount() without a parent counts top-level types only. Types 0 and 1 are gone, which
    // leaves 整机.
    EXPECT_EQ(tree->DBTreeView1->treeModel()->rowCount(), 1);
    delete tree;
}

TEST_F(ItemTypesTreeTest, ThePrintedListShowsEveryTypeFlatByName)
{
    addType(0, "乙");
    addType(1, "甲", 0);
    const auto pages = core::prepareTypeList(db(), inventory::itemTypeKind());
    ASSERT_EQ(pages->pageCount(), 1);
    EXPECT_EQ(
        pages->page(0).itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("商品类别"));
    EXPECT_TRUE(pages->page(0).hasText(QStringLiteral("名称")));
    EXPECT_TRUE(pages->page(0).hasText(QStringLiteral("甲")));
    EXPECT_TRUE(pages->page(0).hasText(QStringLiteral("乙")));
}

} // namespace

namespace {

TEST_F(ItemTypesTreeTest, ASettingIsStoredWhenAnotherTypeIsSelectedAndDroppedOnClose)
{
    addType(0, "配件");
    addType(1, "整机");
    auto *tree = open();
    ASSERT_TRUE(tree->locateType(0));
    tree->table->edit();
    tree->table->fieldByName("Inventory")->setAsBool(true);
    tree->table->fieldByName("CostingMethod")->setAsInteger(2);
    // Leaving type 0 is what posts the pending edit; no explicit post is made before the database
    // is read.
    tree->DBTreeView1->setCurrentIndex(tree->DBTreeView1->treeModel()->indexOfKey(1));
    EXPECT_EQ(scalar("SELECT CostingMethod FROM ItemType WHERE ItemTypeID = 0").toInt(), 2);
    tree->table->edit();
    tree->table->fieldByName("CostingMethod")->setAsInteger(2);
    tree->close();
    settle();
    // The edit on type 1 was still pending at the close. Its CostingMethod was never stored, so
    // null shows that the 2 was dropped.
    EXPECT_TRUE(scalar("SELECT CostingMethod FROM ItemType WHERE ItemTypeID = 1").isNull());
}

} // namespace

namespace {

TEST_F(ItemTypesTreeTest, ATypeWhoseDescendantIsInUseIsRefusedBeforeAnyRowGoes)
{
    addType(0, "配件");
    addType(1, "轮胎", 0);
    addType(2, "冬季胎", 1);
    addType(3, "灯具", 0);
    addItem(10, "1001", "雪地胎", 2);
    auto *tree = open();
    ASSERT_TRUE(tree->locateType(0));
    testsupport::MessageScript script;
    // Item 10 uses type 2, two levels below the selected type 0. The message names 冬季胎, the type
    // in use, and not the type chosen for deletion.
    EXPECT_FALSE(ui::guarded([&] { tree->btnDeleteClick(); }));
    EXPECT_TRUE(script.lastMessage().text.startsWith(QStringLiteral("无法删除！'冬季胎'...\r")));
    // The whole subtree is checked before the first delete, so even the unused 灯具 is still there.
    EXPECT_EQ(rowCount("ItemType"), 4);
    delete tree;
}

} // namespace

namespace {

TEST_F(ItemTypesTreeTest, ADropWithCtrlCopiesAndWithoutMoves)
{
    addType(0, "配件");
    addType(1, "轮胎", 0);
    addType(2, "整机");
    auto *tree = open();
    // The view needs a layout before visualRect can give a real position to drop on.
    tree->show();
    ui::DbTree *view = tree->DBTreeView1;
    const auto drop = [&](qint64 dragged, qint64 target, Qt::KeyboardModifiers modifiers) {
        // mimeData() hands its object to the caller and the drop event does not take it over, so
        // it is held here until both events are done.
        std::unique_ptr<QMimeData> mime(
            view->treeModel()->mimeData({ view->treeModel()->indexOfKey(dragged) }));
        const QPoint at = view->visualRect(view->treeModel()->indexOfKey(target)).center();
        // A drop reaches only the widget that accepted the drag's entry.
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        // The proposed action is a move in both cases; only the modifiers differ, so they alone
        // decide between copy and move.
        QDropEvent event(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &event);
    };
    drop(1, 2, Qt::ControlModifier);
    EXPECT_EQ(rowCount("ItemType"), 4);
    EXPECT_EQ(parentOf(3), QVariant(2));
    EXPECT_EQ(parentOf(1), QVariant(0));
    // The same drag without Ctrl adds no row: the count stays at 4 and type 1 changes its parent
    // from 0 to 2.
    drop(1, 2, Qt::NoModifier);
    EXPECT_EQ(rowCount("ItemType"), 4);
    EXPECT_EQ(parentOf(1), QVariant(2));
    delete tree;
}

} // namespace
