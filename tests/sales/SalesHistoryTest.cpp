// The sales history: the filter's lines, the browser over posted lines and its printed report.
#include "SalesAnalysisFixture.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "sales/SalesHistory.h"
#include "sales/SalesHistoryFilterForm.h"
#include "sales/SalesHistoryForm.h"
#include "sales/SalesHistoryReport.h"
#include "sales/SalesModule.h"
#include "store/Field.h"
#include "store/Query.h"
#include "support/MessageScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace salestest;

namespace {

// Checks the FROM and WHERE lines built from a filter, without a database. The conditions keep a
// fixed order, and one on customer, year, period or invoice number puts ARInv first in the join;
// an item or time sheets alone keep ARInvDet first.
TEST(SalesHistoryLines, ClausesFromLineAndMark)
{
    const QString lines = QStringLiteral(
        "FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID");
    const QString headers = QStringLiteral(
        "FROM ARInv I LEFT OUTER JOIN ARInvDet D ON I.ARInvoiceID = D.ARInvoiceID");
    // 0, false, an empty optional and an empty text each leave their condition out.
    const auto filter = [](qint64 item, qint64 customer, qint64 type, bool time,
                            std::optional<int> year, std::optional<int> period, const char *no) {
        sales::SalesHistoryFilter f;
        f.itemId = item;
        f.customerId = customer;
        f.itemTypeId = type;
        f.time = time;
        f.year = year;
        f.period = period;
        f.invoiceNo = QString::fromUtf8(no);
        return f;
    };
    // Quotes are doubled for SQL: O'N''1 becomes 'O''N''''1'. A customer of -1 adds no clause and
    // so does not put ARInv first either.
    const struct
    {
        sales::SalesHistoryFilter filter;
        const char *where;
        bool headersFirst;
    } cases[] = {
        { filter(0, 0, 0, false, {}, {}, ""), "WHERE (I.Posted = true)", false },
        { filter(10, 0, 0, false, {}, {}, ""), "WHERE (I.Posted = true) AND (ItemID = 10)", false },
        { filter(0, 2, 0, false, {}, {}, ""), "WHERE (I.Posted = true) AND (CustomerID = 2)",
            true },
        { filter(0, 0, 0, true, {}, {}, ""), "WHERE (I.Posted = true) AND (JobID > 0)", false },
        { filter(0, 0, 3, false, 2031, {}, ""),
            "WHERE (I.Posted = true) AND (ItemTypeID = 3) AND (GLYear = 2031)", true },
        { filter(0, 0, 0, false, {}, 12, ""), "WHERE (I.Posted = true) AND (GLPeriod = 12)", true },
        { filter(0, 0, 0, false, {}, {}, "O'N''1"),
            "WHERE (I.Posted = true) AND (InvoiceNo = 'O''N''''1')", true },
        { filter(10, 2, 3, true, 2031, 1, "X"),
            "WHERE (I.Posted = true) AND (ItemID = 10) AND (CustomerID = 2) AND (ItemTypeID = 3)"
            " AND (JobID > 0) AND (GLYear = 2031) AND (GLPeriod = 1) AND (InvoiceNo = 'X')",
            true },
        // Keys count only above 0.
        { filter(0, -1, 0, false, {}, {}, ""), "WHERE (I.Posted = true)", false },
    };
    for (const auto &c : cases) {
        const sales::SalesHistoryLines out = sales::salesHistoryLines(c.filter);
        EXPECT_EQ(out.where, QString::fromUtf8(c.where));
        EXPECT_EQ(out.from, c.headersFirst ? headers : lines) << c.where;
        // filtered must be true exactly when something was added to the bare Posted clause.
        EXPECT_EQ(out.filtered, out.where != QStringLiteral("WHERE (I.Posted = true)"));
    }
}

// Three posted invoices with four lines between them, and one unposted invoice, 9, whose line must
// not show up. The filter dialog is made once these rows are in.
class SalesHistoryData : public SalesAnalysisFixture
{
protected:
    void SetUp() override
    {
        SalesAnalysisFixture::SetUp();
        db()->exec("INSERT INTO Company (CompanyName, FiscalYear) VALUES ('测试', 2031)");
        // Invoice 0 is the first invoice; its number holds a quote.
        addPosted(0, QStringLiteral("O'1"), 1, 2, 4.25, { { 10, 1, 80000 } });
        // The second line has no item; its description comes from job 5 and task 7.
        addPosted(1, QStringLiteral("S1"), 2, 3, 1,
            { { 11, 2, 10000 }, { QVariant(), 1, 300000, 5, 7 } });
        // O''1 differs from O'1 only by the doubled quote, so a filter that escaped the number
        // wrongly could find the wrong invoice.
        addPosted(2, QStringLiteral("O''1"), 3, 3, 1, { { 10, 1, 10000 } });
        db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, GLYear, GLPeriod,"
                   " Posted) VALUES (9, 'U9', 1, 2031, 3, 0)");
        db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity, UnitPrice)"
                   " VALUES (9, 1, 10, 1, 10000)");
        dialog = &sales::salesHistoryFilter(db());
    }
    void TearDown() override
    {
        // The browser goes before the base class clears the rest; if there is none, deleting null
        // does nothing.
        delete core::findWindow(u"frmSalesHistory");
        SalesAnalysisFixture::TearDown();
    }

    sales::TfrmSalesHistory *browser() const
    {
        return dynamic_cast<sales::TfrmSalesHistory *>(core::findWindow(u"frmSalesHistory"));
    }
    // "InvoiceNo:Description:ExtAmount:Domestic" of each line the browser shows.
    QStringList shownLines() const
    {
        QStringList out;
        // Walking the query leaves it past the last line, so a test that needs a current line has
        // to position it afterwards. Domestic is ExtAmount times the invoice's rate: 8.00 at 4.25
        // gives 34.00.
        store::Query *q = browser()->qryARInvDet;
        for (q->first(); !q->eof(); q->next())
            out << q->fieldByName(QStringLiteral("InvoiceNo"))->asString() + QLatin1Char(':')
                    + q->fieldByName(QStringLiteral("Description"))->asString() + QLatin1Char(':')
                    + q->fieldByName(QStringLiteral("ExtAmount"))->asMoney().toString()
                    + QLatin1Char(':')
                    + q->fieldByName(QStringLiteral("Domestic"))->asMoney().toString();
        return out;
    }

    QPointer<sales::TfrmSalesHistoryFilter> dialog;
};

// Presses OK three times, with all years, with one invoice number and with time sheets only, and
// follows the effect on the lines, the title and the join order.
TEST_F(SalesHistoryData, FilterOkMakesTheBrowserWithItsLines)
{
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("销售历史记录 筛选"));
    // First showing: the fiscal year, all months.
    EXPECT_EQ(dialog->editYear->text(), QStringLiteral("2031"));
    EXPECT_EQ(dialog->editPeriod->text(), QStringLiteral("<全部>"));
    dialog->chkYearAll->click();
    EXPECT_EQ(dialog->editYear->text(), QStringLiteral("<全部>"));
    dialog->btnOK->click();
    ASSERT_NE(browser(), nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(browser()->windowTitle(), QStringLiteral("销售历史记录"));
    EXPECT_FALSE(browser()->mnuFilter->isChecked());
    // Newest first; a time-sheet line names job and task; home amount at 4.25.
    EXPECT_EQ(shownLines(),
        (QStringList { "S1:螺丝:2.00:2.00", "S1:安装工程 - 布线:30.00:30.00", "O''1:扳手:1.00:1.00",
            "O'1:扳手:8.00:34.00" }));

    // An invoice number with a quote is matched as it stands.
    dialog->show();
    // All years is still in force from the first OK, so the number is the sole condition.
    dialog->editInvoiceNo->setText(QStringLiteral("O'1"));
    dialog->btnOK->click();
    EXPECT_EQ(shownLines(), QStringList { "O'1:扳手:8.00:34.00" });
    EXPECT_EQ(browser()->windowTitle(), QStringLiteral("销售历史记录 (筛选)"));
    EXPECT_EQ(browser()->qryARInvDet->sql().value(1),
        QStringLiteral("FROM ARInv I LEFT OUTER JOIN ARInvDet D ON I.ARInvoiceID = D.ARInvoiceID"));

    // "时间" selects the time-sheet lines only.
    dialog->show();
    // The number is cleared so that the time-sheet condition stands alone, which turns the join
    // back to ARInvDet first.
    dialog->editInvoiceNo->clear();
    dialog->chkTime->click();
    dialog->btnOK->click();
    EXPECT_EQ(shownLines(), QStringList { "S1:安装工程 - 布线:30.00:30.00" });
    EXPECT_EQ(browser()->qryARInvDet->sql().value(1),
        QStringLiteral("FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID"));
}

// Follows the dialog's own state through a wrong item number, a good one, a new showing, Cancel
// and Reset.
TEST_F(SalesHistoryData, ItemNumberResetAndCancel)
{
    testsupport::MessageScript script;
    dialog->show();
    // A1 begins both A10 and A11, yet only a full number selects an item.
    dialog->editItem->setText(QStringLiteral("A1"));
    dialog->editItemChange();
    EXPECT_EQ(dialog->cboItem->currentIndex(), -1);
    dialog->btnOK->click();
    EXPECT_EQ(browser(), nullptr);
    ASSERT_FALSE(script.asked().empty());
    EXPECT_EQ(script.asked().back().message.text, QStringLiteral("商品编号 'A1' 未找到"));
    dialog->editItem->setText(QStringLiteral("A10"));
    dialog->editItemChange();
    EXPECT_EQ(dialog->cboItem->currentText(), QStringLiteral("扳手"));
    // Unticking all months fills in month 1.
    dialog->chkPeriodAll->click();
    EXPECT_EQ(dialog->editPeriod->text(), QStringLiteral("1"));
    dialog->editPeriod->setText(QStringLiteral("2"));
    dialog->btnOK->click();
    ASSERT_NE(browser(), nullptr);
    // Item 10 has posted lines in months 2 and 3, so month 2 leaves one.
    EXPECT_EQ(shownLines(), QStringList { "O'1:扳手:8.00:34.00" });

    // A new showing forgets the item but keeps month and year; Cancel puts back what it showed.
    dialog->show();
    EXPECT_EQ(dialog->cboItem->currentIndex(), -1);
    EXPECT_EQ(dialog->editPeriod->text(), QStringLiteral("2"));
    // Two edits that Cancel must take back: a number typed in and the year switched to all.
    dialog->editInvoiceNo->setText(QStringLiteral("S1"));
    dialog->chkYearAll->click();
    dialog->btnCancel->click();
    EXPECT_EQ(dialog->editInvoiceNo->text(), QString());
    EXPECT_EQ(dialog->editYear->text(), QStringLiteral("2031"));
    EXPECT_FALSE(dialog->chkYearAll->isChecked());

    // Reset: the fiscal year, all months, nothing else.
    dialog->btnResetClick();
    EXPECT_EQ(dialog->editYear->text(), QStringLiteral("2031"));
    EXPECT_EQ(dialog->editPeriod->text(), QStringLiteral("<全部>"));
    EXPECT_TRUE(dialog->chkPeriodAll->isChecked());
    // With a fiscal year of 0 the reset falls back to 1997.
    db()->exec("UPDATE Company SET FiscalYear = 0");
    dialog->btnResetClick();
    EXPECT_EQ(dialog->editYear->text(), QStringLiteral("1997"));
    // A year that is no number stops OK.
    dialog->show();
    dialog->editYear->setText(QStringLiteral("20x1"));
    dialog->btnOK->click();
    EXPECT_TRUE(dialog->isVisible());
}

// Refresh must read new rows and return to the line it stood on, and the invoice menu must hand
// over key 0 as a valid key.
TEST_F(SalesHistoryData, RefreshKeepsTheLineAndTheInvoiceOpensByItsKey)
{
    dialog->show();
    dialog->chkYearAll->click();
    dialog->btnOK->click();
    store::Query *q = browser()->qryARInvDet;
    // The last line is of invoice 0, the first invoice.
    q->last();
    db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, GLYear, GLPeriod, Posted)"
               " VALUES (5, 'S5', 1, 2031, 9, 1)");
    db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity, UnitPrice)"
               " VALUES (5, 1, 10, 1, 10000)");
    // The new line brings the count from 4 to 5 while the cursor stays with O'1.
    browser()->mnuRefresh->trigger();
    EXPECT_EQ(q->fieldByName(QStringLiteral("InvoiceNo"))->asString(), QStringLiteral("O'1"));
    EXPECT_EQ(q->recordCount(), 5);

    std::vector<qint64> opened;
    core::ModuleContext context([this] { return db(); });
    // Takes the place of the real invoice window: the menu reaches this opener by its two names,
    // and the key it passes is recorded.
    context.registerDocumentOpener(QStringLiteral("销售"), QStringLiteral("单据"),
        [&opened](qint64 id) { opened.push_back(id); });
    browser()->mnuInvoice->trigger();
    // The opener refers to a local vector, so it is withdrawn before the test ends.
    context.withdrawRegistrations();
    EXPECT_EQ(opened, std::vector<qint64> { 0 });
}

TEST_F(SalesHistoryData, PrintedHistoryAndItsSummary)
{
    sales::TrptSalesHistory rpt(db(), [] {
        QStringList sql = sales::salesHistoryStoredSql();
        // Element 4 of the stored statement is its WHERE clause, replaced here as a whole.
        sql[4] = QStringLiteral("WHERE (I.Posted = true) AND (GLPeriod = 3)");
        return sql;
    }());
    rpt.open();
    const report::PreparedReport &pages = rpt.prepare();
    EXPECT_EQ(texts(pages, QStringLiteral("Description")),
        (QStringList { "螺丝", "安装工程 - 布线", "扳手" }));
    EXPECT_EQ(texts(pages, QStringLiteral("lblSummary")), QStringList { "合计报告:" });
    EXPECT_EQ(texts(pages, QStringLiteral("sumQuantity")), QStringList { "4" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblTotExtAmount")), QStringList { "33.00" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblTitle")), QStringList { "销售历史记录" });

    // Month 11 has no lines, and a report without lines prints no summary.
    sales::TrptSalesHistory none(db(), [] {
        QStringList sql = sales::salesHistoryStoredSql();
        sql[4] = QStringLiteral("WHERE (I.Posted = true) AND (GLPeriod = 11)");
        return sql;
    }());
    none.open();
    EXPECT_EQ(texts(none.prepare(), QStringLiteral("lblSummary")), QStringList());
}

TEST_F(SalesHistoryData, TheSalesModuleOffersTheFilter)
{
    core::ModuleContext context([this] { return db(); });
    sales::registerModule(context);
    EXPECT_TRUE(core::registry().hasWindow(u"frmSalesHistoryFilter"));
    EXPECT_TRUE(core::registry().hasWindow(u"frmSalesReports"));
    // The registry is shared, so the module's entries are taken out again for the tests that
    // follow.
    context.withdrawRegistrations();
}

} // namespace
