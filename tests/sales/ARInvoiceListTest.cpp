// The sales invoice list: the filter's choices as filter text, check marks and caption; the find
// dialog's cases; deletes refused or taken with their lines; the receipts window following the
// list; the printed list; the editor, customer, telephone and mail commands.
#include "SalesFixture.h"
#include "base/Money.h"
#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "report/Page.h"
#include "sales/ARInvoicePaymentsForm.h"
#include "sales/ARInvoicesFilterForm.h"
#include "sales/ARInvoicesFindForm.h"
#include "sales/ARInvoicesForm.h"
#include "sales/ARInvoicesReport.h"
#include "sales/SalesModule.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/Desktop.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/HelpBox.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>
#include <vector>

using ui::Button;

namespace {

// An invoice as the tests seed it, with two lines.
struct Invoice
{
    // Zero is a valid key here: addFive and several tests seed an invoice with id 0, so no check
    // may treat 0 as "no invoice".
    qint64 id;
    qint64 customer;
    const char *number;
    // ISO text, year-month-day. The list's default order is by this date with the newest first, so
    // the dates given here decide which row a freshly opened list stands on.
    const char *date;
    qint64 owing = 0; // ten-thousandths
    bool posted = false;
    // Marks an invoice as made from the time sheet; the list refuses to edit or delete such an
    // invoice.
    bool timeInvoice = false;
};

// Shared ground for the tests: two currencies, two customers with different currencies, helpers
// that seed invoices straight into the database, and helpers that read the list through its own
// table. The parameterized suites derive from it, so a change to the seeded data moves the
// expected rows and sums of them all.
class InvoiceListTest : public salestest::SalesFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the statements below already work on db() and use
        // addCustomer.
        salestest::SalesFixture::SetUp();
        // The filter tests choose these currencies by name and expect the IDs back, for example 美元
        // gives 2. The account columns are filled with 0, as no test here posts to them.
        db()->exec(QStringLiteral(
            "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
            "ARGLAccountID, ARDiscGLAccountID) VALUES "
            "(1, '人民币', 0, 0, 0, 0), (2, '美元', 0, 0, 0, 0)"));
        // Customer 12 pays in 人民币, 13 in 美元 with a telephone and an address.
        addCustomer(12, QStringLiteral("C12"));
        // The customer's name comes out as 客户 followed by the number, so this one is 客户C13 in the
        // combos, messages and columns the tests compare.
        addCustomer(13, QStringLiteral("C13"));
        db()->exec(QStringLiteral("UPDATE Customer SET CurrencyID = 2, Phone = '010-1234', "
                                  "EMail = 'c13@example.com' WHERE CustomerID = 13"));
    }

    // Writes the invoice and its lines directly, past the program's own rules, so posted and time
    // sheet invoices can be set up at will. The amount is the owing sum plus 100000, that is
    // 10.00: an invoice owing 70000 (7.00) has an amount of 17.00, and one owing nothing has
    // 10.00. The period is 3/2006 whatever the date says, and Printed is 0.
    void addInvoice(const Invoice &i)
    {
        db()->exec(
            QStringLiteral("INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, InvoiceDate, "
                           "InvoiceAmount, Owing, GLPeriod, GLYear, Printed, Posted, TimeInvoice) "
                           "VALUES (?, ?, ?, ?, ?, ?, 3, 2006, 0, ?, ?)"),
            { i.id, i.customer, QString::fromUtf8(i.number), QString::fromLatin1(i.date),
                i.owing + 100000, i.owing, i.posted ? 1 : 0, i.timeInvoice ? 1 : 0 });
        // Two lines per invoice, numbered 1 and 2; the delete tests count on exactly 2 before a
        // delete and 0 after it.
        for (int seq = 1; seq <= 2; ++seq)
            db()->exec(QStringLiteral(
                           "INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity) VALUES (?, ?, 1)"),
                { i.id, seq });
    }
    // Newest first: 0 (C12, 2006-03-05), 1 (C13), 2 (C12, posted), 3 (C13, owing), 4 (C12, owing).
    void addFive()
    {
        // The numbers A100 and a100 in this set differ only in case and belong to different
        // customers, so a search that ignored case could land on the wrong one. Dates fall as the
        // ids rise, which makes the order by date the same as the order by id.
        addInvoice({ 0, 12, "A100", "2006-03-05" });
        addInvoice({ 1, 13, "A101", "2006-03-04" });
        addInvoice({ 2, 12, "A102", "2006-03-03", 0, true });
        addInvoice({ 3, 13, "a100", "2006-03-02", 50000 });
        addInvoice({ 4, 12, "A104", "2006-03-01", 70000 });
    }
    // Counts in the database rather than in the list's table, so it also sees lines left behind by
    // an invoice that is already gone.
    int lines(qint64 id) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM ARInvDet WHERE ARInvoiceID = ?"), { id })
            .toInt();
    }
    bool exists(qint64 id) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM ARInv WHERE ARInvoiceID = ?"), { id })
                   .toInt()
            == 1;
    }

    // Calls FormShow directly, which brings the list to the state a user finds on opening it.
    // Invoices must be seeded before this call if the list is to show them.
    sales::TfrmARInvoices *open()
    {
        auto *list = new sales::TfrmARInvoices(db());
        list->FormShow();
        return list;
    }
    // Joins the invoice numbers of the visible rows in list order, for example "A101 a100"; a list
    // without rows gives an empty string. It walks the list's own table and ends on the first row,
    // so a row chosen earlier with goTo is lost.
    static QString shown(sales::TfrmARInvoices &list)
    {
        QStringList out;
        store::Table *t = list.tblARInv;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("InvoiceNo"))->asString();
        t->first();
        return out.join(QLatin1Char(' '));
    }
    static QString current(sales::TfrmARInvoices &list)
    {
        return list.tblARInv->fieldByName(QStringLiteral("InvoiceNo"))->asString();
    }
    // The function returns void because ASSERT_TRUE needs that. A failed assertion leaves this
    // helper but not the calling test, which then goes on with the list on some other row.
    static void goTo(sales::TfrmARInvoices &list, const QString &number)
    {
        ASSERT_TRUE(list.tblARInv->locate(QStringLiteral("InvoiceNo"), { number }));
    }
};

// Filter ----------------------------------------------------------------------------------------

struct FilterCase
{
    const char *name;
    const char *customer; // name in the combo, "" none
    const char *currency;
    const char *posted; // "yes", "no", "all"
    bool outstanding;
    // A currency choice does not appear in this text: CurrencyAlone expects it empty although the
    // list is narrowed to two rows.
    const char *text; // the table's filter text
    // Follows the dialog's choices alone; the outstanding view by itself leaves it unchecked.
    bool filterMark; // 筛选(&F)... checked
    const char *caption;
    const char *rows;
};

// GoogleTest finds this overload through the parameter's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceFilter : public InvoiceListTest, public ::testing::WithParamInterface<FilterCase>
{
};

// Sets the outstanding view, then makes the dialog's choices, and checks that the filter text, the
// menu mark, the caption and the rows all agree. The two sources of filtering are combined, so
// each case states the result of both.
TEST_P(InvoiceFilter, ChoicesGiveTextMarksCaptionAndRows)
{
    const FilterCase &c = GetParam();
    addFive();
    sales::TfrmARInvoices *list = open();
    if (c.outstanding)
        list->mnuOutstanding->trigger();
    sales::TfrmARInvoicesFilter *filter = list->filterDialog();
    testsupport::MessageScript script;
    // The handler is given to the script before the menu command runs, because the command shows
    // the dialog and goes on once btnOKClick has closed it.
    script.dialogOf<sales::TfrmARInvoicesFilter>([&](sales::TfrmARInvoicesFilter &f) {
        // An empty name is found nowhere in the combo, so findText returns -1 and
        // setCurrentIndex(-1) leaves nothing chosen. A misspelt name in a case would do the same
        // without an error and show up later as wrong rows.
        f.cboCustomer->setCurrentIndex(f.cboCustomer->findText(QString::fromUtf8(c.customer)));
        f.cboCurrency->setCurrentIndex(f.cboCurrency->findText(QString::fromUtf8(c.currency)));
        // A value other than "yes" or "no" falls through to the "all" button.
        const QString posted = QString::fromLatin1(c.posted);
        (posted == "yes"         ? f.optPostedYes
                : posted == "no" ? f.optPostedNo
                                 : f.optPostedAll)
            ->setChecked(true);
        f.btnOKClick();
    });
    list->mnuFilterClick();
    EXPECT_EQ(filter->objectName(), "frmARInvoicesFilter");
    EXPECT_EQ(filter->windowTitle(), "销售单据 筛选");
    EXPECT_EQ(list->filterText(), QString::fromUtf8(c.text));
    EXPECT_EQ(list->mnuFilter->isChecked(), c.filterMark);
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(shown(*list), QString::fromUtf8(c.rows));
}

// The terms stand in the order customer, posted, outstanding, and get parentheses when there is
// more than one. In CustomerPostedAndOutstanding, customer 12 leaves A100, A102 and A104; dropping
// the posted A102 and then A100, which owes nothing, leaves A104. CurrencyAlone picks 美元, the
// currency of customer 13, hence A101 and a100. The case name becomes part of the test name, so it
// must hold letters, digits or underscores and be unique.
INSTANTIATE_TEST_SUITE_P(Choices, InvoiceFilter,
    ::testing::Values(FilterCase { "Nothing", "", "", "all", false, "", false, "销售单据",
                          "A100 A101 A102 a100 A104" },
        FilterCase {
            "CurrencyAlone", "", "美元", "all", false, "", true, "销售单据〖筛选〗", "A101 a100" },
        FilterCase { "OutstandingAlone", "", "", "all", true, "Owing <> 0", false,
            "销售单据〖未收〗", "a100 A104" },
        FilterCase { "CurrencyAndOutstanding", "", "人民币", "all", true, "Owing <> 0", true,
            "销售单据〖未收,筛选〗", "A104" },
        FilterCase { "CustomerPostedAndOutstanding", "客户C12", "", "no", true,
            "(CustomerID = 12) AND (Posted <> true) AND (Owing <> 0)", true,
            "销售单据〖未收,筛选〗", "A104" },
        FilterCase { "CustomerAndPosted", "客户C12", "", "yes", false,
            "(CustomerID = 12) AND (Posted = true)", true, "销售单据〖筛选〗", "A102" }),
    [](const auto &info) { return std::string(info.param.name); });

// The dialog's boxes and the filter in force are separate states: reopening the dialog empties two
// of its boxes, yet the list goes on being filtered by what they held.
TEST_F(InvoiceListTest, FilterShowsEmptyChoicesWhileTheListStaysFilteredByThem)
{
    addFive();
    sales::TfrmARInvoices *list = open();
    testsupport::MessageScript script;
    script.dialogOf<sales::TfrmARInvoicesFilter>([](sales::TfrmARInvoicesFilter &f) {
        f.cboCustomer->setCurrentIndex(f.cboCustomer->findText(QStringLiteral("客户C13")));
        f.cboCurrency->setCurrentIndex(f.cboCurrency->findText(QStringLiteral("美元")));
        f.optPostedNo->setChecked(true);
        // The dialog hands out database keys, not combo positions: customer 13 and currency 2.
        EXPECT_EQ(f.SelectedCustomerID(), 13);
        EXPECT_EQ(f.SelectedCurrencyID(), 2);
        f.btnOKClick();
    });
    list->mnuFilterClick();
    EXPECT_EQ(shown(*list), "A101 a100");

    // Shown again: customer and currency empty, the posted choice kept; Cancel keeps the list.
    script.dialogOf<sales::TfrmARInvoicesFilter>([](sales::TfrmARInvoicesFilter &f) {
        EXPECT_EQ(f.cboCustomer->currentIndex(), -1);
        EXPECT_EQ(f.cboCurrency->currentIndex(), -1);
        // With nothing chosen the key is 0, which stands for "no customer" here.
        EXPECT_EQ(f.SelectedCustomerID(), 0);
        EXPECT_TRUE(f.optPostedNo->isChecked());
        f.btnCancelClick();
    });
    list->mnuFilterClick();
    EXPECT_EQ(shown(*list), "A101 a100");
    EXPECT_EQ(list->windowTitle(), "销售单据〖筛选〗");

    // The outstanding view keeps the currency the filter chose.
    list->mnuOutstanding->trigger();
    // Of customer 13's two invoices A101 owes nothing and drops out, while a100 owes 5.00 and
    // stays.
    EXPECT_EQ(shown(*list), "a100");
    EXPECT_EQ(list->windowTitle(), "销售单据〖未收,筛选〗");

    // Opening from the main menu puts everything back.
    core::resetListFilter(list, u"frmARInvoicesFilter", QStringLiteral("tblARInv"));
    core::setMark(list, "mnuOutstanding", false);
    list->FormShow();
    EXPECT_EQ(shown(*list), "A100 A101 A102 a100 A104");
    EXPECT_EQ(list->windowTitle(), "销售单据");
    // Resetting also puts the posted choice back to "all", unlike reopening the dialog, which kept
    // it.
    EXPECT_TRUE(list->filterDialog()->optPostedAll->isChecked());
}

// Find -----------------------------------------------------------------------------------------

struct FindCase
{
    const char *name;
    bool byNumber; // sorted by number rather than by date
    bool outstanding;
    const char *customerNo;
    const char *invoice;
    const char *lands; // the invoice the list is on afterwards ("" stays on the first row)
    const char *error; // "" none
};

void PrintTo(const FindCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceFind : public InvoiceListTest, public ::testing::WithParamInterface<FindCase>
{
};

// Each case prepares the order and the view, fills in the find dialog and presses OK. A refusal
// must show its message and leave the list on its row; a success must show no message and leave
// the dialog empty for the next search.
TEST_P(InvoiceFind, LandsOrRefusesWithItsText)
{
    const FindCase &c = GetParam();
    addFive();
    sales::TfrmARInvoices *list = open();
    if (c.byNumber)
        list->sortBy(QStringLiteral("mnuSortNumber"));
    if (c.outstanding)
        list->mnuOutstanding->trigger();
    // Read after sorting and filtering, since both can change which row comes first; it is the row
    // a refused search must leave the list on.
    const QString first = current(*list);
    sales::TfrmARInvoicesFind *find = list->findDialog();
    EXPECT_EQ(find->windowTitle(), "销售单据 查询");
    find->editCustomer->setText(QString::fromUtf8(c.customerNo));
    // The customer number is typed text, so its change handler is called here by name before the
    // invoice number is filled in.
    find->editCustomerChange();
    find->editInvoice->setText(QString::fromUtf8(c.invoice));

    testsupport::MessageScript script;
    // guarded runs the command and returns false when it ends in a refusal, whose text then lands
    // in the script as a message.
    const bool ok = ui::guarded([&] { find->btnOKClick(); });
    // Tests the first character, so an empty string means that no error is expected.
    if (*c.error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
        EXPECT_EQ(current(*list), first) << "the list stays where it was";
    } else {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(script.messages().empty());
        EXPECT_EQ(current(*list), *c.lands ? QString::fromUtf8(c.lands) : first);
        EXPECT_TRUE(find->editCustomer->text().isEmpty()) << "closing empties the boxes";
        EXPECT_TRUE(find->editInvoice->text().isEmpty());
        EXPECT_EQ(find->cboCustomer->currentIndex(), -1);
    }
}

// A104 belongs to customer 12, so searching it for C13 is refused with the customer's name in the
// text. A10 is merely the beginning of A100 and finds nothing: the whole number has to match. In
// the outstanding view A101 is not found, with or without its customer, because it owes nothing
// and the search stays within the visible rows. An unknown customer number has its own message,
// and two empty boxes close the dialog without a search or a message.
INSTANTIATE_TEST_SUITE_P(Cases, InvoiceFind,
    ::testing::Values(FindCase { "NumberAndCustomer", false, false, "C13", "a100", "a100", "" },
        FindCase { "NumberOfAnotherCustomer", false, false, "C13", "A104", "",
            "单据 'A104' 未找到对于 '客户C13'" },
        FindCase { "NumberAlone", false, false, "", "A102", "A102", "" },
        FindCase { "NumberIsCaseSensitive", false, false, "", "A10", "", "单据 'A10' 未找到" },
        FindCase { "CustomerAloneLandsOnTheNewest", false, false, "C12", "", "A100", "" },
        FindCase { "CustomerAloneInNumberOrder", true, false, "C13", "", "A101", "" },
        FindCase { "WithinTheFilter", false, true, "", "A101", "", "单据 'A101' 未找到" },
        FindCase { "CustomerWithoutInvoiceInTheFilter", false, true, "C13", "A101", "",
            "单据 'A101' 未找到对于 '客户C13'" },
        FindCase { "CustomerNumberUnknown", false, false, "C99", "", "", "客户编号 'C99' 未找到" },
        FindCase { "NothingGiven", false, false, "", "", "", "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InvoiceListTest, FindCustomerWithoutAnyInvoice)
{
    addCustomer(14, QStringLiteral("C14"));
    addFive();
    sales::TfrmARInvoices *list = open();
    sales::TfrmARInvoicesFind *find = list->findDialog();
    find->cboCustomer->setCurrentIndex(find->cboCustomer->findText(QStringLiteral("客户C14")));
    // Qt does not emit activated when the index is set from code, so the handler for a user's
    // choice is called directly. It copies the customer's number into the edit box.
    find->cboCustomerClick();
    EXPECT_EQ(find->editCustomer->text(), "C14") << "the combo writes the number";
    testsupport::MessageScript script;
    EXPECT_FALSE(ui::guarded([&] { find->btnOKClick(); }));
    EXPECT_EQ(script.lastMessage().text, "单据为找到对于 '客户C14'");
}

// Delete and edit ------------------------------------------------------------------------------

struct DeleteCase
{
    const char *name;
    Invoice invoice;
    // The optional separates "no question expected" from a particular answer.
    std::optional<Button> answer; // to the question; nothing: not asked
    const char *error;
    bool deleted;
};

void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class ARInvoiceListDelete : public InvoiceListTest, public ::testing::WithParamInterface<DeleteCase>
{
};

// The question comes before the rules are checked: even a posted invoice is asked about first, and
// the refusal follows the OK. So the first message is the question and the last one the refusal.
TEST_P(ARInvoiceListDelete, AsksThenRefusesOrTakesTheLinesAlong)
{
    const DeleteCase &c = GetParam();
    addInvoice(c.invoice);
    addInvoice({ 9, 12, "B900", "2005-01-01" }); // another invoice, whose lines stay
    sales::TfrmARInvoices *list = open();
    // Delete works on the list's current row, so the row is chosen first; B900 is in the list as
    // well.
    goTo(*list, QString::fromUtf8(c.invoice.number));
    testsupport::MessageScript script;
    if (c.answer)
        script.answer(*c.answer);
    // The result is checked in the refused cases alone.
    const bool ok = ui::guarded([&] { list->mnuDeleteClick(); });
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().text,
        QStringLiteral("删除单据 '") + QString::fromUtf8(c.invoice.number) + QStringLiteral("'?"));
    EXPECT_EQ(asked.front().buttons, Button::Ok | Button::Cancel);
    if (*c.error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(exists(c.invoice.id), !c.deleted);
    // The invoice and its lines go together or stay together; a refused or cancelled delete must
    // not leave an invoice without lines.
    EXPECT_EQ(lines(c.invoice.id), c.deleted ? 0 : 2);
    EXPECT_EQ(lines(9), 2);
}

// The optional last values of an invoice are owing, posted and timeInvoice in that order, so "0,
// true" is a posted invoice and "0, false, true" one from the time sheet. KeyZero guards against
// code that takes key 0 for a missing record.
INSTANTIATE_TEST_SUITE_P(Rules, ARInvoiceListDelete,
    ::testing::Values(
        DeleteCase { "Unposted", { 5, 12, "A105", "2006-03-05" }, Button::Ok, "", true },
        DeleteCase { "KeyZero", { 0, 12, "A000", "2006-03-05" }, Button::Ok, "", true },
        DeleteCase { "Cancelled", { 5, 12, "A105", "2006-03-05" }, Button::Cancel, "", false },
        DeleteCase { "Posted", { 5, 12, "A105", "2006-03-05", 0, true }, Button::Ok,
            "无法删除单据 'A105'...\r该单据已经过帐", false },
        DeleteCase { "TimeSheet", { 5, 12, "A105", "2006-03-05", 0, false, true }, Button::Ok,
            "无法删除该单据 'A105'...\r单据通过时间表自动创建不能删除", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InvoiceListTest, EditOpensTheInvoiceByKeyAndRefusesATimeSheetInvoice)
{
    addInvoice({ 0, 12, "A100", "2006-03-05" });
    addInvoice({ 1, 12, "A101", "2006-03-04", 0, false, true });
    std::vector<qint64> opened;
    // Stands in for the invoice editor: the opener registered under these two names receives the
    // key, and the test records it. The registration is held in a local so that it lasts through
    // both edit commands.
    core::Registration opener = core::registry().registerDocumentOpener(
        QStringLiteral("销售"), QStringLiteral("单据"), [&](qint64 key) { opened.push_back(key); });
    sales::TfrmARInvoices *list = open();
    testsupport::MessageScript script;

    goTo(*list, QStringLiteral("A100"));
    list->mnuEditClick();
    EXPECT_EQ(opened, std::vector<qint64> { 0 }) << "invoice 0 is a real invoice";

    goTo(*list, QStringLiteral("A101"));
    EXPECT_FALSE(ui::guarded([&] { list->mnuEditClick(); }));
    EXPECT_EQ(
        script.lastMessage().text, "无法编辑单据 'A101'...\r通过时间表自动创建的单据不能编辑");
    // Still one entry, so the time sheet invoice was refused before the opener was reached.
    EXPECT_EQ(opened.size(), 1u);
}

// No module is registered here, so nothing offers the windows these commands lead to. Each command
// must then give exactly one message with the shared text, rather than fail or do nothing.
TEST_F(InvoiceListTest, WindowsNoModuleOffersGetTheNotYetAvailableBox)
{
    // Edit needs a current row, and one that is not from the time sheet, or its own refusal would
    // come up instead of the shared text.
    addInvoice({ 0, 12, "A100", "2006-03-05" });
    sales::TfrmARInvoices *list = open();
    testsupport::MessageScript script;
    const std::vector<std::pair<const char *, std::function<void()>>> commands = {
        { "new", [&] { list->mnuNewClick(); } },
        { "edit", [&] { list->mnuEditClick(); } },
        { "post", [&] { list->mnuPostClick(); } },
        { "print one", [&] { list->mnuPrintInvoiceClick(); } },
        { "print all", [&] { list->mnuPrintAllClick(); } },
        { "customer", [&] { list->mnuCustomerClick(); } },
    };
    for (const auto &[name, run] : commands) {
        // Emptying the log before each command makes the count of 1 below belong to that command
        // alone.
        script.clearLog();
        ui::guarded(run);
        ASSERT_EQ(script.messages().size(), 1u) << name;
        EXPECT_EQ(script.lastMessage().text, core::notAvailableText()) << name;
    }
    // Closing offers no posting no module offers, and asks nothing.
    script.clearLog();
    list->close();
    EXPECT_TRUE(script.asked().empty());
}

// Commands, captions, help -----------------------------------------------------------------------

TEST_F(InvoiceListTest, CommandsCaptionsAndHelp)
{
    sales::TfrmARInvoices *list = open();
    EXPECT_EQ(list->objectName(), "frmARInvoices");
    EXPECT_EQ(list->windowTitle(), "销售单据");
    // Pairs object names with captions. The actions are looked up by object name, so renaming one
    // in the form breaks the lookup here even if its caption stays the same.
    const struct
    {
        const char *name;
        const char *caption;
    } commands[] = {
        { "mnuNew", "新建(&N)" },
        { "mnuEdit", "编辑(&E)" },
        { "mnuDelete", "删除(&D)" },
        { "mnuFind", "查询(&F)..." },
        { "mnuPost", "登帐(&P)..." },
        { "mnuPrint", "打印列表(&P)..." },
        { "mnuPrintInvoice", "打印选择单据(&S)..." },
        { "mnuPrintAll", "打印所有未打印单据(&A)..." },
        { "mnuPrintSetup", "单据打印设置(&I)..." },
        { "mnuExit", "退出(&X)" },
        { "mnuOutstanding", "未付(&O)" },
        { "mnuFilter", "筛选(&F)..." },
        { "mnuSortDate", "日期(&D)" },
        { "mnuSortNumber", "编号(&I)" },
        { "mnuCustomer", "客户(&C)" },
        { "mnuPayments", "收款单(&P)" },
        { "mnuRefresh", "刷新(&R)" },
        { "popDial", "电话" },
        { "popEMail", "E-Mail" },
        { "mnuHelp", "销售单据 帮助(&H)" },
    };
    for (const auto &c : commands) {
        auto *action = list->findChild<QAction *>(QString::fromLatin1(c.name));
        // Stops the test before the pointer is used if no action has that name.
        ASSERT_TRUE(action) << c.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption)) << c.name;
    }
    // The action exists and has its caption, but is hidden from the user.
    EXPECT_FALSE(list->findChild<QAction *>(QStringLiteral("mnuPrintSetup"))->isVisible());
    EXPECT_EQ(list->mnuOutstanding->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(list->mnuRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(list->findChild<QAction *>(QStringLiteral("mnuSortDate"))->isChecked());

    testsupport::MessageScript script;
    script.dialogOf<ui::HelpBox>([](ui::HelpBox &box) {
        EXPECT_EQ(box.windowTitle(), "销售单据 帮助");
        EXPECT_EQ(box.lblHelp->text(),
            "销售单据：在这里您既可以填写您的商品销售单据也可以填写一切您需要的应收帐单据如：维修费"
            "、"
            "服务费等。");
        // Closes the box; without it the help command would go on waiting for the dialog to end.
        box.accept();
    });
    list->mnuHelpClick();
}

TEST_F(InvoiceListTest, ColumnsShowTheCustomerPeriodAgeAndMarks)
{
    // The age counts to the program's date, which may differ from the system's.
    core::setTodayOverride(QDate(2006, 4, 4));
    addInvoice({ 7, 12, "A107", "2006-03-05", 0, true });
    sales::TfrmARInvoices *list = open();
    // Cleared as soon as the list is open, so the override does not reach other tests. The age
    // read below still counts to 4 April, which means it was worked out while the list was being
    // opened.
    core::setTodayOverride({});
    store::Table *t = list->tblARInv;
    EXPECT_EQ(t->fieldByName(QStringLiteral("CustomerNo"))->asString(), "C12");
    EXPECT_EQ(t->fieldByName(QStringLiteral("CustomerName"))->asString(), "客户C12");
    EXPECT_EQ(t->fieldByName(QStringLiteral("Periodppyyyy"))->asString(), "3/2006");
    // From 5 March to 31 March are 26 days, and 4 more to 4 April make 30.
    EXPECT_EQ(t->fieldByName(QStringLiteral("Age"))->asInteger(), 30);
    EXPECT_EQ(t->fieldByName(QStringLiteral("Posted"))->displayText(), "是");
    EXPECT_EQ(t->fieldByName(QStringLiteral("Printed"))->displayText(), "否");
    EXPECT_EQ(t->fieldByName(QStringLiteral("InvoiceDate"))->displayText(), "2006 3月 05");
}

TEST_F(InvoiceListTest, DialAndMailTheCurrentCustomerWhenTheyHaveANumberAndAnAddress)
{
    addInvoice({ 0, 12, "A100", "2006-03-05" });
    addInvoice({ 1, 13, "A101", "2006-03-04" });
    std::vector<QString> dialled;
    std::vector<QUrl> mailed;
    // setDialer and setUrlOpener swap hooks that outlive the test and return the former ones. The
    // replacements write into local vectors by reference, so the former hooks have to be put back
    // before those vectors go out of scope.
    ui::Dialer previousDialer = ui::setDialer(
        [&](const QString &name, const QString &phone) { dialled.push_back(name + "|" + phone); });
    ui::UrlOpener previousOpener = ui::setUrlOpener([&](const QUrl &url) {
        mailed.push_back(url);
        return true;
    });
    sales::TfrmARInvoices *list = open();
    auto *dial = list->findChild<QAction *>(QStringLiteral("popDial"));
    auto *mail = list->findChild<QAction *>(QStringLiteral("popEMail"));

    goTo(*list, QStringLiteral("A100"));
    // Customer 12 was seeded with neither a telephone nor an address. The commands follow the
    // current row: moving to A101 enables both without reopening the list.
    EXPECT_FALSE(dial->isEnabled());
    EXPECT_FALSE(mail->isEnabled());
    goTo(*list, QStringLiteral("A101"));
    EXPECT_TRUE(dial->isEnabled());
    EXPECT_TRUE(mail->isEnabled());
    dial->trigger();
    mail->trigger();
    EXPECT_EQ(dialled, std::vector<QString> { "客户C13|010-1234" });
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_EQ(mailed.front().toString(), "mailto:c13@example.com");
    ui::setDialer(previousDialer);
    ui::setUrlOpener(previousOpener);
}

TEST_F(InvoiceListTest, TheCommandIsEnabledByTheModuleAndOpensTheListReset)
{
    addFive();
    // The module gets its database through a function instead of a fixed pointer, and asks for it
    // when needed.
    core::ModuleContext context([this] { return db(); });
    // Checked before and after registering, which shows that the registration is what makes the
    // window available.
    EXPECT_FALSE(core::isWindowAvailable(u"frmARInvoices"));
    sales::registerModule(context);
    EXPECT_TRUE(core::isWindowAvailable(u"frmARInvoices"));
    auto *list = dynamic_cast<sales::TfrmARInvoices *>(core::findOrCreateWindow(u"frmARInvoices"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->context(), &context);
    // The context is a local variable, so its registrations are taken back before it is destroyed.
    context.withdrawRegistrations();
}

// Receipts window --------------------------------------------------------------------------------

TEST_F(InvoiceListTest, ReceiptsWindowFollowsTheListsRowAndClosesWithIt)
{
    addInvoice({ 0, 12, "A100", "2006-03-05" });
    addInvoice({ 1, 13, "A101", "2006-03-04" });
    addInvoice({ 2, 13, "A102", "2006-03-03" });
    // Amounts are in ten-thousandths: 1500000 is a cheque of 150.00, 900000 one of 90.00.
    db()->exec(QStringLiteral("INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, PaymentDate, "
                              "ChequeAmount) VALUES (0, 'R0', 12, '2006-04-01', 1500000), "
                              "(1, 'R1', 13, '2006-04-02', 900000)"));
    // Cheque R0 is split over two invoices, 100.00 on A100 and 50.00 on A101, which also gets the
    // 90.00 of R1. On A101 the Seq values run against the dates, R0 having 2 and R1 having 1, yet
    // R0 is expected first, so the window does not sort by Seq.
    db()->exec(QStringLiteral("INSERT INTO ARInvPmt (ARInvoiceID, PaymentID, Seq, PaymentAmount) "
                              "VALUES (0, 0, 1, 1000000), (1, 0, 2, 500000), (1, 1, 1, 900000)"));
    sales::TfrmARInvoices *list = open();
    // Gives each receipt as cheque number, date, amount used for this invoice and full cheque
    // amount, so a split cheque shows two different sums. The walk leaves the receipts table at
    // its end.
    auto rows = [](sales::TfrmARInvoicePayments &w) {
        QStringList out;
        store::Table *t = w.tblARInvPmt;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("ChequeNo"))->asString() + " "
                    + t->fieldByName(QStringLiteral("PaymentDate"))->displayText() + " "
                    + t->fieldByName(QStringLiteral("PaymentAmount"))->asMoney().toString() + " "
                    + t->fieldByName(QStringLiteral("ChequeAmount"))->asMoney().toString();
        return out.join(QStringLiteral(", "));
    };

    goTo(*list, QStringLiteral("A100"));
    list->mnuPaymentsClick();
    auto *payments = ui::formRegistry().find<sales::TfrmARInvoicePayments>(
        QStringLiteral("frmARInvoicePayments"));
    ASSERT_TRUE(payments);
    EXPECT_EQ(payments->windowTitle(), "收款结帐A100");
    EXPECT_EQ(rows(*payments), "R0 2006 4月 01 100.00 150.00");

    // Moving in the list is enough: caption and rows of the open receipts window change without
    // another menu command.
    goTo(*list, QStringLiteral("A101"));
    EXPECT_EQ(payments->windowTitle(), "收款结帐A101");
    EXPECT_EQ(rows(*payments), "R0 2006 4月 01 50.00 150.00, R1 2006 4月 02 90.00 90.00");
    goTo(*list, QStringLiteral("A102"));
    EXPECT_EQ(payments->windowTitle(), "收款结帐A102");
    // An invoice without receipts empties the window instead of leaving the previous invoice's
    // rows in it.
    EXPECT_EQ(rows(*payments), "");

    list->mnuPaymentsClick();
    EXPECT_EQ(ui::formRegistry().find<sales::TfrmARInvoicePayments>(
                  QStringLiteral("frmARInvoicePayments")),
        payments)
        << "one window, made once";
    // A QPointer turns null when its object is destroyed, so it can still be tested after the
    // close, when the plain pointer would dangle.
    QPointer<sales::TfrmARInvoicePayments> watched = payments;
    list->close();
    settle();
    EXPECT_FALSE(watched) << "closed and freed with the list";
}

// Printed list -----------------------------------------------------------------------------------

struct ReportCase
{
    const char *name;
    bool outstanding;
    // Used just as zero or more than zero: any positive number seeds the five invoices of addFive.
    int invoices;
    const char *title;
    const char *amountSum; // "" no summary
    const char *owingSum;
};

void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceReport : public InvoiceListTest, public ::testing::WithParamInterface<ReportCase>
{
};

// Builds the report from a view filled in by hand, without a list window, to check the title, the
// print date and the sums by themselves.
TEST_P(InvoiceReport, TitleRowsAndSummary)
{
    const ReportCase &c = GetParam();
    if (c.invoices > 0)
        addFive();
    sales::InvoiceListView view;
    view.outstanding = c.outstanding;
    if (c.outstanding) {
        // The flag and the text describe the same view and have to be set together, as the list
        // itself would hand them over.
        view.filterText = QStringLiteral("Owing <> 0");
        view.filtered = true;
    }
    sales::TrptARInvoices report(db(), view, QDate(2006, 3, 31));
    const report::PreparedReport &pages = report.prepare();
    // Holds for the empty list too, which still prints a page with its title.
    ASSERT_GE(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, QString::fromUtf8(c.title));
    EXPECT_TRUE(
        page.hasText(QStringLiteral("打印日期")) || page.textList().join("").contains("打印日期"));
    const report::TextItem *summary = page.itemNamed(QStringLiteral("lblSummary"));
    // With no invoices the summary is left out altogether, not printed with zeros.
    if (!*c.amountSum) {
        EXPECT_FALSE(summary);
        return;
    }
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->text, "合计报表:");
    EXPECT_EQ(
        page.itemNamed(QStringLiteral("sumInvoiceAmount"))->text, QString::fromUtf8(c.amountSum));
    EXPECT_EQ(page.itemNamed(QStringLiteral("sumOwing"))->text, QString::fromUtf8(c.owingSum));
}

// Five invoices of 10.00 plus the 5.00 and 7.00 still owing make 62.00. The outstanding view keeps
// the two that owe, 15.00 and 17.00, hence 32.00. The owing sum is 12.00 in both, since the other
// three add nothing to it.
INSTANTIATE_TEST_SUITE_P(Views, InvoiceReport,
    ::testing::Values(ReportCase { "All", false, 5, "销售单据", "62.00", "12.00" },
        ReportCase { "Outstanding", true, 5, "销售单据〖未收〗", "32.00", "12.00" },
        ReportCase { "Empty", false, 0, "销售单据", "", "" }),
    [](const auto &info) { return std::string(info.param.name); });

// A currency choice is missing from the filter text, so a report that took over that text alone
// would print all five invoices. The test goes through the list's own way of making its report to
// see that the currency comes along.
TEST_F(InvoiceListTest, ThePrintedListFollowsTheListsCurrencyFilter)
{
    addFive();
    sales::TfrmARInvoices *list = open();
    testsupport::MessageScript script;
    script.dialogOf<sales::TfrmARInvoicesFilter>([](sales::TfrmARInvoicesFilter &f) {
        f.cboCurrency->setCurrentIndex(f.cboCurrency->findText(QStringLiteral("美元")));
        f.btnOKClick();
    });
    list->mnuFilterClick();
    // The report is kept in a local because the prepared pages are used by reference below.
    std::unique_ptr<report::Report> printed = list->family().report(*list);
    const report::PreparedReport &pages = printed->prepare();
    QStringList numbers;
    // Collects the printed items named InvoiceNo in page order, one for each row; two rows fit on
    // the first page.
    for (const report::TextItem &item : pages.page(0).texts) {
        if (item.name == "InvoiceNo")
            numbers << item.text;
    }
    EXPECT_EQ(numbers.join(' '), "A101 a100");
}

} // namespace
