// Budgets: the track bars' scale and positions and the amounts they write (with the rounding
// ties), the two-digit year, the editor's coupling of bars and amounts, the refusal of a second
// budget for an account and year, delete, the printed budgets and the drill from the totals.
#include "ledger/GLBudget.h"
#include "GLAccountFixture.h"
#include "core/ModuleContext.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLBalancesForm.h"
#include "ledger/GLBudgetAccountForm.h"
#include "ledger/GLBudgetForm.h"
#include "ledger/GLBudgetReport.h"
#include "ledger/LedgerError.h"
#include "ledger/TotalsWindows.h"
#include "store/Query.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ledger::TfrmGLBudget;
using ledger::TfrmGLBudgetAccount;

// Dereferences the parse result without a check, so the text must be a valid amount; a misspelt
// literal here is undefined behaviour rather than a clean test failure.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Positions: the natural magnitude's share of the scale, halves to even.
struct PositionCase
{
    // Becomes the last part of the generated test's name, so it has to be unique within the suite
    // and made of letters and digits.
    const char *name;
    // True where the account grows by debits, false where it grows by credits; nullopt stands for
    // an account whose type gives no direction, and the position is then 0.
    std::optional<bool> debit;
    const char *amount; // nullptr: empty
    const char *scale;
    int position;
};

// Carries the case table into the test body below; it needs no state because trackBarPosition
// depends on its arguments alone.
class TrackBarPositions : public testing::TestWithParam<PositionCase>
{
};

// The bar runs from 0 to 10000, so the expected position is the amount's magnitude in its natural
// direction times 10000 divided by the scale. For -1200 on a credit account with scale 2000 that
// is 1200 * 10000 / 2000 = 6000.
TEST_P(TrackBarPositions, FollowTheAmount)
{
    const PositionCase &c = GetParam();
    // An empty amount has to reach the function as nullopt and not as zero, so the null pointer is
    // tested before money() reads the text.
    const std::optional<Money> amount
        = c.amount ? std::optional<Money>(money(c.amount)) : std::nullopt;
    EXPECT_EQ(ledger::trackBarPosition(amount, money(c.scale), c.debit), c.position);
}

// The cases cover three groups: ordinary shares, inputs held at an end of the bar, and rounding.
// An amount against the direction gives 0 and not a negative position, and 2000.0001 on a 2000 bar
// stays at 10000. With scale 20000 a position is worth 2.00, so 1 gives 0.5 and goes to 0, 3 gives
// 1.5 and goes to 2, 5 gives 2.5 and also goes to 2, while 1.0001 gives 0.50005, is no tie, and
// goes to 1.
INSTANTIATE_TEST_SUITE_P(Cases, TrackBarPositions,
    testing::Values(PositionCase { "CreditAtSixTenths", false, "-1200", "2000", 6000 },
        PositionCase { "DebitQuarter", true, "500", "2000", 2500 },
        PositionCase { "DebitAgainstDirection", true, "-5", "2000", 0 },
        PositionCase { "CreditAgainstDirection", false, "5", "2000", 0 },
        PositionCase { "BeyondTheScale", true, "2000.0001", "2000", 10000 },
        PositionCase { "AtTheScale", false, "-2000", "2000", 10000 },
        PositionCase { "Empty", true, nullptr, "2000", 0 },
        PositionCase { "UnknownType", std::nullopt, "500", "2000", 0 },
        // 1.00 of 20,000 is position 0.5: halves go to the even position.
        PositionCase { "TieDownToEven", true, "1", "20000", 0 },
        PositionCase { "TieUpToEven", true, "3", "20000", 2 },
        PositionCase { "TieOfACredit", false, "-5", "20000", 2 },
        PositionCase { "JustAboveTheTie", true, "1.0001", "20000", 1 }),
    [](const testing::TestParamInfo<PositionCase> &info) { return std::string(info.param.name); });

// The reverse of trackBarPosition: position times scale divided by 10000, with the sign taken from
// the direction. Position 1 of 2000 is 0.20, and 7500 of 2000 is 1500, written as -1500 for a
// credit account. Position 0 has to give a plain zero for a credit account too.
TEST(TrackBarAmounts, OneStepOfATwoThousandBarIsTwentyCents)
{
    EXPECT_EQ(ledger::amountViaTrackBar(1, money("2000"), true), money("0.20"));
    EXPECT_EQ(ledger::amountViaTrackBar(7500, money("2000"), false), money("-1500"));
    EXPECT_EQ(ledger::amountViaTrackBar(10000, money("300000"), true), money("300000"));
    EXPECT_EQ(ledger::amountViaTrackBar(0, money("10000"), false), Money());
    EXPECT_EQ(ledger::amountViaTrackBar(3333, money("10000"), true), money("3333"));
}

struct ScaleCase
{
    const char *name;
    // A plain bool, unlike the optional in PositionCase: a scale is computed here for a known
    // direction.
    bool debit;
    // May be shorter than the array it is copied into, and the remaining amounts then stay empty;
    // it must not be longer, since the copy loop does not check the target's bounds.
    std::vector<const char *> amounts; // opening first; nullptr: empty
    const char *scale;
};

class BarScales : public testing::TestWithParam<ScaleCase>
{
};

// T is one and a half times the largest amount in the account's own direction, and the scale is
// the first step greater than T. For -1200 on a credit account T is 1800, which gives 2000; for
// 150000 on a debit account T is 225000, which gives 300000.
TEST_P(BarScales, TakeTheFirstStepAboveOneAndAHalfTimesTheLargest)
{
    const ScaleCase &c = GetParam();
    ledger::BudgetAmounts amounts;
    for (std::size_t i = 0; i < c.amounts.size(); ++i) {
        // A null pointer leaves the slot empty, which is a different input from the explicit "0"
        // of the ExpenseOf150000 case.
        if (c.amounts[i])
            amounts[i] = money(c.amounts[i]);
    }
    EXPECT_EQ(ledger::budgetBarScale(c.debit, amounts).toString(), money(c.scale).toString());
}

// The border cases depend on T being rounded before it is compared. 2666.6666 gives 3999.9999,
// still below 4000, so the scale is 4000; 2666.6667 rounds to exactly 4000, which is not below the
// step, so the next one, 10000, is taken. 66666.6667 reaches 100000 in the same way and moves on
// to 200000. Amounts against the direction are left out: -9000 on a debit account counts as
// nothing entered and gives the smallest scale, 2000.
INSTANTIATE_TEST_SUITE_P(Cases, BarScales,
    testing::Values(ScaleCase { "IncomeOf1200", false, { nullptr, "-1200", "-300" }, "2000" },
        ScaleCase { "ExpenseOf150000", true, { "0", "150000" }, "300000" },
        ScaleCase { "NothingEntered", true, {}, "2000" },
        ScaleCase { "OnlyAgainstDirection", true, { "-9000" }, "2000" },
        // T equal to a step takes the next one: the scale is greater than T.
        ScaleCase { "TAtAStep", false, { "-4000" }, "10000" },
        ScaleCase { "TJustBelowAStep", true, { nullptr, "2666.6666" }, "4000" },
        // 1.5 x 2666.6667 = 4000.00005: to four decimals with halves to even, 4000.0000.
        ScaleCase { "TieInT", true, { nullptr, "2666.6667" }, "10000" },
        ScaleCase { "TOfExactly100000", true, { "66666.6667" }, "200000" },
        ScaleCase { "OpeningCounts", false, { "-30000" }, "100000" }),
    [](const testing::TestParamInfo<ScaleCase> &info) { return std::string(info.param.name); });

// The century turns between 49 and 50: 50 to 99 belong to the 1900s and 0 to 49 to the 2000s. One
// digit is accepted as well, so "0" and "05" are years 2000 and 2005.
TEST(BudgetYear, TwoDigitsGiveTheCenturyAndOthersAreRefused)
{
    const std::vector<std::pair<const char *, int>> years { { "99", 1999 }, { "50", 1950 },
        { "49", 2049 }, { "0", 2000 }, { "05", 2005 } };
    for (const auto &[text, year] : years)
        EXPECT_EQ(ledger::budgetYearOfText(QString::fromLatin1(text)).toInt(), year) << text;
    // An empty box is not an error: it gives a null value, which leaves the year unset.
    EXPECT_TRUE(ledger::budgetYearOfText(QString()).isNull());
    // The way back pads to two digits, so 2007 shows as "07", a text that budgetYearOfText accepts
    // again.
    EXPECT_EQ(ledger::budgetYearEditText(2007), QStringLiteral("07"));
    // Two kinds of refusal with different texts: "123" and "-1" are integers outside the two-digit
    // range, while "9x" fails as a number before its range matters.
    const std::vector<std::pair<const char *, QString>> refused {
        { "123", QStringLiteral("Year invalid...\rEnter year as 2 digits") },
        { "-1", QStringLiteral("Year invalid...\rEnter year as 2 digits") },
        { "9x", QStringLiteral("'9x' is not a valid integer value") },
    };
    for (const auto &[text, message] : refused) {
        try {
            ledger::budgetYearOfText(QString::fromLatin1(text));
            // Reached only when nothing was thrown; without it an accepted bad year would let the
            // test pass unnoticed.
            ADD_FAILURE() << text << " was taken";
        } catch (const ledger::Error &e) {
            EXPECT_EQ(e.text(), message);
        }
    }
}

// Gives the tests three accounts and three budgets: account 1 has none, account 2 has one and
// account 3 has two. The counts and list rows expected below follow from this data, so a change
// here reaches nearly all of the tests.
class GLBudgetTest : public accounttest::GLAccountFixture
{
protected:
    // The data is written before a window opens, because the lists read the tables when they are
    // opened. In the account rows the last number is the account type: 3 is the income account
    // with credit amounts, 4 the expense account with debit amounts.
    void SetUp() override
    {
        addAccounts({ { 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 },
            { 2, QStringLiteral("4010"), QStringLiteral("产品销售收入"), 3 },
            { 3, QStringLiteral("5100"), QStringLiteral("租金"), 4 } });
        addBudget(2, 2024, { "-1200", "-300" });
        addBudget(3, 2024, { "150000" });
        addBudget(3, 2025, { "10" });
        // The lambda asks the fixture for its database at the moment a window needs it, so it must
        // not be called once this fixture is gone.
        context.setCompanySource([this] { return db(); });
        ledger::registerAccountWindows(context);
        ledger::registerTotalsWindows(context);
    }
    // The registrations go first: they lead to windows that reach the database through this
    // fixture, and the base class takes its own parts down afterwards.
    void TearDown() override
    {
        context.withdrawRegistrations();
        GLAccountFixture::TearDown();
    }

    // Amount1, Amount2, ... as given.
    void addBudget(int account, int year, std::vector<const char *> amounts)
    {
        QStringList columns { "GLAccountID", "GLYear", "ActualBudget" };
        QVariantList values { account, year, QStringLiteral("B") };
        for (std::size_t n = 0; n < amounts.size(); ++n) {
            // The vector starts at 0 and the columns at Amount1, hence the n + 1; { "-1200",
            // "-300" } fills Amount1 and Amount2. Columns that are not named stay out of the
            // INSERT, so the opening amount is left empty.
            columns << QStringLiteral("Amount%1").arg(n + 1);
            // Amounts are stored as the integer behind Money, so raw() is bound here and the tests
            // compare selected values with raw() again.
            values << qint64(money(amounts[n]).raw());
        }
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        // One question mark is made per value, so columns and values must be appended in pairs;
        // the values are bound and not written into the statement.
        db()->exec(QStringLiteral("INSERT INTO GLBudget (%1) VALUES (%2)")
                       .arg(columns.join(','), marks.join(',')),
            values);
    }

    // Opens the list by the same function the drill commands use. EXPECT_NE does not stop the
    // test, so a caller can receive nullptr and should check it before going on.
    TfrmGLBudget *openList()
    {
        auto *list = dynamic_cast<TfrmGLBudget *>(ledger::openAccountBudget(&context, 0));
        EXPECT_NE(list, nullptr);
        return list;
    }

    // Every row as "account|year|Amount1".
    static std::vector<QString> rows(store::Dataset &ds)
    {
        // Walks the dataset to its end and leaves it there, so a test that needs a certain row has
        // to locate it after calling this.
        std::vector<QString> out;
        for (ds.first(); !ds.eof(); ds.next()) {
            // An account without a budget has an empty Amount1 and an empty year, and its row
            // reads "1001||"; a stored zero would show as an amount instead.
            const store::Field *amount = ds.fieldByName(QStringLiteral("Amount1"));
            out.push_back(ds.fieldByName(QStringLiteral("GLAccount"))->asString() + '|'
                + ds.fieldByName(QStringLiteral("GLYear"))->asString() + '|'
                + (amount->isNull() ? QString() : amount->asMoney().toString()));
        }
        return out;
    }

    // Needed before focus is moved or keys are sent: Qt gives keyboard focus to a widget only in
    // the active window, and the editor takes over typed text when focus leaves a box. A failing
    // ASSERT ends this helper, not the calling test.
    static void activate(QWidget *w)
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // Counts in the database and not in the list, so it shows what was really stored; a test
    // starts with 3.
    int budgetCount() const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM GLBudget")).toInt();
    }

    core::ModuleContext context;
};

// An account without budgets still gets one row and an account with two budgets gets two; the rows
// follow the account number and then the year.
TEST_F(GLBudgetTest, ListsEveryAccountWithItsBudgetYears)
{
    TfrmGLBudget *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("预算"));
    EXPECT_EQ(rows(*list->qryGLAccnt),
        (std::vector<QString> {
            "1001||", "4010|2024|-1200.00", "5100|2024|150000.00", "5100|2025|10.00" }));
}

// Follows both directions of the coupling on one budget: bar to amount, then amount to bar. The
// danger is a loop in which a bar moved by an amount writes its rounded value back over that
// amount.
TEST_F(GLBudgetTest, BarsAndAmountsMoveEachOtherWithoutFeedingBack)
{
    TfrmGLBudget *list = openList();
    // Account 3 shows that a number can own several rows, so the account and the year are both
    // needed to name one budget.
    ASSERT_TRUE(list->qryGLAccnt->locate(QStringLiteral("GLAccountID;GLYear"), { 2, 2024 }));
    TfrmGLBudgetAccount *editor = list->mnuEditClick();
    activate(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("2024 预算: 产品销售收入"));
    EXPECT_EQ(editor->editGLAccount->text(), QStringLiteral("4010"));
    // The largest amount is 1200, so T is 1800 and the scale 2000; the bars then stand at 6000 for
    // 1200, at 1500 for 300 and at 0 for the empty opening amount.
    EXPECT_EQ(editor->BarScale.toString(), QStringLiteral("2000.00"));
    EXPECT_EQ(editor->trackBars[1]->value(), 6000);
    EXPECT_EQ(editor->trackBars[2]->value(), 1500);
    EXPECT_EQ(editor->trackBars[0]->value(), 0);

    // A dragged bar writes its amount and stays where it was put.
    editor->trackBars[1]->setFocus();
    // 7500 of 10000 on a 2000 bar is 1500, negative because the account is a credit one; the next
    // position adds 0.20.
    editor->trackBars[1]->setValue(7500);
    store::Field *amount1 = editor->tblGLBudget->fieldByName(QStringLiteral("Amount1"));
    EXPECT_EQ(amount1->asMoney().toString(), QStringLiteral("-1500.00"));
    editor->trackBars[1]->setValue(7501);
    EXPECT_EQ(amount1->asMoney().toString(), QStringLiteral("-1500.20"));
    EXPECT_EQ(editor->trackBars[1]->value(), 7501);

    // A typed amount moves its bar; beyond the scale the bar stands at its end.
    editor->amountEdits[3]->setFocus();
    QTest::keyClicks(editor->amountEdits[3], QStringLiteral("-500"));
    // Typing alone does not reach the field; moving the focus to another control hands the text
    // over, and 500 of 2000 puts the bar at 2500.
    editor->editGLYear->setFocus();
    EXPECT_EQ(editor->trackBars[3]->value(), 2500);
    // Leaving the box for the bar beside it, as Tab and Enter do, moves that bar as well.
    editor->amountEdits[5]->setFocus();
    QTest::keyClicks(editor->amountEdits[5], QStringLiteral("-1000"));
    editor->trackBars[5]->setFocus();
    EXPECT_EQ(editor->trackBars[5]->value(), 5000);
    EXPECT_EQ(editor->tblGLBudget->fieldByName(QStringLiteral("Amount5"))->asMoney().toString(),
        QStringLiteral("-1000.00"));
    // Sets the field without touching a control, so the bar can learn of it only from the field's
    // own change. Position 10000 is worth -2000 on this bar, so a write-back would replace -99999
    // by -2000.
    editor->tblGLBudget->fieldByName(QStringLiteral("Amount4"))->setAsMoney(money("-99999"));
    EXPECT_EQ(editor->trackBars[4]->value(), 10000);
    EXPECT_EQ(editor->BarScale.toString(), QStringLiteral("2000.00")) << "fixed once shown";
    // A bar moved by an amount wrote nothing back.
    EXPECT_EQ(
        editor->tblGLBudget->fieldByName(QStringLiteral("Amount4"))->asMoney(), money("-99999"));

    // Stores the record; the value is then read from the table itself, because the editor's field
    // would show it even if nothing had been saved.
    editor->btnOK->click();
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT Amount1 FROM GLBudget WHERE GLAccountID = 2 AND GLYear = 2024"))
                  .toLongLong(),
        money("-1500.20").raw());
    // The list is refreshed by the save and has to stand on the edited account again, not on its
    // first row.
    EXPECT_EQ(list->qryGLAccnt->fieldByName(QStringLiteral("GLAccountID"))->asInteger(), 2);
}

// Above the small steps the scale grows by 100000: T is 225000, the next step is 300000, and
// 150000 stands exactly in the middle at 5000.
TEST_F(GLBudgetTest, ALargeExpenseGetsAScaleOfWholeHundredThousands)
{
    TfrmGLBudget *list = openList();
    ASSERT_TRUE(list->qryGLAccnt->locate(QStringLiteral("GLAccountID;GLYear"), { 3, 2024 }));
    TfrmGLBudgetAccount *editor = list->mnuEditClick();
    EXPECT_EQ(editor->BarScale.toString(), QStringLiteral("300000.00"));
    EXPECT_EQ(editor->trackBars[1]->value(), 5000);
    editor->btnCancel->click();
}

// Two accounts may share a number: the editor takes name and direction from the account itself.
TEST_F(GLBudgetTest, AnAccountSharingItsNumberKeepsItsOwnNameAndDirection)
{
    // Has the same number as account 1 but another name and type, so a lookup by number could
    // return the wrong account; the caption and the bar both show which one was used.
    addAccount({ 4, QStringLiteral("1001"), QStringLiteral("其他收入"), 3 });
    addBudget(4, 2024, { "-1000" });
    auto *editor = new TfrmGLBudgetAccount(db());
    // Goes to the editor directly by account ID and year, without a list that has already chosen
    // the row.
    ASSERT_TRUE(editor->EditRecord(4, 2024));
    editor->showModeless();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("2024 预算: 其他收入"));
    EXPECT_EQ(editor->BarScale.toString(), QStringLiteral("2000.00"));
    // T is 1500, so the scale is 2000 and -1000 stands at 5000; a bar at 0 would mean the amount
    // was judged against the wrong direction.
    EXPECT_EQ(editor->trackBars[1]->value(), 5000);
    editor->close();
}

TEST_F(GLBudgetTest, NewBudgetStartsOnTheListsAccountAndRefusesASecondForTheYear)
{
    TfrmGLBudget *list = openList();
    // The list's current row supplies the account for the new budget, so it must be set before the
    // New command.
    ASSERT_TRUE(list->locateAccount(3));
    TfrmGLBudgetAccount *editor = list->mnuNewClick();
    activate(editor);
    EXPECT_EQ(editor->tblGLBudget->fieldByName(QStringLiteral("ActualBudget"))->asString(), "B");
    EXPECT_EQ(editor->tblGLBudget->fieldByName(QStringLiteral("GLAccountID"))->asInteger(), 3);
    // A new record starts with 10000, unlike budgetBarScale, which gives 2000 when nothing is
    // entered.
    EXPECT_EQ(editor->BarScale.toString(), QStringLiteral("10000.00"));
    for (QSlider *bar : editor->trackBars)
        EXPECT_EQ(bar->value(), 0);

    // Must exist before a message can appear, since it takes the place of the user who would close
    // the box.
    testsupport::MessageScript script;
    editor->editGLYear->setFocus();
    QTest::keyClicks(editor->editGLYear, QStringLiteral("123"));
    // Leaving the year box is what has its text checked, so the message appears here and not while
    // typing.
    editor->amountEdits[1]->setFocus();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("Year invalid...\rEnter year as 2 digits"));

    editor->editGLYear->setFocus();
    // The refused "123" is still in the box; without selecting it the new digits would be added to
    // it.
    editor->editGLYear->selectAll();
    QTest::keyClicks(editor->editGLYear, QStringLiteral("24"));
    editor->amountEdits[1]->setFocus();
    QTest::keyClicks(editor->amountEdits[1], QStringLiteral("77"));
    // "24" is year 2024, for which account 3 already has a budget. The refusal keeps the editor
    // open with its input, and the 77 must not reach the stored row.
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("Budget for this account and year already exists"));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(budgetCount(), 3);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT Amount1 FROM GLBudget WHERE GLAccountID = 3 AND GLYear = 2024"))
                  .toLongLong(),
        money("150000").raw())
        << "the first budget stays as it was";

    // Another year is stored, as the last two digits say; the list stands on it.
    editor->editGLYear->setFocus();
    editor->editGLYear->selectAll();
    QTest::keyClicks(editor->editGLYear, QStringLiteral("99"));
    // The same record is saved after changing only the year, so a refused save must leave the
    // editor usable.
    editor->btnOK->click();
    EXPECT_EQ(budgetCount(), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ActualBudget FROM GLBudget WHERE GLYear = 1999")),
        QVariant(QStringLiteral("B")));
    EXPECT_EQ(list->qryGLAccnt->fieldByName(QStringLiteral("GLYear"))->asInteger(), 1999);
}

TEST_F(GLBudgetTest, EditorRefusesUnknownAndMissingAccounts)
{
    auto *editor = new TfrmGLBudgetAccount(db());
    // Without an account there is no number, name or direction yet; the editor has to work in this
    // state until a number is entered.
    editor->NewRecord(std::nullopt);
    editor->showModeless();
    activate(editor);
    testsupport::MessageScript script;
    editor->editGLYear->setFocus();
    // A valid year is entered first, so that the missing account is the one thing left to refuse.
    QTest::keyClicks(editor->editGLYear, QStringLiteral("24"));
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("字段 '科目' 必须输入数值"));
    // setText does not move the focus, so OK itself has to look up the number still standing in
    // the box.
    editor->editGLAccount->setText(QStringLiteral("9999"));
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("科目编号 '9999' 未找到"));
    EXPECT_EQ(budgetCount(), 3);

    // A known number: Enter goes on to the year, the account and the caption follow.
    editor->editGLAccount->setFocus();
    editor->editGLAccount->setText(QStringLiteral("5100"));
    QTest::keyClick(editor->editGLAccount, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editor->editGLYear);
    EXPECT_EQ(editor->tblGLBudget->fieldByName(QStringLiteral("GLAccountID"))->asInteger(), 3);
    // The caption joins the year typed at the start with the name found just now, so the earlier
    // refusals have not lost the year.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("2024 预算: 租金"));
    // Escape in the number box puts the account's number back.
    editor->editGLAccount->setFocus();
    editor->editGLAccount->setText(QStringLiteral("12"));
    QTest::keyClick(editor->editGLAccount, Qt::Key_Escape);
    EXPECT_EQ(editor->editGLAccount->text(), QStringLiteral("5100"));
    // The edits are still unsaved when close() runs, so the answer has to be queued before it.
    script.answer(ui::Button::No);
    editor->close();
}

// The menu item and the button are used in turn, so both have to ask the question and obey the
// answer.
TEST_F(GLBudgetTest, DeleteAsksAndCancelKeepsTheBudget)
{
    TfrmGLBudget *list = openList();
    ASSERT_TRUE(list->qryGLAccnt->locate(QStringLiteral("GLAccountID;GLYear"), { 3, 2025 }));
    testsupport::MessageScript script;
    script.answer(ui::Button::Cancel);
    list->mnuDelete->trigger();
    // Checked before the text is read, as lastMessage() means something only when there was one.
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("删除 2025 预算对于 '5100: 租金'?"));
    EXPECT_EQ(script.lastMessage().buttons, ui::Button::Ok | ui::Button::Cancel);
    EXPECT_EQ(budgetCount(), 3);

    script.answer(ui::Button::Ok);
    list->btnDelete->trigger();
    EXPECT_EQ(budgetCount(), 2);
    // With 2025 gone the list stays at account 3, which still has its 2024 budget.
    EXPECT_EQ(list->qryGLAccnt->fieldByName(QStringLiteral("GLAccountID"))->asInteger(), 3);

    // A row without budget has nothing to delete.
    ASSERT_TRUE(list->locateAccount(1));
    list->mnuDelete->trigger();
    // Still the two questions from above: the command ends without asking when the row has no
    // year.
    EXPECT_EQ(script.messages().size(), 2u);
}

TEST_F(GLBudgetTest, PrintedBudgetsListTheRowsLandscapeWithoutTotals)
{
    // Built from the unfiltered statement, so it shows the same four rows as a newly opened list,
    // including the account without a budget.
    ledger::TrptGLBudget all(db(), ledger::budgetSqlText().lines(false), {});
    EXPECT_EQ(all.orientation, QPageLayout::Landscape);
    const report::PreparedReport &pages = all.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    for (const char *head : { "科目编号", "名称", "年度", "起始余额", "1 月份", "12 月份" })
        EXPECT_TRUE(page.hasText(QString::fromUtf8(head))) << head;
    // Negative amounts are printed in parentheses with a thousands separator, so -1200 becomes
    // (1,200.00).
    EXPECT_TRUE(page.hasText(QStringLiteral("(1,200.00)")));
    EXPECT_TRUE(page.hasText(QStringLiteral("150,000.00")));
    EXPECT_TRUE(page.hasText(QStringLiteral("现金"))) << "an account without budget is listed";
    EXPECT_FALSE(page.hasText(QStringLiteral("合计报告:")));
    EXPECT_EQ(rows(*all.qryGLAccnt).size(), 4u);

    // The list's filter reaches the report: income accounts of one year.
    TfrmGLBudget *list = openList();
    testsupport::MessageScript script;
    // The handler is queued before the command, because the modal dialog does not return control
    // to the test until it is closed; the click on OK in the handler ends it.
    script.dialogOf<ledger::TfrmGLBudgetFilter>([](ledger::TfrmGLBudgetFilter &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("预算筛选"));
        d.cboAccountType->setCurrentIndex(2);
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    list->btnFilter->trigger();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("预算 (筛选)"));
    EXPECT_EQ(rows(*list->qryGLAccnt), (std::vector<QString> { "4010|2024|-1200.00" }));
    // Takes both the statement and the filter from the list, so the report repeats the user's
    // selection without asking again.
    ledger::TrptGLBudget income(db(), list->sqlLines(), list->totalsFilter());
    EXPECT_EQ(rows(*income.qryGLAccnt), (std::vector<QString> { "4010|2024|-1200.00" }));
}

TEST_F(GLBudgetTest, TotalsDrillOpensTheBudgetsAtTheAccount)
{
    auto *totals = dynamic_cast<ledger::TfrmGLBalances *>(ledger::openAccountTotals(&context, 0));
    ASSERT_NE(totals, nullptr);
    ASSERT_TRUE(totals->locateAccount(3));
    totals->mnuBudget->trigger();
    // The command returns nothing, so the list it opened is looked up by its registered name.
    auto *list = ui::formRegistry().find<TfrmGLBudget>(u"frmGLBudget");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentAccountId(), 3);
    // Account 3 has budgets for 2024 and 2025; the drill stops at the first of them.
    EXPECT_EQ(list->qryGLAccnt->fieldByName(QStringLiteral("GLYear"))->asInteger(), 2024);

    // And back: the budget list's totals command.
    ASSERT_TRUE(list->locateAccount(2));
    list->mnuTotals->trigger();
    // The pointer from the start of the test is used again: the command moves the totals window
    // already open instead of making a second one.
    EXPECT_EQ(totals->currentAccountId(), 2);
}

} // namespace
