// The cheque editor: its counter and defaults, the vendor and the bank, the choice of invoices
// with the proposal and the bound, the lines and their total, 无效, the saves in order with their
// focus, and Cancel.
#include "APChequeFixture.h"

#include "core/DateText.h"
#include "payables/APChequeForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbCheck.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QLineEdit>

#include <functional>

namespace {

using namespace payablestest;
using payables::TfrmAPCheque;

// Supplies the invoices and the helpers the tests below share. The invoices cover the cases that
// matter: one with a discount, one plain, one unposted, one with nothing owing and one of another
// vendor.
class APChequeEditor : public APChequeFixture
{
protected:
    void SetUp() override
    {
        // The base class writes the vendors and banks first. The invoices below refer to vendors
        // 10005 and 10006 by number.
        APChequeFixture::SetUp();
        // 800.00 owing, 16.00 off until the cheque's date.
        addInvoice({ 1, 10005, "A1", 80000, 80000, 1600, QDate(2024, 3, 15) });
        // No discount, so the payment proposed for A2 is its full 300.00. Tests that need a plain
        // line use this one.
        addInvoice({ 2, 10005, "A2", 30000, 30000 });
        addInvoice({ 3, 10005, "A3", 5000, 5000, 0, {}, false, false }); // not posted
        addInvoice({ 4, 10005, "A4", 9000, 0, 0, {}, false, true, 9000 }); // paid off
        addInvoice({ 5, 10006, "B1", 40000, 40000 });
    }

    // The form is handed out as a bare pointer and not deleted by the tests. The fixture's
    // TearDown deletes the windows still in the form registry.
    TfrmAPCheque *newCheque()
    {
        auto *f = new TfrmAPCheque(db());
        f->newDocument();
        f->show();
        return f;
    }
    // A failed open is recorded but does not stop the test, because EXPECT_TRUE is non-fatal. The
    // checks that follow then run against whatever the form holds.
    TfrmAPCheque *openCheque(qint64 id)
    {
        auto *f = new TfrmAPCheque(db());
        EXPECT_TRUE(f->openDocument(id));
        f->show();
        return f;
    }
    // setText alone does not make a QLineEdit emit editingFinished, so the signal is emitted by
    // hand. Without it the form would not look up the number.
    static void setVendor(TfrmAPCheque &f, const QString &number)
    {
        f.editVendorNo->setText(number);
        emit f.editVendorNo->editingFinished();
    }
    // A line as the pick list and the grid enter it; the payment typed when given.
    static void addLine(TfrmAPCheque &f, qint64 invoice, std::optional<qint64> paymentCents = {})
    {
        // The invoice goes in before the payment because choosing an invoice writes the proposed
        // payment. In the other order the typed amount would be overwritten. A payment of 50000
        // cents becomes raw 5000000, which is 500.00.
        f.lines()->append();
        f.lines()->fieldByName("APInvoiceID")->setAsInteger(invoice);
        if (paymentCents)
            f.lines()
                ->fieldByName("PaymentAmount")
                ->setAsMoney(Money::fromRaw(*paymentCents * 100));
        f.lines()->post();
    }
    static QVariant field(const TfrmAPCheque &f, const char *name)
    {
        return f.header()->fieldByName(QLatin1String(name))->value();
    }
    // Reads the line the cursor stands on, so a caller has to move to the wanted line first.
    static Money payment(const TfrmAPCheque &f)
    {
        return f.lines()->fieldByName("PaymentAmount")->asMoney();
    }
    // "Seq:APInvoiceID:PaymentAmount" of the stored lines of cheque `id`.
    QString storedLines(qint64 id) const
    {
        // Dividing by 100 turns the stored ten-thousandths back into cents: 3000000 reads as
        // 30000. The query reads the table itself, so it also shows what has been written before
        // the cheque is saved.
        return rowsText("SELECT CAST(Seq AS TEXT) || ':' || CAST(APInvoiceID AS TEXT) || ':' ||"
                        " CAST(PaymentAmount / 100 AS TEXT) FROM APInvChq WHERE ChequeID = ?"
                        " ORDER BY Seq",
            { id });
    }
};

// Counter, defaults and caption ------------------------------------------------------------------

TEST_F(APChequeEditor, ANewChequeTakesIdentifierZeroTheDefaultsAndNoNumber)
{
    TfrmAPCheque *f = newCheque();
    EXPECT_EQ(field(*f, "ChequeID").toLongLong(), 0) << "the first cheque of an empty counter";
    // The counter moves when the form starts a new document, long before any save. That is why the
    // second form below gets 1 while the first is still unsaved.
    EXPECT_EQ(scalar("SELECT NextChequeID FROM APChqCtl").toLongLong(), 1);
    EXPECT_TRUE(field(*f, "ChequeNo").isNull());
    EXPECT_EQ(field(*f, "ChequeDate").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(field(*f, "GLPeriod").toInt(), 3);
    EXPECT_EQ(field(*f, "GLYear").toInt(), 2024);
    EXPECT_FALSE(field(*f, "Void").toBool());
    EXPECT_FALSE(field(*f, "Reconciled").toBool());
    EXPECT_EQ(f->windowTitle(), "新付款单");
    setVendor(*f, "V1");
    EXPECT_EQ(f->windowTitle(), "付款单 (未打印)");
    // V1 uses currency 1, which both bank 1 and bank 3 hold, so this also fixes which of the two
    // is picked.
    EXPECT_EQ(field(*f, "BankID").toLongLong(), 1) << "the first bank of the vendor's currency";
    f->header()->fieldByName("ChequeNo")->setAsInteger(5001);
    EXPECT_EQ(f->windowTitle(), "付款单 5001");

    TfrmAPCheque *second = newCheque();
    EXPECT_EQ(field(*second, "ChequeID").toLongLong(), 1);
}

// Vendor and bank -------------------------------------------------------------------------------

TEST_F(APChequeEditor, TheVendorChangesOnlyWithoutLinesAndBringsABankOfItsCurrency)
{
    TfrmAPCheque *f = newCheque();
    testsupport::MessageScript script;
    // The refusal raised inside ui::guarded ends up as a message, which the script records instead
    // of showing. The same pattern serves the refusals in the later tests.
    ui::guarded([&] { setVendor(*f, "NOPE"); });
    EXPECT_EQ(script.lastMessage().text, "供应商编号 'NOPE' 未找到");
    setVendor(*f, "VS");
    EXPECT_EQ(field(*f, "VendorID").toLongLong(), 10007) << "a suspended vendor is accepted";
    setVendor(*f, "V1");
    addLine(*f, 2);

    ui::guarded([&] { setVendor(*f, "V2"); });
    EXPECT_EQ(script.lastMessage().text, "供应商不能修改除非首先删除单据");
    EXPECT_EQ(field(*f, "VendorID").toLongLong(), 10005);
    // Writes the field directly, past the vendor edit. The same refusal shows that the rule holds
    // for the field and not just for what is typed.
    ui::guarded([&] { f->header()->fieldByName("VendorID")->setAsInteger(10006); });
    EXPECT_EQ(script.lastMessage().text, "供应商不能修改除非首先删除单据");
    EXPECT_EQ(field(*f, "VendorID").toLongLong(), 10005);

    // With its single line gone the cheque has no lines, and the vendor may change again.
    f->lines()->first();
    f->lines()->deleteRecord();
    setVendor(*f, "V2");
    EXPECT_EQ(field(*f, "VendorID").toLongLong(), 10006);
    EXPECT_EQ(field(*f, "BankID").toLongLong(), 2) << "the bank follows the new currency";
    // Removes both banks of currency 1 while the cheque holds bank 2. Going back to V1 then finds
    // no match, so the bank of the other currency stays on the cheque.
    db()->exec("DELETE FROM Bank WHERE BankID IN (1, 3)");
    setVendor(*f, "V1");
    EXPECT_EQ(field(*f, "BankID").toLongLong(), 2) << "no bank of the currency: unchanged";
}

// Invoices, proposal and bound -------------------------------------------------------------------

TEST_F(APChequeEditor, ChoosingAnInvoiceRefusesUnpostedAndRepeatedOnesAndProposesThePayment)
{
    TfrmAPCheque *f = newCheque();
    setVendor(*f, "V1");
    testsupport::MessageScript script;

    // The last argument is a cheque identifier, and 0 is also the one this new cheque has. A4
    // drops out because it owes nothing, B1 because it belongs to another vendor.
    const auto open = payables::openInvoices(*db(), 10005, 0);
    QStringList listed;
    for (const auto &row : open)
        listed << row.number;
    EXPECT_EQ(listed.join(u' '), "A1 A2 A3") << "owing invoices, the unposted one among them";

    f->lines()->append();
    ui::guarded([&] { f->lines()->fieldByName("APInvoiceID")->setAsInteger(3); });
    EXPECT_EQ(script.lastMessage().text, "单据 'A3' 未登帐");
    // The refused choice leaves the appended line open, so another invoice can be put on it
    // without a new append.
    f->lines()->fieldByName("APInvoiceID")->setAsInteger(1);
    EXPECT_EQ(payment(*f), Money::fromRaw(7840000)) << "800.00 less 16.00 on the discount date";
    // The bound is the owing amount less the discount still available, 784.00 here. 790.00 is
    // refused although it is below the 800.00 owing.
    ui::guarded([&] { f->lines()->fieldByName("PaymentAmount")->setAsMoney(Money::fromInt(790)); });
    EXPECT_EQ(script.lastMessage().text, "支付金额超过应付款");
    f->lines()->post();

    f->lines()->append();
    ui::guarded([&] { f->lines()->fieldByName("APInvoiceID")->setAsInteger(1); });
    EXPECT_EQ(script.lastMessage().text, "单据 'A1' 已经在该付款单");
    f->lines()->fieldByName("APInvoiceID")->setAsInteger(2);
    f->lines()->post();

    // Re-chosen on its own line, the invoice is accepted.
    f->lines()->first();
    // The count is compared after the post, so a message of any kind, not just the duplicate
    // refusal, would fail the test. The duplicate check has to leave out the line being edited.
    const int before = int(script.messages().size());
    f->lines()->edit();
    f->lines()->fieldByName("APInvoiceID")->setAsInteger(1);
    f->lines()->post();
    EXPECT_EQ(int(script.messages().size()), before);

    // A day later the whole amount is proposed and allowed.
    f->header()->fieldByName("ChequeDate")->setValue(QDate(2024, 3, 16));
    f->lines()->append();
    // Leaves A2 with nothing owing while this cheque still has a line for it. The pick list check
    // at the end depends on this.
    db()->exec("UPDATE APInv SET Owing = 0 WHERE APInvoiceID = 2");
    f->lines()->cancel();
    f->lines()->first();
    f->lines()->edit();
    // Choosing the invoice again makes the proposal anew from the cheque's current date. On the
    // 16th the discount date of the 15th has passed, so 16.00 is no longer taken off.
    f->lines()->fieldByName("APInvoiceID")->setAsInteger(1);
    EXPECT_EQ(payment(*f), Money::fromInt(800));
    f->lines()->post();

    // The pick list keeps the paid-off invoice on its own line.
    f->btnOKClick();
    QStringList kept;
    // A2 owes 0 by now and is listed because cheque 0, the one just saved, pays it. For cheque 7
    // that reason is missing, which leaves A1 and A3.
    for (const auto &row : payables::openInvoices(*db(), 10005, 0))
        kept << row.number;
    EXPECT_EQ(kept.join(u' '), "A1 A2 A3");
    EXPECT_TRUE(payables::openInvoices(*db(), 10005, 7).size() == 2)
        << "another cheque does not see A2";
}

// Lines and their total --------------------------------------------------------------------------

TEST_F(APChequeEditor, TheChequeAmountFollowsTheLinesAndEmptiesWithTheLast)
{
    TfrmAPCheque *f = newCheque();
    setVendor(*f, "V1");
    EXPECT_TRUE(field(*f, "ChequeAmount").isNull());
    // A2 brings its proposed 300.00 and A1 the typed 500.00, together 800.00. Lowering the first
    // line to 100.00 gives 600.00, and deleting it leaves 500.00.
    addLine(*f, 2);
    addLine(*f, 1, 50000);
    EXPECT_EQ(f->header()->fieldByName("ChequeAmount")->asMoney(), Money::fromInt(800));
    f->lines()->first();
    f->lines()->edit();
    f->lines()->fieldByName("PaymentAmount")->setAsMoney(Money::fromInt(100));
    f->lines()->post();
    EXPECT_EQ(f->header()->fieldByName("ChequeAmount")->asMoney(), Money::fromInt(600));
    f->lines()->first();
    f->lines()->deleteRecord();
    EXPECT_EQ(f->header()->fieldByName("ChequeAmount")->asMoney(), Money::fromInt(500));
    f->lines()->first();
    f->lines()->deleteRecord();
    // Without lines the amount is null rather than zero, the same state as on a new cheque.
    EXPECT_TRUE(field(*f, "ChequeAmount").isNull());
    testsupport::MessageScript script;
    ui::guarded([&] { f->btnOKClick(); });
    EXPECT_EQ(script.lastMessage().text, "单据必须输入");
}

TEST_F(APChequeEditor, CancelPutsTheLinesBackAndANewChequeKeepsItsIdentifierSpent)
{
    // The two stored lines have sequence numbers 3 and 5. The gap shows whether a new line fills
    // it and whether Cancel restores the old numbers.
    addCheque(7, 5007, 10005, 1, 50000);
    addAllocation(7, 2, 3, 30000);
    addAllocation(7, 1, 5, 20000);
    TfrmAPCheque *f = openCheque(7);
    f->lines()->first();
    f->lines()->deleteRecord();
    addLine(*f, 2, 1000); // A2 again, on a new line
    // The new line takes 6, one past the highest, and not the freed 3. The delete and the insert
    // are already in the table although nothing was saved, so Cancel has to undo them there.
    EXPECT_EQ(storedLines(7), "5:1:20000 6:2:1000");
    f->btnCancelClick();
    EXPECT_EQ(storedLines(7), "3:2:30000 5:1:20000");
    // Lets the cancelled form be freed before the next one opens.
    settle();

    TfrmAPCheque *n = newCheque();
    const qint64 id = field(*n, "ChequeID").toLongLong();
    setVendor(*n, "V1");
    addLine(*n, 2);
    n->btnCancelClick();
    // Only the stored cheque 7 is left. The line written for the new cheque must go too, or it
    // would point to a cheque that does not exist.
    EXPECT_EQ(rowCount("APCheq"), 1);
    EXPECT_EQ(rowsText("SELECT ChequeID FROM APInvChq WHERE ChequeID = ?", { id }), "");
    // The counter is not set back on Cancel, so the identifier is skipped and not handed out
    // again.
    EXPECT_EQ(scalar("SELECT NextChequeID FROM APChqCtl").toLongLong(), id + 1);
}

// 无效 ------------------------------------------------------------------------------------------

TEST_F(APChequeEditor, VoidFollowsTheUsersClickOnly)
{
    TfrmAPCheque *f = newCheque();
    // click() acts like a user and emits clicked, which setting the check state from code does not
    // do. The first click empties the date and both period fields. The second brings back the
    // values a new cheque starts with.
    f->chkVoid->click();
    EXPECT_TRUE(field(*f, "Void").toBool());
    EXPECT_TRUE(field(*f, "ChequeDate").isNull());
    EXPECT_TRUE(field(*f, "GLPeriod").isNull());
    EXPECT_TRUE(field(*f, "GLYear").isNull());
    f->chkVoid->click();
    EXPECT_FALSE(field(*f, "Void").toBool());
    EXPECT_EQ(field(*f, "ChequeDate").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(field(*f, "GLPeriod").toInt(), 3);
    EXPECT_EQ(field(*f, "GLYear").toInt(), 2024);
    // The program setting the mark leaves date and period alone.
    f->header()->fieldByName("Void")->setAsBool(true);
    // The check box still follows the field, so the mark shows even though the date was not
    // cleared.
    EXPECT_TRUE(f->chkVoid->isChecked());
    EXPECT_EQ(field(*f, "ChequeDate").toDate(), QDate(2024, 3, 15));
}

// One way to prepare a new cheque before OK is pressed, with the outcome expected from the save.
struct SaveCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    std::function<void(TfrmAPCheque &)> act;
    const char *message; // "": saved
    // Object name of the widget that must hold the focus after a refusal. Not read when the save
    // succeeds.
    const char *focus;
};

// Builds on the editor fixture so that the table's cases have the same invoices and the same
// newCheque.
class APChequeSaves : public APChequeEditor, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(APChequeSaves, RefuseInOrderWithTheFocusWhereTheyPutIt)
{
    const SaveCase &c = GetParam();
    TfrmAPCheque *f = newCheque();
    // Qt gives the keyboard focus to widgets of the active window, and the refusals are judged by
    // where they put it.
    QApplication::setActiveWindow(f);
    const qint64 id = field(*f, "ChequeID").toLongLong();
    testsupport::MessageScript script;
    // The preparation runs inside the guard as well. An error raised there would end the block
    // before OK is pressed, and its text would then be compared with the expected one.
    ui::guarded([&] {
        c.act(*f);
        f->btnOKClick();
    });
    if (*c.message) {
        ASSERT_FALSE(script.messages().empty());
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
        ASSERT_NE(f->focusWidget(), nullptr);
        EXPECT_EQ(f->focusWidget()->objectName(), QLatin1String(c.focus));
        // A refusal must leave no cheque row behind. The identifier was read before the save, so
        // the query does not depend on the form's state afterwards.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM APCheq WHERE ChequeID = ?", { id }).toInt(), 0);
    } else {
        // The text after << is built only when the check fails, so lastMessage is not asked for
        // while there is no message.
        EXPECT_TRUE(script.messages().empty()) << script.lastMessage().text.toStdString();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM APCheq WHERE ChequeID = ?", { id }).toInt(), 1);
    }
}

// The smallest void cheque that can be saved: a bank and a number, with no vendor, lines, date or
// period. The click comes first because it empties date and period, and cases that refill one of
// them do so afterwards.
void voidNumbered(TfrmAPCheque &f)
{
    f.chkVoid->click();
    f.header()->fieldByName("BankID")->setAsInteger(1);
    f.header()->fieldByName("ChequeNo")->setAsInteger(900);
}

// A cheque that passes every check: V1 brings bank 1, and A2 its 300.00. The steps are spelled out
// because setVendor and addLine are protected members of the fixture, out of reach for a free
// function.
void normal(TfrmAPCheque &f)
{
    f.editVendorNo->setText("V1");
    emit f.editVendorNo->editingFinished();
    f.lines()->append();
    f.lines()->fieldByName("APInvoiceID")->setAsInteger(2);
    f.lines()->post();
}

// Most cases start from a cheque that would save and spoil one thing. Some also fix the order of
// the checks. NoBank lacks bank, vendor and lines, and the bank is reported. NoVendor has just the
// bank, and the vendor is reported before the lines.
INSTANTIATE_TEST_SUITE_P(Table, APChequeSaves,
    ::testing::Values(
        SaveCase { "NoBank", [](TfrmAPCheque &) {}, "字段 '银行' 必须输入数值", "cboBank" },
        SaveCase { "VoidBare", &voidNumbered, "", "" },
        SaveCase { "VoidWithLines",
            [](TfrmAPCheque &f) {
                // Leaves both a vendor and a line on the void cheque. The message names the lines,
                // so they are checked before the vendor.
                normal(f);
                voidNumbered(f);
            },
            "单据必须输入如果 \"无效\" 被选择", "DBGrid1" },
        SaveCase { "VoidWithVendor",
            [](TfrmAPCheque &f) {
                voidNumbered(f);
                f.header()->fieldByName("VendorID")->setAsInteger(10005);
            },
            "供应商必须输入 \"无效\" 被选择", "editVendorNo" },
        SaveCase { "VoidWithoutNumber",
            [](TfrmAPCheque &f) {
                voidNumbered(f);
                f.header()->fieldByName("ChequeNo")->clear();
            },
            "付款单号必须输入 \"无效\" 被选择", "editChequeNo" },
        SaveCase { "VoidNumberZero",
            [](TfrmAPCheque &f) {
                // Zero counts as no number and gets the same text as the empty field in the case
                // before.
                voidNumbered(f);
                f.header()->fieldByName("ChequeNo")->setAsInteger(0);
            },
            "付款单号必须输入 \"无效\" 被选择", "editChequeNo" },
        SaveCase { "VoidWithDate",
            [](TfrmAPCheque &f) {
                voidNumbered(f);
                f.header()->fieldByName("ChequeDate")->setValue(QDate(2024, 3, 1));
            },
            "付款冲帐日期必须输入如果 \"无效\" 被选择", "editChequeDate" },
        SaveCase { "VoidWithPeriod",
            [](TfrmAPCheque &f) {
                // Only the year is filled in, yet the focus goes to the period field.
                voidNumbered(f);
                f.header()->fieldByName("GLYear")->setAsInteger(2024);
            },
            "月份必须输入数值如果选择 \"无效\"", "editGLPeriod" },
        SaveCase { "NoVendor",
            [](TfrmAPCheque &f) { f.header()->fieldByName("BankID")->setAsInteger(1); },
            "字段 '供应商' 必须输入数值", "editVendorNo" },
        SaveCase { "BankGone",
            [](TfrmAPCheque &f) {
                normal(f);
                // No bank has the identifier 99. The field accepts the value, and the bank is
                // looked up when the cheque is saved.
                f.header()->fieldByName("BankID")->setAsInteger(99);
            },
            "银行已经不存在", "cboBank" },
        SaveCase { "BankOfAnotherCurrency",
            [](TfrmAPCheque &f) {
                normal(f);
                // Bank 2 holds currency 2 while V1 is paid in currency 1. Set after the vendor,
                // since choosing the vendor would replace it.
                f.header()->fieldByName("BankID")->setAsInteger(2);
            },
            "银行对供应商必须是同一货币", "cboBank" },
        SaveCase { "NoDate",
            [](TfrmAPCheque &f) {
                normal(f);
                f.header()->fieldByName("ChequeDate")->clear();
            },
            "字段 '付款冲帐日期' 必须输入数值", "editChequeDate" },
        SaveCase { "NoYear",
            [](TfrmAPCheque &f) {
                normal(f);
                f.header()->fieldByName("GLYear")->clear();
            },
            "字段 '月份年度' 必须输入数值", "editGLYear" },
        SaveCase { "YearBeforeTheFiscalYear",
            [](TfrmAPCheque &f) {
                normal(f);
                // The company's fiscal year is 2024, so period 3 of 2023 lies before it.
                f.header()->fieldByName("GLYear")->setAsInteger(2023);
            },
            "总账月份在当前财政年度前 \r在\"帐套信息\"信息中定义", "editGLPeriod" },
        SaveCase { "NoPeriod",
            [](TfrmAPCheque &f) {
                normal(f);
                f.header()->fieldByName("GLPeriod")->clear();
            },
            "字段 '月份' 必须输入数值", "editGLPeriod" },
        SaveCase { "NegativeAmount",
            [](TfrmAPCheque &f) {
                normal(f);
                f.lines()->first();
                f.lines()->edit();
                // The upper bound on a payment does not catch -5.00. As the single line it makes
                // the cheque's amount negative.
                f.lines()->fieldByName("PaymentAmount")->setAsMoney(Money::fromInt(-5));
                f.lines()->post();
            },
            "付款金额不能小于0", "DBGrid1" },
        SaveCase { "Normal", &normal, "", "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(APChequeEditor, TheExpectedRangeWarnsCaptionedWarningAndCancelStopsSilently)
{
    // The cheque's period 3/2024 now lies before 6/2024 but still within fiscal year 2024. That
    // gives a question the user can override and not a refusal.
    db()->exec("UPDATE Company SET WPeriodFromYYYY = 2024, WPeriodFromPP = 6");
    TfrmAPCheque *f = newCheque();
    setVendor(*f, "V1");
    addLine(*f, 2);
    testsupport::MessageScript script;
    script.answer(ui::Button::Cancel);
    ui::guarded([&] { f->btnOKClick(); });
    // Exactly one message: after Cancel no error text follows the warning.
    ASSERT_EQ(script.messages().size(), 1u);
    const ui::MessageRequest warning = script.messages().front();
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_EQ(warning.text, "总账月份不再有效范围 \r在\"帐套信息\"信息中被定义");
    EXPECT_EQ(warning.defaultButton, ui::Button::Cancel);
    EXPECT_EQ(rowCount("APCheq"), 0);
    // The form stays open with its content after Cancel, so the same cheque can be saved by
    // answering Ok.
    script.answer(ui::Button::Ok);
    ui::guarded([&] { f->btnOKClick(); });
    EXPECT_EQ(rowCount("APCheq"), 1);
}

TEST_F(APChequeEditor, APostedChequeKeepsItsLinesAndTheEmptyDateMaskClearsTheDate)
{
    addCheque(7, 5007, 10005, 1, 30000, QDate(2024, 3, 15), true);
    addAllocation(7, 2, 1, 30000);
    TfrmAPCheque *f = openCheque(7);
    EXPECT_TRUE(f->DBGrid1->isReadOnly());
    // isVisibleTo asks whether the label would show along with its form, so the result does not
    // depend on the window really being on screen.
    EXPECT_TRUE(f->lblPosted->isVisibleTo(f));
    EXPECT_TRUE(f->editVendorNo->isReadOnly());

    TfrmAPCheque *n = newCheque();
    ui::guarded([&] {
        n->editChequeDate->setFocus();
        // The date mask with no digits typed. setText does not emit textEdited, so that signal and
        // editingFinished are emitted by hand to imitate typing.
        n->editChequeDate->setText(QStringLiteral("    -  -  "));
        emit n->editChequeDate->textEdited(n->editChequeDate->text());
        emit n->editChequeDate->editingFinished();
    });
    // Takes the focus away so that the date edit is left as a user would leave it. A new cheque
    // starts with a date, so the null below proves it was cleared.
    n->editVendorNo->setFocus();
    EXPECT_TRUE(field(*n, "ChequeDate").isNull());
}

} // namespace
