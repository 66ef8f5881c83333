// The vendor type tree window: keys from 0, the child name, moves refused under the type itself,
// the delete guard and the node images by the parent's key.
#include "PayablesFixture.h"

#include "payables/VendorTypesTreeForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"
#include "ui/TypeTreeModel.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

class VendorTypesTreeTest : public payablestest::PayablesFixture
{
protected:
    // FormShow is called by hand because the window is never put on the screen. The caller owns
    // the window and deletes it at the end of the test.
    payables::TfrmVendorTypesTree *open()
    {
        auto *tree = new payables::TfrmVendorTypesTree(db());
        tree->FormShow();
        return tree;
    }
    // Gives a null value for a top-level type, which is not the same as 0, since 0 is a valid
    // parent key.
    QVariant parentOf(qint64 key) const
    {
        return scalar("SELECT VT_parent FROM VendorType WHERE VendorTypeID = ?", { key });
    }
    QString nameOf(qint64 key) const
    {
        return scalar("SELECT TypeName FROM VendorType WHERE VendorTypeID = ?", { key }).toString();
    }
};

TEST_F(VendorTypesTreeTest, KeysStartAt0AndChildrenAreNamedAfterTheirParent)
{
    auto *tree = open();
    EXPECT_EQ(tree->windowTitle(), "供应商类别");
    tree->btnNewClick();
    EXPECT_TRUE(parentOf(0).isNull());
    EXPECT_EQ(nameOf(0), "新建分类");
    // The child button works on the current type, so the parent has to be located first.
    ASSERT_TRUE(tree->locateType(0));
    tree->SpeedButton1Click();
    EXPECT_EQ(parentOf(1), QVariant(0));
    EXPECT_EQ(nameOf(1), "新建分类 -> 子类");
    // Inserted behind the window's back, hence the refresh. The next key is one above the highest,
    // 7 + 1 = 8, and the gap from 2 to 6 is not filled.
    addVendorType(7, QStringLiteral("运输"));
    tree->mnuRefreshClick();
    tree->btnNewClick();
    EXPECT_EQ(nameOf(8), "新建分类");
    delete tree;
}

TEST_F(VendorTypesTreeTest, AMoveOntoItselfOrUnderADescendantIsRefused)
{
    addVendorType(0, QStringLiteral("服务"));
    addVendorType(1, QStringLiteral("运输"), 0);
    addVendorType(2, QStringLiteral("快递"), 1);
    auto *tree = open();
    const ui::TypeTreeModel *model = tree->DBTreeView1->treeModel();
    // Runs the move under the guard, so a refusal comes back as false with its message in the
    // script instead of an exception that ends the test.
    const auto move = [&](qint64 key, qint64 target) {
        return ui::guarded([&] {
            tree->DBTreeView1->moveNode(model->indexOfKey(key), model->indexOfKey(target));
        });
    };
    testsupport::MessageScript script;
    // The types form a chain, 0 over 1 over 2, so putting 0 under 2 would close a ring.
    EXPECT_FALSE(move(0, 2));
    EXPECT_EQ(script.lastMessage().text, "循环");
    EXPECT_TRUE(parentOf(0).isNull());
    // The result is left unchecked for a move onto itself. What counts is that type 1 keeps its
    // parent 0.
    move(1, 1);
    EXPECT_EQ(parentOf(1), QVariant(0));
    // Moving up the chain is allowed: 2 leaves 1 and becomes a direct child of 0.
    EXPECT_TRUE(move(2, 0));
    EXPECT_EQ(parentOf(2), QVariant(0));
    delete tree;
}

TEST_F(VendorTypesTreeTest, AUsedTypeIsKeptAndAnUnusedLeafAskedAndDeleted)
{
    addCurrencies();
    addVendorType(0, QStringLiteral("零件"));
    addVendorType(1, QStringLiteral("服务"));
    addVendorType(2, QStringLiteral("运输"), 1);
    // This vendor is what makes type 0 a used one.
    addVendor(5, QStringLiteral("1001"), QStringLiteral("甲"), 1, false, 0);
    auto *tree = open();
    {
        ASSERT_TRUE(tree->locateType(0));
        testsupport::MessageScript script;
        ui::guarded([&] { tree->btnDeleteClick(); });
        EXPECT_EQ(script.lastMessage().text, "无法删除！'零件'...");
        // The row's own delete is guarded too.
        script.answer(ui::Button::Ok);
        // Goes through the tree view and not the button, so the refusal can't depend on the
        // button's handler alone.
        ui::guarded([&] { tree->DBTreeView1->removeNode(tree->DBTreeView1->currentIndex()); });
        EXPECT_EQ(script.lastMessage().text, "无法删除！'零件'...");
    }
    EXPECT_EQ(rowCount("VendorType"), 3);
    {
        ASSERT_TRUE(tree->locateType(2));
        testsupport::MessageScript script;
        // The answers are used up in order: the first click is cancelled and leaves 3 types, the
        // second is confirmed and leaves 2.
        script.answer(ui::Button::Cancel);
        script.answer(ui::Button::Ok);
        ui::guarded([&] { tree->btnDeleteClick(); });
        EXPECT_EQ(rowCount("VendorType"), 3);
        ui::guarded([&] { tree->btnDeleteClick(); });
        EXPECT_EQ(script.lastMessage().text, "删除 '运输'?");
    }
    EXPECT_EQ(rowCount("VendorType"), 2);
    delete tree;
}

TEST_F(VendorTypesTreeTest, NodeImagesFollowTheParentsKey)
{
    const struct
    {
        qint64 parent;
        // The cases sit on the edges of the ranges: 150 and 199 give 0, 201 gives 1, while 149,
        // 200 and 0 give 2.
        int image;
    } cases[] = { { 149, 2 }, { 150, 0 }, { 199, 0 }, { 200, 2 }, { 201, 1 }, { 0, 2 } };
    for (const auto &c : cases)
        EXPECT_EQ(payables::TfrmVendorTypesTree::imageIndexFor(c.parent), c.image) << c.parent;
    addVendorType(150, QStringLiteral("甲"));
    addVendorType(3, QStringLiteral("乙"), 150);
    auto *tree = open();
    const ui::TypeTreeModel *model = tree->DBTreeView1->treeModel();
    // Type 150 has no parent and so no image, although its own key lies in the range. Its child 3
    // gets image 0 because of the parent's key.
    EXPECT_TRUE(tree->nodeImage(model->indexOfKey(150)).isNull());
    EXPECT_EQ(tree->nodeImage(model->indexOfKey(3)).cacheKey(), tree->VendorImages[0].cacheKey());
    delete tree;
}

} // namespace
