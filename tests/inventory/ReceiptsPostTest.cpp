// The posting dialogs of receipts and returns: what they post, list and refuse, and their locks.
#include "ReceiptFixture.h"

#include "inventory/ReceiptForm.h"
#include "inventory/ReceiptsPostForm.h"
#include "support/MessageScript.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

using inventory::purchaseReceipts;
using inventory::purchaseReturns;

// Posts small sets of receipts or returns through the dialogs and checks what was posted, what was
// said and which locks are left. The dialog under test runs modally inside execute(), so the click
// on OK is queued in the script first.
class ReceiptsPost : public inventorytest::ReceiptFixture
{
protected:
    void SetUp() override
    {
        addVendor(1, "V1");
        addWarehouse(1, QStringLiteral("主仓库门市"));
        addStockItem(10, "A", 30000);
    }
};

TEST_F(ReceiptsPost, PostsAndListsTheRefusedThenTheWarned)
{
    addDocument(purchaseReceipts(), 1, "1001", 1, 1, { { 10, 5, 45000 } });
    addDocument(purchaseReceipts(), 2, "1002", 1, 1, { { 10, -1, 45000 } });
    // Vendor 77 is never added. That earns a warning and not a refusal: the receipt is posted at
    // the costs entered.
    addDocument(purchaseReceipts(), 3, "1003", 77, 1, { { 10, 1, 10000 } });
    inventory::TfrmInvReceiptsPost dialog(db());
    EXPECT_EQ(dialog.objectName(), "frmInvReceiptsPost");
    EXPECT_EQ(dialog.windowTitle(), "进货单 登帐");
    EXPECT_EQ(dialog.lblRecordCount->text(), "3 张进货单过帐");

    testsupport::MessageScript script;
    script.dialog(
        [](QDialog &d) { static_cast<inventory::TfrmInvReceiptsPost &>(d).btnOK->click(); });
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);

    // 1001 and 1003 are posted and 1002 is refused, so a warned document counts as posted and
    // appears in the second message.
    EXPECT_EQ(dialog.postingResult().posted, 2);
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(
        script.messages()[0].text, "下列进货单没有登帐:\r进货单 1002 (3/2024): 数量不能小于0");
    EXPECT_EQ(script.messages()[1].text,
        "下列进货单已经登帐, 请检查:\r进货单 1003 (3/2024): 供应商不存在, 按输入的单价登帐");
    EXPECT_TRUE(posted(purchaseReceipts(), 1));
    EXPECT_FALSE(posted(purchaseReceipts(), 2));
    // 5 from 1001 and 1 from 1003 make 6; the -1 of the refused 1002 is left out.
    EXPECT_DOUBLE_EQ(onHand(10, 1), 6);
    for (const char *table : { "IReceipt", "IBalance", "Item" })
        EXPECT_FALSE(db()->isTableLocked(table)) << table;
    expectBalancesFollowMovements();
}

TEST_F(ReceiptsPost, AnOpenEditorOfTheFamilyStopsIt)
{
    addDocument(purchaseReturns(), 1, "1001", 1, 1, { { 10, 5, 45000 } });
    inventory::TfrmUnInvReceipt editor(db());
    ASSERT_TRUE(editor.openReceipt(1));
    inventory::TfrmUnInvReceiptsPost dialog(db());
    EXPECT_EQ(dialog.windowTitle(), "进货退货单 登帐");
    // The count is already on the label before OK is clicked, so the open editor does not affect
    // it; the conflict stops only the posting.
    EXPECT_EQ(dialog.lblRecordCount->text(), "1 张进货退货单登帐");
    testsupport::MessageScript script;
    script.dialog(
        [](QDialog &d) { static_cast<inventory::TfrmUnInvReceiptsPost &>(d).btnOK->click(); });
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 '进货退货单' 窗体");
    EXPECT_FALSE(posted(purchaseReturns(), 1));
}

} // namespace
