// The users list: its grid over tblUsers, the commands that open editors, delete and refresh,
// its help, and the program's own wiring of login and rights to the main window.
#include "shell/UsersForm.h"

#include "SecurityTestSupport.h"
#include "core/Registry.h"
#include "shell/ShellHooks.h"
#include "support/MessageScript.h"
#include "ui/DbGrid.h"
#include "ui/HelpBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using shell::TfrmUser;
using shell::TfrmUsers;
using ui::Button;

// Fixture with three users entered before the window is built, so the list opens on a filled
// table. The window works on tblUsers and state from the base class; as a member of the derived
// class it is destroyed before them.
class UsersList : public securitytest::UsersCompany
{
protected:
    UsersList()
    {
        // The users go in out of order: the list shows admin first although it is added last, so
        // the order the tests expect can't come from insertion.
        addUser(QStringLiteral("张三"), QStringLiteral("a"), { { "Security", true } });
        addUser(QStringLiteral("李四"), QStringLiteral("b"));
        addUser(QStringLiteral("admin"), QStringLiteral("c"), { { "Security", true } });
        list = std::make_unique<TfrmUsers>(tblUsers, state);
        list->show();
    }
    // This body runs before the members are destroyed, so an editor left open by a test goes while
    // the list and tblUsers still exist. Deleting a null pointer does nothing, which covers tests
    // that open no editor.
    ~UsersList() override { delete list->lastEditor(); }

    // Reads column 0 of the grid's model, not the database, so rows written by plain SQL count
    // only once the list has been refreshed.
    QStringList shownNames() const
    {
        QStringList names;
        const QAbstractItemModel *m = list->grdUsers->model();
        for (int r = 0; r < m->rowCount(); ++r)
            names << m->index(r, 0).data().toString();
        return names;
    }
    // Reads the current record of the table rather than the grid's selection; used after
    // selectRow() it shows that the two move together.
    QString currentName() const
    {
        return tblUsers.fieldByName(QStringLiteral("UserName"))->asString();
    }
    void selectRow(int row)
    {
        list->grdUsers->setCurrentIndex(list->grdUsers->model()->index(row, 0));
    }

    std::unique_ptr<TfrmUsers> list;
};

TEST_F(UsersList, ShowsTheUsersByNameFromTheFirst)
{
    EXPECT_EQ(list->objectName(), QStringLiteral("frmUsers"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("用户权限管理"));
    EXPECT_EQ(list->grdUsers->model()->columnCount(), 1);
    EXPECT_EQ(list->grdUsers->model()->headerData(0, Qt::Horizontal).toString(),
        QStringLiteral("用户姓名"));
    // The order is by code point, not by pinyin: the Latin name comes first, then 张 (U+5F20)
    // before 李 (U+674E), although "Li" would precede "Zhang".
    EXPECT_EQ(shownNames(), (QStringList { "admin", "张三", "李四" }));
    EXPECT_EQ(list->focusWidget(), list->grdUsers);
    EXPECT_EQ(currentName(), QStringLiteral("admin"));

    QStringList menus;
    // Flattens each menu to "title:entry,entry", so one comparison covers texts and order. Every
    // action of the menu bar must have a submenu, since menu() is used without a null check.
    for (QAction *a : list->MainMenu->actions()) {
        QStringList entries;
        for (QAction *e : a->menu()->actions())
            entries << e->text();
        menus << a->text() + QLatin1Char(':') + entries.join(QLatin1Char(','));
    }
    EXPECT_EQ(menus,
        (QStringList { "文件(&F):退出(&X)", "记录(&R):新建(&N),编辑(&E),删除(&D)",
            "查看(&V):刷新(&R)", "帮助(&H):用户权限管理 帮助(&H)" }));
    EXPECT_EQ(list->mnuRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    QStringList popup;
    for (QAction *a : list->popUsers->actions())
        popup << a->text();
    // The order matters beyond this test: DeletesAfterTheConfirmation triggers the entry at index
    // 2, which is 删除.
    EXPECT_EQ(popup, (QStringList { "新建", "编辑", "删除" }));

    // Shown again, it starts from the first user.
    selectRow(2);
    EXPECT_EQ(currentName(), QStringLiteral("李四"));
    list->close();
    EXPECT_FALSE(list->isVisible());
    // Closing only hides the window, so the same object is shown again and has to leave row 2 by
    // itself.
    list->show();
    EXPECT_EQ(currentName(), QStringLiteral("admin"));
}

// 编辑, Enter and a double click open an editor on the current user; on a list without users
// they start a new one, as 新建 does.
TEST_F(UsersList, OpensEditorsOnTheCurrentUserOrANewOne)
{
    // Each way is a label for failure messages and an action. The lambdas capture by reference and
    // run inside this test only.
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        { "btnEdit", [&] { list->btnEdit->click(); } },
        { "mnuEdit", [&] { list->mnuEdit->trigger(); } },
        { "Enter",
            [&] {
                list->grdUsers->setFocus();
                QTest::keyClick(list->grdUsers, Qt::Key_Return);
            } },
        { "double click",
            [&] { emit list->grdUsers->doubleClicked(list->grdUsers->currentIndex()); } },
    };
    for (const auto &[how, act] : ways) {
        // Row 1 is not where a newly shown list stands, so an editor that ignored the selection
        // and took the first user would fail.
        selectRow(1);
        act();
        QPointer<TfrmUser> editor = list->lastEditor();
        // ASSERT leaves the test at once, because the checks after it dereference the editor.
        ASSERT_TRUE(editor) << how;
        EXPECT_TRUE(editor->isVisible()) << how;
        EXPECT_EQ(editor->editUserName->text(), QStringLiteral("张三")) << how;
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("张三")) << how;
        // Removes the editor before the next way, which then has to open its own instead of
        // passing on one left from the round before.
        delete editor;
    }

    list->btnNew->click();
    ASSERT_TRUE(list->lastEditor());
    EXPECT_EQ(list->lastEditor()->windowTitle(), QStringLiteral("新用户"));
    delete list->lastEditor();

    // The SQL bypasses tblUsers, so the list must be refreshed before it knows that it is empty.
    db->exec(QStringLiteral("DELETE FROM Users"));
    list->mnuRefreshClick();
    EXPECT_TRUE(shownNames().isEmpty());
    list->btnEdit->click();
    ASSERT_TRUE(list->lastEditor());
    // Insert state shows that 编辑 started a new record when there was no user to edit.
    EXPECT_EQ(list->lastEditor()->table().state(), store::DatasetState::Insert);
}

TEST_F(UsersList, AUserSavedInAnEditorBecomesTheCurrentRow)
{
    list->btnNew->click();
    TfrmUser *editor = list->lastEditor();
    ASSERT_TRUE(editor);
    editor->editUserName->setFocus();
    QTest::keyClicks(editor->editUserName, "bob");
    editor->btnOK->click();

    // "bob" sorts after "admin" and before the Chinese names, so the saved user lands in row 1 and
    // the current row has to follow it there.
    EXPECT_EQ(shownNames(), (QStringList { "admin", "bob", "张三", "李四" }));
    EXPECT_EQ(currentName(), QStringLiteral("bob"));
    EXPECT_EQ(list->grdUsers->currentIndex().row(), 1);
}

TEST_F(UsersList, DeletesAfterTheConfirmation)
{
    logIn(QStringLiteral("admin"), true);
    selectRow(2);
    {
        testsupport::MessageScript script;
        // The answer is queued before the click, because the question is asked and answered while
        // click() runs. Each block has its own script, so the two answers can't mix.
        script.answer(Button::Cancel);
        list->btnDelete->click();
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("删除 '李四'?"));
    }
    EXPECT_EQ(userCount(), 3);
    {
        testsupport::MessageScript script;
        script.answer(Button::Ok);
        // The second attempt takes the popup menu instead of the button, so both routes to the
        // deletion are run.
        list->popUsers->actions().at(2)->trigger();
    }
    EXPECT_EQ(userCount(), 2);
    EXPECT_EQ(shownNames(), (QStringList { "admin", "张三" }));
}

TEST_F(UsersList, RefreshShowsWhatOthersWrote)
{
    db->exec(QStringLiteral("INSERT INTO Users (UserName) VALUES ('carol')"));
    // F5 is a window shortcut: it reaches only the active window.
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    QTest::keyClick(list->grdUsers, Qt::Key_F5);
    EXPECT_EQ(shownNames(), (QStringList { "admin", "carol", "张三", "李四" }));
}

TEST_F(UsersList, HelpIsOneText)
{
    testsupport::MessageScript script;
    QString caption;
    QString help;
    // The handler runs while the help is open, inside trigger(). It copies the texts out so that
    // they can be compared after the dialog has ended.
    script.dialogOf<ui::HelpBox>([&](ui::HelpBox &d) {
        caption = d.windowTitle();
        help = d.lblHelp->text();
    });
    list->mnuHelp->trigger();

    EXPECT_EQ(caption, QStringLiteral("用户 帮助"));
    EXPECT_EQ(help,
        QStringLiteral("用户：管理用户权限，防止非法用户查看您的公司资料。要激活检查用户权限, "
                       "选择\"激活用户权限检查\" 框。重要提示:如果你设置了激活检查用户权限,"
                       "必须允许最少一个用户访问 \"用户权限管理\" 窗体，否则你将无法再次访问"
                       "该窗体."));
}

// The program's tblUsers follows the open company: a switch needs no new wiring.
class ProgramSecurity : public ::testing::Test
{
protected:
    // Hooks, check and session are reached through free functions and outlive the test. Without
    // this reset, later tests in the same process would inherit the logged-in user and the
    // switched-on security.
    ~ProgramSecurity() override
    {
        shell::resetHooks();
        shell::setCheckSecurity(nullptr);
        shell::session().reset();
    }
};

TEST_F(ProgramSecurity, HooksFollowTheOpenCompany)
{
    // Uses the fixture base as a plain object, so that two companies can exist at once. TestBody()
    // is pure virtual in gtest and needs a body; the using lines make the helpers public.
    struct Company : securitytest::UsersCompany
    {
        void TestBody() override { }
        using UsersCompany::addUser;
        using UsersCompany::dir;
    };
    // The same user name has opposite rights to Items in the two companies, so the answer alone
    // tells which company was asked.
    Company refused;
    refused.addUser(QStringLiteral("张三"), {}, { { "Items", false } });
    Company allowed;
    allowed.addUser(QStringLiteral("张三"), {}, { { "Items", true } });
    const core::Registration usersWindow = shell::installSecurityHooks();
    shell::session().SecurityOn = true;
    shell::session().CurrentUser = QStringLiteral("张三");
    testsupport::MessageScript script;

    shell::session().CompanyDir = refused.dir();
    EXPECT_FALSE(shell::hooks().checkSecurity(QStringLiteral("Items"), QStringLiteral("商品")));
    // Only the directory changes here; the hooks installed above stay as they are and must look up
    // the company at each check.
    shell::session().CompanyDir = allowed.dir();
    EXPECT_TRUE(shell::hooks().checkSecurity(QStringLiteral("Items"), QStringLiteral("商品")));
    // One message for two checks: the refusal shows it, the permitted call shows none.
    EXPECT_EQ(script.messages().size(), 1u);

    std::unique_ptr<QWidget> users(core::registry().createWindow(u"frmUsers"));
    ASSERT_TRUE(dynamic_cast<TfrmUsers *>(users.get()));
    EXPECT_EQ(users->objectName(), QStringLiteral("frmUsers"));
}

} // namespace
