// Cheque printing: the forms laid out and numbered (overflow forms with their VOID face and the
// number they use up), addresses, the numbers taken back, and the dialog's questions and
// refusals.
#include "APChequeFixture.h"

#include "core/WindowCommands.h"
#include "payables/APChequeForm.h"
#include "payables/APChequePrinting.h"
#include "payables/APChequesPrintForm.h"
#include "report/Page.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>

namespace {

using namespace payablestest;
using payables::TfrmAPChequesPrint;

// Numbers cheques, lays out their forms and compares both the pages and the numbers stored in the
// table. The dialog tests build on the same four cheques, script the answers to each box and
// replace the printer with a sink that counts pages. Numbers are written before the outcome of
// printing is known, so several tests check that they are taken back when the run is declined or
// fails. The sink is static and has to be cleared after each test.
class APChequePrint : public APChequeFixture
{
protected:
    void SetUp() override
    {
        APChequeFixture::SetUp();
        addVendor(20001, QStringLiteral("VA"), 1);
        addVendor(20002, QStringLiteral("VB"), 1);
        addVendor(20003, QStringLiteral("VC"), 1);
        addVendor(20004, QStringLiteral("VD"), 1);
        // Only this vendor has a second address line, a province and a postcode, so the address
        // test can compare a full address with a short one.
        db()->exec("UPDATE Vendor SET AddressLine2 = '二楼', StateProv = '浦东', ZipCode = '200120'"
                   " WHERE VendorID = 20002");
    }
    void TearDown() override
    {
        // The sink set by a dialog test captures that test object. It is static, so left in place
        // it would point to a destroyed fixture in the next test.
        TfrmAPChequesPrint::setPrintSink({});
        APChequeFixture::TearDown();
    }
    // A cheque of `vendor` on bank 1 with `lines` allocations of 1.00 each.
    void chequeWithLines(qint64 id, qint64 vendor, int lines)
    {
        // The amount equals the sum of the allocations, 100 cents for each line.
        addCheque(id, {}, vendor, 1, lines * 100);
        for (int i = 0; i < lines; ++i) {
            // Keys stay distinct between cheques as long as a cheque has fewer than 1000 lines:
            // cheque 2 uses 2000, 2001 and so on.
            const qint64 invoice = id * 1000 + i;
            addInvoice({ invoice, vendor, QStringLiteral("I%1").arg(invoice), 100, 100 });
            addAllocation(id, invoice, i + 1, 100);
        }
    }
    void fourCheques()
    {
        // Two lines more than one form holds, so cheques 1 and 3 each need exactly one overflow
        // form. Taking the capacity from the code keeps this true if the layout changes.
        const int over = payables::chequeLinesPerForm() + 2;
        chequeWithLines(1, 20001, over);
        chequeWithLines(2, 20002, 1);
        chequeWithLines(3, 20003, over);
        chequeWithLines(4, 20004, 2);
    }
    QString numbers() const
    {
        // A cheque without a number shows as a dash, so it keeps its place in the text and cannot
        // be confused with number 0.
        return rowsText(
            "SELECT COALESCE(CAST(ChequeNo AS TEXT), '-') FROM APCheq ORDER BY ChequeID");
    }
    static QString formNumbers(const report::PreparedReport &pages)
    {
        QStringList out;
        for (int i = 0; i < pages.pageCount(); ++i) {
            const report::Page &p = pages.page(i);
            const report::TextItem *number = p.itemNamed(QStringLiteral("ChequeNo"));
            // A form is recognised as void by its VoidPayee item. A question mark stands for a
            // form without a number item, so a missing one shows up in the comparison.
            out << (p.itemNamed(QStringLiteral("VoidPayee")) ? QStringLiteral("VOID") : QString())
                    + (number ? number->text : QStringLiteral("?"));
        }
        return out.join(u' ');
    }
};

TEST_F(APChequePrint, FormsAreNumberedInPrintOrderAndAnOverflowFormUsesANumber)
{
    fourCheques();
    report::PreparedReport pages;
    const payables::ChequePrintRun run = payables::numberChequesForPrint(*db(), 1, 5000, pages);
    // An overflow form prints its cheque's number but uses up the next one. Cheque 1 takes 5000
    // and its overflow consumes 5001, so cheque 2 gets 5002; cheque 3 takes 5003 and consumes
    // 5004, which leaves 5005 for cheque 4.
    EXPECT_EQ(formNumbers(pages), "5000 VOID5000 5002 5003 VOID5003 5005");
    EXPECT_EQ(numbers(), "5000 5002 5003 5005");
    EXPECT_EQ(run.nextNumber, 5006);
    EXPECT_EQ(pages.page(0).size, QSizeF(816, 1056));
    EXPECT_EQ(pages.title, "付款冲帐");
    const report::TextItem *number = pages.page(0).itemNamed(QStringLiteral("ChequeNo"));
    EXPECT_EQ(number->rect.topLeft(), QPointF(680, 50));
    EXPECT_TRUE(number->flags & Qt::AlignRight);
    const report::Page &overflow = pages.page(1);
    EXPECT_TRUE(overflow.hasText(QStringLiteral("********** VOID **********")));
    EXPECT_TRUE(overflow.hasText(QStringLiteral("***** VOID *****")));
    EXPECT_TRUE(overflow.hasText(QStringLiteral("*** VOID ***")));
    // The payee must not appear on a void form.
    EXPECT_FALSE(overflow.hasText(QStringLiteral("供应商VA")));

    // The run taken back by its cheques; the same first number gives the same numbers again,
    // and the second run starts on an ordinary form.
    payables::takeBackChequeNumbers(*db(), run.numbered);
    EXPECT_EQ(numbers(), "- - - -");
    // The same report object is passed again. Only six forms are found afterwards, so numbering
    // replaces the earlier pages instead of adding to them.
    const payables::ChequePrintRun again = payables::numberChequesForPrint(*db(), 1, 5000, pages);
    EXPECT_EQ(formNumbers(pages), "5000 VOID5000 5002 5003 VOID5003 5005");
    EXPECT_EQ(again.numbered, run.numbered);
}

TEST_F(APChequePrint, LinesFillingTwoMoreFormsUseTwoNumbersAndTheFaceShowsTheAddress)
{
    // Two full forms and one line more make three forms. They use numbers 0, 1 and 2, so the next
    // cheque gets 3.
    chequeWithLines(1, 20001, 2 * payables::chequeLinesPerForm() + 1);
    chequeWithLines(2, 20002, 1);
    // Stored units, a hundred to the cent: 1,234.50. Only the cheque row changes, to give the face
    // an amount with a thousands separator.
    db()->exec("UPDATE APCheq SET ChequeAmount = 123450 * 100 WHERE ChequeID = 2");
    report::PreparedReport pages;
    payables::numberChequesForPrint(*db(), 1, 0, pages);
    EXPECT_EQ(formNumbers(pages), "0 VOID0 VOID0 3");

    const report::Page &one = pages.page(0);
    // Without a second address line the city moves up into its place, at 213 instead of 230, and
    // the country follows at 230.
    EXPECT_EQ(one.itemNamed(QStringLiteral("CityStateZip"))->rect.top(), 213)
        << "no second address line";
    EXPECT_EQ(one.itemNamed(QStringLiteral("Country"))->rect.top(), 230);
    // Page 3 is the second cheque's form, after the three pages of the first.
    const report::Page &two = pages.page(3);
    EXPECT_EQ(two.itemNamed(QStringLiteral("AddressLine2"))->text, "二楼");
    EXPECT_EQ(two.itemNamed(QStringLiteral("CityStateZip"))->text, "上海, 浦东     200120");
    EXPECT_EQ(two.itemNamed(QStringLiteral("CityStateZip"))->rect.top(), 230);
    EXPECT_EQ(two.itemNamed(QStringLiteral("GuardedAmount"))->text, "****1,234.50 人民币");
    EXPECT_EQ(two.itemNamed(QStringLiteral("ChequeAmount"))->text, "1,234.50");
    EXPECT_EQ(two.itemNamed(QStringLiteral("VendorName"))->text, "供应商VB");
    EXPECT_EQ(two.itemNamed(QStringLiteral("InvoiceNo"))->rect.top(), 367);
}

class APChequePrintDialog : public APChequePrint
{
protected:
    // Answers the first number box with `text`.
    static void firstNumber(testsupport::MessageScript &script, const QString &text)
    {
        script.dialog([text](QDialog &d) {
            // The cast is to a reference, so it throws if some other dialog opens at this step.
            // Answers must be scripted in the order in which the boxes appear.
            auto &input = dynamic_cast<QInputDialog &>(d);
            EXPECT_EQ(input.labelText(), "请输入第一张付款单编号...");
            input.setTextValue(text);
            d.accept();
        });
    }
    static void printDialog(testsupport::MessageScript &script, int copies = 1)
    {
        script.dialog([copies](QDialog &d) {
            // The copies asked for, as the dialog leaves them on the printer.
            d.accept();
            dynamic_cast<QPrintDialog &>(d).printer()->setCopyCount(copies);
        });
    }
    // Counts pages over all calls of the sink within one test, whether or not the sink reports
    // success.
    int printed = 0;
    void sinkPrints(bool ok = true)
    {
        // Returning false stands for a print that failed; the pages are counted before that.
        TfrmAPChequesPrint::setPrintSink([this, ok](const report::PreparedReport &pages) {
            printed += pages.pageCount();
            return ok;
        });
    }
};

TEST_F(APChequePrintDialog, FirstNumbersBelowZeroOrNotWholeAreRefusedAndZeroIsTaken)
{
    fourCheques();
    sinkPrints();
    TfrmAPChequesPrint dialog(db());
    EXPECT_EQ(dialog.windowTitle(), "应付款 付款单 打印");
    EXPECT_EQ(dialog.lblRecordCount->text(), "4 张付款单已经打印");
    testsupport::MessageScript script;
    // One number is below zero and one is not whole. Each is quoted back in the message, and the
    // dialog can be tried again afterwards.
    for (const char *bad : { "-5", "12a" }) {
        firstNumber(script, QString::fromLatin1(bad));
        ui::guarded([&] { dialog.btnOKClick(); });
        EXPECT_EQ(script.lastMessage().text,
            QStringLiteral("'") + QLatin1String(bad) + QStringLiteral("' 不是合法的付款单编号"));
    }
    // A refused first number leaves every cheque unnumbered.
    EXPECT_EQ(numbers(), "- - - -");
    firstNumber(script, "0");
    printDialog(script, 2);
    script.answer(ui::Button::Yes);
    ui::guarded([&] { dialog.btnOKClick(); });
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Numbers 1 and 4 are missing because the two overflow forms used them.
    EXPECT_EQ(numbers(), "0 2 3 5");
    // Four cheques and two overflow forms. Two copies were asked for, which would have made
    // twelve.
    EXPECT_EQ(printed, 6) << "one copy";
    bool told = false;
    // The message about copies need not be the last one, so the whole script is searched.
    for (const auto &m : script.messages())
        told = told || m.text == "付款单不支持打印多份副本";
    EXPECT_TRUE(told);
}

TEST_F(APChequePrintDialog, NoTakesTheRunBackAndAPrintErrorKeepsNoNumber)
{
    fourCheques();
    addCheque(9, 777, 20001, 1, 0); // numbered before: stays
    sinkPrints();
    {
        TfrmAPChequesPrint dialog(db());
        testsupport::MessageScript script;
        firstNumber(script, "5000");
        printDialog(script);
        // Answering No to whether the cheques printed properly takes the numbers back and closes
        // the dialog as rejected.
        script.answer(ui::Button::No);
        ui::guarded([&] { dialog.btnOKClick(); });
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.lblRecordCount->text(), "重新安排付款单");
        EXPECT_EQ(script.lastMessage().text, "付款单打印完毕?");
    }
    // Only numbers given in this run are removed; 777 was there before and stays.
    EXPECT_EQ(numbers(), "- - - - 777");
    // The sink now reports failure. No answer is scripted for the closing question, and the
    // numbers must go without one.
    sinkPrints(false);
    {
        TfrmAPChequesPrint dialog(db());
        testsupport::MessageScript script;
        firstNumber(script, "5000");
        printDialog(script);
        ui::guarded([&] { dialog.btnOKClick(); });
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(numbers(), "- - - - 777");
}

TEST_F(APChequePrintDialog, NothingToPrintOrAnOpenEditorPrintsNothing)
{
    sinkPrints();
    {
        TfrmAPChequesPrint dialog(db());
        testsupport::MessageScript script;
        ui::guarded([&] { dialog.btnOKClick(); });
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // With no cheque waiting, the dialog ends before it asks for a first number.
        EXPECT_TRUE(script.asked().empty());
    }
    fourCheques();
    // The editor has to stay open with a document while the dialog runs, since that is the
    // conflict being tested. The test owns it and deletes it at the end.
    auto *editor = new payables::TfrmAPCheque(db());
    editor->newDocument();
    {
        TfrmAPChequesPrint dialog(db());
        testsupport::MessageScript script;
        ui::guarded([&] { dialog.btnOKClick(); });
        EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 '付款单' 窗体");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(printed, 0);
    delete editor;
}

TEST_F(APChequePrintDialog, TheBankComboChoosesTheDefaultCurrencysFirstBank)
{
    db()->exec("UPDATE Company SET DefaultCurrencyID = 2");
    TfrmAPChequesPrint dialog(db());
    EXPECT_EQ(dialog.cboBank->currentText(), "美元户");
    db()->exec("UPDATE Company SET DefaultCurrencyID = 9");
    // The combo was filled while the default currency was still 2, so it has to be filled again to
    // see the change.
    dialog.FillBankCombo();
    EXPECT_EQ(dialog.cboBank->currentIndex(), 0) << "no bank of it: the first bank";
}

} // namespace
