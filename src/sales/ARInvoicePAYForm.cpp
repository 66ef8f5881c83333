/*
 * Describes cash sales to the shared cash-sale editor and opens that editor on a new or a stored
 * sale. The constructor adds no behaviour of its own: it hands CashSaleEditor the family built
 * here, which names the tables, fields, messages and customer picker. Both show functions give the
 * editor its context first, then start or load the document, and leave the showing to
 * core::showPrepared. registerCashSaleEditor offers the same two routes through a module context,
 * by window name and by document words.
 */
#include "sales/ARInvoicePAYForm.h"

#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <memory>

namespace sales {

// The customer key is named three times: as partyField, inside party and as the picker's keyField.
// A change to one has to be made in the other two.
CashSaleFamily arInvoicePAYFamily()
{
    CashSaleFamily c;
    // A reference into `c`, so what is set through `f` is part of the returned family.
    core::DocumentFamily &f = c.document;
    f.formName = QStringLiteral("frmARInvoicePAY");
    f.caption = QStringLiteral("现款销售单据");
    f.newCaption = QStringLiteral("新现款销售单据");
    f.headerTable = QStringLiteral("ARInvPAY");
    f.keyField = QStringLiteral("ARInvoicePAYID");
    f.numberField = QStringLiteral("InvoiceNo");
    f.partyField = QStringLiteral("CustomerID");
    f.amountField = QStringLiteral("InvoiceAmount");
    f.lines.table = QStringLiteral("ARInvDetPAY");
    f.lines.keyField = QStringLiteral("ARInvoicePAYID");
    // ExtAmount, which is named below as the line amount field, is not in this list of saved
    // fields.
    f.lines.savedFields = QStringList { "ARInvoicePAYID", "Seq", "Quantity", "ItemID", "UnitPrice",
        "TaxCodes", "ItemOvDesc" };
    f.lineAmountField = QStringLiteral("ExtAmount");
    f.totalFromStoredLines = true;
    f.listFormName = QStringLiteral("frmARInvoicesPAY");
    f.periodLabel = QStringLiteral("会计期间:");
    f.periodTexts = core::PostingPeriodTexts::documentFrame();
    // Replaces one text of the preset, so it has to come after the preset is assigned.
    f.periodTexts.yearNotTwoDigits = QStringLiteral("会计期间不合法...\r输入年度必须是2位数");
    // The field name fills the first two members and the box name the third. Both go through
    // QLatin1String, so they have to stay plain Latin-1 names.
    const auto required = [](const char *field, const char *box) {
        return core::DocumentFamily::RequiredField { QLatin1String(field), QLatin1String(field),
            QLatin1String(box) };
    };
    // A box may serve a field it is not named after: InvoiceAmount points to the lines grid and
    // Posted to the invoice number box.
    f.requiredFields
        = { required("InvoiceNo", "editInvoiceNo"), required("WarehouseID", "cboWarehouse"),
              required("InvoiceDate", "editInvoiceDate"), required("InvoiceAmount", "DBGrid1"),
              required("GLPeriod", "editGLPeriod"), required("GLYear", "editGLYear"),
              required("Printed", "chkPrinted"), required("Posted", "editInvoiceNo") };
    c.counterTable = QStringLiteral("ARInvCtlPAY");
    // These values go by position, so their order must follow the members of the party
    // description.
    c.party = { QStringLiteral("Customer"), QStringLiteral("CustomerID"),
        QStringLiteral("CustomerNo"), QStringLiteral("CustomerName"), QStringLiteral("Suspended"),
        QStringLiteral("客户编号"), QStringLiteral("客户") };
    c.partyLabel = QStringLiteral("客户：");
    c.partyCurrencyText = QStringLiteral("对同一客户必须用统一货币银行！");
    c.partyMissingText = QStringLiteral("客户不存在");
    c.partyList.right = QStringLiteral("Customers");
    c.partyList.description = QStringLiteral("客户");
    c.partyList.formName = QStringLiteral("frmCustomers");
    c.partyList.dataset = QStringLiteral("tblCustomer");
    c.partyList.keyField = QStringLiteral("CustomerID");
    c.partyList.filterDialog = QStringLiteral("frmCustomersFilter");
    return c;
}

TfrmARInvoicePAY::TfrmARInvoicePAY(store::DatabasePtr db, QWidget *parent)
    : CashSaleEditor(arInvoicePAYFamily(), std::move(db), parent)
{ }

// The context is set before newDocument, so the editor already has it while the new sale is
// started. The hourglass lasts until the function returns.
TfrmARInvoicePAY *TfrmARInvoicePAY::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    ui::Hourglass hourglass;
    return core::showPrepared(new TfrmARInvoicePAY(db), [context](TfrmARInvoicePAY &f) {
        f.setContext(context);
        f.newDocument();
    });
}

// The result of openDocument goes back to showPrepared, which is how a missing sale ends as
// nullptr. No hourglass is set here; the registered opener brings its own.
TfrmARInvoicePAY *TfrmARInvoicePAY::showInvoice(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    return core::showPrepared(new TfrmARInvoicePAY(db), [&](TfrmARInvoicePAY &f) {
        f.setContext(context);
        return f.openDocument(id);
    });
}

// The registered functions keep a plain pointer to the context, so it has to outlive them. They
// ask it for the company at each call, not once at registration.
void registerCashSaleEditor(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    // A window made by name is a new cash sale, its number taken, not shown yet.
    context.registerWindow(QStringLiteral("frmARInvoicePAY"), [ctx]() -> QWidget * {
        // Held by a unique_ptr so the editor is freed if newDocument throws; release then passes
        // ownership to the caller.
        auto editor = std::make_unique<TfrmARInvoicePAY>(ctx->company());
        editor->setContext(ctx);
        editor->newDocument();
        return editor.release();
    });
    // Turns the nullptr of showInvoice into a message for the user, since an opener has no result
    // to return.
    const auto open = [ctx](qint64 id) {
        ui::Hourglass hourglass;
        if (!TfrmARInvoicePAY::showInvoice(ctx->company(), id, ctx))
            throw ui::UserError(QStringLiteral("现款销售单据未找到...\r可能已经被删除."));
    };
    // The voucher stores the first four bytes of its source word.
    context.registerDocumentOpener(QStringLiteral("现款"), QStringLiteral("单据"), open);
    context.registerDocumentOpener(QStringLiteral("现款销售"), QStringLiteral("单据"), open);
    context.registerDocumentOpener(QStringLiteral("现款销售"), QString(), open);
}

} // namespace sales
