// The user editor: its pages of rights and their 全选/不选 sets, the write with its refusals, the
// close rules, the password box that never shows a stored value, and the last holder of the
// right Security.
#include "shell/UserForm.h"

#include "SecurityTestSupport.h"
#include "core/PasswordHash.h"
#include "store/Schema.h"
#include "support/MessageScript.h"
#include "ui/Application.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using securitytest::RightValue;
using shell::TfrmUser;
using ui::Button;

// The tables of cases and shell::rightsPages() hold names and captions as UTF-8 char strings;
// converting them here allows comparison by content, where two const char pointers would compare
// by address.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Tests put rows into Users with addUser(), open the form on one of them or on a new row, work its
// controls, and read the result with stored(). Since stored() uses plain SQL on the database, it
// sees what was really written and not what the form still holds.
class UserEditor : public securitytest::UsersCompany
{
protected:
    // Runs before the base class destroys `db` and `state`, which the form was given. If the form
    // is already gone, the QPointer is null and nothing is deleted.
    ~UserEditor() override { delete editor.data(); }

    // An editor on the user `name`, or on a new row when `name` is empty; shown.
    TfrmUser &open(const QString &name = {})
    {
        // `editor` follows the newest form only. A test that opens a second one finishes the first
        // before, as the page test does with btnOK, and from then on uses `editor` rather than the
        // old reference.
        editor = new TfrmUser(db, state);
        // Collects the names that the form reports as saved; the connection ends with the form,
        // which is deleted while `savedNames` still exists.
        QObject::connect(editor, &TfrmUser::saved, [this](const QString &n) { savedNames << n; });
        if (name.isEmpty())
            editor->newUser();
        else
            EXPECT_TRUE(editor->editUser(name));
        editor->show();
        return *editor;
    }
    QPushButton *button(const QString &name) const
    {
        // Looks the button up by object name, such as "btnAllGeneral" for 全选 on the page named
        // General.
        auto *b = editor->findChild<QPushButton *>(name);
        EXPECT_TRUE(b) << name.toStdString();
        return b;
    }
    static void type(QLineEdit *box, const QString &typed)
    {
        // Selecting all first makes the typed text replace the old content. Real key events are
        // used because setText() doesn't emit textEdited, so a form could tell it from a user's
        // typing.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
    }

    QPointer<TfrmUser> editor;
    QStringList savedNames;
};

// The pages together offer every right of Users exactly once, the second box of Employees aside.
TEST(UserEditorPages, CoverEveryRightOfUsers)
{
    QSet<QString> fields;
    // Every Boolean field of Users is taken as a right, so a new Boolean column without a box on
    // some page makes this test fail.
    for (const store::FieldDef &f :
        store::Schema::company().table(QStringLiteral("Users"))->fields) {
        if (f.type == store::FieldType::Boolean)
            fields << f.name;
    }
    QStringList offered;
    for (const shell::RightsPage &page : shell::rightsPages()) {
        for (const shell::RightBox &box : page.boxes)
            offered << text(box.right);
    }
    // 55 rights and 56 boxes leave room for exactly one repeat, and the next check shows that it
    // is Employees. The sets being equal then rules out a missing right as well as a box for a
    // field that doesn't exist.
    EXPECT_EQ(fields.size(), 55);
    EXPECT_EQ(offered.size(), 56);
    EXPECT_EQ(offered.count(QStringLiteral("Employees")), 2);
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()), fields);
}

// The expected look of one page of rights. `boxes` counts hidden boxes too, and `hidden` names the
// rights whose box exists but isn't shown.
struct PageCase
{
    int page;
    const char *tab;
    const char *group;
    bool tabVisible;
    int boxes;
    std::vector<const char *> hidden;
};

// GoogleTest finds this by the type's namespace and prints the short form in its messages instead
// of the bytes of the struct.
void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.page;
}

// One row per page, with `page` as index into both shell::rightsPages() and the tabs. The box
// counts 9+5+13+6+10+5+2+6 add up to the 56 of CoverEveryRightOfUsers, so a new right changes both
// places.
const std::vector<PageCase> pageCases = {
    { 0, "概要", "权限", true, 9, { "BankBook", "Import" } },
    { 1, "应付账款", "权限", true, 5, {} },
    { 2, "应收账款", "权限", true, 13, {} },
    { 3, "总账", "权限", true, 6, { "GLBudget" } },
    { 4, "库存管理", "权限", true, 10, {} },
    { 5, "工作计划", "保密权限", false, 5, {} },
    { 6, "销售分析", "权限", true, 2, {} },
    { 7, "客户关系管理", "权限", true, 6, {} },
};

class RightsPageOfEditor : public UserEditor, public ::testing::WithParamInterface<PageCase>
{
};

// A new user sees every page of rights: no tab lies beyond the edge of the window.
TEST_F(UserEditor, EveryPageTabIsInView)
{
    TfrmUser &e = open();
    // Tab positions are settled only once the window is laid out, so they are read after it has
    // been exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    const QTabBar *bar = e.pgcUser->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // A hidden tab, such as 工作计划, takes no room and is left out.
        if (bar->isTabVisible(i)) {
            EXPECT_LE(bar->tabRect(i).right(), bar->width()) << bar->tabText(i).toStdString();
        }
    }
}

// 全选 turns on every right of the page, hidden boxes included, and nothing else; 不选 turns
// them off again.
TEST_P(RightsPageOfEditor, SelectAllAndNoneSetThePageRights)
{
    const PageCase &c = GetParam();
    const shell::RightsPage &page = shell::rightsPages()[c.page];
    // No rights are named, so all of them start as null. That lets the test tell a right written
    // as 0 from one that was never touched.
    addUser(QStringLiteral("张三"), {});
    TfrmUser &e = open(QStringLiteral("张三"));

    EXPECT_EQ(e.pgcUser->tabText(c.page), text(c.tab));
    EXPECT_EQ(e.pgcUser->isTabVisible(c.page), c.tabVisible);
    const QWidget *tab = e.pgcUser->widget(c.page);
    ASSERT_EQ(tab->findChildren<QGroupBox *>().size(), 1);
    EXPECT_EQ(tab->findChildren<QGroupBox *>().front()->title(), text(c.group));
    ASSERT_EQ(int(page.boxes.size()), c.boxes);
    for (const shell::RightBox &box : page.boxes) {
        // Compares as QString, since the char pointers of the two tables needn't be the same for
        // equal text.
        const bool hidden = std::find_if(c.hidden.begin(), c.hidden.end(), [&](const char *h) {
            return text(h) == text(box.right);
        }) != c.hidden.end();
        // The page is part of the lookup because Employees has a box on page 0 and another on page
        // 5.
        QCheckBox *check = e.rightBox(c.page, text(box.right));
        ASSERT_TRUE(check) << box.right;
        EXPECT_EQ(check->text(), text(box.caption));
        // isHidden() tells whether the box itself was hidden. isVisible() would be false for every
        // box on a tab that isn't in front.
        EXPECT_EQ(check->isHidden(), hidden) << box.right;
    }

    // click() needs an enabled button, not a visible one, so the pages behind the front tab and
    // the one with the hidden tab are tested in the same way.
    button(QStringLiteral("btnAll") + text(page.name))->click();
    for (const shell::RightBox &box : page.boxes)
        EXPECT_TRUE(e.rightBox(c.page, text(box.right))->isChecked()) << box.right;
    e.btnOK->click();

    QSet<QString> pageRights;
    for (const shell::RightBox &box : page.boxes)
        pageRights << text(box.right);
    for (const store::FieldDef &f :
        store::Schema::company().table(QStringLiteral("Users"))->fields) {
        if (f.type != store::FieldType::Boolean)
            continue;
        // Rights of this page must be 1, all others still null: saving may not turn the nulls of
        // untouched rights into 0.
        const QVariant v = stored(QStringLiteral("张三"), f.name);
        if (pageRights.contains(f.name)) {
            EXPECT_EQ(v.toInt(), 1) << f.name.toStdString();
        } else {
            EXPECT_TRUE(v.isNull()) << f.name.toStdString();
        }
    }

    // A fresh form reads the stored rights back, so 不选 starts from boxes that are ticked because
    // of the database and not because of the click before.
    open(QStringLiteral("张三"));
    button(QStringLiteral("btnNone") + text(page.name))->click();
    editor->btnOK->click();
    for (const QString &right : pageRights)
        EXPECT_EQ(stored(QStringLiteral("张三"), right).toInt(), 0) << right.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, RightsPageOfEditor, ::testing::ValuesIn(pageCases));

TEST_F(UserEditor, ANewUserIsWrittenWithHashedPasswordAndItsRights)
{
    TfrmUser &e = open();
    EXPECT_EQ(e.windowTitle(), QStringLiteral("新用户"));
    EXPECT_EQ(e.pgcUser->currentIndex(), 0);
    EXPECT_EQ(e.focusWidget(), e.editUserName);
    // A new row starts with a definite value in every right, unlike the rows of addUser(), where
    // rights not named are null.
    for (const shell::RightsPage &page : shell::rightsPages()) {
        for (const shell::RightBox &box : page.boxes)
            EXPECT_FALSE(e.table().fieldByName(text(box.right))->isNull()) << box.right;
    }

    type(e.editPassword, QStringLiteral("pw 1"));
    EXPECT_EQ(e.windowTitle(), QString()); // a password and no name: the (empty) name
    type(e.editUserName, QStringLiteral("clerk"));
    EXPECT_EQ(e.windowTitle(), QStringLiteral("clerk"));
    // The right with a box on two pages: both show it.
    e.rightBox(0, QStringLiteral("Employees"))->click();
    EXPECT_TRUE(e.rightBox(5, QStringLiteral("Employees"))->isChecked());
    e.rightBox(2, QStringLiteral("Customers"))->click();
    e.btnOK->click();

    // After a save the form may be deleted already or merely hidden; the null test comes first so
    // that a deleted form isn't touched.
    EXPECT_TRUE(editor.isNull() || !editor->isVisible());
    const QString password = stored(QStringLiteral("clerk"), QStringLiteral("Password")).toString();
    // The typed text mustn't reach the table as it is: the stored value has to be recognized as a
    // hash and has to verify against "pw 1", the space included.
    EXPECT_TRUE(core::isHashed(password));
    EXPECT_TRUE(core::verifyPassword(QStringLiteral("pw 1"), password));
    EXPECT_EQ(stored(QStringLiteral("clerk"), QStringLiteral("Customers")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("clerk"), QStringLiteral("Employees")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("clerk"), QStringLiteral("Security")).toInt(), 0);
    // Comparing the whole list checks that the signal came once, with the name as saved.
    EXPECT_EQ(savedNames, QStringList { QStringLiteral("clerk") });
}

struct Refusal
{
    const char *label;
    const char *edited; // the user edited; empty: a new row
    const char *name; // typed into the name box
    const char *error; // nullptr: written
};

void PrintTo(const Refusal &r, std::ostream *os)
{
    *os << r.label;
}

// Run against the users 张三, 李四 and zhang. "Zhang" differs from zhang in its first letter's case
// only and is accepted, so names are compared with regard to case.
const std::vector<Refusal> refusals = {
    { "NewWithoutName", "", "", "字段 '用户名称' 必须输入！" },
    { "NameCleared", "张三", "", "字段 '用户名称' 必须输入！" },
    { "NewWithExistingName", "", "张三", "该用户已经存在！" },
    { "RenamedOntoAnother", "李四", "张三", "该用户已经存在！" },
    { "LetterCaseMakesAnotherUser", "", "Zhang", nullptr },
    { "Renamed", "李四", "王五", nullptr },
};

class UserEditorWrite : public UserEditor, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(UserEditorWrite, RefusesEmptyAndDuplicateNames)
{
    const Refusal &r = GetParam();
    addUser(QStringLiteral("张三"), QStringLiteral("a"));
    addUser(QStringLiteral("李四"), QStringLiteral("b"));
    addUser(QStringLiteral("zhang"), QStringLiteral("c"));
    TfrmUser &e = open(text(r.edited));
    e.editUserName->setFocus();
    e.editUserName->selectAll();
    // The whole name goes in as the text of one key event: keyClicks() converts each character to
    // Latin-1, which can't carry 张三.
    if (*r.name)
        QTest::sendKeyEvent(
            QTest::Click, e.editUserName, Qt::Key_unknown, text(r.name), Qt::NoModifier);
    else // a key that leaves the box empty, so the row is edited
        QTest::keyClick(e.editUserName, Qt::Key_Backspace);
    // Takes the focus out of the name box, so that finding it there after a refusal shows that the
    // form put it back.
    e.btnOK->setFocus();

    testsupport::MessageScript script;
    e.btnOK->click();

    if (!r.error) {
        EXPECT_TRUE(script.asked().empty());
        // Three users exist at the start: renaming 李四 to 王五 leaves three, adding Zhang makes four.
        EXPECT_EQ(userCount(), *r.edited ? 3 : 4);
        EXPECT_FALSE(stored(text(r.name), QStringLiteral("UserName")).isNull());
        return;
    }
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, text(r.error));
    EXPECT_EQ(script.lastMessage().caption, ui::appTitle());
    // Checked with an assertion because `e` is used next and would dangle if the refused form had
    // been deleted.
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.focusWidget(), e.editUserName);
    // A refusal must leave the table as it was: no row added, and the plain passwords "a" and "b"
    // neither changed nor hashed.
    EXPECT_EQ(userCount(), 3);
    EXPECT_EQ(stored(QStringLiteral("张三"), QStringLiteral("Password")), QStringLiteral("a"));
    EXPECT_EQ(stored(QStringLiteral("李四"), QStringLiteral("Password")), QStringLiteral("b"));
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, UserEditorWrite, ::testing::ValuesIn(refusals),
    [](const auto &info) { return std::string(info.param.label); });

// What the user did before closing the form, how the save question is answered, and what must
// follow for the form and for the table.
struct CloseCase
{
    const char *label;
    bool existing;
    bool change; // 全选 on the first page (existing) or a name typed (new)
    std::optional<Button> answer; // the save question's answer; none: not asked
    bool closes;
    bool written;
    bool passwordOnly = false; // a new user's change is a password, not a name
};

void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.label;
}

// The question appears exactly in the rows with a change. Yes writes and closes, No closes without
// writing, and Cancel does neither.
const std::vector<CloseCase> closeCases = {
    { "ExistingUnchanged", true, false, std::nullopt, true, false },
    { "NewUntouched", false, false, std::nullopt, true, false },
    { "ExistingChangedYes", true, true, Button::Yes, true, true },
    { "ExistingChangedNo", true, true, Button::No, true, false },
    { "ExistingChangedCancel", true, true, Button::Cancel, false, false },
    { "NewChangedYes", false, true, Button::Yes, true, true },
    { "NewChangedNo", false, true, Button::No, true, false },
    { "NewPasswordOnlyNo", false, true, Button::No, true, false, true },
};

class UserEditorClose : public UserEditor, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(UserEditorClose, AsksWhenThereAreChanges)
{
    const CloseCase &c = GetParam();
    addUser(QStringLiteral("张三"), QStringLiteral("a"));
    TfrmUser &e = open(c.existing ? QStringLiteral("张三") : QString());
    // 全选 on the first page also ticks Security, and that right is what the check at the end reads
    // to see whether the change was written.
    if (c.change && c.existing)
        button(QStringLiteral("btnAllGeneral"))->click();
    // The same text "new" goes into either box; as a name it is also the key under which the row
    // is looked for afterwards.
    if (c.change && !c.existing)
        type(c.passwordOnly ? e.editPassword : e.editUserName, QStringLiteral("new"));

    testsupport::MessageScript script;
    if (c.answer)
        script.answer(*c.answer);
    e.close();

    // For a case without an answer nothing is scripted and no message may appear at all.
    EXPECT_EQ(script.messages().size(), c.answer ? 1u : 0u);
    if (c.answer) {
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("要保存改变吗?"));
        EXPECT_EQ(script.lastMessage().caption, ui::appTitle());
    }
    EXPECT_EQ(editor.isNull() || !editor->isVisible(), c.closes);
    const QString name = c.existing ? QStringLiteral("张三") : QStringLiteral("new");
    const QVariant security = stored(name, QStringLiteral("Security"));
    // An existing user counts as written when Security became 1, a new one when a row named "new"
    // exists. In the case with only a password typed no such row may appear.
    EXPECT_EQ(
        c.existing ? security.toInt() == 1 : !stored(name, QStringLiteral("UserName")).isNull(),
        c.written);
    // 张三 is always there, so the count is 2 only for a new user that was saved, and 1 in all other
    // cases.
    EXPECT_EQ(userCount(), !c.existing && c.written ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserEditorClose, ::testing::ValuesIn(closeCases),
    [](const auto &info) { return std::string(info.param.label); });

struct PasswordCase
{
    // `act` gets the password box with the focus already in it and does nothing but the keystrokes
    // of the case.
    const char *label;
    std::function<void(QLineEdit *)> act;
    const char *now; // the password stored afterwards; nullptr: the stored value unchanged
};

void PrintTo(const PasswordCase &c, std::ostream *os)
{
    *os << c.label;
}

// The box starts out with the mask in it. Typing "x" behind the mask must give the password "x"
// and not the mask followed by x, and a single Backspace must clear all of it, not just one
// character.
const std::vector<PasswordCase> passwordCases = {
    { "Untouched", [](QLineEdit *) {}, nullptr },
    { "Typed", [](QLineEdit *box) { QTest::keyClicks(box, "new pw"); }, "new pw" },
    { "TypedAtTheEnd",
        [](QLineEdit *box) {
            box->end(false);
            QTest::keyClicks(box, "x");
        },
        "x" },
    { "Cleared", [](QLineEdit *box) { QTest::keyClick(box, Qt::Key_Backspace); }, "" },
};

class UserEditorPassword : public UserEditor, public ::testing::WithParamInterface<PasswordCase>
{
};

// The box shows a mask for a stored password, never the stored value; a key typed into it starts
// a new password; a box left alone keeps what is stored.
TEST_P(UserEditorPassword, KeepsOrReplacesTheStoredValue)
{
    const PasswordCase &c = GetParam();
    const QString old = core::hashPassword(QStringLiteral("old"), 1);
    addUser(QStringLiteral("张三"), old);
    TfrmUser &e = open(QStringLiteral("张三"));
    EXPECT_EQ(e.editPassword->echoMode(), QLineEdit::Password);
    // The box isn't empty, so the user can see that a password exists, and its text isn't found
    // anywhere in the stored hash.
    EXPECT_FALSE(e.editPassword->text().isEmpty());
    EXPECT_FALSE(old.contains(e.editPassword->text()));

    e.editPassword->setFocus();
    c.act(e.editPassword);
    e.rightBox(1, QStringLiteral("Vendors"))->click(); // a change either way
    e.btnOK->click();

    const QString now = stored(QStringLiteral("张三"), QStringLiteral("Password")).toString();
    if (!c.now) {
        // The row was saved because of the Vendors click, yet the hash is the same text as before:
        // an untouched mask is neither stored nor hashed again.
        EXPECT_EQ(now, old);
        return;
    }
    // Holds for the cleared box too: an empty password is stored as the hash of the empty text,
    // not as an empty value.
    EXPECT_TRUE(core::isHashed(now));
    EXPECT_TRUE(core::verifyPassword(text(c.now), now));
}

INSTANTIATE_TEST_SUITE_P(Cases, UserEditorPassword, ::testing::ValuesIn(passwordCases),
    [](const auto &info) { return std::string(info.param.label); });

// `anotherHolder` has an effect only together with `anotherUser`, since it sets the right of that
// second user.
struct HolderCase
{
    const char *label;
    bool securityOn;
    bool anotherHolder;
    bool anotherUser;
    bool byPageButton; // 不选 on the first page instead of the box
    bool refused;
};

void PrintTo(const HolderCase &c, std::ostream *os)
{
    *os << c.label;
}

// Refusal needs both: the session has rights switched on, and no other user holds Security. A
// second user without the right doesn't help, and with rights off the last holder may give it up.
const std::vector<HolderCase> holderCases = {
    { "LastHolderUnticks", true, false, true, false, true },
    { "LastHolderSelectsNone", true, false, true, true, true },
    { "OnlyUserUnticks", true, false, false, false, true },
    { "AnotherHolderRemains", true, true, true, false, false },
    { "RightsOff", false, false, true, false, false },
};

class UserEditorLastHolder : public UserEditor, public ::testing::WithParamInterface<HolderCase>
{
};

TEST_P(UserEditorLastHolder, KeepsTheRightSecurity)
{
    const HolderCase &c = GetParam();
    addUser(QStringLiteral("admin"), QStringLiteral("a"), { { "Security", true } });
    // Without the right, clerk gets a stored 0 and not null, because addUser() turns the bool it
    // is given into 0 or 1.
    if (c.anotherUser)
        addUser(QStringLiteral("clerk"), QStringLiteral("b"), { { "Security", c.anotherHolder } });
    // Set before the form is opened, which receives this session in its constructor.
    logIn(QStringLiteral("admin"), c.securityOn);
    TfrmUser &e = open(QStringLiteral("admin"));
    // Both ways clear Security on page 0; the button also clears the page's other rights, and the
    // rule has to hold there as well.
    if (c.byPageButton)
        button(QStringLiteral("btnNoneGeneral"))->click();
    else
        e.rightBox(0, QStringLiteral("Security"))->click();

    testsupport::MessageScript script;
    e.btnOK->click();

    // Read from the table, not from the box: after a refusal the box may be unticked while the
    // stored right must still be 1.
    EXPECT_EQ(
        stored(QStringLiteral("admin"), QStringLiteral("Security")).toInt(), c.refused ? 1 : 0);
    EXPECT_EQ(script.messages().size(), c.refused ? 1u : 0u);
    if (c.refused) {
        // The message has to name the right by its quoted caption; the rest of its wording is
        // free.
        EXPECT_TRUE(script.lastMessage().text.contains(QStringLiteral("\"用户权限管理\"")));
        ASSERT_FALSE(editor.isNull());
        EXPECT_TRUE(e.isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UserEditorLastHolder, ::testing::ValuesIn(holderCases),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(UserEditor, EnterMovesToTheNextControl)
{
    TfrmUser &e = open();
    e.editUserName->setFocus();
    // Return moves on as Tab would and mustn't set off OK. Saving with the name still empty would
    // be refused and put the focus back on the name box, so focus in the password box speaks
    // against both.
    QTest::keyClick(e.editUserName, Qt::Key_Return);
    EXPECT_EQ(e.focusWidget(), e.editPassword);
}

} // namespace
