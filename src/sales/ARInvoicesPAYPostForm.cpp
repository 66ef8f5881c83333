/*
 * Builds the dialog that posts the printed cash sales not yet posted, by describing the job to the
 * shared posting dialog. A family description holds the texts, the tables to lock and two
 * callbacks, one listing the documents and one making the posting for a run. The texts and tables
 * come in as parameters, so another kind of sale paid on the spot can reuse the same builder. The
 * registration at the end makes the dialog available by its form name.
 */
#include "sales/ARInvoicesPAYPostForm.h"

#include "core/ModuleContext.h"
#include "sales/CashSalePosting.h"
#include "ui/Hourglass.h"

#include <QDate>

namespace sales {

std::vector<core::PostingLock> cashSalePostingLocks(const CashSaleTables &tables)
{
    // The voucher control lock comes first and IBalance last, as in the sales invoice posting. A
    // common order keeps two runs from each holding a table the other one waits for.
    return { core::voucherControlLock(),
        { tables.header, QStringLiteral("无法锁上单据数据库表... t该表正在被另一任务更新.") },
        { QStringLiteral("IBalance"),
            QStringLiteral("无法锁上商品结算表... 该表正在被另一任务更新.") } };
}

core::PostingFamily cashSalePostingFamily(
    const CashSaleTables &tables, const CashPostingTexts &texts)
{
    core::PostingFamily f;
    f.formName = texts.formName;
    f.caption = texts.caption;
    f.countText = texts.countText;
    f.editorFormName = texts.editorFormName;
    f.editorOpenText = texts.editorOpenText;
    f.locks = cashSalePostingLocks(tables);
    f.refusedHeading = texts.refusedHeading;
    // Both callbacks keep the address of `tables` and no copy, so the object passed in has to live
    // for as long as they may be called.
    const CashSaleTables *t = &tables;
    f.documents = [t](store::Database &db) { return printedUnpostedCashSaleIds(db, *t); };
    // The vouchers are dated the day the run starts.
    f.posting = [t](store::Database &db) { return cashSalePosting(db, *t, QDate::currentDate()); };
    return f;
}

namespace {

    core::PostingFamily payPostingFamily()
    {
        CashPostingTexts texts;
        texts.formName = QStringLiteral("frmARInvoicesPAYPost");
        texts.caption = QStringLiteral("现款销售单据 登帐");
        texts.countText = QStringLiteral("%1 张已打印现款销售单据登帐");
        texts.editorFormName = QStringLiteral("frmARInvoicePAY");
        texts.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '现款销售单据' 窗体");
        texts.refusedHeading = QStringLiteral("下列现款销售单据没有登帐:");
        return cashSalePostingFamily(cashSaleTables(), texts);
    }

} // namespace

TfrmARInvoicesPAYPost::TfrmARInvoicesPAYPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(payPostingFamily(), std::move(db), parent)
{ }

bool TfrmARInvoicesPAYPost::offer(const store::DatabasePtr &db)
{
    return core::PostingDialog::offer(ui::makeUnderHourglass<TfrmARInvoicesPAYPost>(db));
}

bool TfrmARInvoicesPAYPost::run(const store::DatabasePtr &db)
{
    return core::PostingDialog::run(ui::makeUnderHourglass<TfrmARInvoicesPAYPost>(db));
}

void registerCashSalePosting(core::ModuleContext &context)
{
    // The factory asks for the company database when a window is made, not at registration, so
    // `context` must outlive it.
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARInvoicesPAYPost"),
        [ctx]() -> QWidget * { return new TfrmARInvoicesPAYPost(ctx->company()); });
}

} // namespace sales
