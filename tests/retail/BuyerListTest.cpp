// The buyer list: the customer list on the buyer tables. Its delete guard over every table of the
// schema that names a buyer, the filter and find in the buyer's words, the printed list's query,
// the jumps to the buyer's retail invoices and receipts and their rights, and the buyer type tree.
#include "RetailFixture.h"

#include "core/FilterDialogBase.h"
#include "core/ModuleContext.h"
#include "core/PartyReferences.h"
#include "core/WindowCommands.h"
#include "report/Page.h"
#include "retail/Buyer.h"
#include "retail/BuyerTypesTreeForm.h"
#include "retail/BuyersForm.h"
#include "retail/RetailModule.h"
#include "sales/PartyWindows.h"
#include "store/Error.h"
#include "store/Query.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbTree.h"
#include "ui/Dialog.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/TypeTreeModel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::Button;

// Types 0 (a leaf) and 1 with 2 below it; currencies 1 and 2.
//   1001 甲 type 0, currency 1   (a balance and two contacts)
//   1002 乙 type 1, currency 2
//   1003 丙 type 2, currency 1
class BuyerListTest : public retailtest::RetailFixture
{
protected:
    // Only buyer 0 is given a name of its own. The others keep the fixture's name made from the
    // number, such as 顾客1002 on the printed page.
    void SetUp() override
    {
        addMasters();
        addBuyerType(0, QStringLiteral("散客"));
        addBuyerType(1, QStringLiteral("华北"));
        addBuyerType(2, QStringLiteral("北京"), 1);
        addBuyer(0, QStringLiteral("1001"), 0);
        addBuyer(1, QStringLiteral("1002"), 1);
        addBuyer(2, QStringLiteral("1003"), 2);
        db()->exec(QStringLiteral("UPDATE Buyer SET BuyerName = '甲' WHERE BuyerID = 0"));
        db()->exec(QStringLiteral("UPDATE Buyer SET CurrencyID = 2 WHERE BuyerID = 1"));
        // The balance is written in raw money units, and the column test reads the same 12345 back
        // with raw().
        db()->exec(QStringLiteral("INSERT INTO BBalance (BuyerID, Balance) VALUES (0, 12345)"));
        db()->exec(QStringLiteral("INSERT INTO BContact (BuyerID, ContactID, LastName) "
                                  "VALUES (0, 1, '张'), (0, 2, '赵')"));
        // The list is built last, over rows that are already complete.
        list = std::make_unique<retail::TfrmBuyers>(db());
    }
    // The list works on the fixture's database, so it is destroyed before the base class tears
    // down.
    void TearDown() override
    {
        list.reset();
        retailtest::RetailFixture::TearDown();
    }

    // Reads the numbers through the list's own table, so the result follows its current filter and
    // order. The walk leaves the table past its last row; a test that needs a current buyer has to
    // locate it again.
    QStringList shown() const
    {
        QStringList numbers;
        store::Table &t = *list->tblCustomer;
        for (t.first(); !t.eof(); t.next())
            numbers << t.fieldByName(QStringLiteral("BuyerNo"))->asString();
        return numbers;
    }

    // A row of `table` naming buyer `key`, its key and required columns filled with 1.
    void insertReference(const QString &table, qint64 key)
    {
        const store::TableDef &def = store::Schema::company().tableOrThrow(table);
        // May be null for a table without a primary index, which the test in the loop allows for.
        const store::IndexDef *primary = def.primaryIndex();
        QStringList columns { QStringLiteral("BuyerID") };
        QVariantList values { key };
        for (const store::FieldDef &f : def.fields) {
            // BuyerID already heads the column list and must not appear twice. Other columns are
            // left out unless they are required or belong to the primary key, since the insert
            // could fail without those.
            if (f.name.compare(QStringLiteral("BuyerID"), Qt::CaseInsensitive) == 0
                || (!f.required && !(primary && primary->fields.contains(f.name))))
                continue;
            columns << f.name;
            // One value for each kind of column: text gets "1", a date gets a valid ISO day,
            // anything else the number 1. Repeating them is harmless while a table holds one such
            // row at a time.
            values << (f.type == store::FieldType::Text ? QVariant(QStringLiteral("1"))
                    : f.type == store::FieldType::Date  ? QVariant(QStringLiteral("2026-01-01"))
                                                        : QVariant(1));
        }
        // One placeholder per column, so that three columns give "?,?,?". The names go into the
        // statement text, the values are bound.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db()->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(u','), marks.join(u',')),
            values);
    }

    // The buyer, its balance row and both contacts. Counting all three catches a delete that
    // removed the dependent rows before it was refused or failed.
    void expectBuyerZeroWhole()
    {
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Buyer WHERE BuyerID = 0")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM BBalance WHERE BuyerID = 0")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM BContact WHERE BuyerID = 0")), 2);
    }

    std::unique_ptr<retail::TfrmBuyers> list;
};

TEST_F(BuyerListTest, ColumnsCaptionsAndTheHelpEntryThatDoesNothing)
{
    EXPECT_EQ(list->objectName(), QStringLiteral("frmBuyers"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("顾客"));
    QStringList captions;
    for (const ui::GridColumn &c : list->family().columns)
        captions << c.title;
    EXPECT_EQ(captions, (QStringList { "客户编号", "客户名称", "联系人", "电话", "应收款" }));
    // The part after the semicolon is the pattern for negative amounts, which are shown in
    // parentheses.
    EXPECT_EQ(list->family().columns.back().displayFormat, "#,###,##0.00#;(#,###,##0.00#)");
    list->sortBy(QStringLiteral("mnuSortNumber"));
    // The balance below is read from the current row, so buyer 0 has to be located first.
    ASSERT_TRUE(list->locateKey(0));
    EXPECT_EQ(list->tblCustomer->fieldByName(QStringLiteral("Balance"))->asMoney().raw(), 12345);
    QAction *help = list->mnuHelp;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("顾客 帮助(&H)"));
    // The script records whatever message comes up, so its empty list proves that the help entry
    // showed none.
    testsupport::MessageScript script;
    help->trigger();
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(ui::formRegistry().find(u"frmBuyersHelp"), nullptr);
}

// Every table of the schema with a BuyerID column besides the buyer's own keeps the buyer, with
// the retail invoices' text: cash tickets and receipts post through an inner join on Buyer.
TEST_F(BuyerListTest, EveryTableNamingTheBuyerRefusesTheDeleteAndNothingGoes)
{
    const QStringList tables = core::referencingTables(retail::buyerReferences());
    // Without this an empty list would let the loop below pass having checked nothing.
    ASSERT_FALSE(tables.isEmpty());
    EXPECT_EQ(tables.front(), QStringLiteral("ARInvPOS"));
    for (const char *expected : { "ARInvPOSPAY", "ARPmtPOS", "JV" })
        EXPECT_TRUE(tables.contains(QLatin1String(expected), Qt::CaseInsensitive)) << expected;
    for (const QString &table : tables) {
        // Names the table in the output when a check inside the round fails.
        SCOPED_TRACE(table.toStdString());
        insertReference(table, 0);
        ASSERT_TRUE(list->locateKey(0));
        testsupport::MessageScript script;
        // Ok confirms the delete, so what stops it is the guard and not the answer.
        script.answer(Button::Ok);
        list->mnuDelete->trigger();
        // Exactly the question and the refusal. ASSERT, because the lines below read the first and
        // the last message.
        ASSERT_EQ(script.messages().size(), 2u);
        EXPECT_EQ(script.messages().front().text, "删除 '1001: 甲'?");
        EXPECT_EQ(script.lastMessage().text, "不能删除 '1001: 甲'...\r该顾客的单据已经存在!");
        expectBuyerZeroWhole();
        // Emptied again so that the next round has one referencing table alone. Otherwise a table
        // the guard overlooks would hide behind the one before it.
        db()->exec(QStringLiteral("DELETE FROM %1").arg(table));
    }
}

// The counterpart of the refusals: the question is the only message, and the dependent rows go
// together with the buyer.
TEST_F(BuyerListTest, ABuyerWithNoDocumentGoesWithItsBalanceAndContacts)
{
    ASSERT_TRUE(list->locateKey(0));
    testsupport::MessageScript script;
    script.answer(Button::Ok);
    list->mnuDelete->trigger();
    EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(rowCount(QStringLiteral("Buyer")), 2);
    // The balance and both contacts in the fixture belong to buyer 0, so the two tables end up
    // empty.
    EXPECT_EQ(rowCount(QStringLiteral("BBalance")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("BContact")), 0);
}

TEST_F(BuyerListTest, AFailureInTheMiddleOfTheDeleteLeavesEverything)
{
    // CREATE TRIGGER with RAISE is SQLite's own syntax, so a server database cannot run this test.
    SKIP_ON_SERVER("the failure is a SQLite trigger");
    // RAISE(ABORT) undoes just the statement it stops. Anything deleted before the contacts comes
    // back only if the whole transaction is rolled back, and that is what is tested.
    db()->exec(QStringLiteral("CREATE TRIGGER stopContacts BEFORE DELETE ON BContact "
                              "BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
    // Called directly and not through the menu, so the exception reaches the test instead of
    // ending in a message box.
    EXPECT_THROW(
        core::deletePartyUnlessReferenced(*db(), retail::buyerReferences(), 0), store::Error);
    expectBuyerZeroWhole();
    // A depth of zero shows that the failed delete closed its transaction; one left open would
    // swallow the changes that follow.
    EXPECT_EQ(db()->transactionDepth(), 0);
}

TEST_F(BuyerListTest, FilterFindAndThePrintedList)
{
    // The list returns its dialogs by a base type, and the cast proves that it made the buyer's
    // one.
    auto *filter = dynamic_cast<retail::TfrmBuyersFilter *>(list->filterDialog());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->objectName(), QStringLiteral("frmBuyersFilter"));
    EXPECT_EQ(filter->windowTitle(), QStringLiteral("顾客 筛选"));
    ASSERT_NE(filter->findChild<QComboBox *>(QStringLiteral("cboBuyerType")), nullptr);
    filter->choose(1, 1);
    filter->btnOK->click();
    EXPECT_EQ(list->filterText(), "(BuyerTypeID = 1)");
    EXPECT_EQ(list->windowTitle(), "顾客〖筛选〗");
    // The filter takes the chosen type alone. Buyer 1003 has type 2, below type 1, and stays out,
    // unlike in the tree click that shows the whole branch.
    EXPECT_EQ(shown(), (QStringList { "1002" }));
    EXPECT_EQ(filter->SelectedBuyerTypeID(), 1);

    // The printed list follows the order and the dialog's type, under the customer title.
    list->sortBy(QStringLiteral("mnuSortNumber"));
    // The report takes its order and type from the list at the moment it is built, so the sort has
    // to be set before this call.
    std::unique_ptr<report::Report> rpt = list->family().report(*list);
    auto *printed = dynamic_cast<retail::TrptBuyers *>(rpt.get());
    ASSERT_NE(printed, nullptr);
    // The query is two lines, selection and order. The (1 = 1) in front lets a condition be
    // appended with AND whether or not one is chosen.
    EXPECT_EQ(printed->qryCustomer->sql(),
        (QStringList {
            "SELECT * FROM Buyer WHERE (1 = 1) AND (BuyerTypeID = 1)", "ORDER BY BuyerNo" }));
    // The pages exist once prepare() has run, so the texts are looked up after it.
    rpt->prepare();
    EXPECT_TRUE(rpt->pages()->page(0).hasText(QStringLiteral("客户")));
    EXPECT_TRUE(rpt->pages()->page(0).hasText(QStringLiteral("顾客1002")));
    EXPECT_EQ(rpt->title, QStringLiteral("客户"));
    list->sortBy(QStringLiteral("mnuSortName"));
    // A change of order needs a new report. The assignment destroys the old one, and with it the
    // object that printed points to, so printed must not be used from here on.
    rpt = list->family().report(*list);
    EXPECT_EQ(dynamic_cast<retail::TrptBuyers &>(*rpt).qryCustomer->sql().back(),
        QStringLiteral("ORDER BY BuyerName"));

    // Find: a number not found, then a name the list holds.
    auto *find = dynamic_cast<retail::TfrmBuyersFind *>(list->findDialog());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), QStringLiteral("查询顾客"));
    find->show();
    EXPECT_EQ(find->editCustomer->objectName(), QStringLiteral("editBuyer"));
    EXPECT_EQ(find->cboCustomer->objectName(), QStringLiteral("cboBuyer"));
    testsupport::MessageScript script;
    // An unknown number brings a message with the typed text and no jump.
    find->editCustomer->setText(QStringLiteral("9999"));
    find->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, "顾客编号 '9999' 未找到");
    find->editCustomer->setText(QStringLiteral("1002"));
    // The change handler is called by hand after the text is set, before OK is pressed.
    find->editCustomerChange();
    find->btnOK->click();
    // 1002 belongs to the buyer with key 1, which the filter on type 1 still lets through.
    EXPECT_EQ(list->currentCustomer(), 1);
}

// The retail invoice list of these tests: the kit's list over ARInvPOS with a buyer choice and
// the outstanding view.
core::DocumentListFamily retailInvoiceList()
{
    // The outstanding filter is a bare condition. The list puts it in parentheses and joins it to
    // the buyer's, as in "(BuyerID = 2) AND (Owing <> 0)".
    core::DocumentListFamily f;
    f.formName = QStringLiteral("frmARInvoicesPOS");
    f.caption = QStringLiteral("零售单据");
    f.table = QStringLiteral("ARInvPOS");
    f.tableName = QStringLiteral("tblARInvPOS");
    f.keyField = QStringLiteral("ARInvoicePOSID");
    f.index = QStringLiteral("InvoiceDateInvoiceNoDESC");
    f.outstanding = true;
    f.outstandingMark = QStringLiteral("未收");
    f.outstandingFilter = QStringLiteral("Owing <> 0");
    f.post = false;
    return f;
}

TEST_F(BuyerListTest, JumpsToTheBuyersInvoicesAndReceiptsUnderTheRetailRights)
{
    core::ModuleContext context([this] { return db(); });
    // Collects the rights in the order they are asked for, so the test can tell which right a jump
    // used and how often.
    std::vector<QString> asked;
    // A user with the retail receipts' right but not the distribution one.
    context.setCheckSecurity([&](const QString &right, const QString &) {
        asked.push_back(right);
        // Everything is granted except the distribution receipts. If the jump to the retail
        // receipts asked for that right, it would be refused and no window would be found.
        return right != QStringLiteral("ARPayments");
    });
    retail::registerModule(context);
    // The list makes its jumps through the context, which gets its windows and rights here before
    // the first jump.
    list->setContext(&context);
    context.registerWindow(QStringLiteral("frmARInvoicesPOS"),
        [this] { return new core::DocumentListWindow(retailInvoiceList(), db()); });
    // The receipts list starts as a copy of the invoice list. Its table, key, names and
    // outstanding condition are replaced, and the invoice index is cleared because it belongs to
    // the other table.
    core::DocumentListFamily receipts = retailInvoiceList();
    receipts.formName = QStringLiteral("frmARPaymentsPOS");
    receipts.table = QStringLiteral("ARPmtPOS");
    receipts.tableName = QStringLiteral("tblARPmtPOS");
    receipts.keyField = QStringLiteral("PaymentID");
    receipts.index = QString();
    receipts.outstandingFilter = QStringLiteral("Reconciled <> true");
    // The family is captured by value, so the callback kept in the context does not refer to this
    // local variable.
    context.registerWindow(QStringLiteral("frmARPaymentsPOS"),
        [this, receipts] { return new core::DocumentListWindow(receipts, db()); });
    // Buyer 2 has one settled and one open invoice; the third belongs to buyer 0 and must never be
    // counted. The jump therefore shows two rows, and one when limited to outstanding ones.
    db()->exec(QStringLiteral("INSERT INTO ARInvPOS (ARInvoicePOSID, BuyerID, Owing) VALUES "
                              "(1, 2, 0), (2, 2, 50000), (3, 0, 50000)"));
    // The same split for the receipts: number 1 is not reconciled, number 2 is, and just the first
    // counts as outstanding.
    db()->exec(QStringLiteral("INSERT INTO ARPmtPOS (PaymentID, BuyerID, Reconciled) VALUES "
                              "(1, 2, 0), (2, 2, 1)"));

    ASSERT_TRUE(list->locateKey(2));
    list->mnuInvoices->trigger();
    auto *invoices
        = dynamic_cast<core::DocumentListWindow *>(core::findWindow(u"frmARInvoicesPOS"));
    ASSERT_TRUE(invoices);
    EXPECT_EQ(invoices->filterText(), "(BuyerID = 2)");
    EXPECT_EQ(invoices->table()->recordCount(), 2);
    invoices->mnuOutstanding->setChecked(true);
    // The second jump finds the window already open and uses it again. It sets the buyer's
    // condition anew and keeps the outstanding view the user switched on.
    list->mnuInvoices->trigger();
    EXPECT_EQ(invoices->filterText(), "(BuyerID = 2) AND (Owing <> 0)");
    EXPECT_EQ(invoices->table()->recordCount(), 1);

    list->mnuPayments->trigger();
    auto *payments
        = dynamic_cast<core::DocumentListWindow *>(core::findWindow(u"frmARPaymentsPOS"));
    ASSERT_TRUE(payments);
    payments->mnuOutstanding->setChecked(true);
    list->mnuPayments->trigger();
    EXPECT_EQ(payments->filterText(), "(BuyerID = 2) AND (Reconciled <> true)");
    EXPECT_EQ(payments->table()->recordCount(), 1);
    // One question for each of the four jumps, including those that find their window open, and
    // never the distribution right.
    EXPECT_EQ(asked,
        (std::vector<QString> {
            "ARInvoicesPOS", "ARInvoicesPOS", "ARPaymentsPOS", "ARPaymentsPOS" }));
    EXPECT_TRUE(core::isWindowAvailable(u"frmBuyers"));
    EXPECT_TRUE(core::isWindowAvailable(u"frmBuyer"));
    EXPECT_TRUE(core::isWindowAvailable(u"frmBuyerTypesTree"));
}

TEST_F(BuyerListTest, TreeClickShowsTheBranch)
{
    list->sortBy(QStringLiteral("mnuSortNumber"));
    // Branch 1 is type 1 with type 2 below it, hence buyers 1002 and 1003. Type 0 stands beside
    // it, so 1001 is left out.
    list->showTypeBranch(1);
    EXPECT_EQ(shown(), (QStringList { "1002", "1003" }));
    EXPECT_TRUE(list->tblCustomer->filter().startsWith(QStringLiteral("BuyerTypeID")))
        << list->tblCustomer->filter().toStdString();
}

// Builds on the types and buyers of the list tests: 0 and 1 at the top, 2 below 1 with buyer 1003
// in it.
class BuyerTypesTreeTest : public BuyerListTest
{
protected:
    // The value stays a QVariant because a null parent marks a top-level type, which as a number
    // could not be told from type 0.
    QVariant parentOf(qint64 key) const
    {
        return scalar("SELECT BT_parent FROM BuyerType WHERE BuyerTypeID = ?", { key });
    }
    QString nameOf(qint64 key) const
    {
        return scalar("SELECT TypeName FROM BuyerType WHERE BuyerTypeID = ?", { key }).toString();
    }
};

TEST_F(BuyerTypesTreeTest, ChildNameInUseBoxCycleAndHelp)
{
    auto tree = std::make_unique<retail::TfrmBuyerTypesTree>(db());
    // The show handler is called directly, so the tree is filled without a window on the screen.
    tree->FormShow();
    EXPECT_EQ(tree->windowTitle(), QStringLiteral("顾客类别"));
    ASSERT_TRUE(tree->locateType(0));
    // Adds a child below the current type 0. Keys 0 to 2 are in use, so the new one is 3, and its
    // default name is the parent's name, an arrow and a fixed text.
    tree->SpeedButton1Click();
    EXPECT_EQ(parentOf(3), QVariant(0));
    EXPECT_EQ(nameOf(3), QStringLiteral("散客->子类名称"));

    testsupport::MessageScript script;
    ASSERT_TRUE(tree->locateType(2)); // 北京 has buyer 1003
    // The refusal is thrown. guarded() catches it and shows it as a message, which the script can
    // then read.
    ui::guarded([&] { tree->btnDeleteClick(); });
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("无法删除！'北京'...\r已经存在属于该顾客类别的顾客，要删除该类别请先删除"
                       "该类别的顾客资料！"));
    // The three types of the fixture and the child added above: the refused delete removed
    // nothing.
    EXPECT_EQ(rowCount("BuyerType"), 4);

    const ui::TypeTreeModel *model = tree->DBTreeView1->treeModel();
    // Type 2 lies below type 1, so hanging 1 under 2 would cut both off from the top of the tree.
    // The move is refused and guarded() returns false.
    EXPECT_FALSE(ui::guarded(
        [&] { tree->DBTreeView1->moveNode(model->indexOfKey(1), model->indexOfKey(2)); }));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("循环"));
    // Type 1 is still at the top, so the refused move wrote nothing to the table.
    EXPECT_TRUE(parentOf(1).isNull());

    // The script already holds the messages of the two refusals, so help is checked by the count
    // staying the same and not by an empty list.
    const size_t before = script.messages().size();
    tree->findChild<QAction *>(QStringLiteral("mnuHelp"))->trigger();
    EXPECT_EQ(script.messages().size(), before);
}

} // namespace
