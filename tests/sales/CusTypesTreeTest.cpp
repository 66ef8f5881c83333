// The customer type tree window: keys from 0 with null at the top, the child name, moves and the
// cycle refusal, the delete guards by command, key and row, the help box and the command that
// opens the window.
#include "SalesFixture.h"
#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "sales/CusTypesTreeForm.h"
#include "sales/CustomerTypes.h"
#include "sales/SalesModule.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"
#include "ui/HelpBox.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Each test fills the customer type table, opens the real tree window on it and works its buttons,
// menu and model, then compares the stored rows with what the tree shows. Questions and refusals
// go to a message script, which has to exist before the action that raises them. Most actions work
// on the current row, so a test locates a type first. Key 0 is an ordinary type throughout, and
// only null means that a type has no parent.
class CusTypesTreeTest : public salestest::SalesFixture
{
protected:
    // The window is never shown here, so FormShow is called by hand. The caller owns the result
    // and deletes it.
    sales::TfrmCusTypesTree *open()
    {
        auto *tree = new sales::TfrmCusTypesTree(db());
        tree->FormShow();
        return tree;
    }
    // Returns the variant and not a number, because a parent of 0 must stay distinct from null.
    QVariant parentOf(qint64 key) const
    {
        return scalar("SELECT CT_parent FROM CusType WHERE CustomerTypeID = ?", { key });
    }
    QString nameOf(qint64 key) const
    {
        return scalar("SELECT TypeName FROM CusType WHERE CustomerTypeID = ?", { key }).toString();
    }
};

// A new key is the highest stored key plus one, or 0 in an empty table. New makes a sibling of the
// current type and SpeedButton1 a child of it, and the new type becomes the current one, which is
// why the menu command after the child lands under 0 as well.
TEST_F(CusTypesTreeTest, KeysStartAt0TopLevelTypesHaveNoParentAndTheHighestKeyIsReused)
{
    auto *tree = open();
    tree->btnNewClick(); // 0, top level
    EXPECT_TRUE(parentOf(0).isNull());
    EXPECT_EQ(nameOf(0), QStringLiteral("新建分类"));
    tree->btnNewClick(); // beside 0: 1, top level
    EXPECT_TRUE(parentOf(1).isNull());
    ASSERT_TRUE(tree->locateType(0));
    tree->SpeedButton1Click(); // child of 0: 2
    EXPECT_EQ(parentOf(2), QVariant(0));
    EXPECT_EQ(nameOf(2), QStringLiteral("新建分类->子类"));
    tree->mnuNew->trigger(); // beside 2: 3 under 0
    EXPECT_EQ(parentOf(3), QVariant(0));

    ASSERT_TRUE(tree->locateType(3));
    {
        testsupport::MessageScript script;
        script.answer(ui::Button::Ok);
        // ui::guarded returns true when the action ended without an error, so this also shows that
        // the deletion was not refused.
        EXPECT_TRUE(ui::guarded([&] { tree->btnDeleteClick(); }));
    }
    EXPECT_EQ(rowCount("CusType"), 3);
    ASSERT_TRUE(tree->locateType(1));
    tree->btnNewClick();
    // With 0, 1 and 2 left, the next key is 3 again. The plain name and the null parent show that
    // this is a fresh row beside 1 and not the deleted child of 0.
    EXPECT_EQ(nameOf(3), QStringLiteral("新建分类"));
    EXPECT_TRUE(parentOf(3).isNull());
    delete tree;
}

// The type takes its grandparent as parent: 2 goes from 1 to 0, then to the top, where a third
// click changes nothing. Type 1 keeps its own parent because only the current row moves.
TEST_F(CusTypesTreeTest, MoveToParentGoesUpOneLevelAndATopLevelTypeStays)
{
    addCustomerType(0, "华北");
    addCustomerType(1, "北京", 0);
    addCustomerType(2, "朝阳", 1);
    auto *tree = open();
    ASSERT_TRUE(tree->locateType(2));
    tree->SpeedButton2Click();
    EXPECT_EQ(parentOf(2), QVariant(0));
    tree->SpeedButton2Click();
    EXPECT_TRUE(parentOf(2).isNull());
    tree->SpeedButton2Click();
    EXPECT_TRUE(parentOf(2).isNull());
    EXPECT_EQ(parentOf(1), QVariant(0));
    delete tree;
}

TEST_F(CusTypesTreeTest, AMoveUnderItsOwnDescendantIsRefusedWithCycleAndTheParentKept)
{
    addCustomerType(0, "华北");
    addCustomerType(1, "北京", 0);
    addCustomerType(2, "朝阳", 1);
    auto *tree = open();
    const ui::TypeTreeModel *model = tree->DBTreeView1->treeModel();
    // The indexes are looked up by key on each call, since a QModelIndex kept from before a move
    // may no longer be valid.
    const auto move = [&](qint64 key, qint64 target) {
        return ui::guarded([&] {
            tree->DBTreeView1->moveNode(model->indexOfKey(key), model->indexOfKey(target));
        });
    };
    testsupport::MessageScript script;
    EXPECT_FALSE(move(0, 2));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("循环"));
    EXPECT_TRUE(parentOf(0).isNull());
    // The first refusal aimed at a grandchild, this one at a direct child. Both have to be caught,
    // so a check of the immediate parent alone would not do.
    EXPECT_FALSE(move(1, 2));
    EXPECT_EQ(parentOf(1), QVariant(0));
    // The model has to be back in its old shape too, or the tree would show a move that was never
    // stored.
    EXPECT_EQ(model->parent(model->indexOfKey(1)), model->indexOfKey(0));
    EXPECT_EQ(script.messages().size(), 2u);
    // Elsewhere, the move is stored at once.
    EXPECT_TRUE(move(2, 0));
    EXPECT_EQ(parentOf(2), QVariant(0));
    delete tree;
}

// The ways to delete a type. The command and the key check for customers and children first, so a
// refusal appears without a question. The other two go past those checks: the question comes
// first, and the guard on the row itself refuses after the OK.
enum class Path { Command, DeleteKey, RowOnly, TableRow };

struct DeleteCase
{
    const char *name;
    Path path;
    qint64 key; // of the fixture below
    std::vector<ui::Button> answers;
    // Compared whole, so a surplus question fails a case as much as a missing one.
    std::vector<const char *> shown; // every box, in order
    int typesLeft;
};

void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class CusTypeDeleteTest : public CusTypesTreeTest, public ::testing::WithParamInterface<DeleteCase>
{
};

// The type names inside these texts come from the rows the test adds, so a rename has to be made
// in both places.
constexpr const char *inUse
    = "无法删除！'华北'...\r"
      "已经存在属于该客户类别的客户，要删除该类别请先删除该类别的客户资料！";
constexpr const char *withChild
    = "无法删除！'北京'...\r该类别下还有子类别，要删除该类别请先删除其子类别！";

// 0 华北 (customer C1)   1 北京 ── 2 朝阳   3 天津 (empty leaf; 北京's customers do not count)
TEST_P(CusTypeDeleteTest, ATypeIsKeptWhileACustomerOrAChildHasItAndAskedForOtherwise)
{
    const DeleteCase &c = GetParam();
    addCustomerType(0, "华北");
    addCustomerType(1, "北京");
    addCustomerType(2, "朝阳", 1);
    addCustomerType(3, "天津", 1);
    addCustomer(1, "C1", 0);
    // Type 1 now has a customer and children, yet its cases expect the message about the children,
    // so that check comes first. It is also the parent of 3, whose deletion must not be stopped by
    // its parent's customer.
    addCustomer(2, "C2", 1);
    auto *tree = open();
    ASSERT_TRUE(tree->locateType(c.key));
    testsupport::MessageScript script;
    for (ui::Button b : c.answers)
        script.answer(b);
    switch (c.path) {
    case Path::Command:
        ui::guarded([&] { tree->btnDeleteClick(); });
        break;
    case Path::DeleteKey:
        // The key is sent without ui::guarded, so a refusal has to be turned into its box by the
        // window's own key handling.
        QTest::keyClick(tree->DBTreeView1, Qt::Key_Delete);
        break;
    case Path::RowOnly: // the tree's own removal, past the command's checks
        ui::guarded([&] { tree->DBTreeView1->removeNode(tree->DBTreeView1->currentIndex()); });
        break;
    case Path::TableRow: // the row alone, past the tree
        ui::guarded([&] { tree->table->deleteRecord(); });
        break;
    }
    std::vector<QString> shown;
    for (const ui::MessageRequest &m : script.messages())
        shown.push_back(m.text);
    std::vector<QString> expected;
    for (const char *text : c.shown)
        expected.push_back(QString::fromUtf8(text));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(rowCount("CusType"), c.typesLeft);
    // The tree shows what is stored.
    const ui::TypeTreeModel *model = tree->DBTreeView1->treeModel();
    // Four rows left means the type was kept, three that it was deleted; the model has to agree
    // with the table in both cases.
    EXPECT_EQ(model->indexOfKey(c.key).isValid(), c.typesLeft == 4);
    // No type lies deeper than the children of 1, so the two counts cover the tree: 2 + 2 when all
    // are kept, 2 + 1 after 3 is gone.
    EXPECT_EQ(model->rowCount() + model->rowCount(model->indexOfKey(1)), c.typesLeft);
    delete tree;
}

INSTANTIATE_TEST_SUITE_P(Guards, CusTypeDeleteTest,
    ::testing::Values(DeleteCase { "InUseByCommand", Path::Command, 0, {}, { inUse }, 4 },
        DeleteCase { "InUseByKey", Path::DeleteKey, 0, {}, { inUse }, 4 },
        DeleteCase {
            "InUseByRow", Path::RowOnly, 0, { ui::Button::Ok }, { "删除 '华北'?", inUse }, 4 },
        DeleteCase { "ChildByCommand", Path::Command, 1, {}, { withChild }, 4 },
        DeleteCase { "ChildByKey", Path::DeleteKey, 1, {}, { withChild }, 4 },
        DeleteCase {
            "ChildByRow", Path::TableRow, 1, { ui::Button::Ok }, { "删除 '北京'?", withChild }, 4 },
        DeleteCase {
            "EmptyLeafByCommand", Path::Command, 3, { ui::Button::Ok }, { "删除 '天津'?" }, 3 },
        DeleteCase {
            "EmptyLeafByKey", Path::DeleteKey, 3, { ui::Button::Ok }, { "删除 '天津'?" }, 3 },
        DeleteCase {
            "Cancelled", Path::Command, 3, { ui::Button::Cancel }, { "删除 '天津'?" }, 4 }),
    [](const auto &info) { return std::string(info.param.name); });

// Fails as soon as another table is listed as using customer types, so that a new use is
// accompanied by its own guard cases. STREQ compares the characters; EQ would compare the
// pointers.
TEST(CustomerTypeUsage, OnlyTheCustomersNameACustomerType)
{
    const auto &uses = sales::customerTypeKind().uses;
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_STREQ(uses[0].table, "Customer");
    EXPECT_STREQ(uses[0].field, "CustomerTypeID");
}

TEST_F(CusTypesTreeTest, TheWindowHelpAndImages)
{
    addCustomerType(0, "华北");
    addCustomerType(1, "北京", 0);
    auto *tree = open();
    EXPECT_EQ(tree->objectName(), QStringLiteral("frmCusTypesTree"));
    EXPECT_EQ(tree->windowTitle(), QStringLiteral("客户类型"));
    EXPECT_EQ(tree->table->objectName(), QStringLiteral("tblCusType"));
    EXPECT_FALSE(tree->mnuPrint->isVisible());
    EXPECT_EQ(tree->mnuHelp->text(), QStringLiteral("客户类型 帮助(&H)"));

    QString help;
    testsupport::MessageScript script;
    // The callback runs while the help box is open. It copies the text out for the later
    // comparison and clicks OK so that the modal call can return.
    script.dialogOf<ui::HelpBox>([&](ui::HelpBox &box) {
        help = box.lblHelp->text();
        box.btnOK->click();
    });
    tree->mnuHelpClick();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].dialogName, QStringLiteral("frmCusTypesHelp"));
    EXPECT_EQ(script.asked()[0].dialogTitle, QStringLiteral("客户类型 帮助"));
    EXPECT_EQ(help,
        QStringLiteral(
            "客户类型：客户类型是对客户的一个分类，定义客户类型的目的是便于对客户进行管理和"
            "查询。例如用户可以以地区名为客户类型名称为一个地区的所有客户定义一个客户类"
            "型。\n建议您将您的客户分类管理，有助于分析您的经营状况，更好的为企业创造利润。"));

    const ui::TypeTreeModel *model = tree->DBTreeView1->treeModel();
    const QIcon top = tree->nodeImage(model->indexOfKey(0));
    const QIcon child = tree->nodeImage(model->indexOfKey(1));
    EXPECT_FALSE(top.isNull());
    EXPECT_FALSE(child.isNull());
    // Icons have no equality operator, so the cache keys are compared: a top-level type and a
    // child show different images.
    EXPECT_NE(top.cacheKey(), child.cacheKey());
    delete tree;
}

TEST_F(CusTypesTreeTest, TheCommandChecksTheRightAndShowsTheTreeAtItsFirstRowWhenOpenAlready)
{
    addCustomerType(0, "B区");
    addCustomerType(1, "A区"); // the first row by name
    QStringList checked;
    bool allowed = false;
    // The right check captures its flag by reference, so the same context first denies and later
    // allows the window.
    core::ModuleContext context([this] { return db(); },
        [&](const QString &right, const QString &description) {
            checked << right + QLatin1Char(' ') + description;
            return allowed;
        });
    sales::registerModule(context);
    EXPECT_TRUE(core::isWindowAvailable(u"frmCusTypesTree"));

    EXPECT_EQ(sales::openCustomerTypesAt(&context, std::nullopt), nullptr);
    EXPECT_EQ(checked, QStringList { QStringLiteral("CustomerTypes 客户类型") });
    EXPECT_EQ(core::findWindow(u"frmCusTypesTree"), nullptr);

    allowed = true;
    // Key 0 is asked for, which is the second row by name, so the check on the table below cannot
    // pass by merely standing on the first row.
    auto *tree = dynamic_cast<sales::TfrmCusTypesTree *>(sales::openCustomerTypesAt(&context, 0));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->table->fieldByName("CustomerTypeID")->asInteger(), 0);
    // Without a key, the window that is already open is returned and goes back to its first row,
    // key 1. Table and tree are both checked because they hold their positions separately.
    EXPECT_EQ(sales::openCustomerTypesAt(&context, std::nullopt), tree);
    EXPECT_EQ(tree->table->fieldByName("CustomerTypeID")->asInteger(), 1);
    EXPECT_EQ(tree->DBTreeView1->treeModel()->keyOf(tree->DBTreeView1->currentIndex()), 1);
}

} // namespace
