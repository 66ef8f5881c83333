// The ledger history: order, the filter's combinations and its dialog, the voucher and source
// commands through the document openers, and the printed history.
#include "GLAccountFixture.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLHistoryForm.h"
#include "ledger/GLHistoryReport.h"
#include "ledger/JVForm.h"
#include "ledger/TotalsWindows.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One ledger line as the tests write it. The trailing members have defaults, so ordinary lines
// stop after the amount, and lines that belong to a document add its key or party.
struct HistRow
{
    int id;
    int account;
    int year;
    int period;
    const char *source;
    const char *type;
    int number;
    // Whole currency units, multiplied by 10000 in addRow to reach the stored form, so 10 is
    // written as 100000.
    qint64 amount; // units
    const char *keyField = nullptr; // the document key written, with value id * 10
    // Null by default, so the window has to find the voucher by year, period and number unless a
    // test gives the ID.
    QVariant jvId = {};
    QVariant customer = {};
};

// Supplies accounts, window registration and helpers but no ledger lines, so tests that derive
// straight from it start with an empty history.
class GLHistoryFixture : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        addAccounts({ { 1, QStringLiteral("1001"), QStringLiteral("现金"), 1 },
            { 2, QStringLiteral("4010"), QStringLiteral("产品销售收入"), 3 },
            { 3, QStringLiteral("5100"), QStringLiteral("租金"), 4 } });
        // Looks the database up on use and not here; the windows opened later get it through this
        // source.
        context.setCompanySource([this] { return db(); });
        ledger::registerAccountWindows(context);
        ledger::registerTotalsWindows(context);
    }
    void TearDown() override
    {
        // Done before the base class is taken down, while the fixture that the company source
        // refers to is still whole.
        context.withdrawRegistrations();
        GLAccountFixture::TearDown();
    }

    // Columns, values and placeholders are three lists in one order; a new column has to be added
    // to all of them at the same place.
    void addRow(const HistRow &r)
    {
        QString columns
            = QStringLiteral("GLHistID, GLAccountID, GLYear, GLPeriod, Source, "
                             "TransType, JVNumber, TransDate, Amount, JVID, CustomerID");
        // The date is made from year and period with day 10, the period padded to two digits: 2024
        // and 3 give 2024-03-10, so date and period agree.
        QVariantList values { r.id, r.account, r.year, r.period, QString::fromUtf8(r.source),
            QString::fromUtf8(r.type), r.number,
            QStringLiteral("%1-%2-10").arg(r.year).arg(r.period, 2, 10, QLatin1Char('0')),
            r.amount * 10000, r.jvId, r.customer };
        QString marks = QStringLiteral("?,?,?,?,?,?,?,?,?,?,?");
        // The key column's name is joined into the statement because a column cannot be bound; its
        // value is. Row 7 gets key 70, so a test can tell the document key from the GLHistID,
        // while row 0 gets key 0.
        if (r.keyField) {
            columns += QStringLiteral(", ") + QLatin1String(r.keyField);
            marks += QStringLiteral(",?");
            values << r.id * 10;
        }
        db()->exec(
            QStringLiteral("INSERT INTO GLHist (%1) VALUES (%2)").arg(columns, marks), values);
    }

    // The GLHistIDs the window shows, in its order.
    static std::vector<int> ids(store::Dataset &ds)
    {
        // Keeps the order of the dataset, so a comparison checks sorting as well as selection. The
        // cursor is left behind the last row.
        std::vector<int> out;
        for (ds.first(); !ds.eof(); ds.next())
            out.push_back(ds.fieldByName(QStringLiteral("GLHistID"))->asInteger());
        return out;
    }

    // Gets the window by its registered name and waits until it is exposed, because the grid
    // paints, and so reads rows, only then. The expectation does not protect against a failed
    // cast.
    ledger::TfrmGLHistory *openHistory()
    {
        auto *history
            = dynamic_cast<ledger::TfrmGLHistory *>(core::findOrCreateWindow(u"frmGLHistory"));
        history->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(history));
        return history;
    }
    // Returns the dialog without showing it, for tests that call its handlers directly.
    ledger::TfrmGLHistoryFilter *filterDialog()
    {
        return dynamic_cast<ledger::TfrmGLHistoryFilter *>(
            core::findOrCreateWindow(u"frmGLHistoryFilter"));
    }

    core::ModuleContext context;
};

// Rows over three accounts, two years and a line whose account left the chart.
class GLHistoryFilterTest : public GLHistoryFixture
{
protected:
    // Three vouchers with two lines each that cancel out. Account 9 was never added, so row 6 has
    // no account type, and filters on the type have to decide what to do with it.
    void SetUp() override
    {
        GLHistoryFixture::SetUp();
        for (const HistRow &r : { HistRow { 1, 1, 2023, 12, "总账", "凭证", 1, 100 },
                 HistRow { 2, 2, 2023, 12, "总账", "凭证", 1, -100 },
                 HistRow { 3, 1, 2024, 3, "总账", "凭证", 2, 40 },
                 HistRow { 4, 3, 2024, 3, "总账", "凭证", 2, -40 },
                 HistRow { 5, 3, 2024, 5, "总账", "凭证", 3, 15 },
                 HistRow { 6, 9, 2024, 5, "总账", "凭证", 3, -15 } })
            addRow(r);
    }
};

TEST_F(GLHistoryFilterTest, ListsTheLatestPeriodFirst)
{
    {
        ledger::TrptGLHistory rpt(db(), {});
        // The result is not needed: the walk moves the table to its end, so that the calculated
        // fields read next must have been worked out again for the first row.
        ids(*rpt.tblGLHist);
        rpt.tblGLHist->first();
        // The period is shown without a leading zero, so period 5 of 2024 reads 5/2024.
        EXPECT_EQ(rpt.tblGLHist->fieldByName(QStringLiteral("Periodppyyyy"))->asString(), "5/2024");
        EXPECT_EQ(
            rpt.tblGLHist->fieldByName(QStringLiteral("SourceType"))->asString(), "总账 凭证");
    }
    ledger::TfrmGLHistory *history = openHistory();
    EXPECT_EQ(history->windowTitle(), QStringLiteral("历史记录"));
    // Rows 6 and 5 share a period, as do the pairs below them; within a period the higher ID comes
    // first.
    EXPECT_EQ(ids(*history->tblGLHist), (std::vector<int> { 6, 5, 4, 3, 2, 1 }));
}

// The calculated fields belong to the row the table stands on, whichever rows the grid painted
// meanwhile (it reads rows beside the current one) and in either direction.
TEST_F(GLHistoryFixture, CalculatedFieldsFollowTheCurrentRowWhileTheGridPaints)
{
    // Neighbouring rows differ in both calculated fields: the period moves on by one month a row
    // and the type alternates. A value left over from the row beside it therefore shows at once.
    // Row 300 gets year 2000 + 25 and period 1, which makes it the latest.
    for (int i = 1; i <= 300; ++i)
        addRow({ i, 1 + i % 3, 2000 + i / 12, 1 + i % 12, "总账", i % 2 ? "凭证" : "JVR", i, i });
    ledger::TfrmGLHistory *history = openHistory();
    store::Table &t = *history->tblGLHist;
    const auto field = [&t](const char *name) { return t.fieldByName(QLatin1String(name)); };
    // Counted and compared once at the end, so one fault does not fill the log with hundreds of
    // failures.
    int mismatches = 0;
    const auto check = [&] {
        // repaint() paints at once, unlike update(), so the grid has read its rows before the
        // fields are compared on the next lines.
        history->DBGrid1->viewport()->repaint();
        // The expected text is put together from the stored fields of the current row, so it
        // cannot share a mistake with the calculated ones.
        const QString period = QStringLiteral("%1/%2").arg(
            field("GLPeriod")->asString(), field("GLYear")->asString());
        const QString source = field("Source")->asString() + ' ' + field("TransType")->asString();
        if (field("Periodppyyyy")->asString() != period
            || field("SourceType")->asString() != source)
            ++mismatches;
    };
    for (t.first(); !t.eof(); t.next())
        check();
    // Backward movement is checked separately, since the rows beside the current one are then
    // reached from the other side.
    for (t.last(); !t.bof(); t.prior())
        check();
    // A jump across the whole table, where the row left behind is far from the row now shown.
    t.last();
    t.first();
    check();
    EXPECT_EQ(mismatches, 0);
    // Guards the test itself: had the grid not painted, no other rows would have been read and the
    // checks above would prove nothing.
    EXPECT_GT(history->DBGrid1->datasetModel()->rowsRead(), 20) << "the grid painted its rows";
    EXPECT_EQ(field("Periodppyyyy")->asString(), QStringLiteral("1/2025")); // GLHistID 300
}

struct FilterCase
{
    const char *name;
    QString account; // typed account number
    // Positions in the box as the cases use them: 2 is income and 3 is expense.
    int type; // item of the type box, -1 none
    QString year; // empty: every year
    QString period; // empty: every period
    // GLHistIDs in display order, latest period first.
    std::vector<int> expected;
};

// Takes its rows from GLHistoryFilterTest and its cases from the table below, so the expected IDs
// refer to the six rows written there.
class HistoryFilterCombinations : public GLHistoryFilterTest,
                                  public testing::WithParamInterface<FilterCase>
{
};

TEST_P(HistoryFilterCombinations, KeepTheMatchingLines)
{
    const FilterCase &c = GetParam();
    ledger::TfrmGLHistory *history = openHistory();
    testsupport::MessageScript script;
    script.dialogOf<ledger::TfrmGLHistoryFilter>([&c](ledger::TfrmGLHistoryFilter &d) {
        // Starts from cleared fields, so a case does not depend on what the dialog proposes when
        // it opens.
        d.btnResetClick();
        d.editGLAccount->setText(c.account);
        d.cboAccountType->setCurrentIndex(c.type);
        // The year counts only once its "all" box is unchecked, so a case with an empty year
        // leaves the box checked; the period below works the same way.
        if (!c.year.isEmpty()) {
            d.chkYearAll->setChecked(false);
            d.editYear->setText(c.year);
        }
        if (!c.period.isEmpty()) {
            d.chkPeriodAll->setChecked(false);
            d.editPeriod->setText(c.period);
        }
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    // Opens the modal dialog and runs the handler queued above before it returns, so the list is
    // already filtered on the next line.
    history->btnFilter->trigger();
    EXPECT_EQ(ids(*history->tblGLHist), c.expected);
    // Six lines stand for no filter, which holds because none of the filtering cases keeps all
    // six; a new case that did would need another test for the title.
    EXPECT_EQ(history->windowTitle(),
        c.expected.size() == 6 ? QStringLiteral("历史记录") : QStringLiteral("历史记录 (筛选)"));

    // The printed history takes the same lines.
    ledger::TrptGLHistory rpt(db(), history->condition());
    EXPECT_EQ(ids(*rpt.tblGLHist), c.expected);
}

// In AccountClearsType the account is of type 1 while income is chosen; were both applied, nothing
// would be left, yet rows 3 and 1 are expected. Income keeps row 2 for account 4010 and row 6,
// which has no type. Period 12 without a year finds both lines of 2023.
INSTANTIATE_TEST_SUITE_P(Filters, HistoryFilterCombinations,
    testing::Values(FilterCase { "Nothing", "", -1, "", "", { 6, 5, 4, 3, 2, 1 } },
        FilterCase { "Account", "1001", -1, "", "", { 3, 1 } },
        // An account wins over a type chosen with it.
        FilterCase { "AccountClearsType", "1001", 2, "", "", { 3, 1 } },
        // The line whose account left the chart passes every type.
        FilterCase { "Income", "", 2, "", "", { 6, 2 } },
        FilterCase { "Expense", "", 3, "", "", { 6, 5, 4 } },
        FilterCase { "Year", "", -1, "2024", "", { 6, 5, 4, 3 } },
        FilterCase { "YearAndPeriod", "", -1, "2024", "3", { 4, 3 } },
        FilterCase { "PeriodOfEveryYear", "", -1, "", "12", { 2, 1 } },
        FilterCase { "TypeAndYear", "", 3, "2024", "5", { 6, 5 } },
        FilterCase { "NoSuchYear", "", -1, "1999", "", {} }),
    [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// Both errors are provoked in one dialog: a refusal has to leave it open so that the user can
// correct the entry.
TEST_F(GLHistoryFilterTest, DialogRefusesUnknownAccountsAndNumbersThatAreNotWhole)
{
    ledger::TfrmGLHistory *history = openHistory();
    testsupport::MessageScript script;
    script.dialogOf<ledger::TfrmGLHistoryFilter>([](ledger::TfrmGLHistoryFilter &d) {
        d.editGLAccount->setText(QStringLiteral("9999"));
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        EXPECT_TRUE(d.isVisible());
        // Clears the unknown account first; otherwise it would be refused again and the period
        // would not be reached.
        d.btnResetClick();
        d.chkPeriodAll->setChecked(false);
        // Begins with a valid digit, so a conversion that stopped at the first other character
        // would take it as 3; the whole text has to be a number.
        d.editPeriod->setText(QStringLiteral("3 OR 1=1"));
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        EXPECT_TRUE(d.isVisible());
        d.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    history->btnFilter->trigger();
    const std::vector<ui::MessageRequest> messages = script.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, QStringLiteral("科目编号 '9999' 未找到"));
    EXPECT_EQ(messages[1].text, QStringLiteral("月份 '3 OR 1=1' 不是有效的整数"));
    // Cancel leaves the list as it was before the dialog, with all six lines.
    EXPECT_EQ(ids(*history->tblGLHist).size(), 6u);
}

TEST_F(GLHistoryFilterTest, AccountAndTypeExcludeEachOther)
{
    ledger::TfrmGLHistoryFilter *d = filterDialog();
    d->cboGLAccount->setCurrentIndex(d->cboGLAccount->findData(2));
    // Sets a type on purpose before the account's handler runs, so that the -1 below proves it was
    // cleared and not merely never set.
    d->cboAccountType->setCurrentIndex(1);
    d->cboGLAccountChange();
    EXPECT_EQ(d->editGLAccount->text(), QStringLiteral("4010"));
    EXPECT_EQ(d->cboAccountType->currentIndex(), -1);
    // Now the other way round: choosing a type has to clear both the account ID and the number
    // shown in the box.
    d->cboAccountType->setCurrentIndex(3);
    d->cboAccountTypeChange();
    EXPECT_EQ(d->SelectedGLAccountID(), std::nullopt);
    EXPECT_TRUE(d->editGLAccount->text().isEmpty());
}

// The drill sets the same filter the dialog works on, so the dialog opens with 5100 already filled
// in. Reset followed by OK has to remove that condition as well, not just empty the box.
TEST_F(GLHistoryFilterTest, ResetAndOkAfterTheAccountDrillShowsEveryLine)
{
    ledger::TfrmGLHistory *history
        = dynamic_cast<ledger::TfrmGLHistory *>(ledger::openAccountHistory(&context, 3));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(ids(*history->tblGLHist), (std::vector<int> { 5, 4 }));
    EXPECT_EQ(history->windowTitle(), QStringLiteral("历史记录 (筛选)"));
    testsupport::MessageScript script;
    script.dialogOf<ledger::TfrmGLHistoryFilter>([](ledger::TfrmGLHistoryFilter &d) {
        EXPECT_EQ(d.editGLAccount->text(), QStringLiteral("5100"));
        d.btnResetClick();
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    history->btnFilter->trigger();
    EXPECT_EQ(ids(*history->tblGLHist).size(), 6u);
    EXPECT_EQ(history->windowTitle(), QStringLiteral("历史记录"));
}

TEST_F(GLHistoryFilterTest, PrintedHistoryLeavesOutTheSumWithoutRows)
{
    ledger::HistoryFilter none;
    none.year = 1999;
    ledger::TrptGLHistory empty(db(), ledger::historyCondition(none));
    // A page is still produced when no line matches, so page(0) can be read; what is missing is
    // the sum.
    EXPECT_FALSE(empty.prepare().page(0).hasText(QStringLiteral("合计报告:")));

    ledger::HistoryFilter one;
    one.accountId = 3;
    ledger::TrptGLHistory rpt(db(), ledger::historyCondition(one));
    const report::Page &page = rpt.prepare().page(0);
    EXPECT_TRUE(page.hasText(QStringLiteral("合计报告:")));
    EXPECT_TRUE(page.hasText(QStringLiteral("(25.00)"))); // -40 + 15
}

// The source command: the words each posting writes, the opener they reach and the key given.
struct SourceCase
{
    const char *name;
    const char *source;
    const char *type;
    // Names the column that gets the document's key, always 70 here because the test writes row 7.
    const char *keyField;
    QVariant customer; // null: a retail buyer's receipt, whose row names no customer
    // The words recorded by the opener, not the ones it was registered for: the retail receipt is
    // registered under the sales words but records its own.
    const char *openerSource; // nullptr: nothing opens
    const char *openerType;
};

class HistorySourceCommand : public GLHistoryFixture, public testing::WithParamInterface<SourceCase>
{
protected:
    // The openers refer to a local of the test body, which no longer exists at this point, so
    // their registrations are dropped before the windows and the database are taken down.
    void TearDown() override
    {
        registered.clear();
        GLHistoryFixture::TearDown();
    }
    std::vector<core::Registration> registered;
};

TEST_P(HistorySourceCommand, OpensTheDocumentOfThePostingWords)
{
    const SourceCase &c = GetParam();
    addRow({ 7, 1, 2024, 3, c.source, c.type, 11, 10, c.keyField, {}, c.customer });
    std::vector<std::tuple<QString, QString, int>> opened;
    const QStringList words { "销售|单据", "应付|票据", "应付|付款", "零售|单据", "POS|单据" };
    for (const QString &pair : words) {
        const QString s = pair.section('|', 0, 0), t = pair.section('|', 1, 1);
        // The two words are copied into the lambda because they end with this pass of the loop;
        // only the result list, which outlives the calls, is taken by reference.
        registered.push_back(core::registry().registerDocumentOpener(
            s, t, [&opened, s, t](qint64 id) { opened.emplace_back(s, t, int(id)); }));
    }
    // Customer and retail receipts share their words: the party the row names tells them
    // apart, the buyer read from the row's voucher.
    const QString sales = QStringLiteral("销售"), receipt = QStringLiteral("收款");
    registered.push_back(core::registry().registerDocumentOpener(sales, receipt,
        QStringLiteral("CustomerID"),
        [&opened, sales, receipt](qint64 id) { opened.emplace_back(sales, receipt, int(id)); }));
    // Registered for the same two words as the opener before it and told apart by the party column
    // alone; it records a different first word so that the test can see which one ran.
    registered.push_back(core::registry().registerDocumentOpener(
        sales, receipt, QStringLiteral("BuyerID"), [&opened, receipt](qint64 id) {
            opened.emplace_back(QStringLiteral("零售"), receipt, int(id));
        }));
    // Applies to the retail receipt alone. The history row has no customer and no JVID, so the
    // buyer has to come from the voucher with the same year, period and number: 2024, 3 and 11.
    // Buyer 0 is a valid key and must not be read as missing.
    if (c.customer.isNull() && QString::fromUtf8(c.source) == sales)
        db()->exec(QStringLiteral("INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, BuyerID)"
                                  " VALUES (90, 2024, 3, 11, 0)"));
    ledger::TfrmGLHistory *history = openHistory();
    testsupport::MessageScript script;
    // The table holds a single row, so the command needs no positioning.
    history->mnuSource->trigger();
    if (c.openerSource) {
        // Has to stop the test on failure, since the lines below read the first element.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(std::get<0>(opened[0]), QString::fromUtf8(c.openerSource));
        EXPECT_EQ(std::get<1>(opened[0]), QString::fromUtf8(c.openerType));
        EXPECT_EQ(std::get<2>(opened[0]), 70);
        EXPECT_TRUE(script.messages().empty());
    } else {
        EXPECT_TRUE(opened.empty());
    }
}

// Three old or alternative words lead to a current opener: 付结 to the receipt, 单据 under 应付 to the
// payable invoice and 收结 to the payment. Customer 0 has to be treated like customer 5, because
// only null means that no customer is named.
INSTANTIATE_TEST_SUITE_P(Words, HistorySourceCommand,
    testing::Values(SourceCase { "SalesInvoice", "销售", "单据", "ARInvoiceID", 5, "销售", "单据" },
        SourceCase { "CustomerReceipt", "销售", "收款", "PaymentID", 5, "销售", "收款" },
        SourceCase { "CustomerZeroReceipt", "销售", "收款", "PaymentID", 0, "销售", "收款" },
        SourceCase { "RetailReceipt", "销售", "收款", "PaymentID", {}, "零售", "收款" },
        SourceCase { "OldReceiptWords", "销售", "付结", "PaymentID", 5, "销售", "收款" },
        SourceCase { "PayableInvoice", "应付", "票据", "APInvoiceID", {}, "应付", "票据" },
        SourceCase { "SamplePayableInvoice", "应付", "单据", "APInvoiceID", {}, "应付", "票据" },
        SourceCase { "Cheque", "应付", "付款", "ChequeID", {}, "应付", "付款" },
        SourceCase { "OldChequeWords", "应付", "收结", "ChequeID", {}, "应付", "付款" },
        SourceCase { "PointOfSale", "POS", "单据", "ARInvoicePOSPAYID", {}, "POS", "单据" },
        SourceCase { "UnknownWords", "其他", "单据", nullptr, {}, nullptr, nullptr }),
    [](const testing::TestParamInfo<SourceCase> &info) { return std::string(info.param.name); });

// The first document of a family has the key 0: the source command opens it; a row that names
// no document opens nothing and says nothing.
TEST_F(GLHistoryFixture, SourceOpensDocumentZeroAndNothingForARowWithoutAKey)
{
    // Declared before the registration, so it is destroyed after it and the opener never outlives
    // the list it writes to.
    std::vector<qint64> opened;
    const core::Registration opener
        = core::registry().registerDocumentOpener(QStringLiteral("销售"), QStringLiteral("单据"),
            [&opened](qint64 id) { opened.push_back(id); });
    // The key is the ID times 10, so row 0 refers to document 0; the next row has the same words
    // and a null key. Treating 0 as "no document" would make the two alike.
    addRow({ 0, 1, 2024, 3, "销售", "单据", 11, 10, "ARInvoiceID" });
    addRow({ 1, 1, 2024, 2, "销售", "单据", 12, 10 });
    ledger::TfrmGLHistory *history = openHistory();
    testsupport::MessageScript script;
    for (const int row : { 0, 1 }) {
        ASSERT_TRUE(history->tblGLHist->locate(QStringLiteral("GLHistID"), { row }));
        history->mnuSource->trigger();
    }
    // A single call for two commands: the row with the null key added nothing.
    EXPECT_EQ(opened, std::vector<qint64> { 0 });
    EXPECT_TRUE(script.messages().empty());
}

// The cash-sale posting writes the first four bytes of its word and keeps the sale's key on the
// voucher only: the source command reaches the sale through the voucher.
TEST_F(GLHistoryFixture, SourceReachesACashSaleThroughItsVoucher)
{
    std::vector<qint64> opened;
    const core::Registration opener
        = core::registry().registerDocumentOpener(QStringLiteral("现款"), QStringLiteral("单据"),
            [&opened](qint64 id) { opened.push_back(id); });
    // Matches the ledger row by year, period and number, as that row has no JVID. The sale's key
    // is 0, so both the way through the voucher and the handling of key 0 are tested.
    db()->exec(QStringLiteral(
        "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate, "
        "JVAmount, Posted, ARInvoicePAYID) VALUES (41, 2024, 3, 11, '现款', '单据', '2024-03-31',"
        " 100000, 1, 0)"));
    addRow({ 7, 1, 2024, 3, "现款", "单据", 11, 10 });
    ledger::TfrmGLHistory *history = openHistory();
    testsupport::MessageScript script;
    history->mnuSource->trigger();
    EXPECT_EQ(opened, std::vector<qint64> { 0 });
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(GLHistoryFixture, SourceOfAModuleNotBuiltIsAnsweredNotAvailable)
{
    // Has a document key but words for which nothing is registered in this test; the user then
    // gets a message, unlike the row without a key, which stays silent.
    addRow({ 7, 1, 2024, 3, "现款销售", "单据", 11, 10, "ARInvoicePAYID" });
    ledger::TfrmGLHistory *history = openHistory();
    testsupport::MessageScript script;
    history->mnuSource->trigger();
    EXPECT_EQ(script.lastMessage().text, core::notAvailableText());
}

TEST_F(GLHistoryFixture, VoucherCommandFindsReversalsInThePeriodBeforeAndWarnsWhenGone)
{
    // 100000 is the stored form of 10.00, the amount the editor shows as debit and credit below.
    db()->exec(QStringLiteral(
        "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate, "
        "JVAmount, Posted) VALUES (41, 2023, 12, 8, '总账', '凭证', '2023-12-31', 100000, 1)"));
    // The reversal carried into period 1 of 2024, written without JVID.
    addRow({ 1, 1, 2024, 1, "总账", "JVR", 8, -10 });
    ledger::TfrmGLHistory *history = openHistory();
    testsupport::MessageScript script;
    // No voucher 8 exists in period 1 of 2024, so the search has to step back one period, and from
    // period 1 that means period 12 of the year before.
    history->mnuJV->trigger();
    EXPECT_TRUE(script.messages().empty());
    auto *editor = ui::formRegistry().find<ledger::TfrmJV>(u"frmJV");
    ASSERT_NE(editor, nullptr);
    // The editor must show the voucher from 2023, although the ledger line that led to it belongs
    // to 2024.
    EXPECT_EQ(editor->tblJV->fieldByName(QStringLiteral("JVID"))->asInteger(), 41);
    EXPECT_EQ(editor->lblTotals->text(), QStringLiteral("借: 10.00   贷: (10.00)"));

    // No voucher has number 99, and period 2 is later than the existing line, so this row comes
    // first after the refresh.
    addRow({ 2, 1, 2024, 2, "总账", "凭证", 99, 5 });
    history->mnuRefresh->trigger();
    history->tblGLHist->first();
    // Makes sure the command below runs on the new row; on the old one it would find the voucher
    // and show no warning.
    ASSERT_EQ(history->tblGLHist->fieldByName(QStringLiteral("JVNumber"))->asInteger(), 99);
    // For a general ledger line the source is the voucher itself, so this command gives the same
    // warning as a failed voucher search.
    history->mnuSource->trigger();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("凭证 '99' 未找到...\r可能已经被删除."));
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Warning);
}

} // namespace
