// The delete guard: the question first, then every column that names an account, in order; an
// account still named anywhere stays.
#include "GLAccountFixture.h"
#include "ledger/AccountUsage.h"
#include "ledger/GLAccountsForm.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "support/MessageScript.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace {

using ui::Button;

// Runs deletions through the list's own command. Account 5 is the usual target, account 9 serves
// the sales account messages, and the others show that a deletion takes no more than it should.
class GLAccountUsageTest : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        addAccounts({ { 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 },
            { 5, QStringLiteral("1002"), QStringLiteral("银行存款"), 1 },
            { 9, QStringLiteral("4001"), QStringLiteral("销售收入"), 3 } });
    }

    // Deletes account `id` from the list as a user does, answering the question with `answer`.
    void deleteFromList(qint64 id, Button answer, testsupport::MessageScript &script)
    {
        // The list lives on the stack, so it is gone before the test looks at the table. A failed
        // ASSERT here leaves this helper but not the calling test. The answer is queued before the
        // trigger because the question comes up inside it.
        ledger::TfrmGLAccounts list(db());
        ASSERT_TRUE(list.locateAccount(id));
        script.answer(answer);
        list.mnuDelete->trigger();
    }
    // Lower case makes the keys comparable even if the list of uses and the schema spell a name
    // with different capitals.
    static std::string key(const QString &table, const QString &field)
    {
        return (table + QLatin1Char('.') + field).toLower().toStdString();
    }
};

// Runs once for each entry of ledger::accountUses(), so a column added there is tested without a
// change here.
class AccountUseTest : public GLAccountUsageTest,
                       public ::testing::WithParamInterface<ledger::AccountUse>
{
};

TEST_P(AccountUseTest, BlocksTheDeletionUntilTheReferenceIsGone)
{
    const ledger::AccountUse &use = GetParam();
    addReference(QString::fromLatin1(use.table), QString::fromLatin1(use.field), 5);
    {
        testsupport::MessageScript script;
        deleteFromList(5, Button::Ok, script);
        // The question comes first and the refusal second, even though the answer was Ok: the
        // references are looked up after the user agrees.
        ASSERT_EQ(script.messages().size(), 2u);
        EXPECT_EQ(script.messages().front().text, QStringLiteral("删除 '1002: 银行存款'?"));
        EXPECT_EQ(script.lastMessage().text,
            ledger::accountInUseText(use, QStringLiteral("1002"), QStringLiteral("银行存款")));
        EXPECT_TRUE(script.lastMessage().text.endsWith(QString::fromUtf8(use.reason)));
    }
    EXPECT_TRUE(exists(5));

    // Clears the whole table named by the use, so the second attempt differs from the first only
    // in the missing reference. Accounts 1 and 9 must outlast the deletion that now goes through.
    db()->exec(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(use.table)));
    {
        testsupport::MessageScript script;
        deleteFromList(5, Button::Ok, script);
        EXPECT_EQ(script.messages().size(), 1u) << "only the question";
    }
    EXPECT_FALSE(exists(5));
    EXPECT_TRUE(exists(1));
    EXPECT_TRUE(exists(9));
}

// Names each test after its table and field, such as GLHist_GLAccountID, so a failure points at
// the column.
INSTANTIATE_TEST_SUITE_P(
    EveryColumn, AccountUseTest, ::testing::ValuesIn(ledger::accountUses()), [](const auto &info) {
        return std::string(info.param.table) + "_" + std::string(info.param.field);
    });

TEST_F(GLAccountUsageTest, EveryColumnNamingAnAccountIsChecked)
{
    // Any column of the schema that holds an account identifier, by its name.
    const QRegularExpression accountColumn(QStringLiteral("GLAcc(ou)?n?tID$"));
    // The pattern accepts GLAccountID, GLAccntID and GLAcctID at the end of a name, so prefixed
    // columns such as SalesGLAccountID count too. A reference under another kind of name is not
    // found this way.
    std::set<std::string> checked;
    for (const ledger::AccountUse &use : ledger::accountUses())
        checked.insert(key(QString::fromLatin1(use.table), QString::fromLatin1(use.field)));
    int found = 0;
    // GLAccnt itself is skipped, since its GLAccountID is the account's own key and not a
    // reference.
    for (const store::TableDef &table : store::Schema::company().tables()) {
        if (table.name == QLatin1String("GLAccnt"))
            continue;
        for (const store::FieldDef &field : table.fields) {
            if (!accountColumn.match(field.name).hasMatch())
                continue;
            ++found;
            EXPECT_TRUE(checked.count(key(table.name, field.name)))
                << "not checked: " << key(table.name, field.name);
        }
    }
    // The loop shows that each column found is checked; equal counts show the reverse, that no
    // checked entry lies outside the columns found.
    EXPECT_EQ(found, int(checked.size()));
}

TEST_F(GLAccountUsageTest, TheFirstUseInOrderGivesTheReason)
{
    // The company's default sales account with history: the company's reason, checked first.
    addReference(QStringLiteral("GLHist"), QStringLiteral("GLAccountID"), 9);
    // The history row went in first, so the order of insertion cannot explain why the company's
    // reason wins.
    addReference(QStringLiteral("Company"), QStringLiteral("DfltSalesGLAccountID"), 9);
    testsupport::MessageScript script;
    deleteFromList(9, Button::Ok, script);
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("无法删除 '4001: 销售收入'...\r你的公司使用该科目 (默认销售科目)"));
    EXPECT_TRUE(exists(9));
}

TEST_F(GLAccountUsageTest, TheItemsSalesAccountMessageHasNoBlank)
{
    addReference(QStringLiteral("Item"), QStringLiteral("SalesGLAccountID"), 9);
    testsupport::MessageScript script;
    deleteFromList(9, Button::Ok, script);
    // Here the quoted account follows 无法删除 directly, while the company's message above has a blank
    // between them. The comparison is exact, so evening out the two texts breaks a test.
    EXPECT_EQ(
        script.lastMessage().text, QStringLiteral("无法删除'4001: 销售收入'...\r该科目商品已存在"));
}

TEST_F(GLAccountUsageTest, CancelAtTheQuestionDeletesNothingAndSaysNothing)
{
    testsupport::MessageScript script;
    deleteFromList(1, Button::Cancel, script);
    EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(exists(1));
}

TEST_F(GLAccountUsageTest, AParentGoesItsChildrenStay)
{
    // The last value is the parent: account 20 sits under 5. GLA_parent is not counted as a use,
    // so the parent can be deleted and the child's row remains.
    addAccount({ 20, QStringLiteral("100201"), QStringLiteral("工商银行"), 1, 5 });
    testsupport::MessageScript script;
    deleteFromList(5, Button::Ok, script);
    EXPECT_FALSE(exists(5));
    EXPECT_TRUE(exists(20));
}

} // namespace
