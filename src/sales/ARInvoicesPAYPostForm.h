#pragma once
#include "core/PostingDialog.h"
#include "store/Database.h"

namespace core {
class ModuleContext;
}

namespace sales {

struct CashSaleTables;

// The texts of a posting dialog for sales paid on the spot.
struct CashPostingTexts
{
    QString formName; // "frmARInvoicesPAYPost"
    QString caption; // "现款销售单据 登帐"
    QString countText; // "%1 张已打印现款销售单据登帐"
    QString editorFormName; // "frmARInvoicePAY"
    QString editorOpenText; // "程序冲突...\r请关闭 '现款销售单据' 窗体"
    QString refusedHeading;
};

// The tables such a posting locks, in its order: JVCtl, the documents' header table, IBalance
// (no party balance), with their questions; the list's delete takes the same.
std::vector<core::PostingLock> cashSalePostingLocks(const CashSaleTables &tables);

// The posting frame's description of such a family: its printed, unposted documents posted
// through sales::cashSalePosting, dated the day of the run.
core::PostingFamily cashSalePostingFamily(
    const CashSaleTables &tables, const CashPostingTexts &texts);

// "现款销售单据 登帐": the cash-sale posting dialog, on the posting frame. OK refuses while a
// cash-sale editor (frmARInvoicePAY or a later copy) is open, locks JVCtl, ARInvPAY and
// IBalance in this order (each with its retry question), posts every printed, unposted cash sale
// in key order and lists those left unposted with their reasons.
class TfrmARInvoicesPAYPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesPAYPost(store::DatabasePtr db, QWidget *parent = nullptr);

    // The cash-sale list's calling order after its post command and on its close.
    static bool offer(const store::DatabasePtr &db);
    static bool run(const store::DatabasePtr &db);
};

// Registers the posting dialog under "frmARInvoicesPAYPost".
void registerCashSalePosting(core::ModuleContext &context);

} // namespace sales
