// The ledger report wizard and its two reports: period and year entry, the trial balance and the
// general ledger of a hand-made ledger, the statement list.
#include "LedgerFixture.h"

#include "ledger/FinancialStmtForm.h"
#include "ledger/FinancialStmtReport.h"
#include "ledger/GLReportsForm.h"
#include "ledger/GeneralLedger.h"
#include "ledger/GeneralLedgerReport.h"
#include "ledger/ReportPeriodEntry.h"
#include "ledger/TrialBalanceReport.h"
#include "report/Page.h"
#include "store/Table.h"
#include "support/FocusTakingBox.h"
#include "support/MessageScript.h"
#include "support/PagesAsText.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace ledgertest;

namespace {

// Money goes into the tables as whole ten-thousandths, so an opening balance of 100 is stored as
// 1000000 and must compare equal to Money::fromInt(100) when read back.
constexpr qint64 unit = 10000;

// Walks the pages in order and keeps the items whose name matches, blank texts included. An empty
// Debit cell therefore still takes its place in the list, and the expected lists can be matched
// entry by entry.
QStringList textsNamed(const report::PreparedReport &pages, const QString &name)
{
    QStringList out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const report::TextItem &item : pages.page(p).texts) {
            if (item.name == name)
                out << item.text;
        }
    }
    return out;
}

struct EntryCase
{
    const char *text;
    int value; // 0: refused
    // True when the text is not a number and was read as 0. It is separate from refusal: "ab" as a
    // period is zeroed and refused, while "x" as a year is zeroed but accepted as 2000.
    bool zeroed;
};

TEST(ReportPeriodEntry, PeriodAndYearTexts)
{
    // "0", "13" and "-1" are numbers outside 1 to 12, so they are refused without being zeroed.
    // Letters and the empty text count as 0, which is then refused as out of range.
    const EntryCase periods[] = { { "3", 3, false }, { "12", 12, false }, { "0", 0, false },
        { "13", 0, false }, { "ab", 0, true }, { "", 0, true }, { "-1", 0, false } };
    for (const EntryCase &c : periods) {
        const ledger::EntryReading r = ledger::readPeriodText(QString::fromLatin1(c.text));
        // A refused reading holds no value; value_or(0) turns that into 0, which no accepted case
        // in either table expects.
        EXPECT_EQ(r.value.value_or(0), c.value) << c.text;
        EXPECT_EQ(r.zeroed, c.zeroed) << c.text;
        EXPECT_EQ(r.refusal, c.value ? QString() : QStringLiteral("月份必须在1和12之间!"))
            << c.text;
    }
    // Two digits are split at 50: 0 to 49 fall in the 2000s and 50 to 99 in the 1900s, so "49"
    // gives 2049 and "50" gives 1950. Numbers outside 0 to 99, a full "2024" among them, are
    // refused.
    const EntryCase years[] = { { "24", 2024, false }, { "50", 1950, false }, { "49", 2049, false },
        { "0", 2000, false }, { "99", 1999, false }, { "x", 2000, true }, { "2024", 0, false },
        { "100", 0, false }, { "-1", 0, false } };
    for (const EntryCase &c : years) {
        const ledger::EntryReading r = ledger::readYearText(QString::fromLatin1(c.text));
        EXPECT_EQ(r.value.value_or(0), c.value) << c.text;
        EXPECT_EQ(r.zeroed, c.zeroed) << c.text;
        EXPECT_EQ(
            r.refusal, c.value ? QString() : QStringLiteral("月份输入不合法...\r年份输入2位数!"))
            << c.text;
    }
}

// The limit counts GBK bytes, not characters: a Chinese character takes two bytes and an ASCII one
// takes one. The cut covers the whole joined text, so the party's number and then its name are
// lost before the description is.
TEST(GeneralLedgerText, DescriptionWithPartyIsCutAt100GbkBytes)
{
    const QString description = QString(45, QChar(0x6587)); // 90 bytes of 文
    EXPECT_EQ(ledger::describedWithParty(
                  QStringLiteral("付款"), QStringLiteral("华北"), QStringLiteral("V8"), true),
        QStringLiteral("付款 属于 华北 (V8)"));
    const QString cut = ledger::describedWithParty(
        description, QStringLiteral("华北供应"), QStringLiteral("V8"), true);
    // 90 + " " (1) + "属于" (4) + " " (1) = 96; two characters of the name fill it to 100.
    EXPECT_EQ(cut, description + QStringLiteral(" 属于 华北"));
    // Without a party the same limit holds: 90 characters are 180 bytes, of which the first 50
    // characters, 100 bytes, remain.
    EXPECT_EQ(ledger::describedWithParty(description + description, {}, {}, false),
        QString(50, QChar(0x6587)));
}

// A ledger small enough to work out by hand. The expected figures in the tests follow from the
// rows entered in SetUp, so a change to an amount there has to be carried through to each of them.
class GLReportsTest : public LedgerFixture
{
protected:
    void SetUp() override
    {
        // 1001 cash, 2100 payables, 4000 sales, 15 petty cash (sorts between 1001 and 2100),
        // 5000 rent with only a budget, 6000 all zero, 7000 history but no totals row.
        const struct
        {
            qint64 id;
            const char *number;
            const char *name;
            // Types 1 to 4 appear in the trial balance as 资产, 负债, 收入 and 开支.
            int type;
        } chart[] = { { 1, "1001", "现金", 1 }, { 2, "2100", "应付帐款", 2 },
            { 3, "4000", "销售收入", 3 }, { 4, "15", "零用金", 1 }, { 5, "5000", "租金", 4 },
            { 6, "6000", "杂项", 5 }, { 7, "7000", "其他", 9 } };
        for (const auto &a : chart) {
            db()->exec(QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, "
                                      "AccountType) VALUES (?, ?, ?, ?)"),
                { a.id, QString::fromLatin1(a.number), QString::fromUtf8(a.name), a.type });
        }
        // Enters one row of actual figures in whole money units: the year's opening balance and
        // the amounts of periods 1 to 3. The balance at a period is the opening plus the amounts
        // up to it, so account 1 stands at 100 + 50 - 30 + 20 = 140 in period 3.
        const auto actual = [this](qint64 id, int year, qint64 opening, qint64 a1, qint64 a2,
                                qint64 a3) {
            db()->exec(QStringLiteral("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, "
                                      "OpeningBal, Amount1, Amount2, Amount3) VALUES (?, ?, 'A', "
                                      "?, ?, ?, ?)"),
                { id, year, opening * unit, a1 * unit, a2 * unit, a3 * unit });
        };
        actual(1, 2024, 100, 50, -30, 20);
        actual(2, 2024, -60, 0, 0, -20);
        actual(3, 2024, 0, -50, 30, 0);
        // Only an opening balance: the period's change is 0 but the balance is 5, which is enough
        // to keep the account in the trial balance.
        actual(4, 2024, 5, 0, 0, 0);
        // The all-zero row tells the two reports apart: the trial balance leaves account 6000 out,
        // the general ledger still lists it.
        actual(6, 2024, 0, 0, 0, 0);
        actual(1, 2023, 999, 999, 999, 999); // another year
        // ?1 is 10 and ?2 is 90. NULL amounts count as zero: account 5 reaches 10 + 10 + 10 = 30
        // without an opening balance, and account 1 reaches 90 + 0 + 0 + 10 = 100.
        db()->exec(QStringLiteral("INSERT INTO GLBudget (GLAccountID, GLYear, ActualBudget, "
                                  "OpeningBal, Amount1, Amount2, Amount3) VALUES (5, 2024, 'B', "
                                  "NULL, ?1, ?1, ?1), (1, 2024, 'B', ?2, NULL, NULL, ?1)"),
            { 10 * unit, 90 * unit });

        db()->exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo, VendorName) VALUES (8, "
                                  "'V8', '华北供应')"));
        db()->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) "
                                  "VALUES (9, 'C9', '东方商店')"));
        // Enters one 2024 ledger row dated the 15th of its period, with the month padded to two
        // digits. A party that is not given is stored as NULL through the empty QVariant.
        const auto hist = [this](qint64 id, int period, const char *source, const char *type,
                              qint64 number, qint64 amount, const char *text, QVariant vendor = {},
                              QVariant customer = {}) {
            db()->exec(QStringLiteral("INSERT INTO GLHist (GLAccountID, GLYear, GLPeriod, Source, "
                                      "TransType, JVNumber, TransDate, Amount, TransDescription, "
                                      "VendorID, CustomerID) VALUES (?, 2024, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?)"),
                { id, period, QString::fromUtf8(source), QString::fromUtf8(type), number,
                    QStringLiteral("2024-%1-15").arg(period, 2, 10, QLatin1Char('0')),
                    amount * unit, QString::fromUtf8(text), vendor, customer });
        };
        // The cash rows go in as 1003, 1002, 1004, but the report is expected to give 1002, 1004,
        // 1003. That is neither the order of entry nor that of the numbers, so the test would
        // notice if the report's own sorting were lost.
        hist(1, 3, "销售", "收款", 1003, 40, "收款", {}, 9);
        hist(1, 3, "应付", "付款", 1002, -20, "付款", 8);
        hist(2, 3, "应付", "票据", 1001, -20, "进货", 77); // a vendor that is gone
        // A zero amount counts as an entry of the account but changes neither the debit nor the
        // credit sum.
        hist(1, 3, "总账", "凭证", 1004, 0, "零金额");
        // This row is not listed in period 3. Its -30 reaches that report through Amount2 of the
        // totals row, as part of the opening balance of 120.
        hist(1, 2, "总账", "凭证", 1000, -30, "上月");
        hist(7, 3, "总账", "凭证", 1005, 5, "无合计行");
    }
};

TEST_F(GLReportsTest, TrialBalanceLeavesOutZeroAccountsAndSumsEveryColumn)
{
    // The rows and sums can be read from data() before prepare() has laid out a page, so the
    // figures are checked apart from their printed form.
    ledger::TrptTrialBalance rpt(db(), 3, 2024);
    QStringList rows;
    for (const ledger::TrialBalanceRow &r : rpt.data().rows) {
        rows << QStringList { r.GLAccount, r.AccountTypeName, r.ActualChange.toString(0),
            r.ActualBalance.toString(0), r.BudgetChange.toString(0), r.BudgetBalance.toString(0) }
                    .join(QLatin1Char('|'));
    }
    // The columns are number, type, actual change and balance, budget change and balance. Accounts
    // sort as text, which puts "15" after "1001". Account 5000 has no actual figures but stays in
    // because of its budget.
    EXPECT_EQ(rows,
        (QStringList { "1001|资产|20|140|10|100", "15|资产|0|5|0|0", "2100|负债|-20|-80|0|0",
            "4000|收入|0|-20|0|0", "5000|开支|0|0|10|30" }));
    // The sums follow the column order: 20 - 20 = 0 for the actual change, 140 + 5 - 80 - 20 = 45
    // for the actual balance, 10 + 10 = 20 for the budget change and 100 + 30 = 130 for the budget
    // balance.
    const auto &sums = rpt.data().sums;
    EXPECT_EQ(sums[0], Money());
    EXPECT_EQ(sums[1], Money::fromInt(45));
    EXPECT_EQ(sums[2], Money::fromInt(20));
    EXPECT_EQ(sums[3], Money::fromInt(130));

    const report::PreparedReport &pages = rpt.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("试算表"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblPeriod"))->text, QStringLiteral("月份: 03/2024"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblActual"))->text,
        QStringLiteral("----------- 实际 -----------"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblBudget"))->text,
        QStringLiteral("---------- 预算 -----------"));
    // Printed amounts have two decimals, and negative ones stand in parentheses instead of
    // carrying a minus sign.
    EXPECT_EQ(textsNamed(pages, QStringLiteral("ActualBalance")),
        (QStringList { "140.00", "5.00", "(80.00)", "(20.00)", "0.00" }));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblSummary"))->text, QStringLiteral("合计报告:"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("sumBudgetBalance"))->text, QStringLiteral("130.00"));

    // Period 1: the balance is the opening balance and the first amount.
    ledger::TrptTrialBalance first(db(), 1, 2024);
    EXPECT_EQ(first.data().rows.front().ActualBalance, Money::fromInt(150));
}

TEST_F(GLReportsTest, TrialBalanceOfAnEmptyYearPrintsFourZeroSums)
{
    // No totals or budget row exists for 2030. The report must still give one page with its
    // summary, not a document without pages.
    ledger::TrptTrialBalance rpt(db(), 3, 2030);
    EXPECT_TRUE(rpt.data().rows.empty());
    const report::PreparedReport &pages = rpt.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    for (const char *sum :
        { "sumActualChange", "sumActualBalance", "sumBudgetChange", "sumBudgetBalance" })
        EXPECT_EQ(pages.page(0).itemNamed(QString::fromLatin1(sum))->text, QStringLiteral("0.00"))
            << sum;
}

// The opening balance is the year's opening plus the amounts of the periods before the one asked
// for, 100 + 50 - 30 = 120 for account 1001. The fixture's entries agree with its totals rows, so
// each closing balance is also opening plus debits less credits: 120 + 40 - 20 = 140.
TEST_F(GLReportsTest, GeneralLedgerOpeningMovementAndClosingPerAccount)
{
    ledger::TrptGeneralLedger rpt(db(), 3, 2024);
    QStringList accounts;
    for (const ledger::LedgerAccount &a : rpt.data()) {
        // The first arg call fills %1 to %5 in one pass because they are all strings. The entry
        // count is a number and needs a call of its own for %6.
        accounts << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(a.GLAccount, a.PeriodOpeningBal.toString(0),
                            a.PeriodClosingBal.toString(0), a.debitSum.toString(0),
                            a.creditSum.toString(0))
                        .arg(a.entries.size());
    }
    // Every account with a totals row of the year, even without rows; 7000 has rows but no
    // totals row; 5000 only a budget.
    EXPECT_EQ(accounts,
        (QStringList { "1001|120|140|40|20|3", "15|5|5|0|0|0", "2100|-60|-80|0|20|1",
            "4000|-20|-20|0|0|0", "6000|0|0|0|0|0" }));

    const std::vector<ledger::LedgerEntry> &cash = rpt.data().front().entries;
    ASSERT_EQ(cash.size(), 3u);
    EXPECT_EQ(cash[0].SourceType, QStringLiteral("应付 付款"));
    EXPECT_EQ(cash[0].TransDescriptionPlus, QStringLiteral("付款 属于 华北供应 (V8)"));
    EXPECT_EQ(cash[1].SourceType, QStringLiteral("总账 凭证"));
    // Debit is left unset for a zero amount while Credit holds zero, so the printed line has a
    // blank debit and a credit of 0.00.
    EXPECT_FALSE(cash[1].Debit) << "a zero amount has no debit";
    EXPECT_EQ(cash[1].Credit, Money());
    EXPECT_EQ(cash[2].TransDescriptionPlus, QStringLiteral("收款 属于 东方商店 (C9)"));
    // Vendor 77 does not exist, so the description stands alone, without the 属于 part.
    EXPECT_EQ(rpt.data()[2].entries.front().TransDescriptionPlus, QStringLiteral("进货"));

    const report::PreparedReport &pages = rpt.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(textsNamed(pages, QStringLiteral("txtGLAccount")),
        (QStringList { "1001", "15", "2100", "4000", "6000" }));
    EXPECT_EQ(textsNamed(pages, QStringLiteral("txtPeriodOpeningBal")),
        (QStringList { "120.00", "5.00", "(60.00)", "(20.00)", "0.00" }));
    // The footer only under accounts with rows.
    EXPECT_EQ(textsNamed(pages, QStringLiteral("lblPeriodTotals")),
        (QStringList { "月份 03 合计:", "月份 03 合计:" }));
    EXPECT_EQ(textsNamed(pages, QStringLiteral("txtPeriodClosingBal")),
        (QStringList { "140.00", "(80.00)" }));
    // The four places are the three cash entries and then the one of account 2100. Credits are
    // printed without a sign, so the amount of -20 shows as 20.00.
    EXPECT_EQ(textsNamed(pages, QStringLiteral("Debit")), (QStringList { "", "", "40.00", "" }));
    EXPECT_EQ(textsNamed(pages, QStringLiteral("Credit")),
        (QStringList { "20.00", "0.00", "", "20.00" }));
    EXPECT_EQ(textsNamed(pages, QStringLiteral("TransDate")).first(), QStringLiteral("15 3月 24"));

    // Period 1: the opening balance is the year's.
    ledger::TrptGeneralLedger first(db(), 1, 2024);
    EXPECT_EQ(first.data().front().PeriodOpeningBal, Money::fromInt(100));
}

// A ledger of several pages: seventy more accounts, some with figures only in the budget, some
// all zero, most with ledger rows of the period (parties found and gone, zero, debit and credit,
// descriptions long enough to be cut) and of other periods.
class GLReportPagesTest : public GLReportsTest
{
protected:
    // The base ledger goes in first and stays part of the pages. The added ids run from 100 to
    // 169, clear of its ids 1 to 7. Every value is computed from n and r, so the stored pages can
    // be reproduced; changing a formula here changes them.
    void SetUp() override
    {
        GLReportsTest::SetUp();
        for (int n = 0; n < 70; ++n) {
            const qint64 id = 100 + n;
            // 37 shares no factor with 900, so the seventy numbers are all different, and they are
            // not entered in ascending order: n = 25 gives 3000 + 925 % 900 = 3025. Names end in
            // zero to six repeated characters, which varies their width.
            db()->exec(QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, "
                                      "AccountType) VALUES (?, ?, ?, ?)"),
                { id, QStringLiteral("%1").arg(3000 + (n * 37) % 900),
                    QStringLiteral("科目%1 %2").arg(n).arg(QString(n % 7, QChar(0x8d26))), n % 6 });
            // The jump also passes over the budget and the ledger rows, so these eight accounts
            // exist in the chart only.
            if (n % 9 == 4)
                continue; // no totals row
            // Multiplying by unit before dividing leaves amounts with four decimals: for n = 8 the
            // last one is 8 * 13 * 10000 / 3 = 346666, that is 34.6666. This gives the report's
            // rounding something to work on.
            if (n % 5 == 3) {
                db()->exec(QStringLiteral("INSERT INTO GLBudget (GLAccountID, GLYear, "
                                          "ActualBudget, OpeningBal, Amount1, Amount2, Amount3) "
                                          "VALUES (?, 2024, 'B', ?, ?, ?, ?)"),
                    { id, n * 1234 * unit, n * 7 * unit, -n * 11 * unit, n * 13 * unit / 3 });
            }
            const qint64 sign = n % 4 == 1 ? -1 : 1;
            // For n = 1 the sign is -1: the opening is -14109.2857, the amounts are -1, 1000001
            // and 3.4444. All four figures are zero only for n = 0. The sign is a qint64, so the
            // long products are computed in 64 bits.
            db()->exec(QStringLiteral("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, "
                                      "OpeningBal, Amount1, Amount2, Amount3) VALUES (?, 2024, "
                                      "'A', ?, ?, ?, ?)"),
                { id, n % 11 == 0 ? 0 : sign * n * 98765 * unit / 7, sign * n * unit,
                    n % 3 * 1000001 * unit, n % 8 == 0 ? 0 : -sign * n * 31 * unit / 9 });
            for (int r = 0; r < n % 6; ++r) {
                const int kind = (n + r) % 4;
                const char *source = kind == 0 ? "应付" : kind == 1 ? "销售" : "总账";
                // Amounts run plus, minus, zero, minus, plus as r goes from 0 to 4, and a fifth
                // row falls in period 2. The vendor is the missing 77 when n divides by 3, and odd
                // n also have a customer. The repeated character adds up to 39 characters, 78 GBK
                // bytes, so that a party's name can push the text over 100.
                db()->exec(
                    QStringLiteral("INSERT INTO GLHist (GLAccountID, GLYear, GLPeriod, Source, "
                                   "TransType, JVNumber, TransDate, Amount, TransDescription, "
                                   "VendorID, CustomerID) VALUES (?, 2024, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?)"),
                    { id, r == 4 ? 2 : 3, QString::fromUtf8(source),
                        r % 2 ? QStringLiteral("凭证") : QStringLiteral("付款"), 2000 + n * 10 + r,
                        QStringLiteral("2024-03-%1").arg(1 + (n + r) % 28, 2, 10, QLatin1Char('0')),
                        (r % 3 == 2     ? 0
                                : r % 2 ? -1
                                        : 1)
                            * (n * 100 + r) * unit / 3,
                        QStringLiteral("摘要%1 ").arg(r) + QString((n * r) % 40, QChar(0x6587)),
                        n % 3 ? QVariant(8) : QVariant(77), n % 2 ? QVariant(9) : QVariant() });
            }
        }
    }
};

// Compares the full page text of both reports with stored copies. The print time is fixed before
// each layout so that the result does not depend on the clock.
TEST_F(GLReportPagesTest, PagesAsKept)
{
    const QDateTime printed(QDate(2024, 4, 2), QTime(9, 30, 5));
    ledger::TrptTrialBalance trialBalance(db(), 3, 2024);
    trialBalance.setPrintTime(printed);
    // Page breaks are what this test is after, so it stops here if the ledger no longer fills more
    // than one page.
    ASSERT_GT(trialBalance.prepare().pageCount(), 1);
    testsupport::expectPagesAsKept(
        *trialBalance.pages(), QStringLiteral("ledger/trial-balance.pages"));

    ledger::TrptGeneralLedger generalLedger(db(), 3, 2024);
    generalLedger.setPrintTime(printed);
    ASSERT_GT(generalLedger.prepare().pageCount(), 3);
    testsupport::expectPagesAsKept(
        *generalLedger.pages(), QStringLiteral("ledger/general-ledger.pages"));

    // Laid out lazily, the same pages.
    auto lazy = std::make_shared<ledger::TrptGeneralLedger>(db(), 3, 2024);
    lazy->setPrintTime(printed);
    const auto lazyPages = report::Report::prepareLazily(lazy);
    // The remaining pages have to be laid out before the two texts are compared. The lazy report
    // also needs the same print time as the other one.
    lazyPages->finish();
    EXPECT_EQ(
        testsupport::pagesAsText(*lazyPages), testsupport::pagesAsText(*generalLedger.pages()));
}

// Drives the wizard through its controls with the display of reports replaced by a recorder, so
// that a preview leaves its title in shown instead of opening a window.
class GLReportsWizardTest : public GLReportsTest
{
protected:
    void SetUp() override
    {
        GLReportsTest::SetUp();
        // The company's default period and year are what the wizard's two boxes start with, so
        // this row has to exist before the wizard is built.
        db()->exec(QStringLiteral("INSERT INTO Company (CompanyName, DefaultPeriodPP, "
                                  "DefaultPeriodYYYY) VALUES ('测试', 3, 2024)"));
        // The shower is set on the class, not on one wizard, and its lambda holds this fixture. It
        // therefore has to be taken out again in TearDown.
        ledger::TfrmGLReports::setReportShower([this](report::Report &r) {
            shown.push_back(r.title);
            if (auto *tb = dynamic_cast<ledger::TrptTrialBalance *>(&r))
                shownYear = tb->data().rows.empty() ? -1 : 1;
        });
        wizard = new ledger::TfrmGLReports(db());
        wizard->show();
    }
    void TearDown() override
    {
        // The wizard goes first, while the database it was given is still there. Clearing the
        // shower next keeps the lambda from outliving the fixture it points to.
        delete wizard.data();
        ledger::TfrmGLReports::setReportShower({});
        GLReportsTest::TearDown();
    }

    QPointer<ledger::TfrmGLReports> wizard;
    QStringList shown;
    // 0 until a trial balance is shown, then 1 if it had rows and -1 if it had none.
    int shownYear = 0;
};

TEST_F(GLReportsWizardTest, PagesPeriodAndYear)
{
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("会计报表"));
    EXPECT_EQ(wizard->editGLPeriod->text(), QStringLiteral("3"));
    EXPECT_EQ(wizard->editGLYear->text(), QStringLiteral("2024"));
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_EQ(wizard->lboReports->currentRow(), 0);

    wizard->lboReports->setCurrentRow(1);
    wizard->btnNext->click();
    EXPECT_TRUE(wizard->PanelOptions->isVisible());
    EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("预览(&P)"));
    EXPECT_EQ(wizard->lblReportTitle->text(), QStringLiteral("试算表"));

    testsupport::MessageScript script;
    // A four-digit year is refused; the year stays.
    wizard->editGLYear->setText(QStringLiteral("2024"));
    // 7 is an arbitrary mark: after the refusal the variable must still hold it, which shows that
    // ReadYearEdit throws without writing to its argument.
    int kept = 7;
    EXPECT_THROW(wizard->ReadYearEdit(kept, wizard->editGLYear), ui::UserError);
    EXPECT_EQ(kept, 7);
    int year = 1;
    wizard->editGLYear->setText(QStringLiteral("zz"));
    // Text that is not a number is no refusal for a year: it counts as 0, the box is rewritten to
    // "0" and the year becomes 2000.
    wizard->ReadYearEdit(year, wizard->editGLYear);
    EXPECT_EQ(year, 2000);
    EXPECT_EQ(wizard->editGLYear->text(), QStringLiteral("0"));
    wizard->editGLPeriod->setText(QStringLiteral("13"));
    int period = 5;
    try {
        wizard->ReadPeriodEdit(period, wizard->editGLPeriod);
        ADD_FAILURE() << "13 accepted";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("月份必须在1和12之间!"));
    }
    EXPECT_EQ(period, 5);

    // Enter in the year box holding 99 previews 1999 without leaving the box.
    wizard->editGLPeriod->setText(QStringLiteral("3"));
    wizard->ReadPeriodEdit(period, wizard->editGLPeriod);
    wizard->SetPeriod(3);
    wizard->editGLYear->setFocus();
    wizard->editGLYear->setText(QStringLiteral("99"));
    QTest::keyClick(wizard->editGLYear, Qt::Key_Return);
    EXPECT_EQ(wizard->GetYear(), 1999);
    EXPECT_EQ(shown, (QStringList { "试算表" }));
    EXPECT_EQ(shownYear, -1) << "1999 has no totals";
    EXPECT_TRUE(wizard->PanelReports->isVisible()) << "one page back after the preview";
    EXPECT_FALSE(wizard->btnBack->isEnabled());

    // A bad period stops before the report.
    wizard->btnNext->click();
    wizard->editGLPeriod->setFocus();
    wizard->editGLPeriod->setText(QStringLiteral("x"));
    // The preview had returned to the report list, so the click before this one only reopened the
    // options. This one would print, but the period is read first and its refusal leaves the
    // wizard on the options page.
    wizard->btnNext->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("月份必须在1和12之间!"));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(wizard->PanelOptions->isVisible());
}

// A message box that takes the focus makes the entry box lose it in the middle of the refusal. If
// leaving the box then checked the text again, the same message would come twice, so the shown
// list must hold exactly one.
TEST_F(GLReportsWizardTest, ARefusedEntryIsReportedOnceWhileTheBoxHasTheFocus)
{
    wizard->activateWindow();
    // hasFocus() is true only in the active window, so without this wait the focus checks below
    // could fail for reasons outside the wizard.
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard));
    wizard->btnNext->click();
    ASSERT_TRUE(wizard->editGLPeriod->hasFocus());

    testsupport::FocusTakingBox box;
    // Enter in the period box with a bad period.
    wizard->editGLPeriod->setText(QStringLiteral("13"));
    QTest::keyClick(wizard->editGLPeriod, Qt::Key_Return);
    EXPECT_EQ(box.shown, QStringList { QStringLiteral("月份必须在1和12之间!") });
    EXPECT_TRUE(wizard->editGLPeriod->hasFocus());

    // Tab out of the year box with a four-digit year.
    box.shown.clear();
    // A valid period is put back before the focus moves on, so that the year is the only entry
    // left to refuse.
    wizard->editGLPeriod->setText(QStringLiteral("3"));
    wizard->editGLYear->setFocus();
    wizard->editGLYear->setText(QStringLiteral("2024"));
    QTest::keyClick(wizard->editGLYear, Qt::Key_Tab);
    EXPECT_EQ(box.shown, QStringList { QStringLiteral("月份输入不合法...\r年份输入2位数!") });
    EXPECT_TRUE(wizard->editGLYear->hasFocus());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(GLReportsWizardTest, StatementListNewEditDeleteAndPreview)
{
    wizard->lboReports->setCurrentRow(2);
    wizard->btnNext->click();
    ASSERT_TRUE(wizard->PanelStmts->isVisible());
    wizard->btnNext->click();
    EXPECT_TRUE(wizard->PanelStmts->isVisible()) << "Next on an empty list does nothing";

    // Edit on the empty list starts a new statement, modeless.
    wizard->btnEdit->click();
    // The click has returned while the editor is still open, so the test looks it up by its
    // registered name and works on it directly.
    auto *editor = ui::formRegistry().find<ledger::TfrmFinancialStmt>(u"frmFinancialStmt");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("新财务报表"));
    editor->tblFStmt->fieldByName(QStringLiteral("StmtTitle"))
        ->setAsString(QStringLiteral("损益表"));
    editor->tblFStmt->fieldByName(QStringLiteral("ColumnFormat"))
        ->setAsString(QStringLiteral("净变: 简单"));
    editor->btnOK->click();
    EXPECT_EQ(wizard->tblFStmt->recordCount(), 1) << "the list follows the editor's OK";
    // The rows belong to statement 0, the one just made; the editor later finds its single line
    // under that id. The account range 4000 to 4999 takes in the sales account of the fixture.
    db()->exec(QStringLiteral("INSERT INTO FStmtLin (StmtID, Seq, LineNo, LineHeading, LineType) "
                              "VALUES (0, 1, 1, '销售', '明细')"));
    db()->exec(QStringLiteral("INSERT INTO FStmtLAc (StmtID, Seq, AccountFrom, AccountTo) VALUES "
                              "(0, 1, '4000', '4999')"));

    wizard->btnNext->click();
    EXPECT_EQ(wizard->lblReportTitle->text(), QStringLiteral("损益表"));
    // The first Next opened the options for the chosen statement; this one previews it. The wizard
    // then returns to the statement list and not to the list of reports.
    wizard->btnNext->click();
    EXPECT_EQ(shown, (QStringList { "损益表" }));
    EXPECT_TRUE(wizard->PanelStmts->isVisible()) << "back on the statement list";
    EXPECT_TRUE(wizard->btnBack->isEnabled());

    // Edit on a statement: the editor modal on it; its OK re-reads the list.
    testsupport::MessageScript script;
    // The handler has to be in place before Edit is clicked: the editor is modal this time, and
    // the click does not return until the handler has pressed OK.
    script.dialogOf<ledger::TfrmFinancialStmt>([](ledger::TfrmFinancialStmt &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("损益表"));
        EXPECT_EQ(d.tblFStmtLin->recordCount(), 1);
        // An existing statement must be put into edit state before a field is set, a step the new
        // statement above did not need.
        d.tblFStmt->edit();
        d.tblFStmt->fieldByName(QStringLiteral("StmtTitle"))->setAsString(QStringLiteral("利润表"));
        d.btnOK->click();
    });
    wizard->btnEdit->click();
    EXPECT_EQ(wizard->tblFStmt->fieldByName(QStringLiteral("StmtTitle"))->asString(),
        QStringLiteral("利润表"));

    // Cancel must leave the statement and its line in place. The second attempt goes through the
    // popup action, and its OK has to clear the lines and account ranges along with the statement,
    // so that no rows are left without an owner.
    script.answer(ui::Button::Cancel);
    wizard->btnDelete->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("删除报表 '利润表'?"));
    EXPECT_EQ(rowCount(QStringLiteral("FStmtLin")), 1);
    script.answer(ui::Button::Ok);
    wizard->popDelete->trigger();
    for (const char *table : { "FStmt", "FStmtLin", "FStmtLAc" })
        EXPECT_EQ(rowCount(QString::fromLatin1(table)), 0) << table;
    EXPECT_TRUE(wizard->tblFStmt->isEmpty());
}

} // namespace
