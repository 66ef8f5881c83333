// The rights check behind every guarded command, and the rule that keeps the users window
// reachable: the last holder of the right Security is neither deleted nor stripped of it.
#include "shell/Security.h"

#include "SecurityTestSupport.h"
#include "shell/Commands.h"
#include "store/Error.h"
#include "support/MessageScript.h"
#include "ui/Application.h"
#include "ui/Errors.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using securitytest::RightValue;
using securitytest::UsersCompany;
using ui::Button;

// A row for the users table. `rights` holds only the rights a case sets; RightNull passes none and
// still expects a refusal, so a right that was never set counts as not granted.
struct User
{
    const char *name;
    std::vector<RightValue> rights;
};

// One check of one right: the users in the table, who is logged in, what is asked for and the text
// of the refusal, if one is due.
struct RightsCase
{
    const char *label;
    bool securityOn;
    const char *currentUser;
    std::vector<User> users;
    const char *right;
    // When empty, the refusal names the right itself instead, as in NoDescriptionNamesTheRight.
    const char *description;
    const char *refusal; // nullptr: the command runs
};

void PrintTo(const RightsCase &c, std::ostream *os)
{
    *os << c.label;
}

// Three conditions let a command through whatever the rights say: security is off, the current
// user has no name, or there are no users at all. Otherwise the user's own row must grant this
// very right, and the name must match whole and with its case: 张三 does not gain from 张三丰, nor
// admin from Admin.
const std::vector<RightsCase> rightsCases = {
    { "RightsOff", false, "张三", { { "张三", { { "Customers", false } } } }, "Customers", "客户",
        nullptr },
    { "UserWithoutName", true, "", { { "张三", { { "Customers", false } } } }, "Customers", "客户",
        nullptr },
    { "RightTrue", true, "张三", { { "张三", { { "Customers", true } } } }, "Customers", "客户",
        nullptr },
    { "RightFalse", true, "张三", { { "张三", { { "Customers", false } } } }, "Customers", "客户",
        "张三 未经授权访问 客户." },
    { "RightNull", true, "张三", { { "张三", {} } }, "Customers", "客户",
        "张三 未经授权访问 客户." },
    { "NoDescriptionNamesTheRight", true, "张三", { { "张三", { { "Import", false } } } }, "Import",
        "", "张三 未经授权访问 Import." },
    { "OtherRightDoesNotCount", true, "张三", { { "张三", { { "Vendors", true } } } }, "Customers",
        "客户", "张三 未经授权访问 客户." },
    { "UsersEmptied", true, "张三", {}, "Customers", "客户", nullptr },
    { "UserRenamedOrDeleted", true, "张三", { { "张三丰", { { "Customers", true } } } },
        "Customers", "客户", "张三 未经授权访问 客户." },
    { "NameComparedWithCase", true, "admin", { { "Admin", { { "Customers", true } } } },
        "Customers", "客户", "admin 未经授权访问 客户." },
};

class RightsCheck : public UsersCompany, public ::testing::WithParamInterface<RightsCase>
{
};

TEST_P(RightsCheck, AllowsOrRefusesWithItsBox)
{
    const RightsCase &c = GetParam();
    for (const User &u : c.users)
        addUser(QString::fromUtf8(u.name), QStringLiteral("pw"), u.rights);
    // Set directly and not through logIn(), so a case can have a current user whose name is empty
    // or has no row.
    state.SecurityOn = c.securityOn;
    state.CurrentUser = QString::fromUtf8(c.currentUser);

    testsupport::MessageScript script;
    const bool allowed
        = security.CheckSecurity(QString::fromUtf8(c.right), QString::fromUtf8(c.description));

    EXPECT_EQ(allowed, c.refusal == nullptr);
    if (!c.refusal) {
        // An allowed command must stay silent, so not even a question may have been asked.
        EXPECT_TRUE(script.asked().empty());
        return;
    }
    ASSERT_EQ(script.asked().size(), 1u);
    const ui::MessageRequest box = script.lastMessage();
    EXPECT_EQ(box.kind, ui::MessageKind::Error);
    EXPECT_EQ(box.caption, ui::appTitle() + QStringLiteral(" 安全检查"));
    EXPECT_EQ(box.text, QString::fromUtf8(c.refusal));
}

INSTANTIATE_TEST_SUITE_P(Cases, RightsCheck, ::testing::ValuesIn(rightsCases),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(UsersCompany, RightsAreReadAtEveryCheck)
{
    addUser(QStringLiteral("张三"), QStringLiteral("pw"), { { "Items", false } });
    // The only login of this test. The changes below go straight to the table, so a check that
    // kept the rights from login would give the old answer.
    logIn(QStringLiteral("张三"), true);
    testsupport::MessageScript script;

    EXPECT_FALSE(security.CheckSecurity(QStringLiteral("Items"), QStringLiteral("商品")));
    // Another copy of the program grants the right: the next command sees it, no new login.
    db->exec(QStringLiteral("UPDATE Users SET Items = 1"));
    EXPECT_TRUE(security.CheckSecurity(QStringLiteral("Items"), QStringLiteral("商品")));
    // Deleting the last user switches the checks off.
    db->exec(QStringLiteral("UPDATE Users SET Items = 0"));
    EXPECT_FALSE(security.CheckSecurity(QStringLiteral("Items"), QStringLiteral("商品")));
    db->exec(QStringLiteral("DELETE FROM Users"));
    EXPECT_TRUE(security.CheckSecurity(QStringLiteral("Items"), QStringLiteral("商品")));
    // Only the first and the third check refuse, and each shows one box; the two that pass add
    // none.
    EXPECT_EQ(script.messages().size(), 2u);
}

TEST_F(UsersCompany, AnUnknownRightIsAnErrorNotAPass)
{
    // A user must exist and security must be on, because the cases above show the check passing
    // when either is missing.
    addUser(QStringLiteral("张三"), QStringLiteral("pw"));
    logIn(QStringLiteral("张三"), true);
    try {
        security.CheckSecurity(QStringLiteral("NoSuchRight"), {});
        FAIL() << "no error";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::unknownName);
    }
}

// install() hands the check to the command opener, which passes each command's own right and
// description.
TEST_F(UsersCompany, InstalledCheckGuardsTheMenuCommands)
{
    addUser(QStringLiteral("张三"), QStringLiteral("pw"), { { "Customers", false } });
    logIn(QStringLiteral("张三"), true);
    testsupport::MessageScript script;

    // The result is true although the right is refused, so it does not tell whether the command
    // went ahead; only the box below does.
    EXPECT_TRUE(shell::runCommand(u"mnuCustomersClick"));

    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("张三 未经授权访问 客户."));
}

// --- The last holder of Security -------------------------------------------------------------

struct DeleteCase
{
    const char *label;
    bool securityOn;
    std::vector<User> users; // the first is deleted
    std::optional<Button> answer; // the confirmation's answer; none: not asked
    bool deleted;
};

void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.label;
}

// The refusal needs all of these at once: security is on, the deleted user holds Security, nobody
// else holds it and other users remain. The last user of all may go even as its holder, since an
// empty users table switches the checks off and locks nobody out.
const std::vector<DeleteCase> deleteCases = {
    { "LastHolderWithOthersLeftIsRefused", true,
        { { "admin", { { "Security", true } } }, { "clerk", { { "Security", false } } } },
        std::nullopt, false },
    { "LastHolderWhoIsTheLastUserGoes", true, { { "admin", { { "Security", true } } } }, Button::Ok,
        true },
    { "AnotherHolderRemains", true,
        { { "admin", { { "Security", true } } }, { "boss", { { "Security", true } } } }, Button::Ok,
        true },
    { "NotAHolder", true,
        { { "clerk", { { "Security", false } } }, { "admin", { { "Security", true } } } },
        Button::Ok, true },
    { "RightsOff", false,
        { { "admin", { { "Security", true } } }, { "clerk", { { "Security", false } } } },
        Button::Ok, true },
    { "CancelKeepsTheRow", true,
        { { "admin", { { "Security", true } } }, { "boss", { { "Security", true } } } },
        Button::Cancel, false },
};

class DeleteUser : public UsersCompany, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(DeleteUser, ConfirmsOrRefuses)
{
    const DeleteCase &c = GetParam();
    for (const User &u : c.users)
        addUser(QString::fromUtf8(u.name), QStringLiteral("pw"), u.rights);
    // The login is admin in each case, while the user deleted is the first one listed: in
    // NotAHolder that is clerk.
    logIn(QStringLiteral("admin"), c.securityOn);
    const QString victim = QString::fromUtf8(c.users.front().name);
    // deleteRecord() acts on the current row, so the table has to stand on the victim first.
    ASSERT_TRUE(tblUsers.locate(QStringLiteral("UserName"), { victim }));
    const int before = userCount();

    testsupport::MessageScript script;
    // An answer is scripted only where a confirmation is expected; in the refused case the one box
    // is an error.
    if (c.answer)
        script.answer(*c.answer);
    ui::guarded([&] { tblUsers.deleteRecord(); });

    // A refusal and a cancelled confirmation must both leave the number of users as it was.
    EXPECT_EQ(userCount(), c.deleted ? before - 1 : before);
    ASSERT_EQ(script.messages().size(), 1u);
    const ui::MessageRequest box = script.lastMessage();
    if (c.answer) {
        EXPECT_EQ(box.text, QStringLiteral("删除 '") + victim + QStringLiteral("'?"));
        EXPECT_EQ(box.buttons, Button::Ok | Button::Cancel);
    } else {
        EXPECT_EQ(box.kind, ui::MessageKind::Error);
        // The message has to name the right in the quoted wording users see, not by its column
        // name Security.
        EXPECT_TRUE(box.text.contains(QStringLiteral("\"用户权限管理\"")))
            << box.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteUser, ::testing::ValuesIn(deleteCases),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
