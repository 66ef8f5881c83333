// The cash-sale list: filter texts, marks and captions (the outstanding view empty, since a cash
// sale never owes), deletes refused for posted and time-sheet rows or taken whole with their
// lines, the find texts, the printed list, and the commands the module offers.
#include "SalesFixture.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "report/Page.h"
#include "sales/ARInvoicesPAYForm.h"
#include "sales/SalesModule.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>

using ui::Button;

namespace cashsalelisttest {

// One cash sale to seed. The flags come last with defaults, so an initialiser may stop after the
// date for an unposted sale that was entered by hand.
struct Sale
{
    qint64 id;
    qint64 customer;
    const char *number;
    const char *date;
    bool posted = false;
    bool timeInvoice = false;
};

class CashSaleList : public salestest::SalesFixture
{
protected:
    // The order of the last two updates matters: everyone is put in currency 1 first, then
    // customer 13 alone is moved to currency 2. Swapped, the general update would undo the special
    // one and the currency filter would find nothing.
    void SetUp() override
    {
        salestest::SalesFixture::SetUp();
        db()->exec("INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID,"
                   " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID) VALUES"
                   " (1, '人民币', 0, 0, 0, 0), (2, '美元', 0, 0, 0, 0)");
        addCustomer(12, QStringLiteral("C12"));
        addCustomer(13, QStringLiteral("C13"));
        db()->exec("UPDATE Customer SET CurrencyID = 1");
        db()->exec("UPDATE Customer SET CurrencyID = 2, Phone = '010-1234' WHERE CustomerID = 13");
    }

    // Amounts and period are fixed whatever the date: 100000 is 10.00, due 9.00, in period 3/2006.
    // The two lines let a test see whether a delete takes the lines along.
    void addSale(const Sale &s)
    {
        db()->exec("INSERT INTO ARInvPAY (ARInvoicePAYID, CustomerID, InvoiceNo, InvoiceDate,"
                   " InvoiceAmount, DiscPCDaZhe, DiscAmountDaZhe, GLPeriod, GLYear, Printed,"
                   " Posted, TimeInvoice) VALUES (?, ?, ?, ?, 100000, 9, 90000, 3, 2006, 1, ?, ?)",
            { s.id, s.customer, QString::fromUtf8(s.number), QString::fromLatin1(s.date),
                s.posted ? 1 : 0, s.timeInvoice ? 1 : 0 });
        for (int seq = 1; seq <= 2; ++seq)
            db()->exec("INSERT INTO ARInvDetPAY (ARInvoicePAYID, Seq, Quantity) VALUES (?, ?, 1)",
                { s.id, seq });
    }
    // Newest first: P100 (C12), P101 (C13), P102 (C12, posted).
    void addThree()
    {
        // The three sales differ so that the filters can tell them apart: C12 has one unposted and
        // one posted sale, while C13 has the only one in currency 2.
        addSale({ 0, 12, "P100", "2006-03-05" });
        addSale({ 1, 13, "P101", "2006-03-04" });
        addSale({ 2, 12, "P102", "2006-03-03", true });
    }
    // Counts the detail table without joining the header, so lines left behind by a deleted sale
    // would still show.
    int lines(qint64 id) const
    {
        return scalar("SELECT count(*) FROM ARInvDetPAY WHERE ARInvoicePAYID = ?", { id }).toInt();
    }
    bool exists(qint64 id) const
    {
        return scalar("SELECT count(*) FROM ARInvPAY WHERE ARInvoicePAYID = ?", { id }).toInt()
            == 1;
    }

    // FormShow is called directly instead of showing the window. The caller owns the list and
    // deletes it.
    sales::TfrmARInvoicesPAY *open()
    {
        auto *list = new sales::TfrmARInvoicesPAY(db());
        list->FormShow();
        return list;
    }
    // Walks the list's own table, so the result reflects the filter and order in force there. It
    // leaves the cursor on the first row, which loses any position set by locate. An empty view
    // gives an empty text.
    static QString shown(sales::TfrmARInvoicesPAY &list)
    {
        QStringList out;
        store::Table *t = list.tblARInvPAY;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("InvoiceNo"))->asString();
        t->first();
        return out.join(QLatin1Char(' '));
    }
};

// Choices made in the filter dialog, followed by what the list must show afterwards. The expected
// text and the expected mark are separate because a currency choice sets the mark without adding
// to the text.
struct FilterCase
{
    const char *name;
    const char *customer;
    const char *currency;
    const char *posted; // "yes", "no", "all"
    bool outstanding;
    const char *text;
    bool filterMark;
    const char *caption;
    const char *rows;
};

// Lets the test framework print the case name instead of the raw bytes of the struct.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class CashSaleFilter : public CashSaleList, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(CashSaleFilter, ChoicesGiveTextMarksCaptionAndRows)
{
    const FilterCase &c = GetParam();
    addThree();
    sales::TfrmARInvoicesPAY *list = open();
    // The outstanding view is switched on before the dialog opens, so the dialog's choices have to
    // be combined with it and must not replace it.
    if (c.outstanding)
        list->mnuOutstanding->trigger();
    testsupport::MessageScript script;
    // The handler is registered before mnuFilterClick because the dialog is opened and answered
    // within that call.
    script.dialogOf<sales::TfrmARInvoicesPAYFilter>([&](sales::TfrmARInvoicesPAYFilter &f) {
        EXPECT_EQ(f.objectName(), "frmARInvoicesPAYFilter");
        EXPECT_EQ(f.windowTitle(), "现款销售单据 筛选");
        // findText gives -1 for a text the box does not hold, and setCurrentIndex(-1) clears the
        // selection. An empty text therefore picks a blank entry or nothing at all.
        f.cboCustomer->setCurrentIndex(f.cboCustomer->findText(QString::fromUtf8(c.customer)));
        f.cboCurrency->setCurrentIndex(f.cboCurrency->findText(QString::fromUtf8(c.currency)));
        // Values other than "yes" and "no" fall through to the button for all sales.
        const QString posted = QString::fromLatin1(c.posted);
        (posted == "yes"         ? f.optPostedYes
                : posted == "no" ? f.optPostedNo
                                 : f.optPostedAll)
            ->setChecked(true);
        f.btnOKClick();
    });
    list->mnuFilterClick();
    EXPECT_EQ(list->filterText(), QString::fromUtf8(c.text));
    EXPECT_EQ(list->mnuFilter->isChecked(), c.filterMark);
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(shown(*list), QString::fromUtf8(c.rows));
    delete list;
}

// In the last case C12 leaves P100 and P102, the posted condition leaves P102, and Owing <> 0
// drops that too, so the view is empty and the caption carries both marks. In CustomerAndUnposted
// the same customer filter is narrowed to P100 instead.
INSTANTIATE_TEST_SUITE_P(Choices, CashSaleFilter,
    ::testing::Values(
        FilterCase { "Nothing", "", "", "all", false, "", false, "现款销售单据", "P100 P101 P102" },
        FilterCase {
            "CurrencyAlone", "", "美元", "all", false, "", true, "现款销售单据〖筛选〗", "P101" },
        // An empty Owing is not outstanding: the view is empty.
        FilterCase { "OutstandingAlone", "", "", "all", true, "Owing <> 0", false,
            "现款销售单据〖未收〗", "" },
        FilterCase { "CustomerAndUnposted", "客户C12", "", "no", false,
            "(CustomerID = 12) AND (Posted <> true)", true, "现款销售单据〖筛选〗", "P100" },
        FilterCase { "CustomerPostedAndOutstanding", "客户C12", "", "yes", true,
            "(CustomerID = 12) AND (Posted = true) AND (Owing <> 0)", true,
            "现款销售单据〖未收,筛选〗", "" }),
    [](const auto &info) { return std::string(info.param.name); });

// An empty error means no refusal is expected. It does not imply a delete: the cancelled case has
// no error and keeps its sale.
struct DeleteCase
{
    const char *name;
    Sale sale;
    Button answer;
    const char *error;
    bool deleted;
};

void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class CashSaleDelete : public CashSaleList, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(CashSaleDelete, AsksThenRefusesOrTakesTheLinesAlong)
{
    const DeleteCase &c = GetParam();
    addSale(c.sale);
    // A bystander sale with two lines of its own, which shows up a delete that reaches beyond the
    // chosen sale.
    addSale({ 9, 12, "B900", "2005-01-01" });
    sales::TfrmARInvoicesPAY *list = open();
    // The delete works on the current row, so the test stops here if the sale cannot be found.
    ASSERT_TRUE(list->tblARInvPAY->locate(
        QStringLiteral("InvoiceNo"), { QString::fromUtf8(c.sale.number) }));
    testsupport::MessageScript script;
    // The answer is queued before the click, since the question is asked while mnuDeleteClick
    // runs.
    script.answer(c.answer);
    const bool ok = ui::guarded([&] { list->mnuDeleteClick(); });
    // Guards the front() below, which is undefined on an empty list.
    ASSERT_FALSE(script.messages().empty());
    // The question is the first message even for sales that will be refused; the refusal follows
    // only after Ok, which is why it is looked up as the last message.
    EXPECT_EQ(script.messages().front().text,
        QStringLiteral("删除单据 '") + QString::fromUtf8(c.sale.number) + QStringLiteral("'？"));
    if (*c.error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
    }
    // Header and lines are checked separately: a refused or cancelled delete must leave the header
    // and both lines, a completed one neither.
    EXPECT_EQ(exists(c.sale.id), !c.deleted);
    EXPECT_EQ(lines(c.sale.id), c.deleted ? 0 : 2);
    EXPECT_EQ(lines(9), 2);
    delete list;
}

// The posted and time-sheet cases answer Ok, so it is the rule and not the answer that keeps the
// sale.
INSTANTIATE_TEST_SUITE_P(Rules, CashSaleDelete,
    ::testing::Values(
        DeleteCase { "Unposted", { 5, 12, "P105", "2006-03-05" }, Button::Ok, "", true },
        DeleteCase { "Cancelled", { 5, 12, "P105", "2006-03-05" }, Button::Cancel, "", false },
        DeleteCase { "Posted", { 5, 12, "P105", "2006-03-05", true }, Button::Ok,
            "无法删除单据 'P105'...\r该单据已经过帐", false },
        DeleteCase { "TimeSheet", { 5, 12, "P105", "2006-03-05", false, true }, Button::Ok,
            "无法删除该单据 'P105'...\r单据通过时间表自动创建不能删除", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CashSaleList, FindTextsAndEditRefusal)
{
    addThree();
    addSale({ 7, 13, "P107", "2006-01-01", false, true });
    sales::TfrmARInvoicesPAY *list = open();
    auto *find = new sales::TfrmARInvoicesPAYFind(db(), list);
    EXPECT_EQ(find->windowTitle(), "现款销售单据 查询");
    testsupport::MessageScript script;
    // P100 exists but belongs to C12. Pairing it with C13 shows that the search needs both to
    // match, and that the message gives the customer's name where the number was typed.
    find->editInvoice->setText("P100");
    find->editParty->setText("C13");
    find->editPartyChange();
    EXPECT_FALSE(ui::guarded([&] { find->btnOKClick(); }));
    EXPECT_EQ(script.lastMessage().text, "单据 'P100' 未找到对于 '客户C13'");
    // The invoice field still holds P100, so this message shows that an unknown customer is
    // reported ahead of the invoice.
    find->editParty->setText("X1");
    find->editPartyChange();
    EXPECT_FALSE(ui::guarded([&] { find->btnOKClick(); }));
    EXPECT_EQ(script.lastMessage().text, "客户编号 'X1' 未找到");
    // With the customer cleared the number alone decides, and a hit moves the cursor of the list's
    // own table.
    find->editParty->clear();
    find->editPartyChange();
    find->editInvoice->setText("P101");
    EXPECT_TRUE(ui::guarded([&] { find->btnOKClick(); }));
    EXPECT_EQ(list->tblARInvPAY->fieldByName("InvoiceNo")->asString(), "P101");

    // P107 comes from a time sheet. The edit command acts on the current row, so the cursor has to
    // be moved off P101 first.
    ASSERT_TRUE(list->tblARInvPAY->locate(QStringLiteral("InvoiceNo"), { QStringLiteral("P107") }));
    EXPECT_FALSE(ui::guarded([&] { list->mnuEditClick(); }));
    EXPECT_EQ(
        script.lastMessage().text, "无法编辑单据 'P107'...\r通过时间表自动创建的单据不能编辑");
    // The find window was built with the list, so it is deleted before it.
    delete find;
    delete list;
}

TEST_F(CashSaleList, ColumnsCommandsAndThePrintedList)
{
    addThree();
    sales::TfrmARInvoicesPAY *list = open();
    QStringList heads;
    // Joining the headings checks their order and number in one comparison.
    for (int c = 0; c < list->DBGrid1->model()->columnCount(); ++c)
        heads << list->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(heads.join(u','),
        "日期,票龄,客户编号,客户名称,单据编号,单据金额,折扣,实收金额,打印,会计期间,登帐");
    // The stored value is 1; displayText gives the form the user sees.
    EXPECT_EQ(list->tblARInvPAY->fieldByName("Printed")->displayText(), "Yes");
    EXPECT_EQ(list->tblARInvPAY->fieldByName("Periodppyyyy")->asString(), "3/2006");
    for (const char *name : { "mnuPrintInvoice", "mnuPrintAll", "mnuPrintSetup" }) {
        auto *a = list->findChild<QAction *>(QLatin1String(name));
        // The print commands must exist but stay hidden. The assertion protects the pointer used
        // on the next line.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isVisible()) << name;
    }
    EXPECT_EQ(list->mnuPrint->text(), "打印列表(&P)...");
    delete list;

    sales::InvoiceListView view;
    sales::TrptARInvoicesPAY all(db(), view, QDate(2006, 3, 31));
    const report::Page &page = all.prepare().page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, "销售单据");
    // Three sales of 10.00 each; the posted one counts too.
    EXPECT_EQ(page.itemNamed(QStringLiteral("sumInvoiceAmount"))->text, "30.00");
    // The view is filled in by hand to match a list in its outstanding state. The title then names
    // only that state, although filtered is set as well.
    view.outstanding = true;
    view.filterText = QStringLiteral("Owing <> 0");
    view.filtered = true;
    sales::TrptARInvoicesPAY outstanding(db(), view, QDate(2006, 3, 31));
    const report::Page &empty = outstanding.prepare().page(0);
    EXPECT_EQ(empty.itemNamed(QStringLiteral("lblTitle"))->text, "现款销售单据〖未收〗");
    // itemNamed gives null for an item that is not on the page: without rows there is no summary.
    EXPECT_EQ(empty.itemNamed(QStringLiteral("lblSummary")), nullptr);
}

TEST_F(CashSaleList, TheModuleOffersTheListItsEditorAndItsPosting)
{
    // The context receives a function that supplies the database. Registration goes into the
    // shared registry, which is then asked for each window by name, without opening one.
    core::ModuleContext context([this] { return db(); });
    sales::registerModule(context);
    for (const char *name : { "frmARInvoicesPAY", "frmARInvoicePAY", "frmARInvoicesPAYPost" })
        EXPECT_TRUE(core::registry().hasWindow(QString::fromLatin1(name))) << name;
}

} // namespace cashsalelisttest
