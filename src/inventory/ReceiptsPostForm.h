#pragma once
#include "core/PostingDialog.h"
#include "inventory/StockPosting.h"
#include "store/Database.h"

namespace inventory {

// The tables a receipt or return posting locks, in its order (the document table `documents`,
// IBalance, Item), with their questions; a list's delete of such a document takes the same.
std::vector<core::PostingLock> receiptPostingLocks(const QString &documents);

// The posting dialog of purchase receipts and of purchase returns, on the posting frame: posts
// every document of its family not yet posted into the stock (inventory::receiptPosting).
//
// The documents are fixed when it is made. OK refuses while an editor of the family is open,
// locks the document table, IBalance and Item in this order (each with its retry question),
// posts, and lists the documents left unposted and those posted with a warning (a vendor gone).
// The result is Accepted once every lock was had and the run took place; Rejected otherwise.
class ReceiptsPostDialog : public core::PostingDialog
{
    Q_OBJECT
protected:
    ReceiptsPostDialog(core::PostingFamily family, store::DatabasePtr db, QWidget *parent);
};

// "进货单 登帐".
class TfrmInvReceiptsPost : public ReceiptsPostDialog
{
    Q_OBJECT
public:
    explicit TfrmInvReceiptsPost(store::DatabasePtr db, QWidget *parent = nullptr);
};

// "进货退货单 登帐".
class TfrmUnInvReceiptsPost : public ReceiptsPostDialog
{
    Q_OBJECT
public:
    explicit TfrmUnInvReceiptsPost(store::DatabasePtr db, QWidget *parent = nullptr);
};

} // namespace inventory
