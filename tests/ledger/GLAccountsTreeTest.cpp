// The account tree: built from GLA_parent, moves up a level and by dragging, refuses a move under
// the account's own descendants, adds accounts through the editor and deletes through the guard.
#include "GLAccountFixture.h"
#include "ledger/GLAccountForm.h"
#include "ledger/GLAccountsTreeForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/DbRadioGroup.h"
#include "ui/DbTree.h"
#include "ui/FormRegistry.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ui::Button;

// 资产 (1) > 银行存款 (2) > 工商银行 (3); 负债 (4); 现金 (5) without a parent; 收入 (6) naming a
// parent that does not exist.
class GLAccountsTreeTest : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        // The fifth value is the parent's id. The six ids run from 1 to 6, and later tests count
        // on the next new account getting id 7.
        addAccounts({ { 1, QStringLiteral("1"), QStringLiteral("资产"), 1 },
            { 2, QStringLiteral("1002"), QStringLiteral("银行存款"), 1, 1 },
            { 3, QStringLiteral("100201"), QStringLiteral("工商银行"), 1, 2 },
            { 4, QStringLiteral("2"), QStringLiteral("负债"), 2 },
            { 5, QStringLiteral("1001"), QStringLiteral("现金"), 1 },
            { 6, QStringLiteral("4"), QStringLiteral("收入"), 3, 99 } });
        // Freed with the other windows when the test ends.
        tree = new ledger::TfrmGLAccountsTree(db());
        // drop() takes its positions from the view's layout, so the window has to be on screen
        // before a test drags anything.
        tree->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tree));
    }

    ui::TypeTreeModel *model() const { return tree->DBTreeView1->treeModel(); }
    // Looks the index up anew on each call, because an index kept from before a move or a rebuild
    // may no longer be valid. A key that is not in the tree gives an invalid index.
    QModelIndex node(qint64 id) const { return model()->indexOfKey(id); }
    // The parent shown by the tree, 0 for the top level.
    qint64 shownParent(qint64 id) const { return model()->keyOf(node(id).parent()).toLongLong(); }
    // The window's commands act on the current node, so tests call this before triggering one.
    void select(qint64 id) { tree->DBTreeView1->setCurrentIndex(node(id)); }
    // Plays a drag by sending the enter and drop events straight to the viewport, without a mouse.
    // The assertion inside leaves only this helper when it fails; the calling test goes on.
    void drop(qint64 id, qint64 ontoId)
    {
        ui::DbTree *view = tree->DBTreeView1;
        // mimeData() hands over a new object. The events keep just a plain pointer to it, so it
        // must live until both have been delivered.
        std::unique_ptr<QMimeData> mime(model()->mimeData({ node(id) }));
        // The centre of the target's rectangle means a drop onto the node, not between two rows.
        const QPoint at = view->visualRect(node(ontoId)).center();
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        // A view that turns down the enter event would not get a drop in a real drag, so the drop
        // is not sent in that case.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    ledger::TfrmGLAccount *openEditor() const
    {
        // The editor is found by its registered name. Callers assert on the result before using
        // it, as it is null when no such form is open.
        return ui::formRegistry().find<ledger::TfrmGLAccount>(u"frmGLAccount");
    }

    ledger::TfrmGLAccountsTree *tree = nullptr;
};

TEST_F(GLAccountsTreeTest, HangsEachAccountUnderItsParent)
{
    // Account 6 names parent 99, which does not exist; it is expected at the top level rather than
    // missing from the tree.
    const std::pair<qint64, qint64> expected[]
        = { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 0 }, { 5, 0 }, { 6, 0 } };
    for (const auto &[id, parent] : expected)
        EXPECT_EQ(shownParent(id), parent) << "account " << id;
    EXPECT_EQ(tree->windowTitle(), QStringLiteral("会计科目"));
}

TEST_F(GLAccountsTreeTest, MoveToParentGoesUpOneLevel)
{
    struct
    {
        // The cases build on each other: account 3 starts under 2, moves up to 1, then to the top
        // level, and the third move leaves it there.
        qint64 id;
        qint64 newParent; // 0: the top level
    } const cases[] = { { 3, 1 }, { 3, 0 }, { 3, 0 } };
    for (const auto &c : cases) {
        select(c.id);
        tree->btnMoveUp->trigger();
        EXPECT_EQ(shownParent(c.id), c.newParent);
        // A null column also reads as 0 here, so this holds for the top level whether null or 0 is
        // stored.
        EXPECT_EQ(stored(c.id, QStringLiteral("GLA_parent")).toLongLong(), c.newParent);
    }
}

TEST_F(GLAccountsTreeTest, DraggingMakesTheTargetTheParent)
{
    // Account 5 has no parent before the drop, so both the tree and the stored column have to
    // change.
    drop(5, 1);
    EXPECT_EQ(shownParent(5), 1);
    EXPECT_EQ(stored(5, QStringLiteral("GLA_parent")).toLongLong(), 1);
}

TEST_F(GLAccountsTreeTest, RefusesAMoveUnderItsOwnDescendant)
{
    // The targets are a grandchild, a child, and a child of a node that itself has a parent. Each
    // of these moves would close a loop, such as 1 under 3 while 3 hangs under 2 and 2 under 1.
    struct
    {
        qint64 id;
        qint64 onto;
    } const cases[] = { { 1, 3 }, { 1, 2 }, { 2, 3 } };
    for (const auto &c : cases) {
        // A new script for each case, so that the last message belongs to this drop and not to the
        // one before.
        testsupport::MessageScript script;
        drop(c.id, c.onto);
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("循环"));
        // The tree must still show the old places: account 1 at the top level, account 2 under 1.
        EXPECT_EQ(shownParent(c.id), c.id == 1 ? 0 : 1);
    }
    // Asking for null is stricter than comparing with 0: the refused moves must not have written
    // the column at all.
    EXPECT_TRUE(stored(1, QStringLiteral("GLA_parent")).isNull());
    EXPECT_EQ(stored(2, QStringLiteral("GLA_parent")).toLongLong(), 1);
}

TEST_F(GLAccountsTreeTest, RenamesInPlace)
{
    // Editing the node's text has to reach the stored row as well as the name the model itself
    // gives back.
    ASSERT_TRUE(model()->setData(node(5), QStringLiteral("库存现金")));
    EXPECT_EQ(stored(5, QStringLiteral("AccountName")).toString(), QStringLiteral("库存现金"));
    EXPECT_EQ(model()->nameOf(node(5)), QStringLiteral("库存现金"));
}

TEST_F(GLAccountsTreeTest, ANewChildIsMadeInTheEditorWithTheRequiredFields)
{
    select(2);
    tree->btnNewChild->trigger();
    ledger::TfrmGLAccount *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // The proposed name is built from the selected parent's name, while a new account beside the
    // selection gets a fixed one.
    EXPECT_EQ(editor->editAccountName->text(), QStringLiteral("银行存款 -> 子科目名称"));
    // The radio index is the type less one, so index 0 stands for type 1.
    EXPECT_EQ(editor->radioAccountType->itemIndex(), 0) << "the parent's type";
    {
        // The tree never stores a row without its number.
        testsupport::MessageScript script;
        editor->btnOK->click();
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("字段 '科目编号' 必须输入数值！"));
        // Still the six rows of SetUp: the refused OK has not left a half-filled account behind.
        EXPECT_EQ(rowCount(QStringLiteral("GLAccnt")), 6);
    }
    accounttest::type(editor->editGLAccount, QStringLiteral("100202"));
    editor->btnOK->click();
    settle();

    // Id 7 follows the six existing accounts. The type comes from the preset radio button, which
    // this test does not touch.
    EXPECT_EQ(stored(7, QStringLiteral("GLA_parent")).toLongLong(), 2);
    EXPECT_EQ(stored(7, QStringLiteral("AccountType")).toInt(), 1);
    EXPECT_EQ(shownParent(7), 2);
    // The new account also becomes the current node, so the next command would act on it.
    EXPECT_EQ(tree->DBTreeView1->currentIndex(), node(7));
}

TEST_F(GLAccountsTreeTest, ANewAccountGoesBesideTheSelectedOne)
{
    select(3);
    tree->btnNewAccount->trigger();
    ledger::TfrmGLAccount *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editAccountName->text(), QStringLiteral("新建科目"));
    // No type is preset here, unlike for a child, so the test picks one itself before OK.
    EXPECT_EQ(editor->radioAccountType->itemIndex(), -1);
    accounttest::type(editor->editGLAccount, QStringLiteral("100203"));
    editor->radioAccountType->button(0)->click();
    editor->btnOK->click();
    settle();
    // Beside account 3 means under the same parent, account 2.
    EXPECT_EQ(shownParent(7), 2);
}

TEST_F(GLAccountsTreeTest, DeletePassesTheListsGuard)
{
    // A voucher line pointing at account 5 is what makes the guard refuse the deletion.
    addReference(QStringLiteral("JVDet"), QStringLiteral("GLAccountID"), 5);
    {
        testsupport::MessageScript script;
        select(5);
        // The answer is queued before the trigger, because the question is asked while the command
        // is still running.
        script.answer(Button::Ok);
        tree->btnDelete->trigger();
        EXPECT_EQ(script.lastMessage().text,
            QStringLiteral("无法删除 '1001: 现金'...\r该科目凭证已存在"));
        // A refused deletion must leave both the stored row and its node.
        EXPECT_TRUE(exists(5));
        EXPECT_TRUE(node(5).isValid());
    }
    {
        testsupport::MessageScript script;
        select(4);
        script.answer(Button::Ok);
        tree->btnDelete->trigger();
        // The one message is the question; a refusal would have added a second.
        EXPECT_EQ(script.messages().size(), 1u);
        EXPECT_FALSE(exists(4));
        EXPECT_FALSE(node(4).isValid());
    }
}

// The tree reads the chart in one statement while the table shows what the window's filter and
// order select; what it shows must be what reading through the table gives.
struct ChartView
{
    // Used as the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char *name;
    int accountType; // 0: any
    ledger::AccountFilter::Suspended suspended;
    bool byName;
};

class GLAccountsTreeReading : public GLAccountsTreeTest,
                              public testing::WithParamInterface<ChartView>
{
protected:
    // Each node as (key, parent key) in the order the tree shows them, depth first.
    std::vector<std::pair<qint64, qint64>> shape() const
    {
        std::vector<std::pair<qint64, qint64>> out;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model()->rowCount(parent); ++row) {
                const QModelIndex at = model()->index(row, 0, parent);
                // A node is recorded before its children are walked, so the result holds the order
                // as well as the nesting. For the top level the parent key reads as 0.
                out.emplace_back(
                    model()->keyOf(at).toLongLong(), model()->keyOf(parent).toLongLong());
                walk(at);
            }
        };
        walk({});
        return out;
    }
};

TEST_P(GLAccountsTreeReading, ShowsWhatTheTableShows)
{
    const ChartView &c = GetParam();
    // The two names differ in case on purpose: ignoring case, bank A comes before Bank b, while a
    // plain byte order gives the reverse. Both ways of reading must settle this alike.
    addAccounts({ { 7, QStringLiteral("1003"), QStringLiteral("Bank b"), 1, 1 },
        { 8, QStringLiteral("1004"), QStringLiteral("bank A"), 1, 1 } });
    // Account 2 has a child, so a filter on suspension can select a row without its parent: asking
    // for suspended rows keeps 2 but not 1, and asking for the others keeps 3 but not 2.
    db()->exec(QStringLiteral("UPDATE GLAccnt SET Suspended = 1 WHERE GLAccountID IN (2, 8)"));
    // A null flag is neither 1 nor 0, and the two readings must treat it the same way.
    db()->exec(QStringLiteral("UPDATE GLAccnt SET Suspended = NULL WHERE GLAccountID = 5"));
    ledger::AccountFilter filter;
    filter.accountType = c.accountType;
    filter.suspended = c.suspended;
    tree->applyFilter(filter);
    if (c.byName)
        tree->mnuSortNameClick();
    else
        tree->mnuSortNumberClick();
    // Rebuilt explicitly once filter and order are set, so the shape taken next reflects both.
    model()->rebuild();
    const std::vector<std::pair<qint64, qint64>> direct = shape();

    ui::TypeTreeModel::RowReader none;
    // An empty reader takes away the single statement, and the next rebuild reads through the
    // table. The direct shape has to be taken before this.
    model()->setRowReader(none);
    model()->rebuild();
    const std::vector<std::pair<qint64, qint64>> throughTable = shape();
    EXPECT_EQ(direct, throughTable);
    // One node for each row, so a row whose parent is filtered out still shows up.
    EXPECT_EQ(int(direct.size()), tree->tblGLAccnt->recordCount());
    for (const auto &[key, parent] : direct) {
        // Key 0 is the top level, which has no node to be expanded.
        if (parent != 0) {
            EXPECT_TRUE(tree->DBTreeView1->isExpanded(node(parent))) << parent;
        }
    }
}

// The views cross type, suspension and order. With the eight accounts of the test, Assets selects
// 1, 2, 3, 5, 7 and 8, and SuspendedByName just 2 and 8, whose parent 1 is not selected.
INSTANTIATE_TEST_SUITE_P(Views, GLAccountsTreeReading,
    testing::Values(ChartView { "Everything", 0, ledger::AccountFilter::Suspended::All, false },
        ChartView { "ByName", 0, ledger::AccountFilter::Suspended::All, true },
        ChartView { "Assets", 1, ledger::AccountFilter::Suspended::All, false },
        ChartView { "SuspendedByName", 0, ledger::AccountFilter::Suspended::Yes, true },
        ChartView { "NotSuspendedAssets", 1, ledger::AccountFilter::Suspended::No, false }),
    [](const testing::TestParamInfo<ChartView> &info) { return std::string(info.param.name); });

} // namespace
