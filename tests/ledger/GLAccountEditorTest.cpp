// The account editor: the required checks in order, the identifier as the highest plus one, the
// key violation, the caption and the close question.
#include "GLAccountFixture.h"
#include "ledger/GLAccountForm.h"
#include "ledger/GLAccountsForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/DbRadioGroup.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using accounttest::type;
using ui::Button;

class GLAccountEditorTest : public accounttest::GLAccountFixture
{
protected:
    // The editor goes away by itself when it closes, so a test that looks at it after a save or a
    // close holds it in a QPointer, which then turns null. NewRecord() comes before showing, so
    // the window opens on a record in insert state.
    ledger::TfrmGLAccount *newEditor()
    {
        auto *editor = new ledger::TfrmGLAccount(db());
        editor->NewRecord();
        editor->showModeless();
        return editor;
    }
    // Fills the controls as a user does; an empty text or a type of 0 leaves that control alone.
    static void fill(
        ledger::TfrmGLAccount *editor, const QString &number, const QString &name, int type)
    {
        // The function needs its namespace here, because the parameter named type hides it.
        if (!number.isEmpty())
            accounttest::type(editor->editGLAccount, number);
        if (!name.isEmpty())
            accounttest::type(editor->editAccountName, name);
        // Types count from 1 and the buttons from 0: type 1 clicks button 0.
        if (type > 0)
            editor->radioAccountType->button(type - 1)->click();
    }
    // A closed editor is gone only after settle(), so tests look at their QPointer once this has
    // returned.
    static void clickOK(ledger::TfrmGLAccount *editor)
    {
        editor->btnOK->click();
        settle();
    }
};

// One refused save. An empty text or a type of 0 is a field the user left out, and focus is the
// object name of the control that should have the focus afterwards.
struct RequiredCase
{
    const char *name;
    const char *number;
    const char *accountName;
    int type;
    const char *message;
    const char *focus;
};

class GLAccountRequiredTest : public GLAccountEditorTest,
                              public ::testing::WithParamInterface<RequiredCase>
{
};

TEST_P(GLAccountRequiredTest, RefusesTheFirstMissingFieldAndKeepsTheRecord)
{
    const RequiredCase &c = GetParam();
    // Set up before the click so that it catches the message the save brings up.
    testsupport::MessageScript script;
    QPointer<ledger::TfrmGLAccount> editor = newEditor();
    fill(editor, QString::fromUtf8(c.number), QString::fromUtf8(c.accountName), c.type);

    clickOK(editor);

    // The lines below use the editor, so the test stops here if the refused save closed it.
    ASSERT_TRUE(editor);
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    // The control itself, or for the type group its first button.
    const QWidget *focus = editor->focusWidget();
    // A window's focusWidget() gives the child that last took the focus, even when the window
    // itself is not active.
    ASSERT_NE(focus, nullptr);
    const QString expected = QString::fromLatin1(c.focus);
    EXPECT_TRUE(focus->objectName() == expected || focus->parent()->objectName() == expected)
        << focus->objectName().toStdString();
    // A refusal must not lose what was typed: the record stays in insert state and nothing reaches
    // the table.
    EXPECT_EQ(editor->tblGLAccnt->state(), store::DatasetState::Insert);
    EXPECT_EQ(rowCount(QStringLiteral("GLAccnt")), 0);
    editor->tblGLAccnt->cancel();
}

// With nothing entered the number is reported, which shows that it is checked first. The other
// cases leave out one field each.
INSTANTIATE_TEST_SUITE_P(Checks, GLAccountRequiredTest,
    ::testing::Values(RequiredCase { "NothingEntered", "", "", 0, "字段 '科目编号' 必须输入数值！",
                          "editGLAccount" },
        RequiredCase {
            "NoNumber", "", "现金", 1, "字段 '科目编号' 必须输入数值！", "editGLAccount" },
        RequiredCase {
            "NoName", "1001", "", 1, "字段 '科目名称' 必须输入数值！", "editAccountName" },
        RequiredCase {
            "NoType", "1001", "现金", 0, "字段 '科目类型' 必须输入数值！", "radioAccountType" }),
    [](const auto &info) { return std::string(info.param.name); });

// The identifier expected for a new account, given those already stored. Gaps are not filled: 1, 2
// and 7 lead to 8, not 3, and an empty chart starts at 1.
struct IdCase
{
    const char *name;
    std::vector<qint64> existing;
    qint64 expected;
};

class GLAccountIdTest : public GLAccountEditorTest, public ::testing::WithParamInterface<IdCase>
{
};

TEST_P(GLAccountIdTest, NewAccountTakesTheHighestIdentifierPlusOne)
{
    for (qint64 id : GetParam().existing)
        addAccount({ id, QString::number(id), QStringLiteral("科目%1").arg(id), 1 });
    testsupport::MessageScript script;
    QPointer<ledger::TfrmGLAccount> editor = newEditor();
    fill(editor, QStringLiteral("1001"), QStringLiteral("现金"), 1);

    clickOK(editor);

    // A save that succeeds shows no message.
    EXPECT_TRUE(script.messages().empty());
    EXPECT_FALSE(editor) << "the editor closes after a save";
    const qint64 id = GetParam().expected;
    EXPECT_EQ(stored(id, QStringLiteral("GLAccount")).toString(), QStringLiteral("1001"));
    EXPECT_EQ(stored(id, QStringLiteral("AccountName")).toString(), QStringLiteral("现金"));
    EXPECT_EQ(stored(id, QStringLiteral("AccountType")).toInt(), 1);
    // The test never sets this field, so the 0 comes from the new record itself.
    EXPECT_EQ(stored(id, QStringLiteral("Suspended")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Identifiers, GLAccountIdTest,
    ::testing::Values(IdCase { "EmptyChart", {}, 1 }, IdCase { "WithGaps", { 1, 2, 7 }, 8 }),
    [](const auto &info) { return std::string(info.param.name); });

// A number already in use is no obstacle: the second 1001 is stored under its own identifier,
// without a message.
TEST_F(GLAccountEditorTest, StoresAccountsThatShareANumber)
{
    addAccount({ 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 });
    testsupport::MessageScript script;
    ledger::TfrmGLAccount *editor = newEditor();
    fill(editor, QStringLiteral("1001"), QStringLiteral("库存现金"), 1);
    clickOK(editor);
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM GLAccnt WHERE GLAccount = '1001'")), 2);
}

TEST_F(GLAccountEditorTest, KeyViolationSaysTheNumberExistsAndKeepsTheNewRecord)
{
    addAccount({ 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 });
    testsupport::MessageScript script;
    QPointer<ledger::TfrmGLAccount> editor = newEditor();
    fill(editor, QStringLiteral("1002"), QStringLiteral("银行存款"), 1);
    // Another user stores an account with the identifier this one was given, just before it.
    bool racing = true;
    // Runs inside the save, when the new record already has its identifier, here 1 + 1 = 2.
    // Storing another account under 2 at this moment makes the post that follows break the key.
    editor->tblGLAccnt->hooks.beforePost = [&](store::Dataset &account) {
        if (!racing)
            return;
        // Cleared so that the second click on OK meets no rival and can succeed.
        racing = false;
        const qint64 id = account.fieldByName(QStringLiteral("GLAccountID"))->asLargeInt();
        db()->exec(QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName,"
                                  " AccountType) VALUES (?, '2001', '应付帐款', 2)"),
            { id });
    };

    clickOK(editor);

    ASSERT_TRUE(editor);
    // The message speaks of the number although 1002 is not taken; the clash is on the identifier.
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("科目编号已经存在！"));
    EXPECT_EQ(editor->focusWidget(), editor->editGLAccount);
    EXPECT_EQ(editor->tblGLAccnt->state(), store::DatasetState::Insert);
    // The other account was rolled back with the failed save (one transaction).
    EXPECT_EQ(rowCount(QStringLiteral("GLAccnt")), 1);

    // The rollback freed identifier 2, so the same record is now stored under it without being
    // typed again.
    clickOK(editor);
    EXPECT_FALSE(editor);
    EXPECT_EQ(stored(2, QStringLiteral("AccountName")).toString(), QStringLiteral("银行存款"));
}

// The caption changes as soon as the name is typed, before anything is saved.
TEST_F(GLAccountEditorTest, CaptionFollowsTheName)
{
    ledger::TfrmGLAccount *editor = newEditor();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("新会计科目"));
    EXPECT_EQ(editor->PageControl1->currentWidget(), editor->tabGeneral);
    type(editor->editAccountName, QStringLiteral("现金"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("现金"));
    editor->btnCancel->click();
}

TEST_F(GLAccountEditorTest, SaveMovesTheOpenListToTheAccount)
{
    addAccounts({ { 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 },
        { 2, QStringLiteral("2001"), QStringLiteral("应付帐款"), 2 } });
    // The list is open before the save, so it has to take up an account it did not have when it
    // was loaded.
    ledger::TfrmGLAccounts list(db());
    list.show();
    ledger::TfrmGLAccount *editor = newEditor();
    fill(editor, QStringLiteral("1500"), QStringLiteral("固定资产"), 1);
    clickOK(editor);
    // The new account gets 2 + 1 = 3. Its number 1500 lies between the two others, so it is not
    // last by number.
    EXPECT_EQ(list.currentAccountId(), 3);
    settle();
    EXPECT_EQ(list.tblGLAccnt->recordCount(), 3);
}

// One way of closing the editor. The editing flag matters for a stored account only, as a new one
// is in insert state already.
struct CloseCase
{
    const char *name;
    bool existing; // an account stored already, else a new one
    bool editing; // the existing account put into edit
    bool change; // type a name
    // Empty means that no question may appear at all.
    std::optional<Button> answer; // the question is asked only with an answer
    bool staysOpen;
    // Account 1 serves for new records too, since the first one in an empty chart gets identifier
    // 1.
    const char *storedName; // the name stored for account 1 afterwards ("" for none)
};

class GLAccountCloseTest : public GLAccountEditorTest,
                           public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(GLAccountCloseTest, AsksOnlyWhenSomethingIsPending)
{
    const CloseCase &c = GetParam();
    if (c.existing)
        addAccount({ 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 });
    testsupport::MessageScript script;
    QPointer<ledger::TfrmGLAccount> editor = new ledger::TfrmGLAccount(db());
    if (c.existing)
        editor->EditRecord(1);
    else
        editor->NewRecord();
    editor->showModeless();
    // Being in edit is enough for the question, even with nothing changed. A new record is treated
    // differently: left untouched, it closes without asking.
    if (c.editing)
        editor->tblGLAccnt->edit();
    // A new account needs its number and type as well, or the answer Yes would end at the required
    // checks instead of saving.
    if (c.change) {
        if (!c.existing)
            fill(editor, QStringLiteral("1001"), {}, 1);
        // Selecting the old name first makes the typed text replace it instead of adding to it.
        editor->editAccountName->selectAll();
        type(editor->editAccountName, QStringLiteral("银行"));
    }
    // The answer must be ready before close(), because the question comes up during that call.
    if (c.answer)
        script.answer(*c.answer);

    editor->close();
    settle();

    if (c.answer) {
        ASSERT_EQ(script.messages().size(), 1u);
        const ui::MessageRequest asked = script.lastMessage();
        EXPECT_EQ(asked.text, QStringLiteral("需要保存改变吗?"));
        EXPECT_EQ(asked.icon, ui::Icon::Question);
        EXPECT_EQ(asked.buttons, Button::Yes | Button::No | Button::Cancel);
    } else {
        EXPECT_TRUE(script.messages().empty());
    }
    // Cancel is the one answer here that keeps the window open, with the stored name unchanged.
    EXPECT_EQ(bool(editor), c.staysOpen);
    EXPECT_EQ(stored(1, QStringLiteral("AccountName")).toString(), QString::fromUtf8(c.storedName));
    // Drops the edit that is still pending after Cancel.
    if (editor)
        editor->tblGLAccnt->cancel();
}

INSTANTIATE_TEST_SUITE_P(Closing, GLAccountCloseTest,
    ::testing::Values(CloseCase { "BrowsingClosesAtOnce", true, false, false, {}, false, "现金" },
        CloseCase { "EditUnchangedAsks", true, true, false, Button::No, false, "现金" },
        CloseCase { "EditChangedYesSaves", true, true, true, Button::Yes, false, "银行" },
        CloseCase { "EditChangedNoDrops", true, true, true, Button::No, false, "现金" },
        CloseCase { "EditChangedCancelStays", true, true, true, Button::Cancel, true, "现金" },
        CloseCase { "NewUntouchedDropsSilently", false, false, false, {}, false, "" },
        CloseCase { "NewChangedYesSaves", false, false, true, Button::Yes, false, "银行" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
