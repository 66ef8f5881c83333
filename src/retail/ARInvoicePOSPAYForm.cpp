/*
 * Sets up the cash ticket editor and makes it reachable from the rest of the program. One function
 * describes the tables, fields and texts, and the shared cash sale editor does the work from that
 * description. Registration ties the editor to a module context in two ways: as a window that
 * starts a new ticket, and as an opener that shows a stored ticket by its id.
 */
#include "retail/ARInvoicePOSPAYForm.h"

#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <memory>

namespace retail {

sales::CashSaleFamily arInvoicePOSPAYFamily()
{
    sales::CashSaleFamily c;
    // A reference into c, so what is set through f is part of the value returned at the end.
    core::DocumentFamily &f = c.document;
    f.formName = QStringLiteral("frmARInvoicePOSPAY");
    f.caption = QStringLiteral("POS单据");
    f.newCaption = QStringLiteral("新POS单据");
    f.headerTable = QStringLiteral("ARInvPOSPAY");
    f.keyField = QStringLiteral("ARInvoicePOSPAYID");
    f.numberField = QStringLiteral("InvoiceNo");
    f.partyField = QStringLiteral("BuyerID");
    f.amountField = QStringLiteral("InvoiceAmount");
    f.lines.table = QStringLiteral("ARInvDetPOSPAY");
    f.lines.keyField = QStringLiteral("ARInvoicePOSPAYID");
    f.lines.savedFields = QStringList { "ARInvoicePOSPAYID", "Seq", "Quantity", "ItemID",
        "UnitPrice", "ItemOvDesc" };
    f.lineAmountField = QStringLiteral("ExtAmount");
    f.totalFromStoredLines = true;
    f.listFormName = QStringLiteral("frmARInvoicesPOSPAY");
    f.periodLabel = QStringLiteral("会计期间:");
    // These texts are matched to members by position alone, so their order must stay that of the
    // struct.
    f.periodTexts = {
        QStringLiteral("当前会计年度未定义...\r请查看 \"帐套信息\""),
        QStringLiteral("月份超前于当前会计年度 \r定义于 \"帐套信息\""),
        QStringLiteral("月份不在允许范围内 \r定义于\"帐套信息\""),
        QStringLiteral("月份不在期望范围 \r定义于\"帐套信息\"."),
        QStringLiteral("月份不合法...\r输入年度必须是2位数"),
    };
    // The field name fills the first two members and the control name the third. The control need
    // not be named after the field: InvoiceAmount names the grid, and Posted the invoice number
    // box.
    const auto required = [](const char *field, const char *box) {
        return core::DocumentFamily::RequiredField { QLatin1String(field), QLatin1String(field),
            QLatin1String(box) };
    };
    f.requiredFields
        = { required("InvoiceNo", "editInvoiceNo"), required("WarehouseID", "cboWarehouse"),
              required("InvoiceDate", "editInvoiceDate"), required("InvoiceAmount", "DBGrid1"),
              required("GLPeriod", "editGLPeriod"), required("GLYear", "editGLYear"),
              required("Printed", "chkPrinted"), required("Posted", "editInvoiceNo") };
    c.counterTable = QStringLiteral("ARInvCtlPOSPAY");
    c.party = { QStringLiteral("Buyer"), QStringLiteral("BuyerID"), QStringLiteral("BuyerNo"),
        QStringLiteral("BuyerName"), QStringLiteral("Suspended"), QStringLiteral("顾客编号"),
        QStringLiteral("顾客") };
    // An unknown key chosen in the combo keeps the customer's word.
    c.party.notFoundText = QStringLiteral("客户未找到");
    c.partyLabel = QStringLiteral("顾客：");
    c.partyCurrencyText = QStringLiteral("对同一顾客必须用统一货币银行！");
    c.partyMissingText = QStringLiteral("顾客不存在");
    c.partyList.right = QStringLiteral("Buyers");
    c.partyList.description = QStringLiteral("顾客");
    c.partyList.formName = QStringLiteral("frmBuyers");
    c.partyList.dataset = QStringLiteral("tblBuyer");
    c.partyList.keyField = QStringLiteral("BuyerID");
    c.partyList.filterDialog = QStringLiteral("frmBuyersFilter");
    return c;
}

// The description is built afresh for each editor and handed to the base, so editors share no
// settings.
TfrmARInvoicePOSPAY::TfrmARInvoicePOSPAY(store::DatabasePtr db, QWidget *parent)
    : sales::CashSaleEditor(arInvoicePOSPAYFamily(), std::move(db), parent)
{ }

TfrmARInvoicePOSPAY *TfrmARInvoicePOSPAY::showTicket(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    // The result of openDocument() decides whether the ticket is shown; the opener below relies on
    // getting null when it is not.
    return core::showPrepared(new TfrmARInvoicePOSPAY(db), [&](TfrmARInvoicePOSPAY &f) {
        f.setContext(context);
        return f.openDocument(id);
    });
}

void registerCashTicketEditor(core::ModuleContext &context)
{
    // The lambdas keep this pointer and run long after this function has returned, so the context
    // must outlive its registrations.
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARInvoicePOSPAY"), [ctx]() -> QWidget * {
        // The unique_ptr frees the editor if setting the context or starting the new ticket
        // throws. Only a finished editor is released, and the caller of the factory then has to
        // take charge of it.
        auto editor = std::make_unique<TfrmARInvoicePOSPAY>(ctx->company());
        editor->setContext(ctx);
        editor->newDocument();
        return editor.release();
    });
    const auto open = [ctx](qint64 id) {
        ui::Hourglass hourglass;
        // The opener returns nothing, so a ticket that cannot be opened is reported by throwing;
        // the hourglass ends as the exception leaves the scope.
        if (!TfrmARInvoicePOSPAY::showTicket(ctx->company(), id, ctx))
            throw ui::UserError(QStringLiteral("POS单据未找到...\r可能已经被删除."));
    };
    context.registerDocumentOpener(QStringLiteral("POS"), QStringLiteral("单据"), open);
    context.registerDocumentOpener(QStringLiteral("POS"), QString(), open);
}

} // namespace retail
