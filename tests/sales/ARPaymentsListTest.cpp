// The receipt list: filter texts beside the outstanding view, the "调整" mark moving a receipt
// out of that view and back, delete of posted and unposted receipts with their allocations, the
// find texts, the report's title and summary, and the posting dialog's words.
#include "ReceiptFixture.h"

#include "core/PostingDialog.h"
#include "report/Page.h"
#include "report/Report.h"
#include "sales/ARPaymentsFilterForm.h"
#include "sales/ARPaymentsFindForm.h"
#include "sales/ARPaymentsForm.h"
#include "sales/ARPaymentsPostForm.h"
#include "sales/ARPaymentsReport.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/Errors.h"
#include "ui/Form.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using ui::Button;

// Base of the list, filter, delete, find and posting tests: three receipts, each allocated in full
// to one invoice, with one posted and one reconciled, so that every state a test asks for is
// already there.
class ARPaymentsList : public salestest::ReceiptFixture
{
protected:
    // The base SetUp runs first because the helpers below write through db(). Amounts are in
    // cents: 50000 is an invoice of 500.00.
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        addPostedInvoice(11, QStringLiteral("I11"), 1, 50000);
        addPostedInvoice(12, QStringLiteral("I12"), 2, 50000);
        // Newest first: R3 (customer 2), R2 (customer 1, posted), R1 (customer 1, reconciled).
        addReceipt(1, QStringLiteral("R1"), 1, salestest::receipt::homeBank, 10000);
        addReceipt(2, QStringLiteral("R2"), 1, salestest::receipt::homeBank, 20000);
        addReceipt(3, QStringLiteral("R3"), 2, salestest::receipt::foreignBank, 30000);
        // Gives each receipt its own day, 2026-05-01 to 2026-05-03, so newest first is R3 R2 R1.
        // The text is built with a fixed leading 0 and so needs one-digit keys.
        db()->exec("UPDATE ARPmt SET PaymentDate = '2026-05-0' || PaymentID");
        // Posted is set by SQL and not through the posting, so R2 has no journal entry behind it.
        db()->exec("UPDATE ARPmt SET Posted = 1 WHERE PaymentID = 2");
        db()->exec("UPDATE ARPmt SET Reconciled = 1 WHERE PaymentID = 1");
        // The allocation equals the receipt's amount: R1 and R2 put 100.00 and 200.00 on invoice
        // 11, R3 puts 300.00 on invoice 12. The deletion counts rely on one allocation for each
        // receipt.
        for (qint64 id : { 1, 2, 3 })
            addAllocation(id, 1, id == 3 ? 12 : 11, id * 10000);
    }

    // Calls FormShow directly, so the list goes through its show handler without a window having
    // to appear.
    sales::TfrmARPayments *open()
    {
        auto *list = new sales::TfrmARPayments(db());
        list->FormShow();
        return list;
    }
    // Reads the numbers from the list's own table, so the active filter and order decide the
    // result: all three give "R3 R2 R1", an empty view gives "". It moves the cursor and leaves it
    // on the first row, so goTo must come after it.
    static QString shown(sales::TfrmARPayments &list)
    {
        QStringList out;
        store::Table *t = list.tblARPmt;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("ChequeNo"))->asString();
        t->first();
        return out.join(QLatin1Char(' '));
    }
    // Puts the cursor on the receipt that the next click handler will act on. It can find only
    // rows of the present view, and a failed ASSERT_TRUE leaves this helper, not the calling test.
    static void goTo(sales::TfrmARPayments &list, const char *number)
    {
        ASSERT_TRUE(list.tblARPmt->locate(QStringLiteral("ChequeNo"), { QString(number) }));
    }
};

// One filter choice with the three things it must produce: the filter text, the window caption and
// the rows left.
struct ReceiptFilterCase
{
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // in the suite.
    const char *name;
    const char *customer; // as listed in the combo, "" none
    const char *currency;
    const char *posted; // "yes", "no", "all"
    // Switches the list to the outstanding view before the filter dialog opens; its condition must
    // then be joined to the chosen ones.
    bool outstanding;
    const char *text;
    const char *caption;
    // Receipt numbers in the form shown() gives, newest first; "" when no row passes.
    const char *rows;
};

// GoogleTest finds this overload by the type of the parameter and prints the case's name in place
// of its raw bytes. It must stay in the namespace of the struct to be found.
void PrintTo(const ReceiptFilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class ARPaymentsFilter : public ARPaymentsList,
                         public ::testing::WithParamInterface<ReceiptFilterCase>
{
};

// Fills the filter dialog from the case and compares text, caption and rows separately, because
// they do not follow from each other: a currency narrows the rows but leaves the filter text
// empty.
TEST_P(ARPaymentsFilter, ChoicesGiveTextCaptionAndRows)
{
    const ReceiptFilterCase &c = GetParam();
    sales::TfrmARPayments *list = open();
    if (c.outstanding)
        list->mnuOutstanding->trigger();
    testsupport::MessageScript script;
    // The handler is set up before mnuFilterClick, which opens the dialog and comes back only once
    // it has been dealt with.
    script.dialogOf<sales::TfrmARPaymentsFilter>([&](sales::TfrmARPaymentsFilter &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("收款结帐 筛选"));
        // findText gives -1 for a text the combo does not hold, and setCurrentIndex(-1) leaves
        // nothing chosen. That is how "" can stand for no choice here and in the currency below.
        f.cboCustomer->setCurrentIndex(f.cboCustomer->findText(QString::fromUtf8(c.customer)));
        f.cboCurrency->setCurrentIndex(f.cboCurrency->findText(QString::fromUtf8(c.currency)));
        const QString posted = QString::fromLatin1(c.posted);
        (posted == "yes"         ? f.optPostedYes
                : posted == "no" ? f.optPostedNo
                                 : f.optPostedAll)
            ->setChecked(true);
        f.btnOKClick();
    });
    list->mnuFilterClick();
    EXPECT_EQ(list->filterText(), QString::fromUtf8(c.text));
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(shown(*list), QString::fromUtf8(c.rows));
}

// The first case is empty because customer 1 has only R2, which is posted, and R1, which is
// reconciled. The last case chooses nothing in the dialog: the condition then stands without
// brackets, and the caption names the view but no filter.
INSTANTIATE_TEST_SUITE_P(Choices, ARPaymentsFilter,
    ::testing::Values(ReceiptFilterCase { "CustomerNotPostedOutstanding", "客户C1", "", "no", true,
                          "(CustomerID = 1) AND (Posted <> true) AND (Reconciled <> true)",
                          "收款单〖未付,筛选〗", "" },
        ReceiptFilterCase { "CustomerPosted", "客户C1", "", "yes", false,
            "(CustomerID = 1) AND (Posted = true)", "收款单〖筛选〗", "R2" },
        ReceiptFilterCase { "CurrencyAlone", "", "美元", "all", false, "", "收款单〖筛选〗", "R3" },
        ReceiptFilterCase { "NothingChosenOutstanding", "", "", "all", true, "Reconciled <> true",
            "收款单〖未付〗", "R3 R2" }),
    [](const auto &info) { return std::string(info.param.name); });

// Marks and unmarks receipts through the list and follows them between the two views. At the end
// no receipt is marked, so the outstanding view shows all three.
TEST_F(ARPaymentsList, TheReconciledMarkTakesAReceiptOutOfTheOutstandingViewAndBack)
{
    sales::TfrmARPayments *list = open();
    EXPECT_EQ(shown(*list), "R3 R2 R1");
    // The action toggles: this first trigger turns the outstanding view on, the next one turns it
    // off again.
    list->mnuOutstanding->trigger();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("收款单〖未付〗"));
    EXPECT_EQ(shown(*list), "R3 R2");
    goTo(*list, "R2"); // posted receipts are marked like any other
    list->mnuReconciledClick();
    EXPECT_EQ(shown(*list), "R3");
    // R2 has just left the outstanding view, so the full list must come back before goTo can find
    // it and take the mark off.
    list->mnuOutstanding->trigger();
    goTo(*list, "R2");
    list->mnuReconciledClick();
    goTo(*list, "R1");
    list->mnuReconciledClick();
    list->mnuOutstanding->trigger();
    EXPECT_EQ(shown(*list), "R3 R2 R1");
    // An unmarked receipt may hold NULL or 0; coalesce makes both read as 0.
    EXPECT_EQ(rowsText("SELECT coalesce(Reconciled, 0) FROM ARPmt ORDER BY PaymentID"), "0 0 0");
    // The posting leaves the mark alone.
    auto *mark = list->findChild<QAction *>(QStringLiteral("mnuReconciled"));
    ASSERT_NE(mark, nullptr);
    // The menu entry is hidden, which is why the test calls mnuReconciledClick itself.
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(mark->text(), QStringLiteral("调整(&R)"));
}

// One attempt to delete: the receipt, the answer to the question and what must be left afterwards.
struct ReceiptDeleteCase
{
    const char *name;
    const char *number;
    Button answer;
    // The refusal expected after the question; "" means that no refusal is checked.
    const char *error;
    bool deleted;
};

void PrintTo(const ReceiptDeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class ARPaymentsDelete : public ARPaymentsList,
                         public ::testing::WithParamInterface<ReceiptDeleteCase>
{
};

// Checks the receipt, its own allocation and the allocations of the others, so that a deletion
// taking too little or too much is noticed.
TEST_P(ARPaymentsDelete, AsksThenRefusesOrTakesTheAllocationsAlong)
{
    const ReceiptDeleteCase &c = GetParam();
    sales::TfrmARPayments *list = open();
    goTo(*list, c.number);
    // The key is read before the deletion, since the cursor's row may be gone afterwards.
    const QVariant id = list->tblARPmt->fieldByName("PaymentID")->value();
    testsupport::MessageScript script;
    script.answer(c.answer);
    ui::guarded([&] { list->mnuDeleteClick(); });
    ASSERT_FALSE(script.messages().empty());
    // The question is the first message and a refusal the last, so a refused deletion leaves both
    // to compare.
    EXPECT_EQ(script.messages().front().text,
        QStringLiteral("删除收款单 '") + QString::fromUtf8(c.number) + QStringLiteral("'?"));
    if (*c.error) {
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM ARPmt WHERE PaymentID = ?", { id }).toInt(),
        c.deleted ? 0 : 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM ARInvPmt WHERE PaymentID = ?", { id }).toInt(),
        c.deleted ? 0 : 1);
    // Of three allocations a deletion may take only the receipt's own, leaving 2; a refusal or a
    // Cancel leaves all 3.
    EXPECT_EQ(rowCount("ARInvPmt"), c.deleted ? 2 : 3);
}

// R3 is unposted, so only the answer decides; R2 is posted, so OK still ends in a refusal.
INSTANTIATE_TEST_SUITE_P(Rules, ARPaymentsDelete,
    ::testing::Values(ReceiptDeleteCase { "Unposted", "R3", Button::Ok, "", true },
        ReceiptDeleteCase { "Cancelled", "R3", Button::Cancel, "", false },
        ReceiptDeleteCase {
            "Posted", "R2", Button::Ok, "无法删除收款单 'R2'...\r该凭证已经登帐", false }),
    [](const auto &info) { return std::string(info.param.name); });

// Runs searches on the list's own find dialog: three that fail with different words and one that
// succeeds.
TEST_F(ARPaymentsList, FindTextsNameTheReceiptAndTheCustomer)
{
    sales::TfrmARPayments *list = open();
    sales::TfrmARPaymentsFind *find = list->findDialog();
    EXPECT_EQ(find->windowTitle(), QStringLiteral("销售收款单 查询"));
    testsupport::MessageScript script;
    // Fills both boxes, so nothing is left over from the search before, and returns what
    // ui::guarded reports: false when the search was refused with a message, true when it went
    // through.
    const auto run = [&](const char *customer, const char *number) {
        find->editCustomer->setText(QString::fromUtf8(customer));
        find->editCustomerChange();
        find->editCheque->setText(QString::fromUtf8(number));
        return ui::guarded([&] { find->btnOKClick(); });
    };
    // R3 exists only under customer 2.
    EXPECT_FALSE(run("C1", "R3"));
    // The number C1 was typed, but the message gives the customer's name, so the customer was
    // looked up first.
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("收款结帐 'R3' 未找到对于 '客户C1'"));
    EXPECT_FALSE(run("", "R9"));
    // Without a customer the message ends after the receipt number.
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("收款结帐 'R9' 未找到"));
    EXPECT_FALSE(run("C9", ""));
    // An unknown customer is refused under its own words, even with no receipt number given.
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("客户编号 'C9' 未找到"));
    EXPECT_TRUE(run("C2", "R3"));
    // A hit moves the cursor of the list behind the dialog.
    EXPECT_EQ(list->tblARPmt->fieldByName("ChequeNo")->asString(), QStringLiteral("R3"));
}

// Prints the same report twice, over all receipts and over none, and looks at the words on its
// pages.
TEST_F(ARPaymentsList, TheReportsTitleFollowsTheViewAndAnEmptyOneHasNoSummary)
{
    sales::InvoiceListView view;
    view.index = QStringLiteral("PaymentDateChequeNoDESC");
    // Prepares the report and puts the texts of all pages into one list, so a check need not know
    // on which page or where a text stands.
    const auto texts = [](report::Report &r) {
        QStringList out;
        const report::PreparedReport &pages = r.prepare();
        for (int i = 0; i < pages.pageCount(); ++i)
            out << pages.page(i).textList();
        return out;
    };
    sales::TrptARPayments all(db(), view);
    const QStringList full = texts(all);
    EXPECT_TRUE(full.contains(QStringLiteral("收款单")));
    EXPECT_TRUE(full.contains(QStringLiteral("合计报告:")));
    // The total of the three receipts: 100.00 + 200.00 + 300.00.
    EXPECT_TRUE(full.contains(QStringLiteral("600.00")));
    view.outstanding = true;
    view.filtered = true;
    // No receipt has this number, so the report comes out empty.
    view.filterText = QStringLiteral("ChequeNo = 'none'");
    sales::TrptARPayments none(db(), view);
    const QStringList empty = texts(none);
    // The title names the outstanding view but not the filter, although filtered is set too; the
    // list's caption would name both.
    EXPECT_TRUE(empty.contains(QStringLiteral("收款单〖未付〗")));
    EXPECT_FALSE(empty.contains(QStringLiteral("合计报告:")));
}

// Prepares the script to press OK in the posting dialog, so it must run before execute(). The cast
// is unchecked: the next dialog to open has to be a core::PostingDialog.
void clickPostOK(testsupport::MessageScript &script)
{
    script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
}

TEST_F(ARPaymentsList, TheDialogOfThePostCountsAndRefusesWhileAnEditorIsOpen)
{
    // The editor must be recognised under its plain name and under the numbered one. Each round
    // makes and destroys its own form, so the second name is tested alone.
    for (const char *editorName : { "frmARPayment", "frmARPayment_1" }) {
        ui::Form editor { QString::fromLatin1(editorName) };
        sales::TfrmARPaymentsPost dialog(db());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("销售收款单 登帐"));
        // R1 and R3 are counted; R2 is already posted. The reconciled mark on R1 does not keep it
        // out.
        EXPECT_EQ(dialog.lblRecordCount->text(), QStringLiteral("2 张销售收款单登帐"));
        testsupport::MessageScript script;
        clickPostOK(script);
        EXPECT_EQ(dialog.execute(), QDialog::Rejected) << editorName;
        EXPECT_EQ(
            script.lastMessage().text, QStringLiteral("程序冲突...\r请关闭 '销售收款单' 窗体"));
    }
    // Only R2, posted by SetUp, so the refused runs posted nothing.
    EXPECT_EQ(rowsText("SELECT PaymentID FROM ARPmt WHERE Posted = 1"), "2");
}

// One table held by another copy and the question the posting must then ask. The table name also
// serves as the test's name.
struct ReceiptLockCase
{
    const char *table;
    const char *question;
};

void PrintTo(const ReceiptLockCase &c, std::ostream *os)
{
    *os << c.table;
}

class ARPaymentsPostLocks : public ARPaymentsList,
                            public ::testing::WithParamInterface<ReceiptLockCase>
{
};

// For each table the posting needs, holds it in another copy and checks that giving up leaves
// neither postings nor locks behind.
TEST_P(ARPaymentsPostLocks, AskRetryThenCancelWritingNothing)
{
    const ReceiptLockCase &c = GetParam();
    // Opened on the same directory as db(), so its locks stand in the way of the posting.
    testsupport::OtherCopyLocks other(dir());
    // Without this lock the dialog would go on and post, so the test stops here if it cannot be
    // had.
    ASSERT_TRUE(other.tryLockTable(QString::fromLatin1(c.table), store::LockMode::Exclusive));
    sales::TfrmARPaymentsPost dialog(db());
    testsupport::MessageScript script;
    clickPostOK(script);
    // Retry meets the same lock and brings the question again, which Cancel then ends.
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 3u) << "the question twice, then the lock error";
    EXPECT_EQ(asked[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(rowsText("SELECT PaymentID FROM ARPmt WHERE Posted = 1"), "2");
    EXPECT_EQ(rowCount("JV"), 0);
    // All four are checked whichever one was held: tables locked before the refused one must have
    // been released as well.
    for (const char *table : { "JVCtl", "ARPmt", "CBalance", "ARInv" })
        EXPECT_FALSE(db()->isTableLocked(table)) << table;
}

// ARInv last: an invoice printing in another copy makes the posting wait, not fail halfway.
INSTANTIATE_TEST_SUITE_P(Tables, ARPaymentsPostLocks,
    ::testing::Values(ReceiptLockCase { "JVCtl", "无法独占打开凭证控制表." },
        ReceiptLockCase { "ARPmt", "无法锁定收款单表... 该表正在被另一任务更新." },
        ReceiptLockCase { "CBalance", "无法锁定客户结算表... 该表正在被另一任务更新." },
        ReceiptLockCase { "ARInv", "无法锁定销售单据表... 该表正在被另一任务更新." }),
    [](const auto &info) { return std::string(info.param.table); });

// One receipt with a broken allocation must not hold up the others: R1 is posted, R3 is listed
// with the line and the reason.
TEST_F(ARPaymentsList, TheDialogOfThePostPostsAndListsTheRefused)
{
    // R3's invoice is gone.
    db()->exec("DELETE FROM ARInv WHERE ARInvoiceID = 12");
    sales::TfrmARPaymentsPost dialog(db());
    testsupport::MessageScript script;
    clickPostOK(script);
    // The dialog ends as accepted even though R3 was refused.
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(rowsText("SELECT PaymentID FROM ARPmt WHERE Posted = 1 ORDER BY PaymentID"), "1 2");
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("下列销售收款单没有登帐:\r销售收款单 R3: 第 1 行: 应收单据不存在"));
    // One journal entry, dated like R1's payment. R2 was marked posted by SQL and R3 was refused,
    // so neither has one.
    EXPECT_EQ(rowsText("SELECT TransDate FROM JV"), "2026-05-01");
}

} // namespace
