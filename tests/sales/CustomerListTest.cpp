// The customer list: the filter's choices as filter text and caption, the printed query by order
// and filter, the find in a filtered list, the delete guard, the type tree's branch and the jumps
// to the customer's documents.
#include "SalesFixture.h"
#include "core/FilterDialogBase.h"
#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "report/Page.h"
#include "sales/CustomersFilterForm.h"
#include "sales/CustomersFindForm.h"
#include "sales/CustomersForm.h"
#include "sales/CustomersReport.h"
#include "sales/SalesModule.h"
#include "store/Query.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbTree.h"
#include "ui/Desktop.h"
#include "ui/Dialog.h"
#include "ui/FormRegistry.h"
#include "ui/TypeTreeModel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

using ui::Button;

// Salesmen 1 and 2, currencies 1 (home) and 2, types 0 (a leaf) and 1 with 2 below it.
//   1001 甲 salesman 1, type 0, currency 1            (a balance and two contacts)
//   1002 乙 salesman 2, type 1, currency 2, suspended
//   1003 丙 salesman 1, type 2, currency 1
//   1004 丁 no salesman, no type, currency 1
class CustomerListTest : public salestest::SalesFixture
{
protected:
    // Rows go in first and the list is built last. A test that changes what the list should show
    // afterwards either builds a new list or refreshes tblCustomer.
    void SetUp() override
    {
        db()->exec(QStringLiteral("INSERT INTO Salesman (SalesmanID, LastName, FirstName) "
                                  "VALUES (1, '王', 'Wang'), (2, '李', NULL)"));
        db()->exec(QStringLiteral(
            "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
            "ARGLAccountID, ARDiscGLAccountID) VALUES (1, '人民币', 1, 1, 1, 1), "
            "(2, '美元', 1, 1, 1, 1)"));
        // Type 0 is a real key, so the tests can tell "type 0" from "no type" (NULL). Type 1 is
        // added before type 2, which names it as parent.
        addCustomerType(0, QStringLiteral("零售"));
        addCustomerType(1, QStringLiteral("华北"));
        addCustomerType(2, QStringLiteral("北京"), 1);
        const struct
        {
            // The key is the number less 1001, so customer 1001 has key 0. Tests that locate,
            // delete or jump from customer 0 thereby also prove that a zero key is not taken for a
            // missing one.
            qint64 id;
            const char *no;
            const char *name;
            // A default QVariant binds as NULL; that is how 1004 gets neither salesman nor type.
            QVariant salesman, type;
            int currency;
            bool suspended;
        } customers[] = {
            { 0, "1001", "甲", 1, 0, 1, false },
            { 1, "1002", "乙", 2, 1, 2, true },
            { 2, "1003", "丙", 1, 2, 1, false },
            { 3, "1004", "丁", {}, {}, 1, false },
        };
        for (const auto &c : customers)
            db()->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, "
                                      "SalesmanID, CustomerTypeID, CurrencyID, Suspended) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                { c.id, QString::fromUtf8(c.no), QString::fromUtf8(c.name), c.salesman, c.type,
                    c.currency, c.suspended ? 1 : 0 });
        // The amount is in Money's raw units. Only customer 0 has a balance row, so the other
        // customers have none to show, and deleting customer 0 must empty the table.
        db()->exec(QStringLiteral("INSERT INTO CBalance (CustomerID, Balance) VALUES (0, 12345)"));
        db()->exec(QStringLiteral("INSERT INTO CContact (CustomerID, ContactID, LastName) "
                                  "VALUES (0, 1, '张'), (0, 2, '赵')"));
        list = std::make_unique<sales::TfrmCustomers>(db());
    }
    void TearDown() override
    {
        // The window works on the fixture's database, so it goes before the base class tears down.
        // After a test has released the list, this reset does nothing.
        list.reset();
        salestest::SalesFixture::TearDown();
    }

    // Tests call this several times in a row, choosing in one call and clicking OK in the next, so
    // they rely on the list handing back the same dialog with its choices kept.
    sales::TfrmCustomersFilter &filter()
    {
        return *dynamic_cast<sales::TfrmCustomersFilter *>(list->filterDialog());
    }
    // The numbers the list shows, in its order.
    QStringList shown() const
    {
        QStringList numbers;
        // Walks the list's own table, so its filter and index decide what comes out. The walk
        // leaves the table at its end; a test that needs a current customer has to locate one
        // afterwards.
        store::Table &t = *list->tblCustomer;
        for (t.first(); !t.eof(); t.next())
            numbers << t.fieldByName(QStringLiteral("CustomerNo"))->asString();
        return numbers;
    }

    std::unique_ptr<sales::TfrmCustomers> list;
};

TEST_F(CustomerListTest, OpensByNameWithBalanceAndNewestReturnOwing)
{
    // Two returns for one customer: the older owes 10000 raw and the newer 70000. The expected
    // 70000 therefore rules out both the first row and the sum of 80000.
    db()->exec(QStringLiteral(
        "INSERT INTO UnARInv (UnARInvoiceID, CustomerID, InvoiceNo, InvoiceDate, Owing) VALUES "
        "(1, 0, 'R1', '2024-01-05', 10000), (2, 0, 'R2', '2024-03-01', 70000)"));
    // The list from SetUp was built before these rows existed, so a new one takes its place.
    list = std::make_unique<sales::TfrmCustomers>(db());
    EXPECT_EQ(list->windowTitle(), "客户");
    EXPECT_TRUE(list->findChild<QAction *>(QStringLiteral("mnuSortName"))->isChecked());
    ASSERT_TRUE(list->locateKey(0));
    EXPECT_EQ(list->tblCustomer->fieldByName(QStringLiteral("Balance"))->asMoney(),
        Money::fromRaw(12345));
    EXPECT_EQ(
        list->tblCustomer->fieldByName(QStringLiteral("Owing"))->asMoney(), Money::fromRaw(70000));
    // Without a balance row the field is null, not zero.
    ASSERT_TRUE(list->locateKey(2));
    EXPECT_TRUE(list->tblCustomer->fieldByName(QStringLiteral("Balance"))->isNull());
    // The list opened by name, so the number order below can only come from this call.
    list->sortBy(QStringLiteral("mnuSortNumber"));
    EXPECT_EQ(shown(), (QStringList { "1001", "1002", "1003", "1004" }));
}

// One set of choices in the dialog and what the list must make of it. A null variant leaves that
// box without a choice, while 0 is a choice.
struct FilterCase
{
    const char *name;
    QVariant salesman, type, currency;
    const char *suspended; // "yes", "no", "all"
    const char *text;
    const char *caption;
    QStringList shown; // in number order
};

// GoogleTest finds this overload through the type's namespace and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the window fixture with the parameter interface, so each case starts with fresh rows and a
// new list.
class CustomerFilter : public CustomerListTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(CustomerFilter, ChoicesGiveTheTextTheCaptionAndTheRows)
{
    const FilterCase &c = GetParam();
    // The expected rows are written in number order, so the list must leave its opening order by
    // name first.
    list->sortBy(QStringLiteral("mnuSortNumber"));
    sales::TfrmCustomersFilter &dialog = filter();
    // The indexes follow the dialog's choices: 0 salesman, 1 type, 2 currency. The conditions in
    // the filter text come in the same order.
    dialog.choose(0, c.salesman);
    dialog.choose(1, c.type);
    dialog.choose(2, c.currency);
    // Any word other than "yes" or "no" selects the All button, which adds no condition.
    const QString suspended = QString::fromUtf8(c.suspended);
    (suspended == "yes"         ? dialog.optSuspendedYes
            : suspended == "no" ? dialog.optSuspendedNo
                                : dialog.optSuspendedAll)
        ->setChecked(true);
    // Until OK is clicked the choices stay in the dialog; the click carries them to the list.
    dialog.btnOK->click();
    EXPECT_EQ(list->filterText(), QString::fromUtf8(c.text));
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    // The mark must be set exactly when the expected text is not empty.
    EXPECT_EQ(list->mnuFilter->isChecked(), *c.text != 0);
    EXPECT_EQ(shown(), c.shown);
}

// Each choice adds one bracketed condition, joined by AND, with the suspended state after the
// salesman. For salesman 2 and suspended only 1002 is left. The case names become test names, so
// they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Choices, CustomerFilter,
    ::testing::Values(FilterCase { "NothingAll", {}, {}, {}, "all", "", "客户",
                          { "1001", "1002", "1003", "1004" } },
        FilterCase { "OnlyNotSuspended", {}, {}, {}, "no", "(Suspended = false)", "客户〖筛选〗",
            { "1001", "1003", "1004" } },
        FilterCase { "SalesmanAndSuspended", 2, {}, {}, "yes",
            "(SalesmanID = 2) AND (Suspended = true)", "客户〖筛选〗", { "1002" } },
        // Type 0 is a choice, and a customer without a type is not of type 0; the dialog's type
        // takes that type alone, not the ones below it.
        FilterCase { "TypeZero", {}, 0, {}, "all",
            "(CustomerTypeID <> null AND CustomerTypeID = 0)", "客户〖筛选〗", { "1001" } },
        FilterCase { "TypeWithoutItsBranch", {}, 1, {}, "all", "(CustomerTypeID = 1)",
            "客户〖筛选〗", { "1002" } },
        FilterCase { "AllThreeInTheirOrder", 1, 2, 1, "all",
            "(SalesmanID = 1) AND (CustomerTypeID = 2) AND (CurrencyID = 1)", "客户〖筛选〗",
            { "1003" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CustomerListTest, FilterResetClearsWithoutTouchingTheList)
{
    sales::TfrmCustomersFilter &dialog = filter();
    dialog.choose(0, 1);
    dialog.optSuspendedNo->setChecked(true);
    dialog.btnOK->click();
    // Reset empties the dialog only. The filter applied by the OK before it stays on the list,
    // text and mark alike, until another OK replaces it.
    dialog.btnResetClick();
    // No choice reads as nullopt, which keeps it apart from a salesman with key 0.
    EXPECT_EQ(dialog.SelectedSalesmanID(), std::nullopt);
    EXPECT_TRUE(dialog.optSuspendedAll->isChecked());
    EXPECT_EQ(list->filterText(), "(SalesmanID = 1) AND (Suspended = false)");
    EXPECT_TRUE(list->mnuFilter->isChecked());
}

struct PrintCase
{
    const char *name;
    // Filled by position: by name, filtered, salesman, type, currency, suspended. The second flag
    // decides whether the remaining members count at all.
    sales::CustomerReportCriteria criteria;
    const char *first;
    const char *second;
};

void PrintTo(const PrintCase &c, std::ostream *os)
{
    *os << c.name;
}

// The query text is built from the criteria alone, so these cases need no database and no window.
class CustomerPrintSql : public ::testing::TestWithParam<PrintCase>
{
};

TEST_P(CustomerPrintSql, LinesFollowOrderAndFilter)
{
    const PrintCase &c = GetParam();
    // The SQL is a list of two lines, the selection and the order, and both are compared whole.
    EXPECT_EQ(sales::customerReportSql(c.criteria),
        (QStringList { QString::fromUtf8(c.first), QString::fromUtf8(c.second) }));
}

// In the first case salesman 4 is given but the filtered flag is off, so no WHERE appears. With
// the flag on, the clause opens with (1 = 1), and each choice follows as a further AND. Type 0
// still gives a condition, because only an empty optional is skipped.
INSTANTIATE_TEST_SUITE_P(Criteria, CustomerPrintSql,
    ::testing::Values(PrintCase { "ByNumberUnfiltered", { false, false, 4, {}, {}, {} },
                          "SELECT * FROM Customer", "ORDER BY CustomerNo" },
        PrintCase { "ByNameWithASalesman", { true, true, 4, {}, {}, {} },
            "SELECT * FROM Customer WHERE (1 = 1) AND (SalesmanID = 4)", "ORDER BY CustomerName" },
        PrintCase { "EveryChoiceTypeZero", { false, true, 3, 0, 2, false },
            "SELECT * FROM Customer WHERE (1 = 1) AND (SalesmanID = 3) AND (CustomerTypeID = 0) "
            "AND (CurrencyID = 2) AND (Suspended = false)",
            "ORDER BY CustomerNo" },
        PrintCase { "FilteredWithNothingChosen", { true, true, {}, {}, {}, true },
            "SELECT * FROM Customer WHERE (1 = 1) AND (Suspended = true)",
            "ORDER BY CustomerName" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CustomerListTest, PrintFollowsTheFilterDialogNotTheTree)
{
    // Salesman 1 has 1001 and 1003, so the report must hold two customers.
    filter().choose(0, 1);
    filter().btnOK->click();
    // The tree's branch 1 covers 1002 and 1003. If it reached the report along with the salesman,
    // only 1003 would be left and the count below would be 1.
    list->showTypeBranch(1);
    std::unique_ptr<report::Report> printed = list->family().report(*list);
    auto *customers = dynamic_cast<sales::TrptCustomers *>(printed.get());
    ASSERT_TRUE(customers);
    // The order by name comes from the list, which opened in that order and was not sorted again.
    EXPECT_EQ(customers->qryCustomer->sql(),
        (QStringList { "SELECT * FROM Customer WHERE (1 = 1) AND (SalesmanID = 1)",
            "ORDER BY CustomerName" }));
    EXPECT_EQ(customers->qryCustomer->recordCount(), 2);
    printed->prepare();
    EXPECT_GE(printed->pages()->pageCount(), 1);
}

TEST_F(CustomerListTest, PrintedNotesTakeAsManyLinesAsTheyNeed)
{
    db()->exec(QStringLiteral("UPDATE Customer SET Notes = ? WHERE CustomerID = 0"),
        { QStringLiteral("第一行\n第二行\n第三行") });
    // By number and unfiltered, so 1001 with its notes prints directly above 1002, and 1002 above
    // 1003. The distances measured below depend on that sequence.
    sales::TrptCustomers printed(db(), { false, false, {}, {}, {}, {} });
    printed.prepare();
    const report::Page &page = printed.pages()->page(0);
    // Gives the top edge of the first item on the page whose text matches exactly. A missing text
    // marks the test as failed and returns 0, so the lambda still has a value for the arithmetic.
    auto top = [&](const QString &text) {
        for (const report::TextItem &t : page.texts) {
            if (t.text == text)
                return t.rect.top();
        }
        ADD_FAILURE() << text.toStdString() << " not printed";
        return 0.0;
    };
    // Neither 1002 nor 1003 has notes, so the distance between them is the height of a plain
    // customer. The one from 1001 to 1002 must exceed two and a half of these.
    const qreal line = top(QStringLiteral("1003")) - top(QStringLiteral("1002"));
    EXPECT_GT(line, 0);
    EXPECT_GT(top(QStringLiteral("1002")) - top(QStringLiteral("1001")), 2.5 * line)
        << "the notes of 1001 take three lines";
}

TEST_F(CustomerListTest, FindInAFilteredList)
{
    // Leaves 1001 and 1003 in the list. In name order 丙 comes before 甲, so customer 2 is the first
    // row.
    filter().choose(0, 1);
    filter().btnOK->click();
    auto *find = dynamic_cast<sales::TfrmCustomersFind *>(list->findDialog());
    ASSERT_TRUE(find);
    const struct
    {
        const char *typed;
        // There are two refusals. A number that exists but is filtered out is reported by the
        // customer's name; one that no customer has is reported by the number itself.
        const char *refusal; // empty: found
        // The cases build on each other: a refused find leaves the current customer alone, so the
        // first two stay at 2, and only the last one moves to 0.
        qint64 at;
    } cases[] = {
        { "1002", "'乙' 未找到", 2 }, // salesman 2's customer: hidden by the filter
        { "9999", "客户编号 '9999' 未找到", 2 },
        { "1003", "", 2 },
        { "1001", "", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // A script for each case, so lastMessage() and the empty check see this case's messages
        // only.
        testsupport::MessageScript script;
        find->editCustomer->setText(QString::fromUtf8(c.typed));
        find->editCustomerChange();
        find->btnOK->click();
        if (*c.refusal)
            EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.refusal));
        else
            EXPECT_TRUE(script.messages().empty());
        EXPECT_EQ(list->currentCustomer(), c.at);
        // Closing the dialog empties both boxes, so the next case starts clean whether or not the
        // find succeeded.
        find->done(QDialog::Rejected);
        EXPECT_TRUE(find->editCustomer->text().isEmpty());
        EXPECT_EQ(find->cboCustomer->currentIndex(), -1);
    }
}

TEST_F(CustomerListTest, LeavingTheNumberBoxChecksIt)
{
    auto *find = dynamic_cast<sales::TfrmCustomersFind *>(list->findDialog());
    ASSERT_TRUE(find);
    // The number is checked on leaving the box only while the dialog is open, so it has to be
    // shown before the signals below mean anything.
    find->show();
    testsupport::MessageScript script;
    find->editCustomer->setText(QStringLiteral("1003"));
    // Emitted by hand in place of the focus change or Enter key that would normally raise it.
    emit find->editCustomer->editingFinished();
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(find->cboCustomer->currentText(), "丙");
    // "10" begins every number in the list, yet it is refused: the box wants the whole number, not
    // a prefix.
    find->editCustomer->setText(QStringLiteral("10"));
    emit find->editCustomer->editingFinished();
    EXPECT_EQ(script.lastMessage().text, "客户编号 '10' 未找到");
    EXPECT_EQ(find->cboCustomer->currentIndex(), -1);
    // The refused text is left selected, so the next typing replaces it.
    EXPECT_EQ(find->editCustomer->selectedText(), "10");
    // Closing the dialog checks nothing more and empties it.
    find->done(QDialog::Rejected);
    emit find->editCustomer->editingFinished();
    // Still the one message from "10"; the signal sent after closing added none.
    EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(find->editCustomer->text().isEmpty());
}

TEST_F(CustomerListTest, ChoosingANameWritesItsNumber)
{
    auto *find = dynamic_cast<sales::TfrmCustomersFind *>(list->findDialog());
    ASSERT_TRUE(find);
    find->show();
    // Setting the index from code does not emit QComboBox's activated signal, which marks a choice
    // by the user, so the click handler is called directly afterwards.
    find->cboCustomer->setCurrentIndex(find->cboCustomer->findText(QStringLiteral("丁")));
    find->cboCustomerClick();
    EXPECT_EQ(find->editCustomer->text(), "1004");
    find->btnOK->click();
    // Customer 3 has neither salesman nor type; the find reaches it all the same.
    EXPECT_EQ(list->currentCustomer(), 3);
}

struct GuardCase
{
    // Serves as the test's name, so it need not be a table: "JobBeforeInvoice" covers two.
    const char *table;
    const char *insert;
    const char *reason;
};

void PrintTo(const GuardCase &c, std::ostream *os)
{
    *os << c.table;
}

class CustomerDeleteGuard : public CustomerListTest, public ::testing::WithParamInterface<GuardCase>
{
};

TEST_P(CustomerDeleteGuard, ARowNamingTheCustomerRefusesAndNothingGoes)
{
    // One case inserts into two tables, so the text is run as a script and not as a single
    // statement.
    db()->execScript(QString::fromUtf8(GetParam().insert));
    ASSERT_TRUE(list->locateKey(0));
    testsupport::MessageScript script;
    // Only the question needs an answer. The refusal follows as the second message, which is why
    // two are expected after a single scripted Ok.
    script.answer(Button::Ok);
    list->mnuDelete->trigger();
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages().front().text, "删除 '1001: 甲'?");
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("不能删除 '1001: 甲'...\r") + QString::fromUtf8(GetParam().reason));
    // The refusal must come before anything is removed. A delete that had already taken the
    // balance or contacts would show in these counts of 1, 1 and 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Customer WHERE CustomerID = 0")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM CBalance WHERE CustomerID = 0")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM CContact WHERE CustomerID = 0")), 2);
}

// All rows name customer 0, so a zero key must count as a reference. With both a job and an
// invoice present the job's message wins, which fixes the order of the checks. The four document
// tables share one message.
INSTANTIATE_TEST_SUITE_P(Referencing, CustomerDeleteGuard,
    ::testing::Values(
        GuardCase { "Job", "INSERT INTO Job (JobID, CustomerID) VALUES (1, 0)", "任务已存在" },
        GuardCase { "JobBeforeInvoice",
            "INSERT INTO ARInv (ARInvoiceID, CustomerID) VALUES (1, 0); "
            "INSERT INTO Job (JobID, CustomerID) VALUES (1, 0)",
            "任务已存在" },
        GuardCase { "ARInv", "INSERT INTO ARInv (ARInvoiceID, CustomerID) VALUES (1, 0)",
            "该客户的单据已经存在!" },
        GuardCase { "CARInv", "INSERT INTO CARInv (ARInvoiceID, CustomerID) VALUES (1, 0)",
            "该客户的单据已经存在!" },
        GuardCase { "ARPmt", "INSERT INTO ARPmt (PaymentID, CustomerID) VALUES (1, 0)",
            "该客户的单据已经存在!" },
        GuardCase { "UnARInv", "INSERT INTO UnARInv (UnARInvoiceID, CustomerID) VALUES (1, 0)",
            "该客户的单据已经存在!" }),
    [](const auto &info) { return std::string(info.param.table); });

TEST_F(CustomerListTest, PlainDeleteTakesBalanceAndContactsAlong)
{
    ASSERT_TRUE(list->locateKey(0));
    {
        // The block ends the first script before the second is created, so the cancelled question
        // is not counted among the later messages.
        testsupport::MessageScript script;
        script.answer(Button::Cancel);
        list->mnuDelete->trigger();
    }
    EXPECT_EQ(rowCount(QStringLiteral("Customer")), 4);
    testsupport::MessageScript script;
    script.answer(Button::Ok);
    list->mnuDelete->trigger();
    // Just the question: a delete that nothing stands against reports nothing more.
    EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(rowCount(QStringLiteral("Customer")), 3);
    // Only customer 0 had rows in these two tables, so both must end empty.
    EXPECT_EQ(rowCount(QStringLiteral("CBalance")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("CContact")), 0);
    // The list's own table has to show the loss without a refresh by the test.
    EXPECT_EQ(list->tblCustomer->recordCount(), 3);
}

TEST_F(CustomerListTest, TreeClickShowsTheBranchAndKeepsTheMark)
{
    list->sortBy(QStringLiteral("mnuSortNumber"));
    // Type 1 takes 1002 directly and 1003 through type 2 below it. The dialog's choice of type 1,
    // by contrast, gives 1002 alone.
    list->showTypeBranch(1);
    EXPECT_EQ(shown(), (QStringList { "1002", "1003" }));
    // A second click replaces the first branch instead of narrowing it; the two together would
    // leave no rows.
    list->showTypeBranch(0);
    EXPECT_EQ(shown(), (QStringList { "1001" }));
    // The branch restricts the rows but is not the dialog's filter, so neither the mark nor the
    // caption may change.
    EXPECT_FALSE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->windowTitle(), "客户");
    // The tree shows every type, the branch below 华北 included.
    EXPECT_EQ(list->DBTreeView1->treeModel()->rowCount(), 2);
}

TEST_F(CustomerListTest, ClosingFreesTheListAndKeepsItsDialogs)
{
    filter().choose(0, 2);
    QPointer<ui::Dialog> dialog = list->filterDialog();
    // The window deletes itself when closed, so the unique_ptr must give it up first; otherwise
    // TearDown would delete it a second time.
    QPointer<sales::TfrmCustomers> closing = list.release();
    closing->show();
    closing->close();
    settle();
    EXPECT_TRUE(closing.isNull());
    // The dialog outlives its list and keeps the choice, even though OK was never clicked.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dynamic_cast<sales::TfrmCustomersFilter &>(*dialog).SelectedSalesmanID(), 2);
}

// The invoice list of these tests: the kit's list over ARInv with a filter dialog choosing the
// customer, and the outstanding view.
core::DocumentListFamily invoiceList()
{
    core::DocumentListFamily f;
    f.formName = QStringLiteral("frmARInvoices");
    f.caption = QStringLiteral("销售单据");
    f.table = QStringLiteral("ARInv");
    f.tableName = QStringLiteral("tblARInv");
    f.keyField = QStringLiteral("ARInvoiceID");
    f.index = QStringLiteral("InvoiceDateInvoiceNoDESC");
    f.outstanding = true;
    f.outstandingMark = QStringLiteral("未收");
    // With the outstanding mark set, this condition is joined to the dialog's filter by AND.
    f.outstandingFilter = QStringLiteral("Owing <> 0");
    f.post = false;
    // The same name appears in the criteria below and must be spelled alike in both places.
    f.filterDialogName = QStringLiteral("frmARInvoicesFilter");
    f.makeFilterDialog = [](core::DocumentListWindow &l) -> ui::Dialog * {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmARInvoicesFilter");
        // The only choice, so the customer is index 0 for chosenKey().
        c.choices = { { QStringLiteral("cboCustomer"), QStringLiteral("客户:"),
            QStringLiteral("CustomerID"),
            QStringLiteral("SELECT CustomerID, CustomerName FROM Customer"), {}, {} } };
        return new core::FilterDialogBase(c, l.database(), &l);
    };
    return f;
}

TEST_F(CustomerListTest, InvoicesAndReceiptsJumpsFilterTheirListsByTheCustomer)
{
    core::ModuleContext context([this] { return db(); });
    std::vector<QString> rights;
    // Grants every right but notes which one was asked for, so the test can check the order of the
    // requests at its end.
    context.setCheckSecurity([&](const QString &right, const QString &) {
        rights.push_back(right);
        return true;
    });
    sales::registerModule(context);
    list->setContext(&context);
    // The jump finds its target by this name, so the window has to be registered before
    // mnuInvoices is triggered.
    context.registerWindow(QStringLiteral("frmARInvoices"),
        [this] { return new core::DocumentListWindow(invoiceList(), db()); });
    // Customer 2 has one settled and one open invoice, customer 0 one open one. That gives 2 rows
    // for the first jump and 1 for the second.
    db()->exec(QStringLiteral("INSERT INTO ARInv (ARInvoiceID, CustomerID, Owing) VALUES "
                              "(1, 2, 0), (2, 2, 50000), (3, 0, 50000)"));
    ASSERT_TRUE(list->locateKey(2));
    list->mnuInvoices->trigger();
    auto *invoices = dynamic_cast<core::DocumentListWindow *>(core::findWindow(u"frmARInvoices"));
    ASSERT_TRUE(invoices);
    EXPECT_EQ(invoices->filterText(), "(CustomerID = 2)");
    EXPECT_EQ(invoices->table()->recordCount(), 2);
    EXPECT_TRUE(invoices->mnuFilter->isChecked());
    // The jump goes through the list's filter dialog, so the dialog must show the customer as
    // chosen, in agreement with the filter.
    auto *chosen = dynamic_cast<core::FilterDialogBase *>(invoices->filterDialog());
    EXPECT_EQ(chosen->chosenKey(0), QVariant(qint64(2)));

    // The invoice list is still open and is used again, as the same pointer shows. Its outstanding
    // mark survives the jump, and the new customer replaces the old one in the filter.
    invoices->mnuOutstanding->setChecked(true);
    ASSERT_TRUE(list->locateKey(0));
    list->mnuInvoices->trigger();
    EXPECT_EQ(invoices->filterText(), "(CustomerID = 0) AND (Owing <> 0)");
    EXPECT_EQ(invoices->table()->recordCount(), 1);

    // The receipts of the customer, in the receipt list the module registered.
    list->mnuPayments->trigger();
    auto *receipts = dynamic_cast<core::DocumentListWindow *>(core::findWindow(u"frmARPayments"));
    ASSERT_TRUE(receipts);
    EXPECT_EQ(receipts->filterText(), "(CustomerID = 0)");
    EXPECT_TRUE(receipts->mnuFilter->isChecked());
    // One request for each jump, made for the target list's right, also when that list is already
    // open.
    EXPECT_EQ(rights, (std::vector<QString> { "ARInvoices", "ARInvoices", "ARPayments" }));
    EXPECT_TRUE(core::isWindowAvailable(u"frmCustomers"));
    EXPECT_TRUE(core::isWindowAvailable(u"frmSalesmen"));
}

} // namespace

namespace {

TEST_F(CustomerListTest, TelephoneAndMailFollowTheCurrentCustomer)
{
    db()->exec(QStringLiteral(
        "UPDATE Customer SET Phone = '010-1234', EMail = 'jia@example.com' WHERE CustomerID = 0"));
    // The update went straight to the database, so the list has to read its rows again before it
    // can offer the phone and mail.
    list->tblCustomer->refresh();
    std::vector<QString> dialled;
    std::vector<QUrl> mailed;
    // The dialer and the URL opener are replaced for the whole program, so the previous ones are
    // kept and put back at the end; other tests would otherwise call lambdas whose captured
    // vectors are gone.
    ui::Dialer previousDialer = ui::setDialer(
        [&](const QString &name, const QString &phone) { dialled.push_back(name + "|" + phone); });
    ui::UrlOpener previousOpener = ui::setUrlOpener([&](const QUrl &url) {
        mailed.push_back(url);
        return true;
    });
    auto *dial = list->findChild<QAction *>(QStringLiteral("popDial"));
    auto *mail = list->findChild<QAction *>(QStringLiteral("popEMail"));
    ASSERT_TRUE(dial && mail);
    EXPECT_TRUE(list->PopupMenu1->actions().contains(dial));

    // Customer 3 has neither phone nor mail. Moving the current record is enough to switch both
    // actions, without opening the menu.
    ASSERT_TRUE(list->locateKey(3));
    EXPECT_FALSE(dial->isEnabled());
    EXPECT_FALSE(mail->isEnabled());
    ASSERT_TRUE(list->locateKey(0));
    EXPECT_TRUE(dial->isEnabled());
    EXPECT_TRUE(mail->isEnabled());
    dial->trigger();
    mail->trigger();
    EXPECT_EQ(dialled, std::vector<QString> { "甲|010-1234" });
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_EQ(mailed.front().toString(), "mailto:jia@example.com");
    ui::setDialer(previousDialer);
    ui::setUrlOpener(previousOpener);
}

} // namespace
