// The receivables report wizard: its pages, defaults, the boxes it reads and the reports it makes.
#include "SalesFixture.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/PartyHistory.h"
#include "core/Registry.h"
#include "core/WizardDateBox.h"
#include "sales/ARReports.h"
#include "sales/ARReportsForm.h"
#include "sales/ARStatementsReport.h"
#include "sales/SalesModule.h"
#include "support/MessageScript.h"
#include "ui/Application.h"
#include "ui/DateButton.h"
#include "ui/Scaling.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the wizard with real focus changes and keys. A replaced report shower records what each
// report was given, so no preview opens and a test reads the results from shown.
class ARReportsWizard : public salestest::SalesFixture
{
protected:
    void SetUp() override
    {
        salestest::SalesFixture::SetUp();
        // Fixed before the wizard is made, because the as-of date starts as today's date.
        core::setTodayOverride(QDate(2031, 6, 15));
        // Period 3 differs from the month of the fixed date, 6, so the defaults test can tell the
        // company's period from today's.
        db()->exec("INSERT INTO Company (CompanyName, DefaultPeriodPP, DefaultPeriodYYYY)"
                   " VALUES ('测试', 3, 2031)");
        db()->exec("INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID,"
                   " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID) VALUES"
                   " (1, '人民币', 0, 0, 0, 0), (2, '美元', 0, 0, 0, 0)");
        addCustomer(1, QStringLiteral("K1"));
        addCustomer(2, QStringLiteral("K2"));
        // Without a chosen customer the statements take only customers with this flag.
        db()->exec("UPDATE Customer SET PrintStatement = 1");
        // Money columns hold ten-thousandths: 1000000 is 100.00 and 200000 is 20.00. The two dates
        // lie two months apart so that a minimum of days can separate the customers.
        db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceDate,"
                   " InvoiceAmount, Owing, GLYear, GLPeriod) VALUES"
                   " (1, 'S1', 1, '2031-03-10', 1000000, 1000000, 2031, 3),"
                   " (2, 'S2', 2, '2031-05-10', 200000, 200000, 2031, 5)");
        // The shower belongs to the class, not to one wizard, and this one captures the fixture;
        // TearDown therefore has to take it out again.
        sales::TfrmARReports::setReportShower([this](report::Report &r) {
            Shown s;
            // The type of the report tells which entry was run, and only the fields of that kind
            // are filled; the others keep their defaults.
            if (auto *history = dynamic_cast<sales::TrptARHistory *>(&r)) {
                s.history = true;
                s.period = history->lblPeriod->text;
                s.selection = history->lblSelection->text;
            } else if (auto *statements = dynamic_cast<sales::TrptARStatements *>(&r)) {
                s.query = statements->queryLines().value(0);
                s.customers = statements->customerCount();
            }
            s.title = r.title;
            // Read while the report is being shown, so it tells whether the wizard had already
            // gone back to its first page by then.
            s.pageOne = wizard->PanelReports->isVisible();
            shown.push_back(s);
        });
        wizard = new sales::TfrmARReports(db());
        wizard->show();
        // A widget has the focus only in the active window; without this the hasFocus checks could
        // not hold.
        QApplication::setActiveWindow(wizard);
    }
    // Undoes SetUp in an order that matters: the wizard goes first, then the shower that refers to
    // this fixture, then the screen scale and the date, which would otherwise reach later tests.
    // The base comes last.
    void TearDown() override
    {
        // If the wizard has already been destroyed, the QPointer gives null and the delete does
        // nothing.
        delete wizard.data();
        sales::TfrmARReports::setReportShower({});
        ui::setScreenScale(1.0);
        core::setTodayOverride(QDate());
        salestest::SalesFixture::TearDown();
    }

    // A name the combo does not hold gives index -1 and so clears the choice.
    void choose(QComboBox *box, const QString &name) { box->setCurrentIndex(box->findText(name)); }
    // Goes from the list of reports to the options page; 0 is the history, 1 the statements. It
    // must start on the first page, since on the options page the same button runs the report.
    void openEntry(int entry)
    {
        wizard->lboReports->setCurrentRow(entry);
        wizard->btnNext->click();
    }

    // What one report looked like when it was shown. It holds copies, so the tests can read it
    // after the report itself is gone.
    struct Shown
    {
        bool history = false;
        QString title, period, selection, query;
        int customers = 0;
        bool pageOne = false;
    };
    // Turns null when the wizard is destroyed, which keeps TearDown from deleting it twice.
    QPointer<sales::TfrmARReports> wizard;
    std::vector<Shown> shown;
};

// Checks the state after the first showing, then changes some of it and shows the wizard again.
TEST_F(ARReportsWizard, DefaultsOnShow)
{
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("应收账报表"));
    EXPECT_EQ(wizard->lblHeading->text(), QStringLiteral("选择报表"));
    ASSERT_EQ(wizard->lboReports->count(), 2);
    EXPECT_EQ(wizard->lboReports->item(0)->text(), QStringLiteral("历史记录"));
    EXPECT_EQ(wizard->lboReports->item(1)->text(), QStringLiteral("应收帐借贷对帐表"));
    EXPECT_EQ(wizard->lboReports->currentRow(), 0);
    // Period and year come from the company's row, the as-of date from today's.
    EXPECT_EQ(wizard->GetPeriod(), 3);
    EXPECT_EQ(wizard->GetYear(), 2031);
    EXPECT_EQ(wizard->GetAsOfDate(), QDate(2031, 6, 15));
    EXPECT_EQ(wizard->editAsOfDate->text(), QStringLiteral("15 6月 31"));
    EXPECT_EQ(wizard->editMinOwing->text(), QStringLiteral("0.00"));
    EXPECT_EQ(wizard->editMinDays->text(), QStringLiteral("0"));
    EXPECT_EQ(wizard->cboCurrency->count(), 2);
    // Both currencies are offered but none is chosen; for the customer, 0 stands for no choice.
    EXPECT_EQ(wizard->cboCurrency->currentIndex(), -1);
    EXPECT_EQ(wizard->SelectedCustomerID(), 0);

    // Each showing starts over.
    openEntry(1);
    wizard->SetMinDays(7);
    choose(wizard->cboCustomer, QStringLiteral("客户K2"));
    // Hidden while the options page is open, so the next showing also has to bring back the first
    // page.
    wizard->hide();
    wizard->show();
    EXPECT_TRUE(wizard->PanelReports->isVisible());
    EXPECT_EQ(wizard->GetMinDays(), 0);
    EXPECT_EQ(wizard->SelectedCustomerID(), 0);
}

// Both entries share one options page, so each has to show its own boxes, hide the other's and
// move the currency and customer rows.
TEST_F(ARReportsWizard, EachEntryShowsAndPlacesItsRows)
{
    for (double scale : { 1.0, 1.5 }) {
        // The scale changes while the wizard is open, so the rows must be placed anew each time an
        // entry is opened.
        ui::setScreenScale(scale);
        openEntry(0);
        EXPECT_EQ(wizard->lblReportTitle->text(), QStringLiteral("历史记录"));
        EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("预览(&P)"));
        EXPECT_TRUE(wizard->editGLPeriod->isVisible());
        EXPECT_TRUE(wizard->editGLPeriod->hasFocus());
        EXPECT_EQ(wizard->lblPeriod->text(), QStringLiteral("期限:"));
        // The boxes of the statements must be disabled as well as hidden.
        for (QWidget *w : std::initializer_list<QWidget *> { wizard->editAsOfDate,
                 wizard->btnAsOfDate, wizard->lblAsOfDate, wizard->editMinOwing,
                 wizard->lblMinOwing, wizard->editMinDays, wizard->lblMinDays }) {
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
        // The positions go through ui::scaled, so the same numbers serve both scales. For the
        // history the currency box stands at 84, for the statements at 72, each with its label 4
        // lower.
        EXPECT_EQ(wizard->cboCurrency->y(), ui::scaled(84));
        EXPECT_EQ(wizard->lblCurrency->y(), ui::scaled(88));
        EXPECT_EQ(wizard->cboCustomer->y(), ui::scaled(112));
        EXPECT_EQ(wizard->lblCustomer->y(), ui::scaled(116));
        // Back to the first page, where the next openEntry has to start.
        wizard->btnBack->click();

        openEntry(1);
        EXPECT_EQ(wizard->lblReportTitle->text(), QStringLiteral("应收帐借贷对帐表"));
        EXPECT_TRUE(wizard->editAsOfDate->hasFocus());
        EXPECT_FALSE(wizard->editGLPeriod->isVisible());
        EXPECT_FALSE(wizard->editGLYear->isEnabled());
        EXPECT_TRUE(wizard->btnAsOfDate->isVisible());
        EXPECT_EQ(wizard->lblAsOfDate->text(), QStringLiteral("依照:"));
        EXPECT_EQ(wizard->lblMinOwing->text(), QStringLiteral("最低应付款:"));
        EXPECT_EQ(wizard->lblMinDays->text(), QStringLiteral("最小天数:"));
        EXPECT_EQ(wizard->cboCurrency->y(), ui::scaled(72));
        EXPECT_EQ(wizard->lblCurrency->y(), ui::scaled(76));
        EXPECT_EQ(wizard->cboCustomer->y(), ui::scaled(96));
        EXPECT_EQ(wizard->lblCustomer->y(), ui::scaled(100));
        wizard->btnBack->click();
        EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("下一步(&N) >"));
    }
}

// Runs the history once with good values, then tries a year and a month that must be refused
// before any report is made.
TEST_F(ARReportsWizard, TheHistoryTakesTheMonthAndTheChoices)
{
    openEntry(0);
    choose(wizard->cboCurrency, QStringLiteral("美元"));
    choose(wizard->cboCustomer, QStringLiteral("客户K2"));
    wizard->cboCurrency->setFocus();
    // Delete in the combo takes the choice back, so the report's selection below names only the
    // customer.
    QTest::keyClick(wizard->cboCurrency, Qt::Key_Delete);
    EXPECT_EQ(wizard->SelectedCurrencyID(), 0);
    // A month typed and Enter pressed in its box counts although the box was not left.
    wizard->editGLPeriod->setFocus();
    wizard->editGLPeriod->setText(QStringLiteral("9"));
    QTest::keyClick(wizard->editGLPeriod, Qt::Key_Return);
    // Stops here if no report was shown, since the lines below read shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].history);
    EXPECT_EQ(shown[0].title, QStringLiteral("历史记录"));
    // The 9 is printed with two digits, and the year is still the company's 2031.
    EXPECT_EQ(shown[0].period, QStringLiteral("月份: 09/2031"));
    EXPECT_EQ(shown[0].selection, QStringLiteral("     客户: 客户K2"));
    EXPECT_TRUE(shown[0].pageOne);

    testsupport::MessageScript script;
    openEntry(0);
    wizard->editGLYear->setFocus();
    // The box takes a year of two digits, so even the right year is refused when written with
    // four.
    wizard->editGLYear->setText(QStringLiteral("2031"));
    wizard->btnNext->click();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("月份不合法...\r输入年份必须是2位数"));
    // The year is still refused, so trying to move on brings the focus back to its box.
    wizard->editGLPeriod->setFocus();
    EXPECT_TRUE(wizard->editGLYear->hasFocus());
    // 30 is read as 2030 and accepted when the box is left.
    wizard->editGLYear->setText(QStringLiteral("30"));
    wizard->editGLPeriod->setFocus();
    wizard->editGLPeriod->setText(QStringLiteral("13"));
    // click() does not move the focus, so the month is checked by the button and not by leaving
    // its box.
    wizard->btnNext->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("月份必须在1和12之间"));
    // The refused month does not undo the year accepted before it, and the wizard stays on the
    // options page.
    EXPECT_EQ(wizard->GetYear(), 2030);
    EXPECT_TRUE(wizard->PanelOptions->isVisible());
}

// A minimum is read when its box is left or the report is asked for. The amount has two forms:
// plain while the box has the focus, with thousands separators otherwise.
TEST_F(ARReportsWizard, TheMinimumBoxesReadAndShowTheirValues)
{
    testsupport::MessageScript script;
    openEntry(1);
    wizard->editMinOwing->setFocus();
    EXPECT_EQ(wizard->editMinOwing->text(), QStringLiteral("0.00"));
    // Entering the box selects its text, so typing replaces it.
    EXPECT_EQ(wizard->editMinOwing->selectedText(), QStringLiteral("0.00"));
    wizard->editMinOwing->setText(QStringLiteral("1234.5"));
    wizard->editMinDays->setFocus();
    // Raw money counts ten-thousandths: 1234.5 is 12345000.
    EXPECT_EQ(wizard->GetMinOwing(), Money::fromRaw(12345000));
    EXPECT_EQ(wizard->editMinOwing->text(), QStringLiteral("1,234.50"));
    wizard->editMinOwing->setFocus();
    EXPECT_EQ(wizard->editMinOwing->text(), QStringLiteral("1234.50"));

    // Refused: the box keeps the focus and its text selected, the value stays.
    wizard->editMinOwing->setText(QStringLiteral("100001"));
    wizard->editMinDays->setFocus();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("最小未付金额必须在 0 和 100,000.00"));
    EXPECT_TRUE(wizard->editMinOwing->hasFocus());
    EXPECT_EQ(wizard->editMinOwing->selectedText(), QStringLiteral("100001"));
    EXPECT_EQ(wizard->GetMinOwing(), Money::fromRaw(12345000));
    // Letters read as 0.
    wizard->editMinOwing->setText(QStringLiteral("abc"));
    wizard->editMinDays->setFocus();
    EXPECT_EQ(wizard->GetMinOwing(), Money());
    EXPECT_EQ(wizard->editMinOwing->text(), QStringLiteral("0.00"));

    // Typed into the box that has the focus and never left: the button itself must refuse it, and
    // no report may appear.
    wizard->editMinDays->setText(QStringLiteral("101"));
    wizard->btnNext->click();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("最小天数必须在 0 和 100 之间"));
    // The upper bound belongs to the range.
    wizard->editMinDays->setText(QStringLiteral("100"));
    wizard->editMinOwing->setFocus();
    EXPECT_EQ(wizard->GetMinDays(), 100);
}

// Makes three reports in a row from one wizard and reads the choices back from the ends of their
// queries.
TEST_F(ARReportsWizard, TheStatementsTakeTheDateTheMinimumsAndTheChoices)
{
    openEntry(1);
    // A date typed and Enter pressed counts as it stands.
    EXPECT_TRUE(wizard->editAsOfDate->hasFocus());
    // Read as year, month, day: 9 May 2031.
    wizard->editAsOfDate->setText(QStringLiteral("31-05-09"));
    QTest::keyClick(wizard->editAsOfDate, Qt::Key_Return);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].history);
    EXPECT_EQ(shown[0].title, QStringLiteral("AR Statements"));
    EXPECT_EQ(wizard->GetAsOfDate(), QDate(2031, 5, 9));
    // With nothing chosen the statement flag is the last condition, and both customers owe
    // something, so both are counted.
    EXPECT_TRUE(shown[0].query.endsWith(QStringLiteral(" AND (PrintStatement = True)")));
    EXPECT_EQ(shown[0].customers, 2);
    EXPECT_TRUE(shown[0].pageOne);

    // Minimum days 45 as of 9 May: only K1's invoice of 10 March is old enough.
    openEntry(1);
    wizard->editMinDays->setFocus();
    wizard->editMinDays->setText(QStringLiteral("45"));
    choose(wizard->cboCurrency, QStringLiteral("人民币"));
    wizard->editMinDays->setFocus();
    wizard->btnNext->click();
    ASSERT_EQ(shown.size(), 2u);
    // On 9 May the invoice S1 is 60 days old, above the 45; S2 is dated a day later than that and
    // so leaves K2 out.
    EXPECT_EQ(shown[1].customers, 1);
    EXPECT_TRUE(shown[1].query.endsWith(QStringLiteral(" AND (CurrencyID = 1)")));

    // A chosen customer: no statement flag, its key on the invoice.
    openEntry(1);
    choose(wizard->cboCustomer, QStringLiteral("客户K2"));
    // Takes the minimum of 45 days away, so only the choices shape this report.
    wizard->SetMinDays(0);
    wizard->btnNext->click();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[2].query.endsWith(QStringLiteral(" AND (I.CustomerID = 2)")));
    EXPECT_FALSE(shown[2].query.contains(QStringLiteral("PrintStatement =")));
}

// Cancels the calendar and then steps the date by key.
TEST_F(ARReportsWizard, TheAsOfDateBoxOpensTheReportCalendar)
{
    testsupport::MessageScript script;
    openEntry(1);
    // Set up before the click, which opens the calendar and waits for it to close.
    script.dialog([](QDialog &d) { d.reject(); });
    wizard->btnAsOfDate->click();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked().back().dialogTitle, QStringLiteral("日期报表"));
    EXPECT_TRUE(wizard->editAsOfDate->hasFocus());
    QTest::keyClick(wizard->editAsOfDate, Qt::Key_Plus);
    // One day after 15 June, which also shows that the cancelled calendar left the date alone.
    EXPECT_EQ(wizard->GetAsOfDate(), QDate(2031, 6, 16));
}

// Asks the registry for the window by its name, as a caller who knows nothing of the class would.
TEST_F(ARReportsWizard, TheSalesModuleOffersTheWizard)
{
    core::ModuleContext context([this] { return db(); });
    sales::registerModule(context);
    QPointer<QWidget> window = core::registry().createWindow(u"frmARReports");
    EXPECT_NE(qobject_cast<sales::TfrmARReports *>(window.data()), nullptr);
    // The window goes before its module's registration is withdrawn, and both before context ends
    // with this scope.
    delete window.data();
    context.withdrawRegistrations();
}

} // namespace
