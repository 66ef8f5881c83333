// The receipt editor: its counter, the invoice choice and fill, the line checks with their
// question, the header checks in order with their focus, the customer lock and the bank chosen
// by currency, and how the ledger history opens a receipt.
#include "ReceiptFixture.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/ARPaymentForm.h"
#include "sales/ReceiptInvoiceChoice.h"
#include "sales/SalesModule.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>

namespace {

using sales::TfrmARPayment;
using ui::Button;

// Prepares a company, two accounts and four invoices of customer 1, and offers helpers that drive
// the editor as a user would: enter a customer, choose an invoice on a new line, change amounts,
// leave the line. Choosing an invoice fills the line's amounts, so a test changes them only after
// the choice. Amounts are given in cents, while Money and the tables hold ten-thousandths. The
// line tests and the save tests build on this class and run tables of cases.
class ARPaymentEditor : public salestest::ReceiptFixture
{
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        // Fixed because the discount depends on the date: 10 days from 1 March end on the 11th, so
        // a new receipt is dated on the last day that still earns it.
        core::setTodayOverride(QDate(2026, 3, 11));
        db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
                   " EPeriodFromYYYY, EPeriodFromPP) VALUES (1, 2026, 2026, 3, 2026, 1)");
        // Of these two accounts of the same type, 6901 is suspended; a write-off without an
        // account is expected to take 6900.
        db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType,"
                   " Suspended) VALUES (6900, '6900', '坏帐损失', 5, 0), (6901, '6901', '旧科目',"
                   " 5, 1)");
        // Invoice 11 owes 500.00 at 2 % within 10 days of 1 March; 12 owes 300.00 without terms;
        // 13 is not posted; 14 is settled.
        addPostedInvoice(11, QStringLiteral("I11"), 1, 50000, 50000, 2.0, 10);
        // Without a fifth argument the whole amount is still owed; invoice 14 below passes 0 there
        // and so is settled.
        addPostedInvoice(12, QStringLiteral("I12"), 1, 30000);
        addPostedInvoice(13, QStringLiteral("I13"), 1, 20000);
        addPostedInvoice(14, QStringLiteral("I14"), 1, 10000, 0);
        // Sets the one date from which the discount days of invoice 11 are counted.
        db()->exec("UPDATE ARInv SET InvoiceDate = '2026-03-01'");
        db()->exec("UPDATE ARInv SET Posted = 0 WHERE ARInvoiceID = 13");
    }
    void TearDown() override
    {
        // The override is not part of the fixture and would carry over into later tests if it were
        // not cleared.
        core::setTodayOverride({});
        ReceiptFixture::TearDown();
    }

    // Opens the editor on a new receipt, which already has its key from the counter although
    // nothing of it is stored in ARPmt yet.
    TfrmARPayment *newReceipt()
    {
        auto *f = new TfrmARPayment(db());
        f->newDocument();
        f->show();
        QApplication::setActiveWindow(f);
        return f;
    }
    static void setCustomer(TfrmARPayment &f, const QString &number)
    {
        // setText does not emit editingFinished, so the signal is sent by hand; it is what makes
        // the editor look up the number and fill in the customer and the bank.
        f.editCustomerNo->setText(number);
        emit f.editCustomerNo->editingFinished();
    }
    static store::Field *line(TfrmARPayment &f, const char *field)
    {
        return f.lines()->fieldByName(QLatin1String(field));
    }
    // A new line choosing `invoice` as the grid does (its checks shown by the boundary).
    static void chooseOnNewLine(TfrmARPayment &f, qint64 invoice)
    {
        // An error thrown by the field's checks is turned into a message here, which a
        // MessageScript can then record. After a refusal the line stays open with its invoice
        // empty.
        ui::guarded([&] {
            f.lines()->append();
            line(f, "ARInvoiceID")->setAsInteger(invoice);
        });
    }
    static void postLine(TfrmARPayment &f)
    {
        // A refused line also ends in a message instead of an exception, and stays in entry with
        // its values.
        ui::guarded([&] { f.lines()->post(); });
    }
    static void setMoney(TfrmARPayment &f, const char *field, qint64 cents)
    {
        // Cents times 100 give the raw ten-thousandths: 6000 cents become 600000, which is 60.00.
        line(f, field)->setAsMoney(Money::fromRaw(cents * 100));
    }
    static qint64 cents(const store::Field *f)
    {
        // -1 stands for an empty field, so that it can be told from an amount of 0.00.
        return f->isNull() ? -1 : f->asMoney().raw() / 100;
    }
    // A receipt of customer 1 with stored lines paying `payments` of invoices 11, 12, ...
    TfrmARPayment *receiptPaying(const std::vector<qint64> &payments)
    {
        TfrmARPayment *f = newReceipt();
        setCustomer(*f, QStringLiteral("C1"));
        f->header()->fieldByName("ChequeNo")->setAsString(QStringLiteral("R1"));
        // Payments go to invoices by position: { 6000, 3000 } pays 60.00 on invoice 11 and 30.00
        // on invoice 12.
        qint64 invoice = 11;
        for (qint64 pay : payments) {
            chooseOnNewLine(*f, invoice++);
            setMoney(*f, "PaymentAmount", pay);
            // Choosing invoice 11 fills in its discount of 10.00. It has to go, because a discount
            // on a payment that does not settle the invoice is refused and the line would not be
            // stored.
            line(*f, "DiscTakenAmount")->clear();
            postLine(*f);
        }
        return f;
    }
};

TEST_F(ARPaymentEditor, TheFirstReceiptIsZeroAndTheCounterHasNoFloor)
{
    TfrmARPayment *first = newReceipt();
    TfrmARPayment *second = newReceipt();
    // 0 is a real key here. Each new receipt takes its number when it opens, so two unsaved
    // editors hold 0 and 1 and the counter already stands at 2.
    EXPECT_EQ(first->header()->fieldByName("PaymentID")->asLargeInt(), 0);
    EXPECT_EQ(second->header()->fieldByName("PaymentID")->asLargeInt(), 1);
    EXPECT_EQ(scalar("SELECT NextPaymentID FROM ARPmtCtl").toLongLong(), 2);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("新销售收款单"));
    EXPECT_EQ(first->header()->fieldByName("PaymentDate")->asDate(), QDate(2026, 3, 11));
}

TEST_F(ARPaymentEditor, ACustomerPicksTheFirstBankOfItsCurrencyAndASuspendedOneIsTaken)
{
    // A second bank in customer 1's currency, so that there is a choice to make.
    db()->exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID) VALUES"
               " (7, '建设银行', 1011, 1)");
    db()->exec("UPDATE Customer SET Suspended = 1 WHERE CustomerID = 5");
    TfrmARPayment *f = newReceipt();
    testsupport::MessageScript script;
    setCustomer(*f, QStringLiteral("C1"));
    // By name: 工商银行 (1) before 建设银行 (7) in the collation of the names as stored.
    const qint64 first = scalar("SELECT BankID FROM Bank WHERE CurrencyID = 1"
                                " ORDER BY BankName, BankID LIMIT 1")
                             .toLongLong();
    // The expected bank is asked of the database instead of being written down, because the order
    // of the names depends on how they are collated.
    EXPECT_EQ(f->header()->fieldByName("BankID")->asLargeInt(), first);
    setCustomer(*f, QStringLiteral("C5"));
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(f->header()->fieldByName("CustomerID")->asLargeInt(), 5);
    // Customer 5 has another currency, so the bank chosen for customer 1 has to be replaced and
    // not kept.
    EXPECT_EQ(f->header()->fieldByName("BankID")->asLargeInt(), salestest::receipt::rate4Bank);
}

// The lock is met twice: the number box refuses with its own message, and the field refuses with
// another when it is set directly. The customer stays 1 after both.
TEST_F(ARPaymentEditor, TheCustomerCannotChangeWhileTheReceiptHasLines)
{
    TfrmARPayment *f = receiptPaying({ 50000 });
    testsupport::MessageScript script;
    setCustomer(*f, QStringLiteral("C2"));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("客户不能更改除非先删除单据"));
    // Goes past the number box, straight to the field's own check.
    ui::guarded([&] { f->header()->fieldByName("CustomerID")->setAsInteger(2); });
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("Customer cannot be changed unless invoices are removed first"));
    EXPECT_EQ(f->header()->fieldByName("CustomerID")->asLargeInt(), 1);
}

// Lines -------------------------------------------------------------------------------------

struct ReceiptLineCase
{
    const char *name;
    std::function<void(TfrmARPayment &)> act;
    std::vector<Button> answers;
    const char *message; // "": none
    std::function<void(TfrmARPayment &)> expect;
};

void PrintTo(const ReceiptLineCase &c, std::ostream *os)
{
    *os << c.name;
}

// The using declarations make the protected helpers public, because the steps in the table below
// are lambdas outside the class and could not call them otherwise.
class ARPaymentLines : public ARPaymentEditor, public ::testing::WithParamInterface<ReceiptLineCase>
{
public:
    using ARPaymentEditor::chooseOnNewLine;
    using ARPaymentEditor::line;
    using ARPaymentEditor::postLine;
    using ARPaymentEditor::setMoney;
};

TEST_P(ARPaymentLines, FillAndCheckAsTheRulesSay)
{
    const ReceiptLineCase &c = GetParam();
    TfrmARPayment *f = newReceipt();
    setCustomer(*f, QStringLiteral("C1"));
    // Made after the customer is entered, so it records only what the case's own steps bring up.
    // The answers are queued before those steps because the questions come up while they run.
    testsupport::MessageScript script;
    for (Button b : c.answers)
        script.answer(b);
    c.act(*f);
    if (*c.message) {
        ASSERT_FALSE(script.messages().empty());
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    } else {
        EXPECT_TRUE(script.messages().empty()) << script.lastMessage().text.toStdString();
    }
    if (c.expect)
        c.expect(*f);
}

using L = ARPaymentLines;

// Reads the lines from the table and not from the editor, so it shows what was really stored. A
// row reads sequence:invoice:payment:discount:write-off:account, with amounts in cents and "-" for
// an empty column. Rows are joined by blanks, and no rows give an empty string. Posted lines
// appear here before the receipt's OK.
QString storedLines(TfrmARPayment &f)
{
    QStringList rows;
    store::Statement st = f.database()->prepare(
        "SELECT Seq, ARInvoiceID, PaymentAmount, DiscTakenAmount, WriteOffAmount,"
        " WriteOffGLAccountID FROM ARInvPmt ORDER BY Seq");
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < 6; ++i) {
            const QVariant v = st.column(i);
            // Columns 2 to 4 are the amounts, held in ten-thousandths: 4900000 is written as
            // 49000. The other columns are keys and stay as they are.
            cells << (v.isNull()       ? QStringLiteral("-")
                    : i >= 2 && i <= 4 ? QString::number(v.toLongLong() / 100)
                                       : v.toString());
        }
        rows << cells.join(':');
    }
    return rows.join(' ');
}

INSTANTIATE_TEST_SUITE_P(Lines, ARPaymentLines,
    ::testing::Values(
        ReceiptLineCase { "DiscountDueOnTheReceiptsDate",
            [](TfrmARPayment &f) {
                // 2 % of 500.00 is 10.00 and is still due on 11 March, so the fill splits the
                // balance into 490.00 paid and 10.00 discount.
                L::chooseOnNewLine(f, 11);
                L::postLine(f);
            },
            {}, "", [](TfrmARPayment &f) { EXPECT_EQ(storedLines(f), "1:11:49000:1000:-:-"); } },
        ReceiptLineCase { "DiscountNoLongerDue",
            [](TfrmARPayment &f) {
                // One day after the discount ends. The date is moved before the invoice is chosen,
                // because the choice is what fills the amounts; the full 500.00 is then paid.
                f.header()->fieldByName("PaymentDate")->setValue(QDate(2026, 3, 12));
                L::chooseOnNewLine(f, 11);
                L::postLine(f);
            },
            {}, "", [](TfrmARPayment &f) { EXPECT_EQ(storedLines(f), "1:11:50000:-:-:-"); } },
        ReceiptLineCase { "UnpostedInvoiceRefused",
            [](TfrmARPayment &f) { L::chooseOnNewLine(f, 13); }, {}, "单据 'I13' 尚未登帐",
            [](TfrmARPayment &f) { EXPECT_TRUE(L::line(f, "ARInvoiceID")->isNull()); } },
        ReceiptLineCase { "SameInvoiceOnASecondLine",
            [](TfrmARPayment &f) {
                L::chooseOnNewLine(f, 12);
                L::postLine(f);
                // Refused at the choice itself, so this second line is never posted.
                L::chooseOnNewLine(f, 12);
            },
            {}, "单据 'I12' 已经在该收款单上", {} },
        ReceiptLineCase { "SameInvoiceAgainOnItsOwnLine",
            [](TfrmARPayment &f) {
                L::chooseOnNewLine(f, 12);
                L::postLine(f);
                ui::guarded([&] {
                    f.lines()->edit();
                    // The check for an invoice used twice must not count the line being edited, or
                    // setting the same invoice again would be refused.
                    L::line(f, "ARInvoiceID")->setAsInteger(12);
                });
                L::postLine(f);
            },
            {}, "", [](TfrmARPayment &f) { EXPECT_EQ(storedLines(f), "1:12:30000:-:-:-"); } },
        ReceiptLineCase { "DiscountThatDoesNotSettle",
            [](TfrmARPayment &f) {
                L::chooseOnNewLine(f, 12);
                L::setMoney(f, "PaymentAmount", 10000);
                // 100.00 paid and 10.00 discount cover only 110.00 of the 300.00 owed, so the
                // discount is not allowed and nothing is stored.
                L::setMoney(f, "DiscTakenAmount", 1000);
                L::postLine(f);
            },
            {}, "折扣必须在客户付清全部单据后才能执行...\r确认变化或者按 Esc 键取消操作",
            [](TfrmARPayment &f) { EXPECT_EQ(storedLines(f), ""); } },
        ReceiptLineCase { "WriteOffTakesTheDefaultAccount",
            [](TfrmARPayment &f) {
                L::chooseOnNewLine(f, 12);
                L::setMoney(f, "PaymentAmount", 10000);
                // 100.00 paid and 200.00 written off make up the 300.00 owed. No account is given,
                // and 6900 is filled in.
                L::setMoney(f, "WriteOffAmount", 20000);
                L::postLine(f);
            },
            {}, "",
            [](TfrmARPayment &f) { EXPECT_EQ(storedLines(f), "1:12:10000:-:20000:6900"); } },
        ReceiptLineCase { "WriteOffOfTheWrongAmount",
            [](TfrmARPayment &f) {
                L::chooseOnNewLine(f, 12);
                L::setMoney(f, "PaymentAmount", 10000);
                // 300.00 less 100.00 leaves 200.00, the only write-off accepted here; 150.00 is
                // refused, and the message names the right amount. The line stays in entry so it
                // can be corrected.
                L::setMoney(f, "WriteOffAmount", 15000);
                L::postLine(f);
            },
            {}, "注销必须和单据余额相等: 200.00\r确认变化或者按 Esc 键取消操作",
            [](TfrmARPayment &f) {
                EXPECT_EQ(f.lines()->state(), store::DatasetState::Insert);
                EXPECT_EQ(storedLines(f), "");
            } },
        ReceiptLineCase { "AccountWithoutWriteOffAnsweredYes",
            [](TfrmARPayment &f) {
                L::chooseOnNewLine(f, 12);
                L::setMoney(f, "PaymentAmount", 10000);
                // An account without an amount is ambiguous, so leaving the line asks whether the
                // remaining 200.00 should be written off.
                L::line(f, "WriteOffGLAccountID")->setAsInteger(6900);
                L::postLine(f);
            },
            { Button::Yes }, "你要注销剩余金额 200.00?",
            [](TfrmARPayment &f) {
                // Filled in and still being entered; stored when left again.
                EXPECT_EQ(L::line(f, "WriteOffAmount")->asMoney().raw(), 2000000);
                EXPECT_EQ(f.lines()->state(), store::DatasetState::Insert);
                EXPECT_EQ(storedLines(f), "");
                // The second attempt finds amount and account in agreement, so it asks nothing
                // more and stores the line.
                L::postLine(f);
                EXPECT_EQ(storedLines(f), "1:12:10000:-:20000:6900");
            } },
        ReceiptLineCase { "AccountWithoutWriteOffAnsweredNo",
            [](TfrmARPayment &f) {
                L::chooseOnNewLine(f, 12);
                L::setMoney(f, "PaymentAmount", 10000);
                // Answered No, the line is stored at once with the account kept and no write-off,
                // which leaves 200.00 of the invoice unpaid.
                L::line(f, "WriteOffGLAccountID")->setAsInteger(6900);
                L::postLine(f);
            },
            { Button::No }, "你要注销剩余金额 200.00?",
            [](TfrmARPayment &f) { EXPECT_EQ(storedLines(f), "1:12:10000:-:-:6900"); } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ARPaymentEditor, TheDropDownOffersOpenInvoicesAndTheLinesOwn)
{
    // No invoice is named as the line's own, so only those with something left to pay are offered.
    const std::vector<sales::OfferedInvoice> open
        = sales::offeredInvoices(*db(), sales::customerReceipts(), 1, std::nullopt);
    QStringList numbers;
    for (const auto &o : open)
        numbers << o.number;
    // Settled invoice 14 only on the line that names it; the unposted 13 is offered.
    EXPECT_EQ(numbers, (QStringList { "I11", "I12", "I13" }));
    // Naming 14 as the line's own invoice adds it to the three open ones, so a stored line can
    // still show an invoice that has since been settled.
    EXPECT_EQ(sales::offeredInvoices(*db(), sales::customerReceipts(), 1, 14).size(), 4u);
    // Without a customer nothing is offered, not even the line's own invoice.
    EXPECT_TRUE(sales::offeredInvoices(*db(), sales::customerReceipts(), std::nullopt, 14).empty());
}

// Saving ------------------------------------------------------------------------------------

struct ReceiptSaveCase
{
    const char *name;
    std::vector<qint64> payments; // lines on invoices 11, 12, ...
    std::function<void(TfrmARPayment &)> before;
    std::vector<Button> answers;
    const char *message;
    const char *focus;
    bool stored;
    qint64 amountCents; // -1: empty
};

void PrintTo(const ReceiptSaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class ARPaymentSaves : public ARPaymentEditor, public ::testing::WithParamInterface<ReceiptSaveCase>
{
};

TEST_P(ARPaymentSaves, CheckTheHeaderInOrder)
{
    const ReceiptSaveCase &c = GetParam();
    TfrmARPayment *f = receiptPaying(c.payments);
    // Runs after the lines are stored, so it can spoil a header that was filled in properly.
    if (c.before)
        c.before(*f);
    testsupport::MessageScript script;
    for (Button b : c.answers)
        script.answer(b);
    f->btnOK->click();
    if (*c.message) {
        ASSERT_FALSE(script.messages().empty());
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    } else {
        EXPECT_TRUE(script.messages().empty()) << script.lastMessage().text.toStdString();
    }
    if (*c.focus) {
        // The focus must be on the field the message is about, so that the user can correct it
        // straight away.
        ASSERT_NE(f->focusWidget(), nullptr);
        EXPECT_EQ(f->focusWidget()->objectName(), QLatin1String(c.focus));
    }
    EXPECT_EQ(rowCount("ARPmt"), c.stored ? 1 : 0);
    if (!c.stored) {
        // After a refusal the header has to keep what was entered, or what a Yes filled in.
        EXPECT_EQ(cents(f->header()->fieldByName("ChequeAmount")), c.amountCents);
    }
}

void setAmount(TfrmARPayment &f, qint64 cents)
{
    f.header()->fieldByName("ChequeAmount")->setAsMoney(Money::fromRaw(cents * 100));
}

// The bank cases leave the amount empty and yet meet no amount question, which shows that the bank
// is checked first. In AmountUnlikeTheLines the lines add up to 60.00 + 30.00 = 90.00 against an
// amount of 100.00, and the message gives that sum and the difference of 10.00. With an empty
// amount OK offers the sum of the lines, here 100.00: Yes fills it in but does not store the
// receipt yet, and No leaves it empty with the focus on it.
INSTANTIATE_TEST_SUITE_P(Saves, ARPaymentSaves,
    ::testing::Values(ReceiptSaveCase { "BankMissing", { 6000 },
                          [](TfrmARPayment &f) { f.header()->fieldByName("BankID")->clear(); }, {},
                          "字段 '银行' 必须输入数值", "cboBank", false, -1 },
        ReceiptSaveCase { "BankUnknown", { 6000 },
            [](TfrmARPayment &f) { f.header()->fieldByName("BankID")->setAsInteger(77); }, {},
            "银行编号不存在", "cboBank", false, -1 },
        ReceiptSaveCase { "BankOfAnotherCurrency", { 6000 },
            [](TfrmARPayment &f) { f.header()->fieldByName("BankID")->setAsInteger(2); }, {},
            "对同一客户必须用统一货币银行", "cboBank", false, -1 },
        ReceiptSaveCase { "NoLine", {}, [](TfrmARPayment &f) { setAmount(f, 100); }, {},
            "应收单据未输入", "DBGrid1", false, 100 },
        ReceiptSaveCase { "AmountUnlikeTheLines", { 6000, 3000 },
            [](TfrmARPayment &f) { setAmount(f, 10000); }, {}, "全部收款 90.00\r10.00 已经分配",
            "DBGrid1", false, 10000 },
        ReceiptSaveCase { "AmountOfTheLines", { 6000, 3000 },
            [](TfrmARPayment &f) { setAmount(f, 9000); }, {}, "", "", true, 9000 },
        ReceiptSaveCase { "EmptyAmountAnsweredYes", { 6000, 4000 }, {}, { Button::Yes },
            "销售收款单金额是 100.00\r正确吗?", "", false, 10000 },
        ReceiptSaveCase { "EmptyAmountAnsweredNo", { 6000, 4000 }, {}, { Button::No },
            "销售收款单金额是 100.00\r正确吗?", "editChequeAmount", false, -1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ARPaymentEditor, TheAmountQuestionAnsweredYesLetsTheNextOKStore)
{
    TfrmARPayment *f = receiptPaying({ 6000, 4000 });
    {
        // Kept in a block of its own so that the script and its answer are gone before the second
        // OK, which has to manage without any.
        testsupport::MessageScript script;
        script.answer(Button::Yes);
        f->btnOK->click();
    }
    EXPECT_EQ(rowCount("ARPmt"), 0);
    testsupport::MessageScript script;
    f->btnOK->click();
    EXPECT_TRUE(script.messages().empty());
    // 1000000 ten-thousandths are 100.00, the sum of the 60.00 and 40.00 lines.
    EXPECT_EQ(scalar("SELECT ChequeAmount FROM ARPmt WHERE PaymentID = 0").toLongLong(), 1000000);
    EXPECT_EQ(scalar("SELECT count(*) FROM ARInvPmt WHERE PaymentID = 0").toInt(), 2);
}

TEST_F(ARPaymentEditor, TheLedgerHistoryOpensACustomerReceiptByItsRow)
{
    // The receipt has key 0, so opening it also shows that 0 is not taken for a missing key.
    addReceipt(0, QStringLiteral("R0"), 1, salestest::receipt::homeBank, 5000);
    core::ModuleContext context;
    context.setCompanySource([this] { return db(); });
    sales::registerModule(context);
    // Stands in for a row of the ledger history: given a field name it returns the value, or
    // nothing if the row lacks that field. The map is captured by value, so the returned function
    // does not depend on the argument it was made from.
    const auto row = [](std::map<QString, qint64> fields) -> core::RowFields {
        return [fields](const QString &f) -> std::optional<qint64> {
            auto it = fields.find(f);
            if (it == fields.end())
                return std::nullopt;
            return it->second;
        };
    };
    // A retail buyer's row is not a customer receipt.
    EXPECT_FALSE(core::registry().openDocument(
        QStringLiteral("销售"), QStringLiteral("收款"), row({ { "BuyerID", 0 } }), 0));
    // Same module, document kind and key as the refused call above; only the CustomerID field
    // makes this row a customer receipt.
    ASSERT_TRUE(core::registry().openDocument(
        QStringLiteral("销售"), QStringLiteral("收款"), row({ { "CustomerID", 1 } }), 0));
    settle();
    auto *editor = qobject_cast<TfrmARPayment *>(QApplication::activeWindow());
    TfrmARPayment *found = nullptr;
    // The opened editor is not handed back, so it is looked for among the top-level windows,
    // passing over hidden ones.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *e = qobject_cast<TfrmARPayment *>(w); e && e->isVisible())
            found = e;
    }
    Q_UNUSED(editor);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->header()->fieldByName("ChequeNo")->asString(), QStringLiteral("R0"));
    EXPECT_EQ(found->windowTitle(), QStringLiteral("销售收款单 R0"));
    // The registry outlives this test, while the context and the database source that captured
    // this do not, so the registrations are taken back before the test ends.
    context.withdrawRegistrations();
}

} // namespace

// A new receipt opens with the typing in its customer number box, not in a button or nowhere.
TEST_F(ARPaymentEditor, ANewReceiptOpensWithTheCustomerNumberBoxFocused)
{
    TfrmARPayment *f = newReceipt();
    // For a window, focusWidget() names the child that has the focus or will get it on activation,
    // so the check does not depend on the window really being active.
    QWidget *focus = f->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), f->editCustomerNo->objectName());
}
