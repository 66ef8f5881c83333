// The account totals: the period figures in each mode (untouched periods against stored zeros),
// the filter, refresh, the printed totals and the drill to the history.
#include "GLAccountFixture.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLAccountsFindForm.h"
#include "ledger/GLBalancesForm.h"
#include "ledger/GLBalancesReport.h"
#include "ledger/GLHistoryForm.h"
#include "ledger/TotalsWindows.h"
#include "store/Query.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ledger::PeriodAmounts;
using ledger::TfrmGLAccountsFind;
using ledger::TfrmGLBalances;
using ledger::TfrmGLBalancesFilter;
using ledger::TrptGLBalances;

// "" for an empty figure, else the amount with two decimals.
std::vector<QString> texts(const PeriodAmounts &figures)
{
    std::vector<QString> out;
    for (const std::optional<Money> &f : figures)
        out.push_back(f ? f->toString() : QString());
    return out;
}

// Places each value by its position, in whole currency units, and leaves the periods after the
// list empty. The list must not be longer than the twelve periods.
PeriodAmounts amounts(std::initializer_list<std::optional<int>> units)
{
    PeriodAmounts out;
    std::size_t i = 0;
    for (const std::optional<int> &u : units) {
        if (u)
            out[i] = Money::fromInt(*u);
        // Counts on for an empty entry too, so that { 50, nullopt, 0 } puts the zero in period 3.
        ++i;
    }
    return out;
}

// One hand-computed ledger: the mode, an opening balance and the period amounts going in, and the
// texts that must come out.
struct FigureCase
{
    const char *name;
    bool netChange;
    // Empty means that no opening is stored, which is a different input from an opening of 0.
    std::optional<int> opening;
    PeriodAmounts amounts;
    std::vector<QString> expected; // the first periods; the rest must be empty
};

class PeriodFigures : public testing::TestWithParam<FigureCase>
{
};

TEST_P(PeriodFigures, MatchTheHandComputedLedger)
{
    const FigureCase &c = GetParam();
    const std::optional<Money> opening
        = c.opening ? std::optional<Money>(Money::fromInt(*c.opening)) : std::nullopt;
    std::vector<QString> got = texts(ledger::periodFigures(c.netChange, opening, c.amounts));
    std::vector<QString> expected = c.expected;
    // Fills up to twelve periods with null strings. These compare equal to "", so a case lists
    // only its leading figures.
    expected.resize(12);
    EXPECT_EQ(got, expected);
}

// In the second case 100 + 50 gives 150, which carries through the two untouched periods until -20
// makes it 130. In the third, the balance is 0 in periods 1, 3 and 4, but only period 3 has an
// amount (10 - 10), so only that one prints 0.00.
INSTANTIATE_TEST_SUITE_P(Modes, PeriodFigures,
    testing::Values(FigureCase { "NetChangeKeepsEmptyAndZero", true, 100,
                        amounts({ 50, std::nullopt, 0, -20 }), { "50.00", "", "0.00", "-20.00" } },
        FigureCase { "BalanceCarriesThroughUntouchedPeriods", false, 100,
            amounts({ 50, std::nullopt, std::nullopt, -20 }),
            { "150.00", "150.00", "150.00", "130.00", "130.00", "130.00", "130.00", "130.00",
                "130.00", "130.00", "130.00", "130.00" } },
        FigureCase { "BalanceZeroUntouchedIsEmptyButTouchedZeroShows", false, 0,
            amounts({ std::nullopt, 10, -10, std::nullopt }), { "", "10.00", "0.00", "" } },
        FigureCase { "NoOpeningCountsAsZero", false, std::nullopt, amounts({ 5 }),
            { "5.00", "5.00", "5.00", "5.00", "5.00", "5.00", "5.00", "5.00", "5.00", "5.00",
                "5.00", "5.00" } }),
    [](const testing::TestParamInfo<FigureCase> &info) { return std::string(info.param.name); });

TEST(TotalsMode, AutoShowsNetChangeOnlyForIncomeAndExpense)
{
    // Runs through the account types 1 to 5. Automatic mode picks net change for 3 and 4, while
    // the two fixed modes ignore the type.
    for (int type = 1; type <= 5; ++type) {
        EXPECT_EQ(ledger::showsNetChange(ledger::TotalsMode::Auto, type), type == 3 || type == 4)
            << type;
        EXPECT_TRUE(ledger::showsNetChange(ledger::TotalsMode::NetChange, type));
        EXPECT_FALSE(ledger::showsNetChange(ledger::TotalsMode::Balance, type));
    }
}

class GLBalancesTest : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        // Account 3 gets no totals row at all, which tests how the list and the filters treat such
        // an account.
        addAccounts({ { 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 },
            { 2, QStringLiteral("4010"), QStringLiteral("产品销售收入"), 3 },
            { 3, QStringLiteral("3000"), QStringLiteral("未分配利润"), 5 } });
        // Cash: opening 100, +50 in period 1, -150 in period 3 (balance 0.00 stored as touched).
        addActual(1, 2024, 100, { 50, std::nullopt, -150 });
        // A second year for the same account, needed by the tests that look for one particular row
        // of two.
        addActual(1, 2025, 0, { 7 });
        // Income: 30 in period 1, a stored 0.00 in period 2.
        addActual(2, 2024, std::nullopt, { 30, 0 });
        // The windows get their database through this callback, so it is set before a test opens
        // one.
        context.setCompanySource([this] { return db(); });
        ledger::registerAccountWindows(context);
        ledger::registerTotalsWindows(context);
    }
    void TearDown() override
    {
        // The registrations are withdrawn before the base fixture takes down what the windows and
        // the callback use. The base TearDown has to be called by hand because this override
        // replaces it.
        context.withdrawRegistrations();
        GLAccountFixture::TearDown();
    }

    // Stores one year's totals for an account. Amounts are given in whole units and stored as
    // integers of a ten-thousandth, so 50 becomes 500000.
    void addActual(int account, int year, std::optional<int> opening,
        std::initializer_list<std::optional<int>> periods)
    {
        // An invalid QVariant is bound as NULL, which keeps an untouched figure apart from a
        // stored zero.
        QVariantList values { account, year, QStringLiteral("A"),
            opening ? QVariant(qint64(*opening) * 10000) : QVariant() };
        QStringList columns { "GLAccountID", "GLYear", "ActualBudget", "OpeningBal" };
        int n = 1;
        for (const std::optional<int> &p : periods) {
            // Columns and values grow together. Periods after the end of the list are not named in
            // the statement, so they take the column's default.
            columns << QStringLiteral("Amount%1").arg(n++);
            values << (p ? QVariant(qint64(*p) * 10000) : QVariant());
        }
        QStringList marks;
        // One placeholder for each value; only the column names go into the statement as text, the
        // values are bound.
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        db()->exec(QStringLiteral("INSERT INTO GLActual (%1) VALUES (%2)")
                       .arg(columns.join(','), marks.join(',')),
            values);
    }

    // Every row as "account|year|opening|p1|p2|p3|p4".
    static std::vector<QString> rows(store::Dataset &ds)
    {
        std::vector<QString> out;
        // Moves the dataset's cursor and leaves it at the end, so a test that cares about the
        // current row must locate it again.
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList cells { ds.fieldByName(QStringLiteral("GLAccount"))->asString(),
                ds.fieldByName(QStringLiteral("GLYear"))->asString() };
            for (const char *f : { "OpeningBal", "Period1", "Period2", "Period3", "Period4" }) {
                const store::Field *field = ds.fieldByName(QLatin1String(f));
                // A null figure becomes an empty cell and a stored or computed zero becomes 0.00,
                // so the comparison can tell them apart.
                cells << (field->isNull() ? QString() : field->asMoney().toString());
            }
            out.push_back(cells.join('|'));
        }
        return out;
    }

    ledger::TfrmGLBalances *openTotals()
    {
        // Goes through the same opening function as the application, with its rights check. The
        // cast gives null when no totals window came back, so callers assert first.
        return dynamic_cast<ledger::TfrmGLBalances *>(ledger::openAccountTotals(&context, 0));
    }

    core::ModuleContext context;
};

TEST_F(GLBalancesTest, ListsEveryAccountAndYearInEachMode)
{
    ledger::TfrmGLBalances *list = openTotals();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("总账汇总"));
    // Automatic mode. Cash shows balances: 100 + 50 = 150, carried through period 2, then 150 -
    // 150 = 0.00 in period 3, and an empty period 4 as nothing touched it. Income shows its plain
    // amounts 30.00 and 0.00. Account 3000 has no totals and still gets one row, with no year.
    EXPECT_EQ(rows(*list->qryGLAccnt),
        (std::vector<QString> {
            "1001|2024|100.00|150.00|150.00|0.00|",
            "1001|2025|0.00|7.00|7.00|7.00|7.00",
            "3000||||||",
            "4010|2024||30.00|0.00||",
        }));
    list->mnuBalance->trigger();
    // As balances, the 30 of period 1 carries on; the empty opening counts as zero but still
    // prints empty.
    EXPECT_EQ(rows(*list->qryGLAccnt)[3], "4010|2024||30.00|30.00|30.00|30.00");
    list->mnuNetChange->trigger();
    // Net change shows what was stored, so period 2 is empty again and period 3 is -150.00.
    EXPECT_EQ(rows(*list->qryGLAccnt)[0], "1001|2024|100.00|50.00||-150.00|");
    list->mnuSortName->trigger();
    EXPECT_EQ(rows(*list->qryGLAccnt)[0].left(4), "4010");
}

TEST_F(GLBalancesTest, FilterNarrowsByYearAndTypeAndSwitchesOff)
{
    ledger::TfrmGLBalances *list = openTotals();
    ASSERT_NE(list, nullptr);
    testsupport::MessageScript script;
    // The dialog's steps are queued before the trigger, because the command does not return until
    // the dialog is closed.
    script.dialogOf<ledger::TfrmGLBalancesFilter>([](ledger::TfrmGLBalancesFilter &d) {
        // Switches off the choice of all years, so that the year typed next is used.
        d.chkYearAll->click();
        d.editYear->setText(QStringLiteral("2024"));
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    list->btnFilter->trigger();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("总账汇总〖筛选〗"));
    EXPECT_EQ(rows(*list->qryGLAccnt).size(), 2u); // the account without totals drops out

    script.dialogOf<ledger::TfrmGLBalancesFilter>([](ledger::TfrmGLBalancesFilter &d) {
        // The reset drops the year from the first round. Account 3000 has no year and would
        // otherwise stay filtered out.
        d.btnResetClick();
        // The list position is the type less one: position 4 is type 5, the type of account 3000.
        d.cboAccountType->setCurrentIndex(4);
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    list->btnFilter->trigger();
    EXPECT_EQ(rows(*list->qryGLAccnt), (std::vector<QString> { "3000||||||" }));

    script.dialogOf<ledger::TfrmGLBalancesFilter>([](ledger::TfrmGLBalancesFilter &d) {
        // The Delete key empties the choice, which stands for any type.
        QTest::keyClick(d.cboAccountType, Qt::Key_Delete);
        EXPECT_EQ(d.cboAccountType->currentIndex(), -1);
        d.chkYearAll->setChecked(false);
        d.editYear->setText(QStringLiteral("20x4"));
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        // The invalid year must keep the dialog open. The steps after it reset the fields and
        // press OK again, which is what ends the dialog.
        EXPECT_TRUE(d.isVisible());
        d.btnResetClick();
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    list->btnFilter->trigger();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("年度 '20x4' 不是有效的整数"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("总账汇总"));
    // Four rows is the full list again: two years of cash, one of income, and the account without
    // totals.
    EXPECT_EQ(rows(*list->qryGLAccnt).size(), 4u);
}

TEST_F(GLBalancesTest, RefreshKeepsTheRowAndSeesNewTotals)
{
    ledger::TfrmGLBalances *list = openTotals();
    ASSERT_NE(list, nullptr);
    // Both keys are needed, since account 1 has a row for 2024 and another for 2025.
    ASSERT_TRUE(list->qryGLAccnt->locate(QStringLiteral("GLAccountID;GLYear"), { 1, 2025 }));
    // Changes the table behind the window's back; 90000 is 9.00 in the stored scale.
    db()->exec(QStringLiteral(
        "UPDATE GLActual SET Amount1 = 90000 WHERE GLAccountID = 1 AND GLYear = 2025"));
    list->mnuRefresh->trigger();
    // The year tells whether the cursor came back to the same row, as the account alone would also
    // match 2024.
    EXPECT_EQ(list->qryGLAccnt->fieldByName(QStringLiteral("GLYear"))->asInteger(), 2025);
    EXPECT_EQ(
        list->qryGLAccnt->fieldByName(QStringLiteral("Period1"))->asMoney().toString(), "9.00");
}

TEST_F(GLBalancesTest, ReportSumsTheFiguresAsShownUnderTheFilter)
{
    ledger::TotalsFilter filter;
    filter.year = 2024;
    // The report runs its own query, without a window. Balance mode is fixed here, so income
    // carries its 30.00 forward too, and the year filter removes the account without totals.
    ledger::TrptGLBalances rpt(db(), QStringLiteral("余额"), ledger::totalsSql(false), filter);
    EXPECT_EQ(rpt.orientation, QPageLayout::Landscape);
    EXPECT_EQ(rows(*rpt.qryGLAccnt),
        (std::vector<QString> {
            "1001|2024|100.00|150.00|150.00|0.00|",
            "4010|2024||30.00|30.00|30.00|30.00",
        }));
    const report::PreparedReport &pages = rpt.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    EXPECT_TRUE(page.hasText(QStringLiteral("合计报告:")));
    EXPECT_TRUE(page.hasText(QStringLiteral("180.00"))); // period 1: 150 + 30 balances

    // Title and page foot span the landscape page, as the columns do.
    const report::TextItem *title = page.itemNamed(QStringLiteral("lblTitle"));
    const report::TextItem *number = page.itemNamed(QStringLiteral("lblPage"));
    const report::TextItem *december = page.itemNamed(QStringLiteral("lblPeriod12"));
    // Guards the dereferences below, in case an item was not printed.
    ASSERT_TRUE(title && number && december);
    EXPECT_NEAR(title->rect.center().x(), rpt.pageSize().width() / 2, 1.0);
    EXPECT_GE(number->rect.right(), december->rect.right());
    EXPECT_LE(december->rect.right(), rpt.pageSize().width());
}

TEST_F(GLBalancesTest, FindPutsTheListOnTheAccountsFirstYear)
{
    TfrmGLBalances *list = openTotals();
    ASSERT_NE(list, nullptr);
    testsupport::MessageScript script;
    script.dialogOf<TfrmGLAccountsFind>([](TfrmGLAccountsFind &find) {
        EXPECT_EQ(find.callerName(), QStringLiteral("frmGLBalances"));
        find.editAccount->setText(QStringLiteral("1001"));
        find.btnOK->click();
    });
    // Starts on the last row, 4010, so the search has to move the cursor to succeed.
    list->qryGLAccnt->last();
    list->btnFind->trigger();
    EXPECT_EQ(list->qryGLAccnt->fieldByName(QStringLiteral("GLAccount"))->asString(), "1001");
    // Of the two years of 1001 the earlier one is chosen.
    EXPECT_EQ(list->qryGLAccnt->fieldByName(QStringLiteral("GLYear"))->asInteger(), 2024);

    // Under a year filter the account without totals is not in the list.
    ledger::TotalsFilter year;
    year.year = 2024;
    list->applyFilter(year);
    script.dialogOf<TfrmGLAccountsFind>([](TfrmGLAccountsFind &find) {
        find.editAccount->setText(QStringLiteral("3000"));
        find.btnOK->click();
        // A failed search leaves the dialog open for another try, so the script has to cancel it
        // for the command to return.
        EXPECT_TRUE(find.isVisible());
        find.btnCancel->click();
    });
    list->mnuFind->trigger();
    // The message gives the account's name although its number was typed, so the account itself
    // was found and only its row in the list is absent.
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("'未分配利润' not found"));
}

TEST_F(GLBalancesTest, DrillsNeedTheirRights)
{
    std::vector<QString> asked;
    // Set before the window is opened, since opening it asks for a right as well. Just that one
    // right is granted, and each question is recorded in order.
    context.setCheckSecurity([&asked](const QString &right, const QString &description) {
        asked.push_back(right + '/' + description);
        return right == QStringLiteral("GLBalances");
    });
    TfrmGLBalances *list = openTotals();
    ASSERT_NE(list, nullptr);
    testsupport::MessageScript script;
    list->mnuHistory->trigger();
    list->mnuBudget->trigger();
    EXPECT_EQ(asked,
        (std::vector<QString> { "GLBalances/科目汇总", "GLHistory/历史记录", "GLBudget/预算" }));
    // A refused right must stop the command before it creates a form, not merely leave it hidden.
    EXPECT_EQ(ui::formRegistry().find(u"frmGLHistory"), nullptr);
    EXPECT_EQ(ui::formRegistry().find(u"frmGLBudget"), nullptr);
    EXPECT_TRUE(script.messages().empty()) << "the check says why itself";
}

TEST_F(GLBalancesTest, HistoryCommandOpensTheHistoryOnTheRowsAccount)
{
    // One line for each account, 50.00 and -50.00 in the stored scale, so a count of one later
    // shows that the history was narrowed to the chosen account.
    db()->exec(QStringLiteral(
        "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType, JVNumber, "
        "TransDate, Amount) VALUES (1, 1, 2024, 1, '总账', '凭证', 5, '2024-01-05', 500000), "
        "(2, 2, 2024, 1, '总账', '凭证', 5, '2024-01-05', -500000)"));
    ledger::TfrmGLBalances *list = openTotals();
    ASSERT_NE(list, nullptr);
    // Puts the cursor on the income account; the history command takes its account from the
    // current row.
    ASSERT_TRUE(list->locateAccount(2));
    list->mnuHistory->trigger();
    auto *history = ui::formRegistry().find<ledger::TfrmGLHistory>(u"frmGLHistory");
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(history->windowTitle(), QStringLiteral("历史记录 (筛选)"));
    EXPECT_EQ(history->tblGLHist->recordCount(), 1);
    EXPECT_EQ(history->tblGLHist->fieldByName(QStringLiteral("GLAccount"))->asString(), "4010");
    // The filter dialog is already registered with the account filled in, so opening it from the
    // history would show the filter in force.
    auto *dialog = ui::formRegistry().find<ledger::TfrmGLHistoryFilter>(u"frmGLHistoryFilter");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->editGLAccount->text(), QStringLiteral("4010"));
    // The id is checked beside the text, since the dialog shows the number 4010 but holds the
    // account's key.
    EXPECT_EQ(dialog->SelectedGLAccountID(), 2);
}

} // namespace
