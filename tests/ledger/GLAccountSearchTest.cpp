// The account picker: prefix search on the number as typed and on the name in any case, the type
// filter, positioning and reading back.
#include "GLAccountFixture.h"
#include "core/ModuleContext.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLAccountSearchForm.h"
#include "ledger/JVForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbGrid.h"
#include "ui/FormRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens the picker on a chart of six accounts before each test. Expected rows follow the order of
// the account numbers, in which 1001 comes first and ab12 last.
class GLAccountSearchTest : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        // The ids do not follow the numbers: 4010 has id 3 and 4100 has id 2, so a search that
        // went by id would land on the wrong row. Types 3 and 4 have two accounts each, types 1
        // and 2 one each, and type 5 none.
        addAccounts({ { 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 },
            { 2, QStringLiteral("4100"), QStringLiteral("Service Revenue"), 3 },
            { 3, QStringLiteral("4010"), QStringLiteral("SALES"), 3 },
            { 4, QStringLiteral("ab12"), QStringLiteral("Office Supplies"), 4, {}, true },
            { 5, QStringLiteral("5100"), QStringLiteral("Rent"), 4 },
            { 6, QStringLiteral("2100"), QStringLiteral("应付帐款"), 2 } });
        // chooseAccount() later runs on this same instance, which is why tests can inspect the
        // picker after the call.
        picker = ledger::TfrmGLAccountSearch::instance(db());
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
    }

    QString current() const { return picker->GetAccountNumber(); }
    // Each character as a key press into `box`.
    static void keys(QLineEdit *box, const QString &text)
    {
        // Focus comes first because entering one search box empties the other. toLatin1() gives 0
        // for a character outside Latin-1, so this helper suits plain Latin text;
        // accounttest::type() takes the rest.
        box->setFocus();
        for (const QChar ch : text)
            QTest::keyClick(box, ch.toLatin1());
    }

    ledger::TfrmGLAccountSearch *picker = nullptr;
};

// One typing run and its outcome. The name becomes part of the test's name, so it may hold
// letters, digits and underscores and must be unique in the table below.
struct SearchCase
{
    const char *name;
    bool byName;
    const char *typed;
    const char *text; // what the box holds afterwards
    const char *account; // the number of the row the list is on
};

// Adds the parameter to the fixture in a class of its own, so the plain TEST_F tests can go on
// using GLAccountSearchTest without one.
class GLAccountPrefixTest : public GLAccountSearchTest,
                            public ::testing::WithParamInterface<SearchCase>
{
};

// Typing 419 shows the rule: 4 goes to 4010, 41 goes on to 4100, and since no number begins with
// 419 the 9 is dropped, leaving 41 in the box and the list on 4100.
TEST_P(GLAccountPrefixTest, KeepsOnlyPrefixesThatExist)
{
    const SearchCase &c = GetParam();
    QLineEdit *box = c.byName ? picker->editFindAccountName : picker->editFindGLAccount;
    keys(box, QString::fromLatin1(c.typed));
    EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(current(), QString::fromLatin1(c.account));
}

// Where no typed character finds a match, the box ends empty and the list stays on its first row,
// 1001. The pair AB and ab shows that case counts for numbers, while sal finding SALES shows that
// it does not for names.
INSTANTIATE_TEST_SUITE_P(Search, GLAccountPrefixTest,
    ::testing::Values(SearchCase { "NumberFirstDigit", false, "4", "4", "4010" },
        SearchCase { "NumberSecondDigit", false, "41", "41", "4100" },
        SearchCase { "NumberNoneBeginsWith9", false, "9", "", "1001" },
        SearchCase { "NumberDropsOnlyTheMissingCharacter", false, "419", "41", "4100" },
        SearchCase { "NumberCaseAsTyped", false, "AB", "", "1001" },
        SearchCase { "NumberLowerCase", false, "ab", "ab", "ab12" },
        SearchCase { "NameAnyCase", true, "sal", "sal", "4010" },
        SearchCase { "NameUpperFindsMixed", true, "SERV", "SERV", "4100" },
        SearchCase { "NameMissing", true, "xy", "", "1001" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GLAccountSearchTest, BackspaceEditsWithoutSearching)
{
    keys(picker->editFindGLAccount, QStringLiteral("41"));
    ASSERT_EQ(current(), QStringLiteral("4100"));
    // A fresh search for 4 would move to 4010; staying on 4100 proves that the shortened text was
    // not searched.
    QTest::keyClick(picker->editFindGLAccount, Qt::Key_Backspace);
    EXPECT_EQ(picker->editFindGLAccount->text(), QStringLiteral("4"));
    EXPECT_EQ(current(), QStringLiteral("4100"));
}

// Freed with the focus in a search box that holds text: the box's search once ran on the
// already freed table (the sanitizer build reports it) as focus left the box on its way out.
TEST_F(GLAccountSearchTest, GoingAwayRunsNoSearchOnWhatIsGone)
{
    keys(picker->editFindAccountName, QStringLiteral("sal"));
    ASSERT_TRUE(picker->editFindAccountName->hasFocus());
    // The guarded pointer turns null when the table is destroyed, so it can show after the delete
    // that the table went with the picker.
    QPointer<store::Table> table = picker->tblGLAccnt;
    delete picker;
    picker = nullptr;
    EXPECT_TRUE(table.isNull());
    EXPECT_EQ(ui::formRegistry().find<ledger::TfrmGLAccountSearch>(u"frmGLAccountSearch"), nullptr);
}

TEST_F(GLAccountSearchTest, EnteringOneBoxEmptiesTheOther)
{
    keys(picker->editFindGLAccount, QStringLiteral("4"));
    // Rent begins with r and is found; Service Revenue merely contains one and is passed over.
    keys(picker->editFindAccountName, QStringLiteral("r"));
    EXPECT_TRUE(picker->editFindGLAccount->text().isEmpty());
    EXPECT_EQ(current(), QStringLiteral("5100"));
    QTest::keyClick(picker->editFindAccountName, Qt::Key_Down);
    EXPECT_TRUE(picker->DBGrid1->hasFocus());
}

TEST_F(GLAccountSearchTest, TypeFilterListsOneTypeAndCallersSwitchItOff)
{
    // Item is the position in the type box, type the code stored in AccountType. The two differ in
    // more than an offset: item 2 is type 4 and item 3 is type 3.
    struct
    {
        int item;
        int type;
        int rows;
    } const items[] = { { 0, 1, 1 }, { 1, 2, 1 }, { 2, 4, 2 }, { 3, 3, 2 }, { 4, 5, 0 } };
    for (const auto &c : items) {
        EXPECT_EQ(ledger::TfrmGLAccountSearch::accountTypeOfItem(c.item), c.type);
        picker->cboAccountTypeChange(c.item);
        EXPECT_EQ(picker->tblGLAccnt->recordCount(), c.rows)
            << picker->cboAccountType->itemText(c.item).toStdString();
    }
    // The filter is left on for the call to chooseAccount() below. Account 1 has type 1, so that
    // call can return it only after switching the filter off, which the six rows and the index -1
    // confirm.
    picker->cboAccountTypeChange(2); // Expense
    picker->SetAccountID(1); // not listed: the first listed row
    EXPECT_EQ(picker->GetAccountNumber(), QStringLiteral("5100"));

    picker->hide();
    testsupport::MessageScript script;
    script.dialog(QDialog::Accepted);
    EXPECT_EQ(ledger::chooseAccount(db(), 1), std::optional<int>(1));
    EXPECT_EQ(picker->tblGLAccnt->recordCount(), 6);
    EXPECT_EQ(picker->cboAccountType->currentIndex(), -1);
}

TEST_F(GLAccountSearchTest, PositionsAndReadsBack)
{
    picker->SetAccountID(5);
    EXPECT_EQ(picker->GetAccountID(), 5);
    // A missing id puts the list on its first row. So does the number 21 below, although 2100
    // begins with it: positioning needs the whole number, unlike the search boxes.
    picker->SetAccountID(77);
    EXPECT_EQ(picker->GetAccountNumber(), QStringLiteral("1001"));
    picker->SetAccountNumber(QStringLiteral("2100"));
    EXPECT_EQ(picker->GetAccountID(), 6);
    picker->SetAccountNumber(QStringLiteral("21"));
    EXPECT_EQ(picker->GetAccountID(), 1);
}

TEST_F(GLAccountSearchTest, CancelReturnsNothing)
{
    picker->hide();
    testsupport::MessageScript script;
    // The list is moved to account 5 before the dialog is rejected, so an empty result shows that
    // neither the starting account 2 nor the row chosen last is handed back.
    script.dialog([](QDialog &d) {
        auto &p = dynamic_cast<ledger::TfrmGLAccountSearch &>(d);
        p.SetAccountID(5);
        p.reject();
    });
    EXPECT_EQ(ledger::chooseAccount(db(), 2), std::nullopt);
}

TEST_F(GLAccountSearchTest, TheVoucherLinesReachItThroughTheRegistry)
{
    // The voucher editor knows the picker only by its form name and its four operations.
    delete picker;
    core::ModuleContext context([this] { return db(); });
    ledger::registerAccountWindows(context);
    testsupport::MessageScript script;
    script.dialog([](QDialog &d) {
        auto &p = dynamic_cast<ledger::TfrmGLAccountSearch &>(d);
        EXPECT_EQ(p.GetAccountNumber(), QStringLiteral("2100"));
        p.SetAccountNumber(QStringLiteral("5100"));
        p.accept();
    });
    // Starts at id 6, which the dialog shows as 2100; the script moves to 5100, so id 5 comes
    // back.
    EXPECT_EQ(ledger::pickAccount(6, nullptr), std::optional<qint64>(5));
}

} // namespace
