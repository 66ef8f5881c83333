/*
 * Describes the number search of the receipt and return lists for the common find dialog: one box,
 * matched against ReceiptNo in either table.
 */
#include "inventory/ReceiptsFindForm.h"

#include "inventory/ReceiptsForm.h"

namespace inventory {

namespace {

    core::FindCriteria receiptFind(const QString &formName, const QString &documentWord)
    {
        core::FindCriteria c;
        c.formName = formName;
        c.caption = QStringLiteral("进货单 查询");
        c.fields = { { QStringLiteral("editReceiptNo"), QStringLiteral("编号:"), 10 } };
        c.locateField = QStringLiteral("ReceiptNo");
        // The word is captured by value because the callback runs after this function has
        // returned. A missing 1005 in the receipt list reads 入库单 '1005' 未找到.
        c.notFound = [documentWord](const QString &text) {
            return documentWord + QStringLiteral(" '") + text + QStringLiteral("' 未找到");
        };
        return c;
    }

} // namespace

// The list must not be null: its words are read before the base is built.
ReceiptsFindDialog::ReceiptsFindDialog(const QString &formName, ReceiptList *list, QWidget *parent)
    : core::FindDialogBase(receiptFind(formName, list->words().documentWord), list, parent)
    , editReceiptNo(box(0))
{ }

TfrmInvReceiptsFind::TfrmInvReceiptsFind(ReceiptList *list, QWidget *parent)
    : ReceiptsFindDialog(QStringLiteral("frmInvReceiptsFind"), list, parent)
{ }

TfrmUnInvReceiptsFind::TfrmUnInvReceiptsFind(ReceiptList *list, QWidget *parent)
    : ReceiptsFindDialog(QStringLiteral("frmUnInvReceiptsFind"), list, parent)
{ }

} // namespace inventory
