#pragma once
#include "core/FindDialogBase.h"

namespace inventory {

class ReceiptList;

// The find dialog of the receipt and return lists: OK with a number puts the list (as filtered)
// on the first document of exactly that number and closes; a number not found is refused with
// the text selected. Closing empties the box. Made once and kept.
class ReceiptsFindDialog : public core::FindDialogBase
{
    Q_OBJECT
public:
    QLineEdit *editReceiptNo;

protected:
    ReceiptsFindDialog(const QString &formName, ReceiptList *list, QWidget *parent);
};

class TfrmInvReceiptsFind : public ReceiptsFindDialog
{
    Q_OBJECT
public:
    explicit TfrmInvReceiptsFind(ReceiptList *list, QWidget *parent = nullptr);
};

class TfrmUnInvReceiptsFind : public ReceiptsFindDialog
{
    Q_OBJECT
public:
    explicit TfrmUnInvReceiptsFind(ReceiptList *list, QWidget *parent = nullptr);
};

} // namespace inventory
