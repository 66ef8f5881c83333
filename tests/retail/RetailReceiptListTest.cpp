// The retail receipt list: its columns and commands, the view captions, the filter's words and
// buyer clause, the find dialog's four texts, the printed list's titles, the buyer command and
// the buyer list's receipts command reaching it, and a delete taking the retail allocations.
#include "RetailReceiptFixture.h"

#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "report/Page.h"
#include "report/Report.h"
#include "retail/ARPaymentsPOSForm.h"
#include "retail/BuyerEditor.h"
#include "retail/BuyersForm.h"
#include "retail/RetailModule.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using ui::Button;

// The receipts differ in buyer, posted state and reconciled state, so each view or filter below
// leaves a different set. R2 is marked posted by a plain update and has no voucher, which means
// expectReceiptBooksAgree would report it; these tests check the list and not the books.
class RetailReceiptList : public retailtest::RetailReceiptFixture
{
protected:
    void SetUp() override
    {
        RetailReceiptFixture::SetUp();
        addPostedInvoice(21, QStringLiteral("P21"), 1, 50000);
        addPostedInvoice(23, QStringLiteral("P23"), 3, 50000);
        // Newest first: R3 (buyer 3), R2 (buyer 1, posted), R1 (buyer 1, reconciled).
        addReceipt(1, QStringLiteral("R1"), 1, retailtest::rr::homeBank, 10000);
        addReceipt(2, QStringLiteral("R2"), 1, retailtest::rr::homeBank, 20000);
        addReceipt(3, QStringLiteral("R3"), 3, retailtest::rr::homeBank, 30000);
        // Appending the PaymentID gives 2026-05-01, 02 and 03 in place of the single date
        // addReceipt writes, which makes the newest-first order predictable.
        db()->exec("UPDATE ARPmtPOS SET PaymentDate = '2026-05-0' || PaymentID");
        db()->exec("UPDATE ARPmtPOS SET Posted = 1 WHERE PaymentID = 2");
        db()->exec("UPDATE ARPmtPOS SET Reconciled = 1 WHERE PaymentID = 1");
        // Each allocation equals its receipt's amount: 10000 and 20000 cents go to invoice 21,
        // 30000 to invoice 23 of buyer 3.
        for (qint64 id : { 1, 2, 3 })
            addAllocation(id, 1, id == 3 ? 23 : 21, id * 10000);
    }

    // Calls FormShow directly instead of showing the window. The form gets no context here; a test
    // that opens other windows from it has to set one.
    retail::TfrmARPaymentsPOS *open()
    {
        auto *list = new retail::TfrmARPaymentsPOS(db());
        list->FormShow();
        return list;
    }
    // Reads the receipt numbers in the table's current order and under its current filter. It
    // moves the cursor and leaves it on the first record, so a test that needs a certain record
    // must locate it afterwards.
    static QString shown(retail::TfrmARPaymentsPOS &list)
    {
        QStringList out;
        store::Table *t = list.tblARPmtPOS;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("ChequeNo"))->asString();
        t->first();
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(RetailReceiptList, ShowsEveryColumnTheReconciledCommandAndAHelpThatDoesNothing)
{
    retail::TfrmARPaymentsPOS *list = open();
    EXPECT_EQ(list->objectName(), QStringLiteral("frmARPaymentsPOS"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("零售收款单"));
    EXPECT_EQ(list->tblARPmtPOS->objectName(), QStringLiteral("tblARPmtPOS"));
    EXPECT_EQ(list->dsARPmtPOS->objectName(), QStringLiteral("dsARPmtPOS"));
    QStringList captions;
    for (int c = 0; c < list->DBGrid1->model()->columnCount(); ++c) {
        captions << list->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_FALSE(list->DBGrid1->isColumnHidden(c)) << c;
    }
    EXPECT_EQ(captions,
        (QStringList { "日期", "收款单号", "已收款金额", "顾客编号", "顾客名称", "会计期间", "登帐",
            "调整" }));
    // addReceipt stores only the BuyerID, so the number and name checked here have to be drawn
    // from the buyer's own row.
    list->tblARPmtPOS->locate(QStringLiteral("ChequeNo"), { QStringLiteral("R1") });
    EXPECT_EQ(list->tblARPmtPOS->fieldByName("BuyerNo")->asString(), QStringLiteral("B1"));
    EXPECT_EQ(list->tblARPmtPOS->fieldByName("BuyerName")->asString(), QStringLiteral("顾客一"));
    auto *reconciled = list->findChild<QAction *>(QStringLiteral("mnuReconciled"));
    ASSERT_NE(reconciled, nullptr);
    EXPECT_TRUE(reconciled->isVisible());
    EXPECT_EQ(reconciled->text(), QStringLiteral("调整(&R)"));
    auto *buyer = list->findChild<QAction *>(QStringLiteral("mnuBuyer"));
    ASSERT_NE(buyer, nullptr);
    EXPECT_EQ(buyer->text(), QStringLiteral("客户(&C)"));
    ASSERT_NE(list->mnuHelp, nullptr);
    EXPECT_EQ(list->mnuHelp->text(), QStringLiteral("零售收款单 帮助(&H)"));
    // The script has to exist before the command is triggered, so that a message raised by it
    // would be recorded and fail the check.
    testsupport::MessageScript script;
    list->mnuHelp->trigger();
    EXPECT_TRUE(script.asked().empty());

    // Outstanding means not reconciled, whatever the posted state: R1 drops out and the posted R2
    // stays.
    list->mnuOutstanding->trigger();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("零售收款单〖未付〗"));
    EXPECT_EQ(shown(*list), "R3 R2");
}

// The outstanding view is switched on before filtering to show that both conditions are joined and
// that the view can later be left without losing the filter.
TEST_F(RetailReceiptList, TheFilterTakesABuyerInItsWords)
{
    retail::TfrmARPaymentsPOS *list = open();
    list->mnuOutstanding->trigger();
    testsupport::MessageScript script;
    // The handler is registered before mnuFilterClick because the dialog is opened and answered
    // inside that call.
    script.dialogOf<retail::TfrmARPaymentsPOSFilter>([](retail::TfrmARPaymentsPOSFilter &f) {
        EXPECT_EQ(f.objectName(), QStringLiteral("frmARPaymentsPOSFilter"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("零售收款单 筛选"));
        EXPECT_EQ(f.cboBuyer->objectName(), QStringLiteral("cboBuyer"));
        QStringList labels;
        for (const QLabel *l : f.findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("顾客:"))) << labels.join(' ').toStdString();
        f.SetBuyerID(1);
        EXPECT_EQ(f.SelectedBuyerID(), 1);
        f.optPostedNo->setChecked(true);
        f.btnOKClick();
    });
    list->mnuFilterClick();
    EXPECT_EQ(list->filterText(), "(BuyerID = 1) AND (Posted <> true) AND (Reconciled <> true)");
    EXPECT_EQ(list->windowTitle(), QStringLiteral("零售收款单〖未付,筛选〗"));
    // Buyer 1 has R1 and R2. The filter removes R2 as posted and the view removes R1 as
    // reconciled, so nothing is left; leaving the view brings R1 back.
    EXPECT_EQ(shown(*list), "");
    list->mnuOutstanding->trigger();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("零售收款单〖筛选〗"));
    EXPECT_EQ(shown(*list), "R1");
}

TEST_F(RetailReceiptList, FindTextsNameTheRetailReceiptAndTheBuyer)
{
    retail::TfrmARPaymentsPOS *list = open();
    // The family hands out its find dialog under a more general type, so the cast is needed to
    // reach the buyer fields.
    auto *find = static_cast<retail::TfrmARPaymentsPOSFind *>(list->findDialog());
    EXPECT_EQ(find->objectName(), QStringLiteral("frmARPaymentsPOSFind"));
    EXPECT_EQ(find->windowTitle(), QStringLiteral("零售收款单 查询"));
    EXPECT_EQ(find->editBuyer->objectName(), QStringLiteral("editBuyer"));
    EXPECT_EQ(find->cboBuyer->objectName(), QStringLiteral("cboBuyer"));
    testsupport::MessageScript script;
    // Fills both fields, runs the buyer change handler by hand so the buyer is looked up before
    // the search, then clicks OK. The result is false when the search ends in an error message,
    // whose text the script keeps.
    const auto run = [&](const char *buyer, const char *number) {
        find->editBuyer->setText(QString::fromUtf8(buyer));
        find->editCustomerChange();
        find->editCheque->setText(QString::fromUtf8(number));
        return ui::guarded([&] { find->btnOKClick(); });
    };
    // R3 exists but belongs to buyer 3, so the message must name both the number and the buyer
    // that was asked for.
    EXPECT_FALSE(run("B1", "R3"));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("零售收款单 'R3' 未找到对于 '顾客一'"));
    EXPECT_FALSE(run("", "R9"));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("零售收款单 'R9' 未找到"));
    // An unknown buyer number gets its own message, unlike B2 below, which is a real buyer without
    // receipts.
    EXPECT_FALSE(run("B9", ""));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("顾客编号 'B9' 未找到"));
    EXPECT_FALSE(run("B2", ""));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("零售收款单未找到属于 '顾客二'"));
    // A successful find also moves the list's cursor to the receipt.
    EXPECT_TRUE(run("B3", "R3"));
    EXPECT_EQ(list->tblARPmtPOS->fieldByName("ChequeNo")->asString(), QStringLiteral("R3"));
}

TEST_F(RetailReceiptList, ThePrintedListIsTitledForTheView)
{
    retail::TfrmARPaymentsPOS *list = open();
    std::unique_ptr<report::Report> all = list->family().report(*list);
    ASSERT_NE(dynamic_cast<retail::TrptARPaymentsPOS *>(all.get()), nullptr);
    EXPECT_EQ(all->title, QStringLiteral("零售收款单"));
    // The title can be read at once, but the pages are examined only after prepare has built them.
    all->prepare();
    EXPECT_TRUE(all->pages()->page(0).hasText(QStringLiteral("顾客一")));
    EXPECT_TRUE(all->pages()->page(0).hasText(QStringLiteral("合计报告:")));
    // The total of the full list is 100.00 + 200.00 + 300.00. In the outstanding view R1 drops
    // out, which leaves 500.00.
    EXPECT_TRUE(all->pages()->page(0).hasText(QStringLiteral("600.00")));
    list->mnuOutstanding->trigger();
    // This local hides the fixture's open() for the rest of the test, so the list has to be opened
    // before it.
    std::unique_ptr<report::Report> open = list->family().report(*list);
    EXPECT_EQ(open->title, QStringLiteral("零售收款单〖未付〗"));
    open->prepare();
    EXPECT_TRUE(open->pages()->page(0).hasText(QStringLiteral("500.00")));
}

TEST_F(RetailReceiptList, DeleteTakesTheRetailAllocationsAlongAndRefusesAPostedOne)
{
    retail::TfrmARPaymentsPOS *list = open();
    testsupport::MessageScript script;
    ASSERT_TRUE(list->tblARPmtPOS->locate(QStringLiteral("ChequeNo"), { QStringLiteral("R2") }));
    // The answer is queued first because the question is asked while the delete command is
    // running. The command works on the current record, which is why each delete follows a locate.
    script.answer(Button::Ok);
    ui::guarded([&] { list->mnuDeleteClick(); });
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("无法删除收款单 'R2'...\r该凭证已经登帐"));
    ASSERT_TRUE(list->tblARPmtPOS->locate(QStringLiteral("ChequeNo"), { QStringLiteral("R3") }));
    script.answer(Button::Ok);
    ui::guarded([&] { list->mnuDeleteClick(); });
    // R2 survives its refused delete and R3 is gone from both tables, so no allocation is left
    // pointing at a deleted receipt.
    EXPECT_EQ(rowsText("SELECT PaymentID FROM ARPmtPOS ORDER BY PaymentID"), "1 2");
    EXPECT_EQ(rowsText("SELECT PaymentID FROM ARInvPmtPOS ORDER BY PaymentID"), "1 2");
}

TEST_F(RetailReceiptList, TheBuyerCommandAndTheBuyerListsReceiptsReachTheirWindows)
{
    core::ModuleContext context([this] { return db(); });
    std::vector<QString> asked;
    // Grants every right and records what was asked, so the end of the test can check both the
    // rights and their order.
    context.setCheckSecurity([&](const QString &right, const QString &description) {
        asked.push_back(right + QStringLiteral("/") + description);
        return true;
    });
    retail::registerModule(context);
    EXPECT_TRUE(core::isWindowAvailable(u"frmARPaymentsPOS"));
    EXPECT_TRUE(core::isWindowAvailable(u"frmARPaymentPOS"));
    EXPECT_TRUE(core::isWindowAvailable(u"frmARPaymentsPOSPost"));

    // Opened directly and not through the context, so this list adds no entry to the recorded
    // rights.
    retail::TfrmARPaymentsPOS *list = open();
    list->setContext(&context);
    ASSERT_TRUE(list->tblARPmtPOS->locate(QStringLiteral("ChequeNo"), { QStringLiteral("R3") }));
    list->findChild<QAction *>(QStringLiteral("mnuBuyer"))->trigger();
    settle();
    auto *buyer = qobject_cast<retail::TfrmBuyer *>(core::findWindow(u"frmBuyer"));
    ASSERT_NE(buyer, nullptr);
    // The buyer window must open on the buyer of the current receipt: R3 belongs to buyer 3.
    EXPECT_EQ(buyer->tblCustomer->fieldByName("BuyerID")->asLargeInt(), 3);
    buyer->close();
    {
        // Closing the list offers the posting of the receipts waiting.
        testsupport::MessageScript script;
        script.dialog(QDialog::Rejected);
        list->close();
    }
    // The first list has to be out of the way before the next lookup by the same window name, or
    // that lookup could return it in place of the one the buyer list opens.
    settle();

    retail::TfrmBuyers buyers(db());
    buyers.setContext(&context);
    ASSERT_TRUE(buyers.locateKey(1));
    buyers.mnuPayments->trigger();
    auto *receipts
        = dynamic_cast<retail::TfrmARPaymentsPOS *>(core::findWindow(u"frmARPaymentsPOS"));
    ASSERT_NE(receipts, nullptr);
    // The receipts open filtered by buyer alone, so the reconciled R1 and the posted R2 both
    // appear while R3 of buyer 3 does not.
    EXPECT_EQ(receipts->filterText(), "(BuyerID = 1)");
    EXPECT_EQ(shown(*receipts), "R2 R1");
    // The exact comparison also shows that closing the list and its declined posting dialog asked
    // for no right.
    EXPECT_EQ(asked, (std::vector<QString> { "Buyers/顾客", "ARPaymentsPOS/零售收款单" }));
    // Windows are looked up through core's free functions, so the registrations are taken back
    // before the local context they were made with goes out of scope.
    context.withdrawRegistrations();
}

} // namespace
