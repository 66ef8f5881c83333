/*
 * Builds the cash ticket list, its dialogs, its report and the posting dialog by feeding the
 * tickets' words to shared base classes. cashTicketListWords is the common source for the list,
 * filter, find and report, while ticketPostingFamily carries its own texts; both work on
 * sales::cashTicketTables. registerCashTicketWindows makes the windows reachable by name, and the
 * list's words refer to the posting dialog by that same string.
 */
#include "retail/ARInvoicesPOSPAYForm.h"

#include "core/ModuleContext.h"
#include "retail/ARInvoicePOSPAYForm.h"
#include "store/Table.h"

namespace retail {

// Made once, on the first call, and then shared by reference. c.tables stores an address, not a
// copy, so it relies on the object behind cashTicketTables staying alive.
const sales::CashSaleListWords &cashTicketListWords()
{
    static const sales::CashSaleListWords w = [] {
        sales::CashSaleListWords c;
        c.tables = &sales::cashTicketTables();
        c.partyNoField = QStringLiteral("BuyerNo");
        c.partyNameField = QStringLiteral("BuyerName");
        c.formName = QStringLiteral("frmARInvoicesPOSPAY");
        // The ticket list's table keeps the retail invoice list's component name.
        c.tableName = QStringLiteral("tblARInvPOS");
        c.caption = QStringLiteral("POS单据");
        c.editorFormName = QStringLiteral("frmARInvoicePOSPAY");
        c.postFormName = QStringLiteral("frmARInvoicesPOSPAYPost");
        c.partyNoColumn = QStringLiteral("顾客编号");
        c.partyNameColumn = QStringLiteral("顾客名称");
        c.partyCommandName = QStringLiteral("mnuBuyer");
        c.partyCommand = QStringLiteral("顾客(&B)");
        c.partyPopup = QStringLiteral("顾客");
        c.partyRight = QStringLiteral("Buyers");
        c.partyRightText = QStringLiteral("顾客");
        c.helpMenuText = QStringLiteral("零售单据 帮助(&H)");
        c.filterName = QStringLiteral("frmARInvoicesPOSPAYFilter");
        c.filterCaption = QStringLiteral("零售单据 筛选");
        c.findName = QStringLiteral("frmARInvoicesPOSPAYFind");
        c.findCaption = QStringLiteral("零售单据 查询");
        c.partyLabel = QStringLiteral("顾客:");
        c.partyNumberWord = QStringLiteral("顾客编号");
        c.reportTitle = QStringLiteral("零售单据");
        c.outstandingTitle = QStringLiteral("POS单据〖未收〗");
        c.reportPartyHead = QStringLiteral("顾客");
        return c;
    }();
    return w;
}

namespace {

    // Starts from the general cash-sale family and then sets the filter, find and report
    // factories. The order matters: assigning the whole family afterwards would drop them.
    core::DocumentListFamily ticketListFamily()
    {
        core::DocumentListFamily f = sales::cashSaleListFamily(cashTicketListWords());
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARInvoicesPOSPAYFilter(list.database(), &list);
        };
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARInvoicesPOSPAYFind(list.database(), &list);
        };
        // The view is filled from the list's index, filter and outstanding state when the report
        // is asked for, so the printout follows what the list shows at that moment.
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            sales::InvoiceListView view;
            view.index = list.table()->indexName();
            view.filterText = list.filterText();
            view.condition = list.filterCondition();
            view.filtered = list.table()->filtered();
            view.outstanding = list.isOutstanding();
            return std::make_unique<TrptARInvoicesPOSPAY>(list.database(), view);
        };
        return f;
    }

    // The %1 in countText is the place for the number of tickets. formName has to equal both the
    // name registered for the dialog below and postFormName in the list's words.
    core::PostingFamily ticketPostingFamily()
    {
        sales::CashPostingTexts texts;
        texts.formName = QStringLiteral("frmARInvoicesPOSPAYPost");
        texts.caption = QStringLiteral("POS单据 登帐");
        texts.countText = QStringLiteral("%1 张已打印POS单据登帐");
        texts.editorFormName = QStringLiteral("frmARInvoicePOSPAY");
        texts.editorOpenText = QStringLiteral("程序冲突...\r请关闭 'POS单据' 窗体");
        texts.refusedHeading = QStringLiteral("下列POS单据没有登帐:");
        return sales::cashSalePostingFamily(sales::cashTicketTables(), texts);
    }

} // namespace

TfrmARInvoicesPOSPAY::TfrmARInvoicesPOSPAY(store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(ticketListFamily(), std::move(db), parent)
    , tblARInvPOS(table())
{
    // Runs once the base window is built and tblARInvPOS is set, since bases and members are
    // initialised before the constructor body.
    updateCommands();
}

// The base is built from the criteria before the two members are set, and choiceBox counts from 0:
// the buyer is 0 and the currency 1. Reordering the criteria would make these pointers name the
// wrong boxes.
TfrmARInvoicesPOSPAYFilter::TfrmARInvoicesPOSPAYFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(
        sales::cashSaleFilterCriteria(cashTicketListWords()), std::move(db), list, parent)
    , cboBuyer(choiceBox(0))
    , cboCurrency(choiceBox(1))
{ }

TfrmARInvoicesPOSPAYFind::TfrmARInvoicesPOSPAYFind(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : sales::CashSaleFind(cashTicketListWords(), std::move(db), list, parent)
{ }

TrptARInvoicesPOSPAY::TrptARInvoicesPOSPAY(
    const store::DatabasePtr &db, const sales::InvoiceListView &view, QDate today)
    : sales::CashSaleListReport(cashTicketListWords(), db, view, today)
{ }

TfrmARInvoicesPOSPAYPost::TfrmARInvoicesPOSPAYPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(ticketPostingFamily(), std::move(db), parent)
{ }

void registerCashTicketWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARInvoicesPOSPAY"), [ctx]() -> QWidget * {
        auto *list = new TfrmARInvoicesPOSPAY(ctx->company());
        list->setContext(ctx);
        return list;
    });
    context.registerWindow(QStringLiteral("frmARInvoicesPOSPAYPost"),
        [ctx]() -> QWidget * { return new TfrmARInvoicesPOSPAYPost(ctx->company()); });
    // The editor and its openers are registered from here as well, so one call covers the list,
    // the posting dialog and the editor.
    registerCashTicketEditor(context);
}

} // namespace retail
