// The retail invoice editor: the taxes kept through line and buyer changes, the refused fourth
// letter, the buyer's words and checks, the terms, a second editor on the same invoice, opening a
// stored invoice and printing it.
#include "RetailFixture.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "report/PanelPrinter.h"
#include "retail/ARInvoicePOSForm.h"
#include "retail/RetailModule.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "support/TempDir.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using retail::TfrmARInvoicePOS;
using ui::Button;

// Money counts in ten-thousandths, so a cent is 100 raw units: cents(1680) holds raw 168000, which
// is 16.80. The expected totals are written in cents, while item prices go into the database in
// raw units.
Money cents(qint64 c)
{
    return Money::fromRaw(c * 100);
}

// Each test drives a real editor window through its public widgets and datasets, then compares the
// form's own figures, and in some tests the stored rows, with sums worked out by hand. The rows
// put in by SetUp are the inputs of those sums, so changing a price or a rate here changes the
// expected numbers in nearly every test.
class ARInvoicePOSEditor : public retailtest::RetailFixture
{
protected:
    void SetUp() override
    {
        // The day lies in period 3 of 2024, the default period of the company row below, so the
        // period checks do not depend on the day the tests run.
        core::setTodayOverride(QDate(2024, 3, 15));
        // Allowed periods start at 2024/1 and the WPeriod columns are left unset. The save checks
        // each spoil one of these values to reach one refusal.
        db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
                   " EPeriodFromYYYY, EPeriodFromPP, DefaultCurrencyID) VALUES "
                   "(1, 2024, 2024, 3, 2024, 1, 1)");
        db()->exec(
            "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID,"
            " ARGLAccountID, ARDiscGLAccountID) VALUES (1, '人民币', 1, 1, 1, 1)");
        // Rates are percentages: 6 on a bucket of 280.00 gives 16.80. TaxCode is the letter that
        // ties a tax to the items whose TaxCodes contain it.
        db()->exec("INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription, "
                   "TaxGLAccountID) VALUES "
                   "(1, '增值税', 6, 'V', '增值税', 1), (2, '消费税', 10, 'C', '消费税', 1)");
        // B1 both taxes; B2 suspended; B3 exempt from tax 1, C.O.D.; B4 both taxes, terms.
        for (int id : { 1, 2, 3, 4 })
            addBuyer(id, QStringLiteral("B%1").arg(id));
        // There is no WHERE, so this gives all four buyers both taxes and no C.O.D.; it has to run
        // before the updates that make B2, B3 and B4 differ.
        db()->exec("UPDATE Buyer SET Tax1ID = 1, Tax2ID = 2, COD = 0");
        db()->exec("UPDATE Buyer SET Suspended = 1 WHERE BuyerID = 2");
        // Tax1ID stays set on the buyer. It is the exemption number that must keep tax 1 off the
        // invoice.
        db()->exec("UPDATE Buyer SET Tax1ExemptionNo = 'MS1', COD = 1 WHERE BuyerID = 3");
        db()->exec("UPDATE Buyer SET DiscPC = 2, DiscDays = 10, NetDays = 30 WHERE BuyerID = 4");
        // Key 0 is a real warehouse. No test chooses a warehouse, yet a save needs this row: the
        // WarehouseGone case deletes it and is refused.
        db()->exec("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (0, '主仓库')");
        // No Tax row carries K or Q, so items with those letters occupy a bucket without adding
        // any tax. That lets the tests fill buckets and still keep the tax sums simple.
        addItem(10, "VC", 2000000, "VC"); // 200.00
        addItem(11, "V", 800000, "V"); // 80.00
        addItem(12, "K", 2000000, "K"); // 200.00
        addItem(13, "Q", 100000, "Q"); // 10.00
    }
    void TearDown() override
    {
        // The override is set through a free function and not held by the fixture, so it would
        // carry over into later tests if it were not taken back here.
        core::setTodayOverride({});
        RetailFixture::TearDown();
    }

    // The price is in raw units, 2000000 for 200.00, and each character of codes is a separate tax
    // letter, so "VC" puts the item's amount into two buckets.
    void addItem(qint64 id, const char *number, qint64 price, const char *codes)
    {
        db()->exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, UnitPrice,"
                   " Suspended, TaxCodes) VALUES (?, ?, ?, 1, ?, 0, ?)",
            { id, QString::fromLatin1(number), QStringLiteral("商品") + QLatin1String(number),
                price, QString::fromLatin1(codes) });
    }

    // The window is really shown because later checks on visibility would mean nothing on a form
    // that was never opened.
    TfrmARInvoicePOS *newInvoice()
    {
        auto *f = new TfrmARInvoicePOS(db());
        f->newInvoice();
        f->show();
        return f;
    }
    // QLineEdit does not emit editingFinished when its text is set from code, so the signal is
    // sent by hand to make the form look the buyer up. An empty number clears the buyer.
    static void setBuyer(TfrmARInvoicePOS &f, const QString &number)
    {
        f.editBuyerNo->setText(number);
        emit f.editBuyerNo->editingFinished();
    }
    // Only the item and the quantity are entered; the price and tax letters come from the item.
    // Buckets, taxes and total move when the line is posted, so a failing post throws out of this
    // helper.
    static void addLine(TfrmARInvoicePOS &f, qint64 item, double quantity = 1)
    {
        f.lines()->append();
        f.lines()->fieldByName("ItemID")->setAsInteger(item);
        f.lines()->fieldByName("Quantity")->setAsFloat(quantity);
        f.lines()->post();
    }
    static Money total(const TfrmARInvoicePOS &f)
    {
        return f.header()->fieldByName("InvoiceAmount")->asMoney();
    }
    // Writes the buckets in their order, with "-" for a free one. "V80.00 K200.00 -" therefore
    // also checks that K sits in bucket 2, not just that it is present.
    static QString bucketText(const TfrmARInvoicePOS &f)
    {
        const retail::TaxBuckets b = f.buckets();
        QStringList parts;
        for (int n = 0; n < 3; ++n)
            parts << (b.codes[n].isEmpty() ? QStringLiteral("-")
                                           : b.codes[n] + b.amounts[n].toString(2));
        return parts.join(u' ');
    }
    // Moves the lines' cursor as well as answering, so the next edit or delete acts on the line
    // found. Check the result, or the wrong line may be changed.
    bool locateSeq(TfrmARInvoicePOS &f, int seq)
    {
        return f.lines()->locate(QStringLiteral("Seq"), { seq });
    }
};

TEST_F(ARInvoicePOSEditor, LinesMoveTheBucketsTaxesAndTotal)
{
    TfrmARInvoicePOS *f = newInvoice();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("新零售单据"));
    setBuyer(*f, QStringLiteral("B1"));
    EXPECT_EQ(f->header()->fieldByName("Tax1Code")->asString(), "V");
    EXPECT_EQ(f->header()->fieldByName("Tax2Rate")->asFloat(), 10.0);
    addLine(*f, 10); // "VC" 200.00
    addLine(*f, 11); // "V" 80.00
    // The "VC" line counts in full in both buckets: V holds 200.00 + 80.00 and C holds 200.00.
    EXPECT_EQ(bucketText(*f), "V280.00 C200.00 -");
    EXPECT_EQ(f->tax1(), cents(1680));
    EXPECT_EQ(f->tax2(), cents(2000));
    // The lines are summed once, not per bucket: 280.00 + 16.80 + 20.00 = 316.80.
    EXPECT_EQ(total(*f), cents(31680));
    EXPECT_EQ(f->lblTaxes->text(), QStringLiteral("增值税: 16.80     消费税: 20.00"));
    // A child of a hidden window never counts as visible, so this says something about the label
    // only because the form has been shown.
    EXPECT_FALSE(f->lblTaxes->isVisible());

    ASSERT_TRUE(locateSeq(*f, 2));
    f->lines()->deleteRecord();
    EXPECT_EQ(bucketText(*f), "V200.00 C200.00 -");
    // Without the 80.00 line, tax 1 falls to 12.00 and the total is 200.00 + 12.00 + 20.00 =
    // 232.00.
    EXPECT_EQ(total(*f), cents(23200));

    addLine(*f, 11);
    EXPECT_EQ(total(*f), cents(31680));
    // The first line's item becomes a "K" item of 200.00: C is freed and K takes bucket 2.
    ASSERT_TRUE(locateSeq(*f, 1));
    // An edited line must first take its former amount out under its old letters, then add the new
    // one. V drops from 280.00 to 80.00 and keeps bucket 1, because it does not reach zero.
    f->lines()->edit();
    f->lines()->fieldByName("ItemID")->setAsInteger(12);
    f->lines()->post();
    EXPECT_EQ(bucketText(*f), "V80.00 K200.00 -");
    EXPECT_EQ(f->tax1(), cents(480));
    // Tax 2 is still on the invoice, but no bucket holds its letter C any more, so it comes to
    // zero.
    EXPECT_EQ(f->tax2(), Money());
    // Lines of 200.00 and 80.00 plus 4.80 of tax 1 make 284.80.
    EXPECT_EQ(total(*f), cents(28480));
    EXPECT_EQ(f->header()->fieldByName("Owing")->asMoney(), cents(28480));

    // Clearing the buyer takes both taxes off the total.
    setBuyer(*f, QString());
    EXPECT_TRUE(f->header()->fieldByName("Tax1ID")->isNull());
    // Only the lines are left: 200.00 + 80.00.
    EXPECT_EQ(total(*f), cents(28000));

    // The last line gone clears total and buckets; the header is then refused.
    setBuyer(*f, QStringLiteral("B1"));
    // Each round goes back to the first line before deleting, so the loop does not rely on where
    // the cursor lands after a delete. The buyer was put back beforehand, so the missing lines are
    // what OK has to refuse.
    while (!f->lines()->isEmpty()) {
        f->lines()->first();
        f->lines()->deleteRecord();
    }
    // With no lines the amount is null, which is not the same as a stored 0.00.
    EXPECT_TRUE(f->header()->fieldByName("InvoiceAmount")->isNull());
    EXPECT_EQ(bucketText(*f), "- - -");
    testsupport::MessageScript script;
    f->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("商品未输入"));
}

TEST_F(ARInvoicePOSEditor, AFourthLetterIsRefusedBeforeTheLineIsStored)
{
    TfrmARInvoicePOS *f = newInvoice();
    setBuyer(*f, QStringLiteral("B1"));
    // The items "VC" and "K" take all three buckets between them, so any further letter has
    // nowhere to go.
    addLine(*f, 10); // V C
    addLine(*f, 12); // K
    const Money before = total(*f);
    f->lines()->append();
    f->lines()->fieldByName("ItemID")->setAsInteger(13); // Q
    f->lines()->fieldByName("Quantity")->setAsFloat(1);
    testsupport::MessageScript script;
    // The append is written out instead of using addLine because the post is expected to throw.
    // guarded turns that into false and a message, which the script then holds.
    EXPECT_FALSE(ui::guarded([&] { f->lines()->post(); }));
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("税代码太多...\r最多3个税代码字母处理该单据的商品. \r"
                       "请检查商品资料确定税代码正确输入"));
    // The refused line is still pending in the dataset, so the user could correct it. The test has
    // to cancel it before moving to another line.
    EXPECT_EQ(f->lines()->state(), store::DatasetState::Insert);
    EXPECT_EQ(bucketText(*f), "V200.00 C200.00 K200.00");
    EXPECT_EQ(total(*f), before);
    // Posted lines are in the table even before OK is clicked, so the count shows that the refused
    // line never got there.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ARInvDetPOS").toInt(), 2);
    // The K line taking Q's place fits once its own letter leaves.
    f->lines()->cancel();
    ASSERT_TRUE(locateSeq(*f, 2));
    // K's 200.00 leaves first, bucket 3 falls to zero and is freed, and Q takes it with 10.00.
    // Adding before removing would refuse this edit.
    f->lines()->edit();
    f->lines()->fieldByName("ItemID")->setAsInteger(13);
    f->lines()->post();
    EXPECT_EQ(bucketText(*f), "V200.00 C200.00 Q10.00");
}

TEST_F(ARInvoicePOSEditor, BuyersTaxesExemptionTermsAndWords)
{
    TfrmARInvoicePOS *f = newInvoice();
    EXPECT_EQ(f->editBuyerNo->objectName(), QStringLiteral("editBuyerNo"));
    EXPECT_EQ(f->cboBuyer->objectName(), QStringLiteral("cboBuyer"));
    EXPECT_EQ(f->btnBuyer->objectName(), QStringLiteral("btnBuyer"));
    // The line is entered while there is no buyer, so the taxes below must be worked out again
    // when the buyer changes, not only when a line is posted.
    addLine(*f, 10);
    setBuyer(*f, QStringLiteral("B3")); // exempt from tax 1
    EXPECT_TRUE(f->header()->fieldByName("Tax1ID")->isNull());
    EXPECT_EQ(f->header()->fieldByName("Tax2ID")->asLargeInt(), 2);
    EXPECT_EQ(f->tax1(), Money());
    EXPECT_EQ(f->tax2(), cents(2000));
    // Only tax 2 applies: 200.00 + 10% of 200.00 = 220.00.
    EXPECT_EQ(total(*f), cents(22000));
    EXPECT_EQ(f->Terms(), QStringLiteral("条款: C.O.D."));
    setBuyer(*f, QStringLiteral("B4"));
    EXPECT_EQ(f->Terms(), QStringLiteral("条款: 2% 10   剩下 30"));
    EXPECT_EQ(f->txtTerms->text(), f->Terms());
    // Both taxes are back with B4: 200.00 + 12.00 + 20.00 = 232.00.
    EXPECT_EQ(total(*f), cents(23200));

    testsupport::MessageScript script;
    // A typed number is checked by the form, which shows the message itself, so no guarded call is
    // needed here.
    setBuyer(*f, QStringLiteral("B9"));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("顾客编号 'B9' 未找到"));
    setBuyer(*f, QStringLiteral("B2"));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("顾客编号 'B2' 已经暂停"));
    // Writing the field directly bypasses the number box. The field has its own check, which
    // throws and uses other words: it names the buyer as well as the number.
    EXPECT_FALSE(ui::guarded([&] { f->header()->fieldByName("BuyerID")->setAsInteger(2); }));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("顾客 'B2: 顾客B2' 已经暂停"));
    EXPECT_FALSE(ui::guarded([&] { f->header()->fieldByName("BuyerID")->setAsInteger(77); }));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("客户未找到"));
}

// One way for OK to be refused: what to spoil, and the message and focus that must follow.
struct InvoiceSaveCase
{
    const char *name;
    // Runs after the invoice has been filled in, so the entry itself works on good data. An empty
    // function changes nothing.
    std::function<void(store::Database &)> company;
    bool buyer;
    // Also steers the test: a text containing "期望" marks the warning that must be answered with
    // Cancel.
    const char *message;
    // The objectName of the widget that must hold the focus after the refusal.
    const char *focus;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes. It must stay in the same namespace as the type.
void PrintTo(const InvoiceSaveCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ARInvoicePOSSaveChecks : public ARInvoicePOSEditor,
                               public ::testing::WithParamInterface<InvoiceSaveCase>
{
};

TEST_P(ARInvoicePOSSaveChecks, InOrderWithTheirFocus)
{
    const InvoiceSaveCase &c = GetParam();
    TfrmARInvoicePOS *f = newInvoice();
    if (c.buyer)
        setBuyer(*f, QStringLiteral("B1"));
    addLine(*f, 11);
    // An empty std::function throws when called, hence the test before the call.
    if (c.company)
        c.company(*db());
    testsupport::MessageScript script;
    // The expected-period warning asks OK or Cancel; Cancel keeps the invoice open.
    if (QString::fromUtf8(c.message).contains(QStringLiteral("期望")))
        script.answer(Button::Cancel);
    f->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    // For a window, focusWidget gives the child that last took the focus even if the window is not
    // active, so the check does not need the desktop to activate the form.
    EXPECT_EQ(
        f->focusWidget() ? f->focusWidget()->objectName() : QString(), QLatin1String(c.focus));
    EXPECT_TRUE(f->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Checks, ARInvoicePOSSaveChecks,
    ::testing::Values(
        InvoiceSaveCase { "NoBuyer", {}, false, "字段 '顾客' 必须输入数值", "editBuyerNo" },
        InvoiceSaveCase { "NoFiscalYear",
            [](store::Database &db) { db.exec("UPDATE Company SET FiscalYear = 0"); }, true,
            "当前财务年度未定义...\r请查看 \"你的公司\"", "editGLPeriod" },
        InvoiceSaveCase { "BeforeFiscalYear",
            [](store::Database &db) { db.exec("UPDATE Company SET FiscalYear = 2025"); }, true,
            "月份超前于当前财务年度 \r定义于 \"你的公司\"", "editGLPeriod" },
        InvoiceSaveCase { "OutsideAllowed",
            [](store::Database &db) { db.exec("UPDATE Company SET EPeriodFromPP = 5"); }, true,
            "月份不在允许范围内 \r定义于\"你的公司\"", "editGLPeriod" },
        InvoiceSaveCase { "OutsideExpected",
            [](store::Database &db) {
                // The expected periods now start in June 2024, after the invoice's March, while
                // the allowed ones still include it. Only the warning is reached, not the refusal.
                db.exec("UPDATE Company SET WPeriodFromYYYY = 2024, WPeriodFromPP = 6");
            },
            true, "月份不在期望范围 \r定义于\"你的公司\".", "editGLPeriod" },
        InvoiceSaveCase { "BuyerGone",
            [](store::Database &db) { db.exec("DELETE FROM Buyer WHERE BuyerID = 1"); }, true,
            "顾客不存在", "editBuyerNo" },
        InvoiceSaveCase { "WarehouseGone",
            [](store::Database &db) { db.exec("DELETE FROM Warehse"); }, true, "仓库门市不存在",
            "cboWarehouse" }),
    [](const auto &info) { return std::string(info.param.name); });

// Two editors hold the same invoice with different ideas of its lines. The last OK must store
// figures that agree with all the lines in the table, not with what its own window knew.
TEST_F(ARInvoicePOSEditor, ASecondEditorsOKLeavesBucketsAndTotalEqualToItsStoredLines)
{
    TfrmARInvoicePOS *first = newInvoice();
    setBuyer(*first, QStringLiteral("B1"));
    addLine(*first, 10);
    first->btnOK->click();
    const qint64 id = scalar("SELECT ARInvoicePOSID FROM ARInvPOS").toLongLong();
    EXPECT_EQ(scalar("SELECT InvoiceAmount FROM ARInvPOS").toLongLong(), cents(23200).raw());

    // Both windows are opened before either is changed, so b is out of date as soon as a saves.
    TfrmARInvoicePOS *a = TfrmARInvoicePOS::showInvoice(db(), id);
    TfrmARInvoicePOS *b = TfrmARInvoicePOS::showInvoice(db(), id);
    ASSERT_TRUE(a && b);
    // Opened with its taxes computed: a line changes the total by its own and the tax difference.
    EXPECT_EQ(a->tax1(), cents(1200));
    EXPECT_EQ(a->windowTitle(),
        a->header()->fieldByName("InvoiceNo")->asString().prepend(QStringLiteral("零售单据 ")));
    addLine(*a, 11); // V 80.00
    a->btnOK->click();
    // From its own lines b would come to 200.00 + 200.00 + 12.00 + 20.00 = 432.00, a total that
    // leaves out the line added by a.
    addLine(*b, 12); // K 200.00, knowing nothing of the V line
    b->btnOK->click();
    // Stored: VC 200, V 80, K 200 → V 280, C 200, K 200; taxes 16.80 and 20.00.
    EXPECT_EQ(scalar("SELECT TaxableAmtCode1 || TaxableAmount1 || ' ' || TaxableAmtCode2 || "
                     "TaxableAmount2 || ' ' || TaxableAmtCode3 || TaxableAmount3 FROM ARInvPOS")
                  .toString(),
        QStringLiteral("V2800000 C2000000 K2000000"));
    // The lines make 480.00 and the taxes 36.80, together 516.80.
    EXPECT_EQ(scalar("SELECT InvoiceAmount FROM ARInvPOS").toLongLong(), cents(51680).raw());
    EXPECT_EQ(scalar("SELECT Owing FROM ARInvPOS").toLongLong(), cents(51680).raw());
}

TEST_F(ARInvoicePOSEditor, PrintMarksAnUnchangedInvoicePrintedAndTheModuleOpensIt)
{
    core::ModuleContext context([this] { return db(); });
    // Registering the module is what ties the document kind "零售" to this editor, so it comes
    // before openDocument.
    retail::registerModule(context);
    TfrmARInvoicePOS *f = newInvoice();
    setBuyer(*f, QStringLiteral("B1"));
    addLine(*f, 10);
    f->btnOK->click();
    const qint64 id = scalar("SELECT ARInvoicePOSID FROM ARInvPOS").toLongLong();

    core::registry().openDocument(QStringLiteral("零售"), QString(), id);
    // openDocument hands back no form here, so the opened editor is looked up by its name.
    auto *opened = ui::formRegistry().find<TfrmARInvoicePOS>(u"frmARInvoicePOS");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->tax2(), cents(2000));
    testsupport::TempDir out;
    testsupport::MessageScript script;
    // The answer is queued before the print button is clicked, because a modal dialog would hold
    // up the test. done() closes the dialog without going through accept(), so the file name set
    // on the printer stays as given.
    script.dialogOf<QPrintDialog>([&](QPrintDialog &d) {
        d.printer()->setOutputFileName(out.file(QStringLiteral("invoice.pdf")));
        d.done(QDialog::Accepted);
    });
    opened->BitBtn1->click();
    EXPECT_TRUE(opened->header()->fieldByName("Printed")->asBool());
    // Printing marks the header in the form; the database is read only after OK has saved it.
    opened->btnOK->click();
    EXPECT_EQ(scalar("SELECT Printed FROM ARInvPOS").toInt(), 1);
}

} // namespace
