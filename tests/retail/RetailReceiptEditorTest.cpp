// The retail receipt editor: its texts (captions, labels, the questions and refusals that differ
// from the customer receipt's) reached through the editor's own handlers, a receipt over two
// retail invoices filled by the discount rule, asked for its amount, stored and posted, the
// line's drop-down, and both counters starting at 0 with the ledger history opening each family
// in its own editor.
#include "RetailReceiptFixture.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "retail/ARPaymentPOSForm.h"
#include "retail/ARPaymentsPOSPostForm.h"
#include "retail/RetailModule.h"
#include "retail/RetailReceipts.h"
#include "sales/ReceiptInvoiceChoice.h"
#include "sales/ReceiptPosting.h"
#include "sales/SalesModule.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DateButton.h"
#include "ui/DbDateEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>

namespace {

using retail::TfrmARPaymentPOS;
using ui::Button;

// Drives the retail receipt editor the way a user would, through its edit boxes, grid lines and OK
// button, and checks both the messages it shows and the rows it stores. The fixture fixes today's
// date and sets up six invoices that differ in terms, owing amount, posting state and buyer, so a
// test can pick the one whose rule it needs. A receipt takes its buyer first, then lines that
// choose invoices, then the amount on OK, and is posted in a separate dialog. Messages are caught
// by a script, with the answers queued before the action that asks for them.
class RetailReceiptEditor : public retailtest::RetailReceiptFixture
{
protected:
    // The fixed date matters: it is the default receipt date, it decides which discounts are still
    // open, and it falls in period 6 of the company row.
    void SetUp() override
    {
        RetailReceiptFixture::SetUp();
        core::setTodayOverride(QDate(2026, 6, 25));
        db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
                   " EPeriodFromYYYY, EPeriodFromPP) VALUES (1, 2026, 2026, 6, 2026, 1)");
        // 31 owes 300.00 and 32 250.00, both 3 % within 15 days; 33 owes 175.00 without terms;
        // 34 is settled, 35 not posted, 36 another buyer's.
        addPostedInvoice(31, QStringLiteral("P31"), 1, 30000, -1, QDate(2026, 6, 5), 3.0, 15);
        // The owing argument of -1 leaves the whole amount owing, while 0 in P34 makes a settled
        // invoice. P32's 15 days from 10 June end on 25 June, the fixed date itself, so the last
        // day is tested as still within the discount.
        addPostedInvoice(32, QStringLiteral("P32"), 1, 25000, -1, QDate(2026, 6, 10), 3.0, 15);
        addPostedInvoice(33, QStringLiteral("P33"), 1, 17500);
        addPostedInvoice(34, QStringLiteral("P34"), 1, 10000, 0);
        addPostedInvoice(35, QStringLiteral("P35"), 1, 20000);
        // The helper stores posted invoices, so P35 has to be unposted afterwards.
        db()->exec("UPDATE ARInvPOS SET Posted = 0 WHERE ARInvoicePOSID = 35");
        addPostedInvoice(36, QStringLiteral("P36"), 3, 20000);
    }
    // The date override is global to the program, so it is cleared here to keep later tests on the
    // real date.
    void TearDown() override
    {
        core::setTodayOverride({});
        RetailReceiptFixture::TearDown();
    }

    // The number is taken in newDocument, so opening an editor already moves the counter, even if
    // nothing is saved later.
    TfrmARPaymentPOS *newReceipt()
    {
        auto *f = new TfrmARPaymentPOS(db());
        f->newDocument();
        f->show();
        // Qt gives keyboard focus only to widgets of the active window, and some tests check where
        // the focus went.
        QApplication::setActiveWindow(f);
        return f;
    }
    // Setting the text from code does not emit editingFinished, which Qt sends for Return or a
    // loss of focus. It is emitted by hand so that the editor looks the buyer up.
    static void setBuyer(TfrmARPaymentPOS &f, const QString &number)
    {
        f.editBuyerNo->setText(number);
        emit f.editBuyerNo->editingFinished();
    }
    // Reads from whichever line is current, so after an append it is the new, still unstored line.
    static store::Field *line(TfrmARPaymentPOS &f, const char *field)
    {
        return f.lines()->fieldByName(QLatin1String(field));
    }
    // Leaves the line open for editing, so the caller can check or change the filled amounts
    // before postLine stores it. The guard turns a refusal into a message that the script records.
    static void chooseOnNewLine(TfrmARPaymentPOS &f, qint64 invoice)
    {
        ui::guarded([&] {
            f.lines()->append();
            line(f, "ARInvoicePOSID")->setAsInteger(invoice);
        });
    }
    static void postLine(TfrmARPaymentPOS &f)
    {
        ui::guarded([&] { f.lines()->post(); });
    }
    static void setMoney(TfrmARPaymentPOS &f, const char *field, qint64 cents)
    {
        // Raw money is in ten-thousandths, so cents are multiplied by 100: 10000 cents become
        // 1000000, which is 100.00.
        line(f, field)->setAsMoney(Money::fromRaw(cents * 100));
    }
    // A receipt of buyer B1 numbered R1 with a stored line paying 100.00 of P33.
    TfrmARPaymentPOS *receiptWithALine()
    {
        TfrmARPaymentPOS *f = newReceipt();
        // The buyer must come before the line, because the editor refuses a change of buyer once a
        // line exists.
        setBuyer(*f, QStringLiteral("B1"));
        f->header()->fieldByName("ChequeNo")->setAsString(QStringLiteral("R1"));
        chooseOnNewLine(*f, 33);
        // Choosing P33 fills in its whole 175.00. This replaces it with 100.00 and leaves 75.00 of
        // the invoice open.
        setMoney(*f, "PaymentAmount", 10000);
        postLine(*f);
        return f;
    }
};

TEST_F(RetailReceiptEditor, CaptionsLabelsAndComponentsAreTheRetailOnes)
{
    TfrmARPaymentPOS *f = newReceipt();
    EXPECT_EQ(f->objectName(), QStringLiteral("frmARPaymentPOS"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("新零售收款单"));
    // The first retail receipt is 0, counted apart from the customer receipts.
    EXPECT_EQ(f->header()->fieldByName("PaymentID")->asLargeInt(), 0);
    // Taking number 0 leaves 1 as the next one. The customer receipts' control table has no row at
    // all, which shows that the two counters are separate.
    EXPECT_EQ(scalar("SELECT NextPaymentID FROM ARPmtCtlPOS").toLongLong(), 1);
    EXPECT_EQ(rowCount("ARPmtCtl"), 0);
    EXPECT_EQ(f->editPaymentDate->caption(), QStringLiteral("收款单日期"));
    EXPECT_EQ(f->editBuyerNo->objectName(), QStringLiteral("editBuyerNo"));
    EXPECT_EQ(f->editBuyerNo->maxLength(), 10);
    EXPECT_EQ(f->cboBuyer->objectName(), QStringLiteral("cboBuyer"));
    EXPECT_EQ(f->btnBuyer->objectName(), QStringLiteral("btnBuyer"));
    EXPECT_EQ(f->tblBuyer->objectName(), QStringLiteral("tblBuyer"));
    EXPECT_EQ(f->tblARInvPOS->objectName(), QStringLiteral("tblARInvPOS"));
    EXPECT_NE(f->findChild<QObject *>(QStringLiteral("tblARPmtPOS")), nullptr);
    EXPECT_NE(f->findChild<QObject *>(QStringLiteral("tblARInvPmtPOS")), nullptr);
    QStringList labels;
    for (const QLabel *l : f->findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("顾客："))) << labels.join(' ').toStdString();
    EXPECT_EQ(f->DBGrid1->model()->headerData(TfrmARPaymentPOS::colPayment, Qt::Horizontal),
        QStringLiteral("本次冲款"));

    // Enter with a buyer's number goes straight on to the receipt number.
    f->editBuyerNo->setFocus();
    f->editBuyerNo->setText(QStringLiteral("B1"));
    // A real key press is used here instead of setBuyer, because the test is about where Return
    // moves the focus.
    QTest::keyClick(f->editBuyerNo, Qt::Key_Return);
    EXPECT_EQ(f->header()->fieldByName("BuyerID")->asLargeInt(), 1);
    EXPECT_EQ(f->focusWidget(), f->editChequeNo);
    f->header()->fieldByName("ChequeNo")->setAsString(QStringLiteral("R7"));
    // The title follows the receipt number as soon as the field is set, before anything is stored.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("零售收款单 R7"));
}

// A case performs one action on a receipt that already has a line, gives the answers it will need,
// and names the last message expected. An empty answer list is for messages that ask no question
// which the case decides.
struct RetailReceiptTextCase
{
    const char *name;
    std::function<void(TfrmARPaymentPOS &)> act;
    std::vector<Button> answers;
    const char *message;
};

void PrintTo(const RetailReceiptTextCase &c, std::ostream *os)
{
    *os << c.name;
}

// The helpers are protected in the base class, and the case lambdas are not members. These
// declarations make them public here, so the lambdas can call them through T.
class RetailReceiptTexts : public RetailReceiptEditor,
                           public ::testing::WithParamInterface<RetailReceiptTextCase>
{
public:
    using RetailReceiptEditor::chooseOnNewLine;
    using RetailReceiptEditor::line;
    using RetailReceiptEditor::postLine;
    using RetailReceiptEditor::setBuyer;
    using RetailReceiptEditor::setMoney;
};

TEST_P(RetailReceiptTexts, AreTheRetailWords)
{
    const RetailReceiptTextCase &c = GetParam();
    TfrmARPaymentPOS *f = receiptWithALine();
    // The script starts after the receipt is built, so the messages it holds come from the case's
    // own action.
    testsupport::MessageScript script;
    for (Button b : c.answers)
        script.answer(b);
    c.act(*f);
    ASSERT_FALSE(script.messages().empty());
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
}

using T = RetailReceiptTexts;

INSTANTIATE_TEST_SUITE_P(Texts, RetailReceiptTexts,
    ::testing::Values(RetailReceiptTextCase { "YearOfThreeDigits",
                          [](TfrmARPaymentPOS &f) {
                              // The text goes in as typed text, not as a value, since the check
                              // concerns what the user types into the year.
                              ui::guarded(
                                  [&] { f.header()->fieldByName("GLYear")->setEditText("123"); });
                          },
                          {}, "Period invalid...\rEnter year as 2 digits" },
        RetailReceiptTextCase { "BankOfAnotherCurrency",
            [](TfrmARPaymentPOS &f) {
                // The buyer brought in a bank of its own currency. This swaps it for one of
                // another currency, and the conflict is reported on OK.
                f.header()->fieldByName("BankID")->setAsInteger(retailtest::rr::rate4Bank);
                f.btnOK->click();
            },
            {}, "银行对同一顾客必须用统一货币" },
        RetailReceiptTextCase { "EmptyAmount", [](TfrmARPaymentPOS &f) { f.btnOK->click(); },
            { Button::No }, "收款单金额是 100.00\r正确吗?" },
        RetailReceiptTextCase { "AnotherBuyerByNumber",
            [](TfrmARPaymentPOS &f) { T::setBuyer(f, QStringLiteral("B3")); }, {},
            "顾客不能更改除非先删除单据" },
        RetailReceiptTextCase { "AnotherBuyerByKey",
            [](TfrmARPaymentPOS &f) {
                // Changing the key directly is refused with a different text from the change
                // through the number box in the case above, so both ways are covered.
                ui::guarded([&] { f.header()->fieldByName("BuyerID")->setAsInteger(3); });
            },
            {}, "Buyer cannot be changed unless invoices are removed first" },
        RetailReceiptTextCase { "WriteOffAccountNotInTheChart",
            [](TfrmARPaymentPOS &f) {
                T::chooseOnNewLine(f, 32);
                T::setMoney(f, "PaymentAmount", 10000);
                // The 100.00 paid and 150.00 written off add up to P32's 250.00, which leaves the
                // unknown account 7777 as the thing to refuse.
                T::setMoney(f, "WriteOffAmount", 15000);
                T::line(f, "WriteOffGLAccountID")->setAsInteger(7777);
                T::postLine(f);
            },
            {}, "科目未找到...\r确认变化或者按 Esc 键取消操作" },
        RetailReceiptTextCase { "DiscountThatDoesNotSettle",
            [](TfrmARPaymentPOS &f) {
                T::chooseOnNewLine(f, 32);
                T::setMoney(f, "PaymentAmount", 10000);
                // The payment and discount make 107.50 of P32's 250.00. A discount is accepted
                // only where it settles the invoice, so the line is refused.
                T::setMoney(f, "DiscTakenAmount", 750);
                T::postLine(f);
            },
            {}, "折扣必须在肤浅全部单据后才能执行...\r确认变化或者按 Esc 键取消操作" },
        RetailReceiptTextCase { "AccountWithoutWriteOff",
            [](TfrmARPaymentPOS &f) {
                // 120.00 of P33's 175.00 on its own line, an account and no amount.
                ui::guarded([&] {
                    // The line is already stored, so it has to be put back into editing before its
                    // fields can change.
                    f.lines()->first();
                    f.lines()->edit();
                });
                // The 120.00 replaces the stored 100.00, and the question then offers the rest:
                // 175.00 - 120.00 = 55.00.
                T::setMoney(f, "PaymentAmount", 12000);
                T::line(f, "WriteOffGLAccountID")->setAsInteger(retailtest::rr::writeOff);
                T::postLine(f);
            },
            { Button::No }, "你要注销剩余 55.00?" }),
    [](const auto &info) { return std::string(info.param.name); });

// An unknown number leaves the receipt without a buyer, so the later OK has to stop at the missing
// buyer and put the focus there.
TEST_F(RetailReceiptEditor, WithoutLinesTheBuyerIsAskedForAndLookedUpInItsWords)
{
    TfrmARPaymentPOS *f = newReceipt();
    testsupport::MessageScript script;
    setBuyer(*f, QStringLiteral("B9"));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("顾客编号 'B9' 未找到"));
    f->header()->fieldByName("ChequeNo")->setAsString(QStringLiteral("R1"));
    // Choosing a buyer normally brings the bank along. There is none here, so the bank is set by
    // hand to leave the buyer as the field that is missing.
    f->header()->fieldByName("BankID")->setAsInteger(retailtest::rr::homeBank);
    f->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("字段 '顾客' 必须输入数值"));
    EXPECT_EQ(f->focusWidget(), f->editBuyerNo);
    EXPECT_EQ(rowCount("ARPmtPOS"), 0);
}

// Follows one receipt from entry to posting. The totals to keep in mind are 300.00 for P31 without
// discount and 242.50 plus 7.50 discount for P32.
TEST_F(RetailReceiptEditor, TwoInvoicesFilledByTheDiscountRuleAskedForTheAmountStoredAndPosted)
{
    TfrmARPaymentPOS *f = newReceipt();
    setBuyer(*f, QStringLiteral("B1"));
    EXPECT_EQ(f->header()->fieldByName("BankID")->asLargeInt(), retailtest::rr::homeBank);
    f->header()->fieldByName("ChequeNo")->setAsString(QStringLiteral("R25"));
    testsupport::MessageScript script;
    // P31's discount ended on 20 June; P32's ends on the receipt's own day.
    chooseOnNewLine(*f, 31);
    // The line is stored with the amount as it was filled, the full 300.00, because the discount
    // has lapsed.
    postLine(*f);
    chooseOnNewLine(*f, 32);
    // The discount is 3% of 250.00 = 7.50, which leaves 242.50 to pay. The raw figures are
    // ten-thousandths.
    EXPECT_EQ(line(*f, "PaymentAmount")->asMoney().raw(), 2425000);
    EXPECT_EQ(line(*f, "DiscTakenAmount")->asMoney().raw(), 75000);
    postLine(*f);
    // The lines are in the table as soon as they are posted in the grid, before the receipt itself
    // is stored. The dash for P31 is a NULL discount, not a 0.
    EXPECT_EQ(rowsText("SELECT Seq || ':' || ARInvoicePOSID || ':' || (PaymentAmount / 100) || ':'"
                       " || coalesce(DiscTakenAmount / 100, '-') FROM ARInvPmtPOS ORDER BY Seq"),
        "1:31:30000:- 2:32:24250:750");
    EXPECT_EQ(rowCount("ARInvPmt"), 0);

    // The amount was left empty, so the first OK proposes the sum of the lines, 300.00 + 242.50 =
    // 542.50. A second OK follows, and the receipt is then found stored with that amount.
    script.answer(Button::Yes);
    f->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("收款单金额是 542.50\r正确吗?"));
    f->btnOK->click();
    ASSERT_EQ(rowCount("ARPmtPOS"), 1);
    EXPECT_EQ(
        rowsText("SELECT PaymentID || ':' || ChequeNo || ':' || BuyerID || ':' ||"
                 " (ChequeAmount / 100) || ':' || PaymentDate || ':' || GLPeriod FROM ARPmtPOS"),
        "0:R25:1:54250:2026-06-25:6");
    // Saving changes no invoice: unposted receipts do not lower Owing.
    EXPECT_EQ(invoiceAmounts(31), "0:0:0:30000");
    f->close();
    settle();

    retail::TfrmARPaymentsPOSPost dialog(db());
    // execute() blocks until the dialog closes, so the click on its OK button is queued
    // beforehand.
    script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(invoiceAmounts(31), "30000:0:0:0");
    EXPECT_EQ(invoiceAmounts(32), "24250:750:0:0");
    // The buyer is credited with money and discount together, 542.50 + 7.50 = 550.00. The balance
    // falls below zero because the invoices were set up without raising it.
    EXPECT_EQ(balanceCents(1), -55000);
    // The receivable is credited with 550.00 and the debits split it: 542.50 to the bank and 7.50
    // to the discount account.
    EXPECT_EQ(receiptVoucher(0), "1:1100:-55000 2:1010:54250 3:4900:750");
    EXPECT_EQ(rowsText("SELECT (JVAmount / 100) || ':' || BuyerID || ':' ||"
                       " coalesce(CustomerID, '-') || ':' || TransDate FROM JV"),
        "55000:1:-:2026-06-25");
    expectReceiptBooksAgree();
}

// The offer is checked twice, first by asking for the list directly and then through the editor's
// own drop-down.
TEST_F(RetailReceiptEditor, TheDropDownOffersTheBuyersPostedOpenRetailInvoicesOnly)
{
    // A sales invoice of customer 1 (the same key as buyer 1) is never offered.
    db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceAmount, Owing,"
               " Posted) VALUES (31, 'S31', 1, 100000, 100000, 1), (40, 'S40', 1, 100, 100, 1)");
    // The argument is the invoice already on the line. It stays in the offer even when settled, so
    // a stored line can still show it: with 34, P34 is listed at 0.00, and without it P34 is left
    // out.
    const auto numbers = [this](std::optional<qint64> lineInvoice) {
        QStringList out;
        for (const sales::OfferedInvoice &o :
            sales::offeredInvoices(*db(), retail::retailReceipts(), 1, lineInvoice, true))
            out << o.number + QStringLiteral(":") + o.owing.toString(2);
        return out.join(' ');
    };
    EXPECT_EQ(numbers(std::nullopt), "P31:300.00 P32:250.00 P33:175.00");
    EXPECT_EQ(numbers(34), "P31:300.00 P32:250.00 P33:175.00 P34:0.00");

    // The editor's own drop-down asks the same.
    TfrmARPaymentPOS *f = newReceipt();
    setBuyer(*f, QStringLiteral("B1"));
    testsupport::MessageScript script;
    // Queued before the drop-down opens, because pickLineInvoice does not return until the list is
    // closed.
    script.dialogOf<sales::TfrmReceiptInvoices>([](sales::TfrmReceiptInvoices &d) {
        QStringList offered;
        for (const sales::OfferedInvoice &o : d.invoices())
            offered << o.number;
        EXPECT_EQ(offered.join(' '), "P31 P32 P33");
        ASSERT_TRUE(d.select(33));
        d.accept();
    });
    // The drop-down fills the current line, so a new one has to be there before it is opened.
    ui::guarded([&] { f->lines()->append(); });
    f->pickLineInvoice();
    EXPECT_EQ(line(*f, "ARInvoicePOSID")->asLargeInt(), 33);
    // Choosing from the list fills the amount as typing the key does: P33 has no discount terms,
    // so the whole 175.00.
    EXPECT_EQ(line(*f, "PaymentAmount")->asMoney().raw(), 1750000);
}

// Both families hold a receipt with key 0, numbered S0 and P0. A mix-up would therefore open a
// document that exists, and only the number and the editor's class give it away.
TEST_F(RetailReceiptEditor, BothCountersStartAtZeroAndTheHistoryOpensEachInItsOwnEditor)
{
    db()->exec("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID)"
               " VALUES (1, 'C1', '客户一', 1)");
    db()->exec("INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, BankID, GLYear, GLPeriod,"
               " PaymentDate, ChequeAmount, Posted) VALUES (0, 'S0', 1, 1, 2026, 6, '2026-06-20',"
               " 10000, 1)");
    addReceipt(0, QStringLiteral("P0"), 1, retailtest::rr::homeBank, 10000);

    core::ModuleContext context([this] { return db(); });
    sales::registerModule(context);
    retail::registerModule(context);
    // New editors of each family take 1, each from its own counter.
    db()->exec("INSERT INTO ARPmtCtl (NextPaymentID) VALUES (1)");
    // Key 0 is taken in both tables by rows that were inserted directly, so the counters are set
    // to 1 by hand.
    db()->exec("INSERT INTO ARPmtCtlPOS (NextPaymentID) VALUES (1)");
    TfrmARPaymentPOS *fresh = newReceipt();
    EXPECT_EQ(fresh->header()->fieldByName("PaymentID")->asLargeInt(), 1);
    EXPECT_EQ(scalar("SELECT NextPaymentID FROM ARPmtCtlPOS").toLongLong(), 2);
    // The new retail receipt moved its own counter to 2 and left this one alone.
    EXPECT_EQ(scalar("SELECT NextPaymentID FROM ARPmtCtl").toLongLong(), 1);
    fresh->close();
    settle();

    // Stands in for a row of the ledger history that knows a single field, either the buyer or the
    // customer. The name is copied into the inner function because that function outlives this
    // call.
    const auto row = [](const char *party) -> core::RowFields {
        const QString field = QString::fromLatin1(party);
        return [field](const QString &name) -> std::optional<qint64> {
            if (name == field)
                return 1;
            return std::nullopt;
        };
    };
    const auto shownNumber = []() -> QString {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // The cast finds editors of both families, since the retail editor derives from the
            // sales one. The class name in the result is what tells them apart.
            if (auto *e = qobject_cast<sales::TfrmARPayment *>(w); e && e->isVisible())
                return e->metaObject()->className() + QStringLiteral(" ")
                    + e->header()->fieldByName("ChequeNo")->asString();
        }
        return {};
    };
    // Both calls pass the same source, type and key 0. Only the party field in the row decides
    // which family's editor opens.
    ASSERT_TRUE(core::registry().openDocument(
        QStringLiteral("销售"), QStringLiteral("收款"), row("BuyerID"), 0));
    settle();
    EXPECT_EQ(shownNumber(), "retail::TfrmARPaymentPOS P0");
    // The first editor must be closed before the second is opened, or shownNumber could find the
    // earlier one still visible.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<sales::TfrmARPayment *>(w))
            w->close();
    settle();
    ASSERT_TRUE(core::registry().openDocument(
        QStringLiteral("销售"), QStringLiteral("收款"), row("CustomerID"), 0));
    settle();
    EXPECT_EQ(shownNumber(), "sales::TfrmARPayment S0");
    // The registry is shared by the whole program, so the registrations made above are taken back
    // before the context and its database function go away.
    context.withdrawRegistrations();
}

} // namespace
