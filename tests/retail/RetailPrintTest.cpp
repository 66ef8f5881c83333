// Printing retail invoices: the texts worked out for an invoice, the prepared pages of
// TrptARInvoicePOS, and the printing dialog's passes, question, marking and refusals.
#include "RetailPostingFixture.h"

#include "report/Page.h"
#include "retail/ARInvoicesPOSPrintForm.h"
#include "retail/RetailInvoiceReport.h"
#include "store/Database.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "support/TempDir.h"
#include "ui/Form.h"

#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

using namespace retailtest;
using retail::RetailInvoiceTexts;
using ui::Button;

namespace {

// Checks printed retail invoices at three levels: the static text functions, the prepared pages of
// the report, and the dialog that sends pages to a printer. The page tests store invoices, prepare
// the report and look up items on a page by name, so no printer is involved. The dialog tests
// script the print dialog and the question after it, print into a PDF file, and then compare the
// recorded passes, the Printed marks and the table lock. Scripted answers have to be queued before
// OK is clicked, because the click runs the whole sequence.
TEST(RetailInvoiceTexts, TermsTaxDescriptionsCodesAndAddresses)
{
    // The arguments are the cash-on-delivery flag, the discount percentage, the discount days and
    // the net days. A percentage of 0 leaves the discount part out.
    EXPECT_EQ(RetailInvoiceTexts::terms(false, 0, {}, 30), "条款: 净 30");
    // Unlike the editor, 0 net days print the word of the printed invoice.
    EXPECT_EQ(RetailInvoiceTexts::terms(false, 0, {}, 0), "条款: 零售单据");
    EXPECT_EQ(RetailInvoiceTexts::terms(false, 2.5, 10, 30), "条款: 2.5% 10   净 30");
    // Missing discount days print as 0 while the percentage is still shown.
    EXPECT_EQ(RetailInvoiceTexts::terms(false, 2, QVariant(), 30), "条款: 2% 0   净 30");
    // Cash on delivery takes precedence: the discount and the net days are given here and neither
    // is printed.
    EXPECT_EQ(RetailInvoiceTexts::terms(true, 2, 10, 30), "条款: C.O.D.");

    EXPECT_EQ(RetailInvoiceTexts::taxDescription("销售税", 6), "销售税 @ 6%");
    // A rate of 0 drops the "@" part, so the description stands alone.
    EXPECT_EQ(RetailInvoiceTexts::taxDescription("销售税", 0), "销售税");

    // The first argument holds the line's codes, the other two are the codes of the invoice's
    // taxes. Matches keep the order of the line, so XPG gives PG and not GP, and the unknown X is
    // dropped.
    EXPECT_EQ(RetailInvoiceTexts::applicableTaxCodes("GP", "G", "P"), "GP");
    EXPECT_EQ(RetailInvoiceTexts::applicableTaxCodes("XPG", "G", "P"), "PG");
    // The result is empty although the text contains G, so this is not a plain filter over all the
    // letters.
    EXPECT_EQ(RetailInvoiceTexts::applicableTaxCodes("SXYG", "G", "P"), "");
    // Empty tax codes match nothing, so an invoice without taxes shows no codes on its lines.
    EXPECT_EQ(RetailInvoiceTexts::applicableTaxCodes("G", "", ""), "");

    using Lines = std::array<QString, 3>;
    // City, province and postcode share one line, with the postcode set off by five spaces.
    EXPECT_EQ(RetailInvoiceTexts::addressLines("2号楼", "北京", "北京市", "100080", "中国"),
        (Lines { "2号楼", "北京, 北京市     100080", "中国" }));
    // Empty parts close up: without a first address line the city moves to the top and the country
    // follows directly. The blank line ends up last.
    EXPECT_EQ(RetailInvoiceTexts::addressLines("", "上海", "", "", "中国"),
        (Lines { "上海", "中国", "" }));
}

// Adds what a printed invoice needs beyond a posted one: a company row and addresses for the
// buyers.
class RetailPrintFixture : public RetailPostingFixture
{
protected:
    void SetUp() override
    {
        RetailPostingFixture::SetUp();
        // The third address line and the message are empty and the Australian flag is 0. Tests
        // that depend on these set them with an UPDATE of their own.
        db()->exec("INSERT INTO Company (CompanyNo, CompanyName, AddressLine1, AddressLine2,"
                   " AddressLine3, Phone, TaxNo, ARInvoiceAustralia, ARInvoiceMessage) VALUES"
                   " (1, '华信贸易', '北京市海淀区', '中关村大街1号', '', '010-1234', 'TX-889', 0,"
                   " '')");
        db()->exec("UPDATE Buyer SET AddressLine1 = '人民路1号', City = '杭州', Country = '中国'");
        // Only buyer 2 gets a ship-to name and address. The other buyers have none, and that is
        // the case in which 同上 is printed.
        db()->exec("UPDATE Buyer SET ShipToName = '仓库', ShipToAddressLine1 = '工业路9号'"
                   " WHERE BuyerID = 2");
    }

    // Builds the report for the given invoices and prepares it without showing or printing
    // anything. The report object ends with this call, and the shared pointer carries its pages
    // out. An empty companyDir means that no logo is found.
    std::shared_ptr<report::PreparedReport> prepared(
        const std::vector<qint64> &invoices, const QString &companyDir = {})
    {
        retail::TrptARInvoicePOS report(db(), invoices, companyDir);
        report.prepare();
        return report.pages();
    }

    // Returns a marker for an item that is not on the page, so a missing item fails a comparison
    // readably instead of dereferencing null. Tests that expect an item to be absent ask itemNamed
    // for nullptr themselves.
    static QString textOf(const report::Page &page, const char *name)
    {
        const report::TextItem *item = page.itemNamed(QString::fromLatin1(name));
        return item ? item->text : QStringLiteral("<none>");
    }
};

TEST_F(RetailPrintFixture, TheInvoicePrintsItsHeadingLinesTaxesAndTotals)
{
    addInvoice(1, "R1", 1, 31680, twoTaxLines(), twoTaxes());
    // The line's own description takes the place of the item's name in print. The name 服务
    // therefore appears once, for the first line, and 上门服务 once, for the second.
    db()->exec("UPDATE ARInvDetPOS SET ItemOvDesc = '上门服务' WHERE Seq = 2");
    const auto pages = prepared({ 1 });
    ASSERT_EQ(pages->pageCount(), 1);
    const report::Page &p = pages->page(0);
    EXPECT_EQ(textOf(p, "lblCompanyName"), "华信贸易");
    // The empty third address line is skipped together with its separator, so the text has no
    // trailing comma.
    EXPECT_EQ(textOf(p, "lblCompanyAddress"), "北京市海淀区, 中关村大街1号");
    EXPECT_EQ(textOf(p, "lblCompanyPhone"), "电话: 010-1234");
    EXPECT_EQ(textOf(p, "lblInvoice"), "销售单据");
    // The invoice is dated 2026-04-15; the printed form is day, month and a two-digit year.
    EXPECT_EQ(textOf(p, "txtInvoiceDate"), "15 4月 26");
    EXPECT_EQ(textOf(p, "txtAddressLine2P"), "杭州");
    EXPECT_EQ(textOf(p, "txtAddressLine3P"), "中国");
    // No ship-to name or address: "同上".
    EXPECT_EQ(textOf(p, "lblSame"), "同上");
    EXPECT_EQ(p.itemNamed("txtShipToName"), nullptr);
    EXPECT_EQ(textOf(p, "lblQuantity"), " 数量");
    EXPECT_EQ(textOf(p, "lblUnitPrice"), " 单价");
    EXPECT_EQ(textOf(p, "lblItemNo"), "商品编号");
    EXPECT_TRUE(p.hasText("上门服务"));
    EXPECT_EQ(p.textList().count("服务"), 1);
    EXPECT_EQ(textOf(p, "txtApplicableTaxCodes"), "GP");
    // The subtotal is 200.00 + 80.00 = 280.00 before taxes. With 16.80 and 20.00 added it gives
    // the 316.80 checked below.
    EXPECT_EQ(textOf(p, "txtSubtotal"), "280.00");
    EXPECT_EQ(textOf(p, "lblTax1Amount"), "销售税 @ 6%");
    EXPECT_EQ(textOf(p, "txtTax1Amount"), "16.80");
    EXPECT_EQ(textOf(p, "lblTax2Amount"), "地方税 @ 10%");
    EXPECT_EQ(textOf(p, "txtTax2Amount"), "20.00");
    EXPECT_EQ(textOf(p, "txtInvoiceAmount"), "316.80");
    EXPECT_EQ(textOf(p, "txtCurrencyName"), "人民币");
    EXPECT_EQ(textOf(p, "txtTerms"), "条款: 净 30");
    EXPECT_EQ(textOf(p, "lblPageFooter1"), "华信贸易     TX-889");
    EXPECT_EQ(textOf(p, "lblPageFooter2"), "北京市海淀区, 中关村大街1号   电话: 010-1234");
    // No continuation heading and no company message on a one-page invoice without one.
    EXPECT_EQ(p.itemNamed("lblPageNumber"), nullptr);
    EXPECT_EQ(p.itemNamed("lblARInvoiceMessage"), nullptr);
}

// Two ways of reaching a zero tax are tested side by side, and they print different descriptions.
TEST_F(RetailPrintFixture, ATaxOfZeroPrintsItsDescriptionOnly)
{
    // Tax 2 at 10 % has no bucket of its code: it comes to 0. Tax 1 is at a rate of 0.
    RetailTaxes t = twoTaxes();
    // No line carries the code X, so tax 2 has nothing to be worked out on. Its rate is still 10,
    // which is why its description keeps the percentage.
    t.codes[1] = "X";
    t.tax1Rate = 0.0;
    // The amount is the 280.00 of the lines alone, since both taxes come to 0.
    addInvoice(1, "R1", 1, 28000, twoTaxLines(), t);
    const report::Page &p = prepared({ 1 })->page(0);
    EXPECT_EQ(textOf(p, "lblTax1Amount"), "销售税");
    EXPECT_EQ(textOf(p, "lblTax2Amount"), "地方税 @ 10%");
    // The amount items are left off the page altogether; 0.00 is not printed.
    EXPECT_EQ(p.itemNamed("txtTax1Amount"), nullptr);
    EXPECT_EQ(p.itemNamed("txtTax2Amount"), nullptr);
    EXPECT_EQ(textOf(p, "txtSubtotal"), "280.00");
}

// With the Australian flag set, the title is 税单 for buyer 1 and 单据 for buyer 2. Without the flag
// it is 销售单据, as in the plain invoice test.
TEST_F(RetailPrintFixture, TheAustralianTitleFollowsTheBuyersTaxNumberAndTheShipToBoxItsAddress)
{
    addInvoice(1, "R1", 1, 1000, { { item::service, 1, 1000 } });
    addInvoice(2, "R2", 2, 1000, { { item::service, 1, 1000 } });
    // Both settings are changed after the invoices are stored and still show, because the report
    // reads the company row when it is prepared.
    db()->exec("UPDATE Company SET ARInvoiceAustralia = 1, ARInvoiceMessage = '谢谢惠顾'");
    const auto pages = prepared({ 1, 2 });
    ASSERT_EQ(pages->pageCount(), 2);
    EXPECT_EQ(textOf(pages->page(0), "lblInvoice"), "税单");
    EXPECT_EQ(textOf(pages->page(1), "lblInvoice"), "单据");
    EXPECT_EQ(textOf(pages->page(1), "txtShipToName"), "仓库");
    EXPECT_EQ(textOf(pages->page(1), "txtShipToAddressLine1"), "工业路9号");
    // A ship-to box with an address of its own excludes the 同上 label.
    EXPECT_EQ(pages->page(1).itemNamed("lblSame"), nullptr);
    EXPECT_EQ(textOf(pages->page(0), "lblARInvoiceMessage"), "谢谢惠顾");
}

// Sixty lines of 10.00 need a second page, and the next invoice starts a third instead of using
// the space left over.
TEST_F(RetailPrintFixture, ALongInvoiceGoesOnUnderTheHeadingAndTheNextStartsAPageOfItsOwn)
{
    addInvoice(1, "R1", 1, 60 * 1000, std::vector<RetailLine>(60, { item::service, 1, 1000 }));
    addInvoice(2, "R2", 1, 1000, { { item::service, 1, 1000 } });
    const auto pages = prepared({ 1, 2 });
    ASSERT_EQ(pages->pageCount(), 3);
    EXPECT_EQ(pages->page(0).itemNamed("lblPageNumber"), nullptr);
    // The number counts pages within one invoice: the second page of R1 is page 2, and the first
    // page of R2 shows no number again.
    EXPECT_EQ(textOf(pages->page(1), "lblPageNumber"), "页 2");
    EXPECT_EQ(textOf(pages->page(1), "lblHCompanyName"), "华信贸易");
    EXPECT_EQ(textOf(pages->page(1), "lblHSame"), "同上");
    // The total of 60 × 10.00 = 600.00 stands on the invoice's last page.
    EXPECT_EQ(textOf(pages->page(1), "txtInvoiceAmount"), "600.00");
    EXPECT_EQ(textOf(pages->page(2), "txtInvoiceNo"), "R2");
    EXPECT_EQ(pages->page(2).itemNamed("lblPageNumber"), nullptr);
}

// The four lines are task 0 and task 5 of job 1, task 6 of job 2, and one ordinary item. Two job
// headings and three task rows are expected, because a job is printed once for neighbouring lines
// that share it and the item line has neither.
TEST_F(RetailPrintFixture, TimeLinesShowJobsAndTasksInPlaceOfItems)
{
    db()->exec("INSERT INTO Job (JobID, JobName) VALUES (2, '二期工程')");
    db()->exec("INSERT INTO Task (TaskID, JobID, LineNo, TaskName, TaskTypeID) VALUES"
               " (5, 1, 2, '布线', 2), (6, 2, 1, '验收', 2)");
    addInvoice(1, "R1", 1, 4000,
        { { QVariant(), 1, 1000, {}, 0, 1 }, { QVariant(), 1, 1000, {}, 5, 1 },
            { QVariant(), 1, 1000, {}, 6, 2 }, { item::service, 1, 1000 } });
    // The flag switches the headings to time and rate and removes the item number column.
    db()->exec("UPDATE ARInvPOS SET TimeInvoice = 1");
    const report::Page &p = prepared({ 1 })->page(0);
    EXPECT_EQ(textOf(p, "lblQuantity"), " 时间/数量");
    EXPECT_EQ(textOf(p, "lblUnitPrice"), " 税率/单价");
    EXPECT_EQ(p.itemNamed("lblItemNo"), nullptr);
    std::vector<std::pair<QString, qreal>> jobs, tasks;
    // Items of the same name repeat once per row, so itemNamed is not enough here. The loop
    // gathers them in page order together with their top edges.
    for (const report::TextItem &t : p.texts) {
        if (t.name == "txtJobName")
            jobs.emplace_back(t.text, t.rect.top());
        if (t.name == "txtTaskName")
            tasks.emplace_back(t.text, t.rect.top());
    }
    ASSERT_EQ(jobs.size(), 2u);
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(jobs[0].first, "装修工程");
    EXPECT_EQ(jobs[1].first, "二期工程");
    // The first job's task below it (17), the next task of that job on its own row of 17, the
    // later job 6 lower in its band of 40 and its task at 23.
    EXPECT_EQ(tasks[0].second - jobs[0].second, 17);
    EXPECT_EQ(tasks[1].second - tasks[0].second, 17);
    // With the first job band starting at 0, its job stands at 6 and its task at 23, and the next
    // task at 40. That row ends at 57, where the second band starts, so its job stands at 63 and
    // its task at 80. This gives 63 - 40 = 23 here and 80 - 63 = 17 below.
    EXPECT_EQ(jobs[1].second - tasks[1].second, 17 + 6);
    EXPECT_EQ(tasks[2].second - jobs[1].second, 17);
}

// Prints the same invoice twice, first without a company folder and then with one that holds an
// image. Comparing the two positions shows the shift without depending on the absolute layout of
// the rest of the page.
TEST_F(RetailPrintFixture, TheLogoMovesTheCompanyBlockRight)
{
    addInvoice(1, "R1", 1, 1000, { { item::service, 1, 1000 } });
    const qreal without = prepared({ 1 })->page(0).itemNamed("lblCompanyName")->rect.left();
    testsupport::TempDir folder;
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(folder.file("Korvantainvlogo.bmp"), "BMP"));
    const auto pages = prepared({ 1 }, folder.path());
    const qreal with = pages->page(0).itemNamed("lblCompanyName")->rect.left();
    // The company name starts at 20 without a logo and at 152 with one, a shift of 132.
    EXPECT_EQ(with - without, 152 - 20);
    EXPECT_EQ(pages->page(0).images.size(), 1u);
}

// The printing dialog, printing into a PDF file.
class RetailPrintDialog : public RetailPrintFixture
{
protected:
    // Answers the print dialog with `copies` and `collate`, checking what it proposed.
    void answerPrintDialog(testsupport::MessageScript &script, int copies, bool collate)
    {
        // The path is worked out now and copied into the handler, which runs only later, when the
        // click on OK opens the print dialog.
        const QString file = folder_.file("print.pdf");
        script.dialog([=](QDialog &d) {
            auto *dialog = qobject_cast<QPrintDialog *>(&d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), "PrintDialog1");
            // Two collated copies are what the printing dialog proposes before the user changes
            // anything. Each test sets its own numbers afterwards.
            EXPECT_EQ(dialog->printer()->copyCount(), 2);
            EXPECT_TRUE(dialog->printer()->collateCopies());
            // A name ending in .pdf makes Qt write a PDF file, so the tests need no real printer.
            dialog->printer()->setOutputFileName(file);
            dialog->printer()->setCopyCount(copies);
            dialog->printer()->setCollateCopies(collate);
            d.done(QDialog::Accepted);
        });
    }
    testsupport::TempDir folder_;
};

// Each inner list is one pass, holding the invoice keys in the order they are printed. Repeated
// keys are copies made within the pass.
struct PassCase
{
    const char *name;
    int copies;
    bool collate;
    std::vector<std::vector<qint64>> passes;
};

void PrintTo(const PassCase &c, std::ostream *os)
{
    *os << c.name;
}

class RetailPrintPasses : public RetailPrintDialog, public ::testing::WithParamInterface<PassCase>
{
};

// Invoice 2 is stored before invoice 1, so the expected order 1, 2 shows that the dialog sorts by
// key and not by insertion.
TEST_P(RetailPrintPasses, EveryCopyAskedForComesOutOnce)
{
    const PassCase &c = GetParam();
    addInvoice(2, "R2", 1, 1000, { { item::service, 1, 1000 } }, {}, false);
    addInvoice(1, "R1", 1, 1000, { { item::service, 1, 1000 } }, {}, false);
    retail::TfrmARInvoicesPOSPrint dialog(db());
    EXPECT_EQ(dialog.lblRecordCount->text(), "2 张零售单据已打印");
    testsupport::MessageScript script;
    answerPrintDialog(script, c.copies, c.collate);
    // Queued after the print dialog's answer, because the question is asked only once the pages
    // have gone out.
    script.answer(Button::Yes);
    dialog.btnOK->click();

    EXPECT_EQ(dialog.passes(), c.passes);
    // The dialog produces the copies itself by repeating passes or invoices, so the printer must
    // be set back to one. Left at 3, it would multiply them again.
    EXPECT_EQ(dialog.printer().copyCount(), 1);
    EXPECT_EQ(script.lastMessage().text, "要打印单据吗?");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(printed(1));
    EXPECT_TRUE(printed(2));
    EXPECT_FALSE(db()->isTableLocked("ARInvPOS"));
}

// Two invoices in three copies make six printed invoices either way: collated as three passes of
// 1, 2, uncollated as a single pass of 1, 1, 1, 2, 2, 2. With one copy the two settings give the
// same result.
INSTANTIATE_TEST_SUITE_P(Copies, RetailPrintPasses,
    ::testing::Values(PassCase { "ThreeCollated", 3, true, { { 1, 2 }, { 1, 2 }, { 1, 2 } } },
        PassCase { "OneCopy", 1, true, { { 1, 2 } } },
        PassCase { "OneUncollated", 1, false, { { 1, 2 } } },
        PassCase { "ThreeUncollated", 3, false, { { 1, 1, 1, 2, 2, 2 } } }),
    [](const auto &info) { return std::string(info.param.name); });

// Three dialogs run one after the other on the same data, each closed by its scope before the next
// is made. The last one depends on the first having left invoice 1 unmarked.
TEST_F(RetailPrintDialog, NoMarksNothingAndAReprintAsksNothing)
{
    addInvoice(1, "R1", 1, 1000, { { item::service, 1, 1000 } }, {}, false);
    addInvoice(2, "R2", 1, 1000, { { item::service, 1, 1000 } }, {}, true);
    {
        retail::TfrmARInvoicesPOSPrint dialog(db());
        testsupport::MessageScript script;
        answerPrintDialog(script, 2, true);
        script.answer(Button::No);
        dialog.btnOK->click();
        // Both copies were printed before the question came, so answering No withholds only the
        // mark, not the paper.
        EXPECT_EQ(dialog.passes().size(), 2u);
        EXPECT_EQ(dialog.lblRecordCount->text(), "1 张零售单据已更新");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(printed(1));
    }
    {
        retail::TfrmARInvoicesPOSPrint dialog(db());
        // Invoice 2 is already printed, so choosing it makes this a reprint, as the title says. No
        // question is asked because there is no mark left to set.
        dialog.selectDocument(2);
        EXPECT_EQ(dialog.windowTitle(), "重新打印 零售单据 R2");
        testsupport::MessageScript script;
        answerPrintDialog(script, 1, true);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.passes(), (std::vector<std::vector<qint64>> { { 2 } }));
        EXPECT_EQ(script.messages().size(), 0u);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(printed(2));
    }
    {
        retail::TfrmARInvoicesPOSPrint dialog(db());
        dialog.selectDocument(1);
        EXPECT_EQ(dialog.windowTitle(), "打印 零售单据 R1");
        // Invoice 1 is still counted as unprinted after the No in the first scope.
        EXPECT_EQ(dialog.invoicesToPrint(), 1);
    }
}

// The cases share one unprinted invoice and run in scopes, so that forms and locks of one case are
// gone before the next. The last case marks the invoice and therefore has to stay at the end.
TEST_F(RetailPrintDialog, RefusalsPrintAndMarkNothing)
{
    addInvoice(1, "R1", 1, 1000, { { item::service, 1, 1000 } }, {}, false);
    {
        // The retail invoice editor open.
        ui::Form editor { QStringLiteral("frmARInvoicePOS_1") };
        // An empty form bearing the editor's object name is enough to count as the open editor. No
        // print dialog is scripted, since the refusal comes before it.
        retail::TfrmARInvoicesPOSPrint dialog(db());
        testsupport::MessageScript script;
        dialog.btnOK->click();
        EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 '零售单据' 窗体");
        EXPECT_TRUE(dialog.passes().empty());
    }
    {
        // The print dialog cancelled: the dialog stays open.
        retail::TfrmARInvoicesPOSPrint dialog(db());
        // The dialog is shown first because only a visible dialog can prove that cancelling leaves
        // it open.
        dialog.show();
        testsupport::MessageScript script;
        script.dialog(QDialog::Rejected);
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.passes().empty());
        EXPECT_FALSE(db()->isTableLocked("ARInvPOS"));
    }
    {
        // ARInvPOS held by another copy: Retry, then Cancel.
        testsupport::OtherCopyLocks other(dir());
        ASSERT_TRUE(other.tryLockTable(u"ARInvPOS", store::LockMode::Exclusive));
        retail::TfrmARInvoicesPOSPrint dialog(db());
        testsupport::MessageScript script;
        // The print dialog is answered before the lock is tried, which fixes the order of the
        // script: printer settings first, then the lock messages.
        answerPrintDialog(script, 2, true);
        // Retry makes the dialog try the lock again while the other copy still holds it, so the
        // message returns. Cancel then ends the attempt.
        script.answer(Button::Retry).answer(Button::Cancel);
        // The handler is called directly and not through click(), so that its exception reaches
        // the test instead of travelling through Qt's signal delivery.
        EXPECT_ANY_THROW(dialog.btnOKClick());
        ASSERT_GE(script.messages().size(), 2u);
        EXPECT_EQ(script.messages()[0].text, "无法锁定单据表... 该表正在被另一任务更新.");
        EXPECT_TRUE(dialog.passes().empty());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        // Nothing to print: OK closes with Cancel and asks nothing.
        db()->exec("UPDATE ARInvPOS SET Printed = 1");
        // With every invoice marked there is nothing to print, and OK ends before the print
        // dialog; none is scripted here.
        retail::TfrmARInvoicesPOSPrint dialog(db());
        testsupport::MessageScript script;
        dialog.btnOK->click();
        EXPECT_EQ(script.messages().size(), 0u);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(db()->isTableLocked("ARInvPOS"));
}

// The output goes to a folder that does not exist, so opening the printer fails after the print
// dialog was accepted. No answer to the marking question is queued, because that question must not
// come up.
TEST_F(RetailPrintDialog, APrinterThatCannotBeOpenedMarksNothing)
{
    addInvoice(1, "R1", 1, 1000, { { item::service, 1, 1000 } }, {}, false);
    retail::TfrmARInvoicesPOSPrint dialog(db());
    testsupport::MessageScript script;
    script.dialog([](QDialog &d) {
        auto *print = qobject_cast<QPrintDialog *>(&d);
        print->printer()->setOutputFileName(QStringLiteral("/nonexistent-folder/x/print.pdf"));
        d.done(QDialog::Accepted);
    });
    dialog.btnOK->click();
    // Only the start of the message is compared, since the rest names the target.
    EXPECT_TRUE(script.lastMessage().text.startsWith("无法打印到"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(printed(1));
}

} // namespace
