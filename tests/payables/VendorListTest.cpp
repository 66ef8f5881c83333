// The vendor list: the filter's choices against rows, caption and printed query; the find; the
// delete guard; the type tree's branch; the jump to the vendor's invoices.
#include "PayablesFixture.h"

#include "core/FilterDialogBase.h"
#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "core/WindowCommands.h"
#include "payables/PayablesModule.h"
#include "payables/Vendor.h"
#include "payables/VendorsFilterForm.h"
#include "payables/VendorsFindForm.h"
#include "payables/VendorsForm.h"
#include "payables/VendorsReport.h"
#include "report/Page.h"
#include "store/Error.h"
#include "store/Query.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbTree.h"
#include "ui/FormRegistry.h"
#include "ui/TypeTreeModel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::Button;

// Currencies 1 and 2, types 0 (a leaf) and 1 with 2 below it.
//   1001 甲 currency 1, type 0                 (a balance and two contacts)
//   1002 乙 currency 2, type 1, suspended
//   1003 丙 currency 1, type 2
//   1004 丁 currency 2, no type
class VendorListTest : public payablestest::PayablesFixture
{
protected:
    // Types and currencies go in before the vendors that refer to them, and the window is built
    // last, over rows that already exist. Keys run from 0 while numbers run from 1001, so key 0 is
    // number 1001 and key 3 is 1004. Key 0 is a real vendor here, not a mark for none.
    void SetUp() override
    {
        addCurrencies();
        addVendorType(0, QStringLiteral("零件"));
        addVendorType(1, QStringLiteral("服务"));
        addVendorType(2, QStringLiteral("运输"), 1);
        addVendor(0, QStringLiteral("1001"), QStringLiteral("甲"), 1, false, 0);
        addVendor(1, QStringLiteral("1002"), QStringLiteral("乙"), 2, true, 1);
        addVendor(2, QStringLiteral("1003"), QStringLiteral("丙"), 1, false, 2);
        addVendor(3, QStringLiteral("1004"), QStringLiteral("丁"), 2, false);
        db()->exec(QStringLiteral("INSERT INTO VBalance (VendorID, Balance) VALUES (0, 12345)"));
        db()->exec(QStringLiteral("INSERT INTO VContact (VendorID, ContactID, LastName) "
                                  "VALUES (0, 1, '张'), (0, 2, '赵')"));
        list = std::make_unique<payables::TfrmVendors>(db());
    }
    // The window was built on the fixture's database, so it has to go before the base class tears
    // down. After a test that has released the pointer, the reset does nothing.
    void TearDown() override
    {
        list.reset();
        payablestest::PayablesFixture::TearDown();
    }

    // FindInAFilteredList calls this once to choose and again to press OK, so it relies on the
    // list handing back the same dialog both times.
    payables::TfrmVendorsFilter &filter()
    {
        return *dynamic_cast<payables::TfrmVendorsFilter *>(list->filterDialog());
    }
    // The numbers the list shows, in its order.
    QStringList shown() const
    {
        // Walking the rows moves the list's own cursor and leaves it at the end, although the
        // method is const. A test that needs a current vendor must locate it after calling this.
        QStringList numbers;
        store::Table &t = *list->tblVendor;
        for (t.first(); !t.eof(); t.next())
            numbers << t.fieldByName(QStringLiteral("VendorNo"))->asString();
        return numbers;
    }

    std::unique_ptr<payables::TfrmVendors> list;
};

TEST_F(VendorListTest, OpensByNameWithTheBalanceAndTheHiddenFilterEntry)
{
    EXPECT_EQ(list->windowTitle(), "供应商");
    EXPECT_TRUE(list->findChild<QAction *>(QStringLiteral("mnuSortName"))->isChecked());
    EXPECT_EQ(
        list->findChild<QAction *>(QStringLiteral("mnuSortNumber"))->text(), "供应商编号(&V)");
    EXPECT_FALSE(list->mnuFilter->isVisible());
    // The balance is read from the current row, so the test stops here if key 0 can't be found.
    // The amount was inserted into VBalance, yet it is read as a field of the vendor table, and
    // 12345 is the raw amount rather than whole units.
    ASSERT_TRUE(list->locateKey(0));
    EXPECT_EQ(
        list->tblVendor->fieldByName(QStringLiteral("Balance"))->asMoney(), Money::fromRaw(12345));
}

// One set of choices in the filter dialog, with everything that must follow from it on the screen
// and in print.
struct FilterCase
{
    const char *name;
    const char *suspended; // "yes", "no", "all"
    qint64 currency; // 0: none
    bool byNumber;
    const char *caption;
    // Listed by number. Cases sorted by name are compared after sorting, so there only the set of
    // rows counts.
    QStringList shown;
    const char *printed; // the query's first line
};

// GoogleTest finds this by the argument's type and prints the case name in place of the raw bytes
// of the struct.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class VendorFilter : public VendorListTest, public ::testing::WithParamInterface<FilterCase>
{
};

// Each case runs from the dialog to the window and then to the report made from that window. With
// "no" and currency 2, 1002 drops out as suspended and 1001 and 1003 by currency, which leaves
// 1004 in the rows and a count of 1 in the printed query.
TEST_P(VendorFilter, ChoicesGiveRowsCaptionAndPrintedQuery)
{
    const FilterCase &c = GetParam();
    // The sort is set before the filter, so a by-number case also needs the order to survive the
    // OK click: the report's second line must still be ORDER BY VendorNo.
    if (c.byNumber)
        list->sortBy(QStringLiteral("mnuSortNumber"));
    payables::TfrmVendorsFilter &dialog = filter();
    // A currency of 0 is passed as an invalid QVariant, meaning no choice, because 0 as a value
    // would be a key to look for.
    dialog.choose(0, c.currency ? QVariant(c.currency) : QVariant());
    const QString suspended = QString::fromUtf8(c.suspended);
    (suspended == "yes"         ? dialog.optSuspendedYes
            : suspended == "no" ? dialog.optSuspendedNo
                                : dialog.optSuspendedAll)
        ->setChecked(true);
    dialog.btnOK->click();
    // The choices are conditions of the query, never filter text.
    EXPECT_EQ(list->filterText(), "");
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    // The menu entry must be ticked exactly when the caption carries the filter mark, so the
    // expected state is derived from the caption instead of a field of its own.
    EXPECT_EQ(list->mnuFilter->isChecked(), QString::fromUtf8(c.caption) != "供应商");
    QStringList rows = shown();
    // By-number rows are left as they were read, so for them the comparison checks the order as
    // well as the contents.
    if (!c.byNumber)
        rows.sort(); // the name order of these names is not the number order
    QStringList expected = c.shown;
    expected.sort();
    EXPECT_EQ(rows, expected);
    // The report is made from the open window, which is how it learns the choices and the sort.
    // The unique_ptr keeps ownership and the cast below only borrows the pointer.
    std::unique_ptr<report::Report> printed = list->family().report(*list);
    auto *vendors = dynamic_cast<payables::TrptVendors *>(printed.get());
    ASSERT_TRUE(vendors);
    EXPECT_EQ(vendors->qryVendor->sql(),
        (QStringList { QString::fromUtf8(c.printed),
            c.byNumber ? "ORDER BY VendorNo" : "ORDER BY VendorName" }));
    // The count shows that the printed query really runs and agrees with the screen. For
    // SuspendedInCurrency1ByNumber it is 0, since the one suspended vendor, 1002, is in currency
    // 2.
    EXPECT_EQ(vendors->qryVendor->recordCount(), c.shown.size());
}

// With no choice made the query has no WHERE at all. Otherwise it starts from (1 = 1), and each
// choice adds its own AND, suspension before currency. The lambda turns the case name into the
// test's suffix, so names must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(Choices, VendorFilter,
    ::testing::Values(FilterCase { "AllByName", "all", 0, false, "供应商",
                          { "1001", "1002", "1003", "1004" }, "SELECT * FROM Vendor" },
        FilterCase { "AllInCurrency2ByNumber", "all", 2, true, "供应商〖筛选〗", { "1002", "1004" },
            "SELECT * FROM Vendor WHERE (1 = 1) AND (CurrencyID = 2)" },
        FilterCase { "NotSuspendedByNumber", "no", 0, true, "供应商〖筛选〗",
            { "1001", "1003", "1004" },
            "SELECT * FROM Vendor WHERE (1 = 1) AND (Suspended = false)" },
        FilterCase { "NotSuspendedInCurrency2ByName", "no", 2, false, "供应商〖筛选〗", { "1004" },
            "SELECT * FROM Vendor WHERE (1 = 1) AND (Suspended = false) AND (CurrencyID = 2)" },
        FilterCase { "SuspendedByName", "yes", 0, false, "供应商〖筛选〗", { "1002" },
            "SELECT * FROM Vendor WHERE (1 = 1) AND (Suspended = true)" },
        FilterCase { "SuspendedInCurrency1ByNumber", "yes", 1, true, "供应商〖筛选〗", {},
            "SELECT * FROM Vendor WHERE (1 = 1) AND (Suspended = true) AND (CurrencyID = 1)" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VendorListTest, PrintedListShowsTheVendors)
{
    // The report is built directly here, without the list window, and its pages can be read once
    // prepare() has run. Pages are counted from 0.
    payables::TrptVendors printed(db(), {});
    printed.prepare();
    const report::Page &page = printed.pages()->page(0);
    QStringList texts;
    for (const report::TextItem &t : page.texts)
        texts << t.text;
    for (const char *expected : { "供应商", "供应商编号", "名称", "电话", "备注", "1003", "丁" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(VendorListTest, FindInAFilteredList)
{
    // Currency 1 leaves 1001 and 1003 in the list, so the find below meets a vendor that exists
    // but is hidden as well as one that doesn't exist, and each has its own message.
    filter().choose(0, qint64(1));
    filter().btnOK->click();
    auto *find = dynamic_cast<payables::TfrmVendorsFind *>(list->findDialog());
    ASSERT_TRUE(find);
    EXPECT_EQ(find->windowTitle(), "查询供应商");
    const struct
    {
        const char *typed;
        const char *refusal; // empty: found
        // The key the list must stand on afterwards. The order of the cases matters: the two
        // refusals must stay on key 0, then 1003 moves to key 2, so the last case proves a real
        // move back to 0 and not just a cursor that never left.
        qint64 at;
    } cases[] = {
        { "1002", "'乙' 未找到", 0 }, // currency 2: hidden by the filter
        { "9999", "供应商编号 '9999' 未找到", 0 },
        { "1003", "", 2 },
        { "1001", "", 0 },
    };
    ASSERT_TRUE(list->locateKey(0));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        testsupport::MessageScript script;
        find->editVendor->setText(QString::fromUtf8(c.typed));
        // The change handler is called directly, so the case doesn't depend on which signal of the
        // edit box triggers it.
        find->editVendorChange();
        find->btnOK->click();
        if (*c.refusal)
            EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.refusal));
        else
            EXPECT_TRUE(script.messages().empty());
        EXPECT_EQ(list->currentVendor(), c.at);
        // Closes the dialog whatever the OK click did with it, because a refused find may leave it
        // open and the next case reuses the same dialog.
        find->done(QDialog::Rejected);
    }
}

// One row that refers to vendor 0, and whether it must stop the vendor's deletion.
struct GuardCase
{
    const char *name;
    const char *insert;
    bool refused;
};

void PrintTo(const GuardCase &c, std::ostream *os)
{
    *os << c.name;
}

class VendorDeleteGuard : public VendorListTest, public ::testing::WithParamInterface<GuardCase>
{
};

// The delete asks first and checks for documents after the OK, so a refusal shows two messages and
// a permitted delete only the question. The tables are then counted to see that the vendor, its
// balance and its contacts stay or go together.
TEST_P(VendorDeleteGuard, ReferencingRowsDecide)
{
    const GuardCase &c = GetParam();
    db()->execScript(QString::fromUtf8(c.insert));
    ASSERT_TRUE(list->locateKey(0));
    testsupport::MessageScript script;
    script.answer(Button::Ok);
    list->mnuDelete->trigger();
    EXPECT_EQ(script.messages().front().text, "Delete '1001: 甲'?");
    // The number of vendor rows that must remain, used as a factor for the rest: a refusal keeps 1
    // vendor, 1 balance and 2 * 1 contacts, and a delete leaves 0 of each.
    const int left = c.refused ? 1 : 0;
    if (c.refused) {
        // An assertion and not an expectation, since with a single message the last one would be
        // the question itself.
        ASSERT_EQ(script.messages().size(), 2u);
        EXPECT_EQ(script.lastMessage().text, "无法删除 '1001: 甲'...\r该供应商单据已经存在");
    } else {
        EXPECT_EQ(script.messages().size(), 1u);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Vendor WHERE VendorID = 0")), left);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM VBalance WHERE VendorID = 0")), left);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM VContact WHERE VendorID = 0")), 2 * left);
}

// An invoice blocks the delete whether posted or not, and so does a cheque alone. Purchase
// receipts and returns that name the vendor don't block it.
INSTANTIATE_TEST_SUITE_P(Referencing, VendorDeleteGuard,
    ::testing::Values(
        GuardCase { "PostedInvoice",
            "INSERT INTO APInv (APInvoiceID, VendorID, Posted) VALUES (0, 0, 1)", true },
        GuardCase { "UnpostedInvoice",
            "INSERT INTO APInv (APInvoiceID, VendorID, Posted) VALUES (0, 0, 0)", true },
        GuardCase { "ChequeOnly", "INSERT INTO APCheq (ChequeID, VendorID) VALUES (1, 0)", true },
        GuardCase { "PurchaseReceiptOnly",
            "INSERT INTO IReceipt (ReceiptID, VendorID) VALUES (1, 0)", false },
        GuardCase { "PurchaseReturnOnly",
            "INSERT INTO UnIReceipt (UnReceiptID, VendorID) VALUES (1, 0)", false },
        GuardCase { "Nothing", "", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VendorListTest, AFailureInTheMiddleOfADeleteLeavesEverything)
{
    // The contacts go before the vendor row; a failure there must take nothing with it.
    db()->exec(QStringLiteral("CREATE TRIGGER StopVendorDelete BEFORE DELETE ON Vendor "
                              "BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
    // deleteVendor is called without the window, so no question is asked. The trigger aborts the
    // removal of the vendor row, and the counts below are those of SetUp, so work done before the
    // failure must be undone too.
    EXPECT_THROW(payables::deleteVendor(*db(), 0), store::Error);
    EXPECT_EQ(rowCount(QStringLiteral("Vendor")), 4);
    EXPECT_EQ(rowCount(QStringLiteral("VBalance")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("VContact")), 2);
}

TEST_F(VendorListTest, TreeClickShowsTheBranchAndThePickerShowsAllAgain)
{
    list->sortBy(QStringLiteral("mnuSortNumber"));
    // A branch takes in the types below it: type 1 brings 1002 and, through type 2, 1003.
    list->showTypeBranch(1);
    EXPECT_EQ(shown(), (QStringList { "1002", "1003" }));
    // Type 0 is a real type and must not be mixed up with none, so 1004, which has no type, stays
    // out.
    list->showTypeBranch(0);
    EXPECT_EQ(shown(), (QStringList { "1001" }));
    // Showing a branch doesn't count as filtering, so neither the menu entry nor the caption may
    // change.
    EXPECT_FALSE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->windowTitle(), "供应商");
    // Only top-level types are counted here: 0 and 1, with 2 sitting under 1.
    EXPECT_EQ(list->DBTreeView1->treeModel()->rowCount(), 2);

    // A document's vendor button opens the list unfiltered, on its vendor.
    core::ModuleContext context([this] { return db(); });
    // The fixture gives up ownership, so list is null from here on and the test goes on through
    // shownList. The registered factory hands out this same window, which still shows the branch
    // of type 0.
    payables::TfrmVendors *shownList = list.release();
    context.registerWindow(QStringLiteral("frmVendors"), [shownList] { return shownList; });
    core::ListAtRecord picker;
    picker.right = QStringLiteral("Vendors");
    picker.description = QStringLiteral("供应商");
    picker.formName = QStringLiteral("frmVendors");
    picker.dataset = QStringLiteral("tblVendor");
    picker.keyField = QStringLiteral("VendorID");
    picker.filterDialog = QStringLiteral("frmVendorsFilter");
    // Key 3 is 1004, which the branch on show leaves out. It can be reached only if the list goes
    // back to all 4 vendors first.
    ASSERT_EQ(core::OpenAndLocate(context, picker, qint64(3)), shownList);
    EXPECT_EQ(shownList->tblVendor->recordCount(), 4);
    EXPECT_EQ(shownList->currentVendor(), 3);
}

// The invoice list of these tests: the kit's list over APInv with a filter dialog choosing the
// vendor, and the outstanding view.
core::DocumentListFamily invoiceList()
{
    core::DocumentListFamily f;
    f.formName = QStringLiteral("frmAPInvoices");
    f.caption = QStringLiteral("应付票据");
    f.table = QStringLiteral("APInv");
    f.tableName = QStringLiteral("tblAPInv");
    f.keyField = QStringLiteral("APInvoiceID");
    f.index = QStringLiteral("InvoiceDateInvoiceNoDESC");
    f.outstanding = true;
    f.outstandingMark = QStringLiteral("未付");
    // Joined with AND to the vendor's condition while the outstanding view is on.
    f.outstandingFilter = QStringLiteral("Owing <> 0");
    f.post = false;
    f.filterDialogName = QStringLiteral("frmAPInvoicesFilter");
    // The dialog is built on the list's own database and gets the list as its last argument. Its
    // one choice names the field VendorID, which is where the text (VendorID = 2) in the test
    // below comes from.
    f.makeFilterDialog = [](core::DocumentListWindow &l) -> ui::Dialog * {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmAPInvoicesFilter");
        c.choices = { { QStringLiteral("cboVendor"), QStringLiteral("供应商:"),
            QStringLiteral("VendorID"), QStringLiteral("SELECT VendorID, VendorName FROM Vendor"),
            {}, {} } };
        return new core::FilterDialogBase(c, l.database(), &l);
    };
    return f;
}

TEST_F(VendorListTest, InvoicesJumpFollowsTheOutstandingViewAndChequesAreNotYetThere)
{
    core::ModuleContext context([this] { return db(); });
    std::vector<QString> rights;
    // Grants every right and records the names in the order they are asked for, so the test can
    // check which one the jump needs.
    context.setCheckSecurity([&](const QString &right, const QString &) {
        rights.push_back(right);
        return true;
    });
    payables::registerModule(context);
    list->setContext(&context);
    // Registers the stand-alone list only if no invoice window is known under that name yet.
    if (!core::isWindowAvailable(u"frmAPInvoices"))
        context.registerWindow(QStringLiteral("frmAPInvoices"),
            [this] { return new core::DocumentListWindow(invoiceList(), db()); });
    // Vendor 2 has one settled invoice and one still owing, and vendor 0 has one owing. The plain
    // jump must therefore show 2 rows and the outstanding view 1.
    db()->exec(QStringLiteral("INSERT INTO APInv (APInvoiceID, VendorID, Owing) VALUES "
                              "(0, 2, 0), (1, 2, 50000), (2, 0, 50000)"));
    ASSERT_TRUE(list->locateKey(2));
    list->mnuInvoices->trigger();
    auto *invoices = dynamic_cast<core::DocumentListWindow *>(core::findWindow(u"frmAPInvoices"));
    ASSERT_TRUE(invoices);
    EXPECT_EQ(invoices->filterText(), "(VendorID = 2)");
    EXPECT_EQ(invoices->table()->recordCount(), 2);

    invoices->mnuOutstanding->setChecked(true);
    // The jump is made again to build the filter with the outstanding condition. The checks go on
    // using the earlier pointer, so the window that is already open has to be reused.
    list->mnuInvoices->trigger();
    EXPECT_EQ(invoices->filterText(), "(VendorID = 2) AND (Owing <> 0)");
    EXPECT_EQ(invoices->table()->recordCount(), 1);

    // The message is expected only while no cheque window is registered. Once there is one, this
    // part is passed over.
    if (!core::isWindowAvailable(u"frmAPCheques")) {
        testsupport::MessageScript script;
        list->mnuCheques->trigger();
        EXPECT_EQ(script.lastMessage().text, core::notAvailableText());
    }
    EXPECT_EQ(rights.front(), "APInvoices");
    EXPECT_TRUE(core::isWindowAvailable(u"frmVendors"));
    EXPECT_TRUE(core::isWindowAvailable(u"frmVendor"));
    EXPECT_TRUE(core::isWindowAvailable(u"frmVendorTypesTree"));
}

} // namespace
