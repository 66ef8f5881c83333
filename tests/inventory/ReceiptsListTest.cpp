// The receipt and return lists: what they show, delete, filter, find, print and post on close.
#include "ReceiptFixture.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "inventory/ReceiptForm.h"
#include "inventory/ReceiptWindows.h"
#include "inventory/ReceiptsFilterForm.h"
#include "inventory/ReceiptsFindForm.h"
#include "inventory/ReceiptsForm.h"
#include "inventory/ReceiptsPostForm.h"
#include "inventory/ReceiptsReport.h"
#include "inventory/StockPosting.h"
#include "report/Page.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

using inventory::purchaseReceipts;
using inventory::purchaseReturns;

// Drives the list windows against a company of three receipts and reads the outcome from the
// list's table, its title and the database. Only 1002 is posted, and 1002 and 1003 share warehouse
// 2, which the delete, filter and closing tests count on. Answers to dialogs are queued in a
// MessageScript before the action that opens them.
class ReceiptsList : public inventorytest::ReceiptFixture
{
protected:
    void SetUp() override
    {
        addVendor(1, "V1");
        addWarehouse(1, QStringLiteral("主仓库门市"));
        addWarehouse(2, QStringLiteral("门市二"));
        addStockItem(10, "A");
        addDocument(purchaseReceipts(), 1, "1001", 1, 1, { { 10, 1, 10000 } }, "PO-1");
        addDocument(purchaseReceipts(), 2, "1002", 1, 2, { { 10, 2, 10000 } });
        addDocument(purchaseReceipts(), 3, "1003", 1, 2, { { 10, 3, 10000 } });
        // Only ReceiptDate changes, so the period expected for 1003 remains 3/2024 like the
        // others.
        db()->exec("UPDATE IReceipt SET ReceiptDate = '2024-03-20' WHERE ReceiptID = 3");
        inventory::postDocument(*db(), purchaseReceipts(), 2);
    }

    // The walk moves the list's own cursor to the end and does not put it back, so a test that
    // acts on a particular row has to seek it again.
    static QStringList shown(inventory::ReceiptList &list)
    {
        QStringList rows;
        store::Table *t = list.tblReceipt;
        for (t->first(); !t->eof(); t->next()) {
            rows << t->fieldByName("Periodppyyyy")->asString() + ' '
                    + t->fieldByName("ReceiptNo")->asString() + ' '
                    + t->fieldByName("WarehouseName")->asString() + ' '
                    + t->fieldByName("Posted")->displayText();
        }
        return rows;
    }
};

TEST_F(ReceiptsList, ShowsNewestFirstWithNamesAndPostedMark)
{
    // QPointer turns null if the window is destroyed earlier, which makes the delete at the end of
    // the test harmless in that case.
    QPointer<inventory::TfrmInvReceipts> list = new inventory::TfrmInvReceipts(db());
    list->FormShow();
    EXPECT_EQ(list->objectName(), "frmInvReceipts");
    EXPECT_EQ(list->windowTitle(), "进货单");
    EXPECT_EQ(shown(*list),
        QStringList(
            { "3/2024 1003 门市二 否", "3/2024 1002 门市二 是", "3/2024 1001 主仓库门市 否" }));
    // All three receipts come from vendor 1, so the check holds whichever row the walk left
    // current.
    EXPECT_EQ(list->tblReceipt->fieldByName("VendorName")->asString(), "供应商V1");
    delete list;
}

TEST_F(ReceiptsList, DeleteAsksAndRefusesAPostedReceipt)
{
    testsupport::MessageScript script;
    QPointer<inventory::TfrmInvReceipts> list = new inventory::TfrmInvReceipts(db());
    ASSERT_TRUE(list->findNumber("1002"));
    script.answer(ui::Button::Ok);
    // The inner catch reads the text and rethrows, because EXPECT_THROW checks the type but gives
    // no access to the exception.
    EXPECT_THROW(
        {
            try {
                list->mnuDeleteClick();
            } catch (const ui::UserError &e) {
                EXPECT_EQ(e.text(), "无法删除入库单 '1002'...\r该单据已经登帐");
                throw;
            }
        },
        ui::UserError);
    // The question was put even though 1002 is posted: the refusal comes after the confirmation,
    // not instead of it.
    EXPECT_EQ(script.lastMessage().text, "删除入库单 '1002'?");

    ASSERT_TRUE(list->findNumber("1001"));
    // Cancel must leave both the row and the cursor alone, since the next click deletes 1001
    // without seeking it again.
    script.answer(ui::Button::Cancel);
    list->mnuDeleteClick();
    EXPECT_EQ(rowCount("IReceipt"), 3);
    script.answer(ui::Button::Ok);
    list->mnuDeleteClick();
    EXPECT_EQ(rowCount("IReceipt"), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM IRecDet WHERE ReceiptID = 1").toInt(), 0);
    // The line of 1002 survives, which shows that the lines are deleted by receipt key and not
    // wholesale.
    EXPECT_EQ(scalar("SELECT count(*) FROM IRecDet WHERE ReceiptID = 2").toInt(), 1);
    delete list;
}

TEST_F(ReceiptsList, FilterFindAndPrintTheRowsShown)
{
    testsupport::MessageScript script;
    QPointer<inventory::TfrmInvReceipts> list = new inventory::TfrmInvReceipts(db());
    // The handler has to be queued before mnuFilterClick, because the dialog is opened and
    // answered within that call.
    script.dialog([](QDialog &d) {
        auto &f = static_cast<inventory::TfrmInvReceiptsFilter &>(d);
        EXPECT_EQ(f.windowTitle(), "进货单 筛选");
        EXPECT_EQ(f.cboWarehouse->currentIndex(), -1);
        f.cboWarehouse->setCurrentIndex(f.cboWarehouse->findText("门市二"));
        f.optPostedNo->setChecked(true);
        f.btnOK->click();
    });
    list->mnuFilterClick();
    // The warehouse picked by name is filtered by its key, 2, and joined to the posted condition
    // with AND. Warehouse 2 holds 1002 and 1003, and 1002 is posted, so one row is left.
    EXPECT_EQ(list->filterText(), "(WarehouseID = 2) AND (Posted = false)");
    EXPECT_EQ(list->windowTitle(), "进货单〖筛选〗");
    EXPECT_EQ(shown(*list), QStringList({ "3/2024 1003 门市二 否" }));

    // Find seeks the rows as filtered.
    script.dialog([](QDialog &d) {
        auto &f = static_cast<inventory::TfrmInvReceiptsFind &>(d);
        f.editReceiptNo->setText("1001");
        // The handler is called directly, not through the button, so that its UserError reaches
        // this catch without passing through Qt's signal delivery. The same dialog then takes a
        // second number.
        try {
            f.btnOKClick();
            ADD_FAILURE() << "found a receipt the filter hides";
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.text(), "入库单 '1001' 未找到");
        }
        f.editReceiptNo->setText("1003");
        f.btnOKClick();
    });
    list->mnuFindClick();
    EXPECT_EQ(list->tblReceipt->fieldByName("ReceiptNo")->asString(), "1003");

    // The report is made while the filter is still on, so it has to print the one row shown and
    // not all three receipts.
    std::unique_ptr<report::Report> rpt = list->makeReport();
    const report::PreparedReport &pages = rpt->prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    QStringList printed;
    // Only items named ReceiptNo are collected; a hidden receipt that got printed would add a
    // second entry.
    for (const report::TextItem &t : page.texts) {
        if (t.name == "ReceiptNo")
            printed.append(t.text);
    }
    EXPECT_EQ(printed, QStringList({ "1003" }));
    for (const char *text : { "进货单", "月份", "日期", "编号", "订单号", "供应商", "仓库门市",
             "登帐", "3/2024", "供应商V1", "否" })
        EXPECT_TRUE(page.hasText(QString::fromUtf8(text))) << text;

    // All and no warehouse filters nothing.
    script.dialog([](QDialog &d) {
        auto &f = static_cast<inventory::TfrmInvReceiptsFilter &>(d);
        f.btnResetClick();
        f.btnOK->click();
    });
    list->mnuFilterClick();
    EXPECT_EQ(list->windowTitle(), "进货单");
    EXPECT_EQ(shown(*list).size(), 3);
    delete list;
}

TEST_F(ReceiptsList, ClosingOffersThePostingOfWhatWaits)
{
    testsupport::MessageScript script;
    QPointer<inventory::TfrmInvReceipts> list = new inventory::TfrmInvReceipts(db());
    list->show();
    script.dialogOf<inventory::TfrmInvReceiptsPost>([](inventory::TfrmInvReceiptsPost &d) {
        // 1001 and 1003 are waiting; 1002 was posted in SetUp and is not counted.
        EXPECT_EQ(d.lblRecordCount->text(), "2 张进货单过帐");
        d.btnOK->click();
    });
    list->close();
    EXPECT_TRUE(posted(purchaseReceipts(), 1));
    EXPECT_TRUE(posted(purchaseReceipts(), 3));
    // Nothing waiting: nothing is offered.
    list->show();
    // The same window object is shown and closed a second time, so closing must not destroy it.
    list->close();
    // One request over both closings: had the second one offered posting, it would be counted
    // here.
    EXPECT_EQ(script.asked().size(), 1u);
    delete list;
}

TEST_F(ReceiptsList, TheReturnListHasItsOwnWords)
{
    testsupport::MessageScript script;
    addDocument(purchaseReturns(), 7, "1004", 1, 1, { { 10, 1, 10000 } });
    QPointer<inventory::TfrmUnInvReceipts> list = new inventory::TfrmUnInvReceipts(db());
    list->FormShow();
    EXPECT_EQ(list->windowTitle(), "进货退货单");
    EXPECT_EQ(list->tblReceipt->objectName(), "tblUnIReceipt");
    // The only return is the current row once FormShow has run, so nothing is sought before the
    // deletion.
    script.answer(ui::Button::Ok);
    list->mnuDeleteClick();
    EXPECT_EQ(script.lastMessage().text, "删除进货退货单 '1004'?");
    EXPECT_EQ(rowCount("UnIReceipt"), 0);
    EXPECT_EQ(rowCount("UnIRecDet"), 0);
    list->mnuHelpClick();
    EXPECT_EQ(script.messages().size(), 1u) << "the return list's help shows nothing";
    delete list;
}

TEST_F(ReceiptsList, TheModuleOffersBothListsAndOpensAReceiptOrReturnByItsWord)
{
    testsupport::MessageScript script;
    // The context gets a function that yields the database rather than the database itself. It
    // captures this fixture, so what is registered through it should not outlast the test.
    core::ModuleContext context([this] { return db(); });
    inventory::registerReceiptWindows(context);
    QPointer<QWidget> list = core::registry().createWindow(u"frmUnInvReceipts");
    // createWindow hands back a plain QWidget, so the cast is what proves that the name led to the
    // list of returns and not of receipts.
    ASSERT_NE(qobject_cast<inventory::TfrmUnInvReceipts *>(list.data()), nullptr);
    delete list;
    ASSERT_TRUE(core::registry().openDocument(QStringLiteral("进货"), QString(), 2));
    // openDocument reports only success; the editor it opened is looked up by its object name.
    auto *editor = ui::formRegistry().find<inventory::TfrmInvReceipt>(u"frmInvReceipt");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "进货单 1002");
    // isVisibleTo asks whether the label would show with its window, so the posted mark of 1002
    // can be checked without depending on the window being on screen.
    EXPECT_TRUE(editor->lblPosted->isVisibleTo(editor));
    // A return's rows keep its key in ReceiptID beside their own word.
    addDocument(purchaseReturns(), 7, "1004", 1, 1, { { 10, 1, 10000 } });
    ASSERT_TRUE(core::registry().openDocument(QStringLiteral("进退货"), QString(), 7));
    auto *returned = ui::formRegistry().find<inventory::TfrmUnInvReceipt>(u"frmUnInvReceipt");
    ASSERT_NE(returned, nullptr);
    EXPECT_EQ(returned->windowTitle(), "进货退货单 1004");
    // Withdrawing has to take out the windows and the document openers alike, so one of each is
    // checked afterwards.
    context.withdrawRegistrations();
    EXPECT_FALSE(core::registry().hasWindow(u"frmInvReceipts"));
    EXPECT_FALSE(core::registry().hasDocumentOpener(QStringLiteral("进货"), QString()));
}

} // namespace
