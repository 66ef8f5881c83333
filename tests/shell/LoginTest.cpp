// The login of a company: no dialog without users, the dialog's success and failure, the end of
// the program when it is abandoned, and the hash that replaces a plain stored password.
#include "shell/LoginForm.h"

#include "SecurityTestSupport.h"
#include "core/PasswordHash.h"
#include "support/MessageScript.h"
#include "ui/Application.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using securitytest::UsersCompany;
using shell::TfrmLogin;

// Works the dialog like a user: picks `name` (none when empty), types `password`, presses 确定.
void logInAs(TfrmLogin &d, const QString &name, const QString &password)
{
    // findText returns -1 when no item matches, and setCurrentIndex(-1) clears the choice; this is
    // how an empty name comes to mean none.
    d.cboUserName->setCurrentIndex(d.cboUserName->findText(name));
    d.PassWordEdit->setText(password);
    d.btnOK->setFocus(); // as a click with the mouse does
    d.btnOK->click();
}

TEST_F(UsersCompany, WithoutUsersThereIsNoDialogAndRightsAreOff)
{
    // Starting values that differ from the initial state let the test tell that LogIn switches
    // SecurityOn off but leaves the earlier user name in place.
    state.CurrentUser = QStringLiteral("上次的用户");
    state.SecurityOn = true;
    testsupport::MessageScript script; // a dialog would fail the test

    EXPECT_TRUE(security.LogIn());

    EXPECT_FALSE(state.SecurityOn);
    EXPECT_EQ(state.CurrentUser, QStringLiteral("上次的用户"));
    EXPECT_TRUE(script.asked().empty());
}

TEST_F(UsersCompany, TheDialogListsTheUsersInKeyOrderWithNoneChosen)
{
    // Added out of order on purpose: the expected A, a, b follows the key, with upper case before
    // lower case of the same letter, and not the order of insertion.
    addUser(QStringLiteral("b"), {});
    addUser(QStringLiteral("A"), {});
    addUser(QStringLiteral("a"), {});
    TfrmLogin d(tblUsers, state);

    EXPECT_EQ(d.windowTitle(), QStringLiteral("用户权限安全检查"));
    ASSERT_EQ(d.cboUserName->count(), 3);
    EXPECT_EQ(d.cboUserName->itemText(0), QStringLiteral("A"));
    EXPECT_EQ(d.cboUserName->itemText(1), QStringLiteral("a"));
    EXPECT_EQ(d.cboUserName->itemText(2), QStringLiteral("b"));
    EXPECT_EQ(d.cboUserName->currentIndex(), -1);
    EXPECT_EQ(d.PassWordEdit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(d.btnOK->isDefault());

    d.show();
    // Choosing item 1 has two effects, both checked below: tblUsers moves to the row of that user,
    // and the focus goes to the password field.
    d.cboUserName->setCurrentIndex(1);
    EXPECT_EQ(tblUsers.fieldByName(QStringLiteral("UserName"))->asString(), QStringLiteral("a"));
    EXPECT_EQ(d.focusWidget(), d.PassWordEdit);
}

struct Attempt
{
    const char *label;
    QVariant stored; // what Users holds for 张三 (a QString "hash:x" is replaced by x's hash)
    const char *chosen; // empty: no name chosen
    const char *typed;
    bool succeeds;
};

// GoogleTest finds this overload through the argument's namespace and prints the label; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const Attempt &a, std::ostream *os)
{
    *os << a.label;
}

// Plain and hashed passwords are both compared exactly, so case counts, and so does a trailing
// blank in the plain case. A null password accepts the empty text but not "x". The marker <stored>
// is replaced by the computed hash, which must be refused as a password. In AnotherUsersPassword,
// pw belongs to 张三 but is tried for 李四, whose password is 其他.
const std::vector<Attempt> attempts = {
    { "HashMatches", QStringLiteral("hash:秘密 pw"), "张三", "秘密 pw", true },
    { "HashWrongPassword", QStringLiteral("hash:秘密 pw"), "张三", "秘密 PW", false },
    { "PlainMatchesExactly", QStringLiteral("Secret"), "张三", "Secret", true },
    { "PlainCaseCounts", QStringLiteral("Secret"), "张三", "secret", false },
    { "PlainBlanksCount", QStringLiteral("Secret"), "张三", "Secret ", false },
    { "NullPasswordTakesEmpty", QVariant(), "张三", "", true },
    { "NullPasswordRefusesText", QVariant(), "张三", "x", false },
    { "TheHashTextItselfIsNoPassword", QStringLiteral("hash:pw"), "张三", "<stored>", false },
    { "NoNameChosen", QStringLiteral("pw"), "", "pw", false },
    { "AnotherUsersPassword", QStringLiteral("pw"), "李四", "pw", false },
};

class LoginAttempt : public UsersCompany, public ::testing::WithParamInterface<Attempt>
{
};

TEST_P(LoginAttempt, SucceedsOrSaysSoAndStays)
{
    const Attempt &a = GetParam();
    // This local hides the fixture's stored() function, which is why the check at the end has to
    // call it through this->.
    QVariant stored = a.stored;
    // mid(5) drops the five characters of "hash:" and the rest is hashed with one iteration. Plain
    // and null values do not start with the marker and go into the table unchanged.
    if (stored.toString().startsWith(QStringLiteral("hash:")))
        stored = core::hashPassword(stored.toString().mid(5), 1);
    addUser(QStringLiteral("张三"), stored);
    addUser(QStringLiteral("李四"), QStringLiteral("其他"));
    QString typed = QString::fromUtf8(a.typed);
    if (typed == QStringLiteral("<stored>"))
        typed = stored.toString();

    TfrmLogin d(tblUsers, state);
    d.show();
    // Has to exist before the button is pressed, because a refused login shows a message box and
    // the script is what receives it.
    testsupport::MessageScript script;
    logInAs(d, QString::fromUtf8(a.chosen), typed);

    if (a.succeeds) {
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(state.CurrentUser, QStringLiteral("张三"));
        EXPECT_TRUE(script.asked().empty());
        return;
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(state.CurrentUser.isEmpty());
    ASSERT_EQ(script.messages().size(), 1u);
    const ui::MessageRequest box = script.lastMessage();
    EXPECT_EQ(box.text, QStringLiteral("无效的用户名称或者密码！"));
    EXPECT_EQ(box.caption, ui::appTitle() + QStringLiteral(" 安全检查"));
    // An empty password is exempt because contains() is true for an empty string; any other typed
    // text must not be repeated in the message.
    EXPECT_FALSE(box.text.contains(typed) && !typed.isEmpty());
    // logInAs left the focus on the button, so the dialog itself must have moved it back for the
    // next try.
    EXPECT_EQ(d.focusWidget(), d.PassWordEdit);
    // Nothing is written on a failure.
    EXPECT_EQ(this->stored(QStringLiteral("张三"), QStringLiteral("Password")), stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginAttempt, ::testing::ValuesIn(attempts),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(UsersCompany, LogInSucceedsAfterFailedAttempts)
{
    addUser(QStringLiteral("张三"), core::hashPassword(QStringLiteral("pw"), 1));
    testsupport::MessageScript script;
    // Registered before LogIn, which runs the dialog and returns once it has ended. The passwords
    // x and y are refused with one message each and pw is accepted, hence the two messages
    // expected below.
    script.dialogOf<TfrmLogin>([](TfrmLogin &d) {
        for (const char *typed : { "x", "y", "pw" })
            logInAs(d, QStringLiteral("张三"), QString::fromUtf8(typed));
    });

    EXPECT_TRUE(security.LogIn());

    EXPECT_TRUE(state.SecurityOn);
    EXPECT_EQ(state.CurrentUser, QStringLiteral("张三"));
    EXPECT_EQ(script.messages().size(), 2u);
}

// 放弃, the close box and Escape all abandon the login: LogIn says so, and the main window ends
// the program.
TEST_F(UsersCompany, AbandoningTheLoginEndsTheProgram)
{
    addUser(QStringLiteral("张三"), QStringLiteral("pw"));
    const std::vector<std::function<void(TfrmLogin &)>> ways = {
        [](TfrmLogin &d) { d.btnCancel->click(); },
        [](TfrmLogin &d) { d.close(); },
        [](TfrmLogin &d) { QTest::keyClick(&d, Qt::Key_Escape); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        // Reset in each round because LogIn turns SecurityOn on. An abandoned login therefore
        // leaves the rights on together with the earlier user name, and the caller has to act on
        // the false result.
        state.CurrentUser = QStringLiteral("上次的用户");
        state.SecurityOn = false;
        testsupport::MessageScript script;
        script.dialogOf<TfrmLogin>(ways[i]);

        EXPECT_FALSE(security.LogIn()) << i;

        EXPECT_TRUE(state.SecurityOn);
        EXPECT_EQ(state.CurrentUser, QStringLiteral("上次的用户"));
    }
}

struct Upgrade
{
    const char *label;
    QVariant stored; // "hash1:x": x hashed with one iteration
    const char *typed;
    bool upgraded;
};

void PrintTo(const Upgrade &u, std::ostream *os)
{
    *os << u.label;
}

// A null password is replaced by a hash of the empty text, and a hash with one iteration by a
// stronger one. A hash made with the default settings must stay exactly as it was.
const std::vector<Upgrade> upgrades = {
    { "PlainPassword", QStringLiteral("Secret"), "Secret", true },
    { "SampleUsersEmptyPassword", QVariant(), "", true },
    { "WeakHash", QStringLiteral("hash1:pw"), "pw", true },
    { "CurrentHashStays", QStringLiteral("current:pw"), "pw", false },
};

class PasswordUpgrade : public UsersCompany, public ::testing::WithParamInterface<Upgrade>
{
};

TEST_P(PasswordUpgrade, AfterASuccessfulLogin)
{
    const Upgrade &u = GetParam();
    QVariant stored = u.stored;
    const QString s = stored.toString();
    // The offsets 6 and 8 are the lengths of the two markers. A plain or null value matches
    // neither and is stored as it stands.
    if (s.startsWith(QStringLiteral("hash1:")))
        stored = core::hashPassword(s.mid(6), 1);
    else if (s.startsWith(QStringLiteral("current:")))
        stored = core::hashPassword(s.mid(8));
    // The Customers right is set so that the last check can tell whether the upgrade changed more
    // than the password.
    addUser(QStringLiteral("张三"), stored, { { "Customers", true } });
    const QString typed = QString::fromUtf8(u.typed);

    TfrmLogin d(tblUsers, state);
    d.show();
    logInAs(d, QStringLiteral("张三"), typed);
    ASSERT_EQ(d.result(), QDialog::Accepted);

    const QString now = this->stored(QStringLiteral("张三"), QStringLiteral("Password")).toString();
    if (!u.upgraded) {
        EXPECT_EQ(now, stored.toString());
        return;
    }
    EXPECT_TRUE(core::isHashed(now));
    // The new hash must itself count as current, otherwise the next login would replace it again.
    EXPECT_FALSE(core::needsUpgrade(now));
    EXPECT_TRUE(core::verifyPassword(typed, now));
    EXPECT_FALSE(core::verifyPassword(typed + QLatin1Char('x'), now));
    // The rest of the row is untouched.
    EXPECT_EQ(this->stored(QStringLiteral("张三"), QStringLiteral("Customers")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordUpgrade, ::testing::ValuesIn(upgrades),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
