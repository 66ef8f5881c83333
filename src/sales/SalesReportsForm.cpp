/*
 * Runs the sales report wizard: the chosen row of the report list decides which choice boxes
 * appear and which report is built. A row number is cast straight to SalesReportEntry, so the
 * list, the page layout and the making of the report share one numbering. showChoices() lays out
 * the page for a row; makeReport() reads the boxes, rewrites the query's selection line, fills the
 * captions and opens the query. handOver() passes the finished report to the installed shower, or
 * returns false when there is none. That shower is one static function shared by every window of
 * this class.
 */
#include "sales/SalesReportsForm.h"

#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "sales/SalesHistoryFilterForm.h"
#include "sales/SalesReports.h"
#include "ui/DbLookupCombo.h"
#include "ui/Scaling.h"

#include <QLabel>

namespace sales {

namespace {

    // The shower lives in a function-local static that starts empty on first use. Returning a
    // reference lets setReportShower() assign through it.
    TfrmSalesReports::ReportShower &salesReportShower()
    {
        static TfrmSalesReports::ReportShower show;
        return show;
    }

    // Design places on the choices page; a label stands 4 below its box.
    constexpr int kSalesBoxLeft = 82;
    constexpr int kSalesBoxWidth = 220;
    constexpr int kSalesBoxHeight = 21;

    // The period row's left edges (label, month, year) and tops (label, boxes), and the tops of
    // the rows below it (label, box) in the order salesman, customer, item type, item: -1 where
    // the entry offers no such row.
    struct OptionPlaces
    {
        int periodLeft[3];
        int periodTop[2];
        int rowTop[4][2];
    };

    // Rows must agree with offersChoice(), which alone decides in showChoices() whether a row is
    // placed: an offered row left at -1 here would land above the top of the page. For ByType the
    // salesman box stands at 84 and its label at 88, the customer pair 28 lower at 112 and 116.
    OptionPlaces optionPlaces(SalesReportEntry entry)
    {
        switch (entry) {
        case SalesReportEntry::InvoiceRegister:
            return { { 76, 124, 151 }, { 76, 72 },
                { { -1, -1 }, { -1, -1 }, { -1, -1 }, { -1, -1 } } };
        case SalesReportEntry::ByType:
            return { { 20, 82, 109 }, { 60, 56 },
                { { 88, 84 }, { 116, 112 }, { -1, -1 }, { -1, -1 } } };
        case SalesReportEntry::ByTypeItem:
        case SalesReportEntry::ByCustTypeItem:
            return { { 20, 82, 109 }, { 52, 48 },
                { { 76, 72 }, { 100, 96 }, { 124, 120 }, { -1, -1 } } };
        case SalesReportEntry::BySalesman:
            return { { 20, 82, 109 }, { 60, 56 },
                { { -1, -1 }, { -1, -1 }, { 88, 84 }, { 116, 112 } } };
        default: // type/item/customer, customer, customer type, customer type/customer
            return { { 20, 82, 109 }, { 52, 48 },
                { { 76, 72 }, { -1, -1 }, { 100, 96 }, { 124, 120 } } };
        }
    }

    core::ReportWizardLook salesWizardLook()
    {
        core::ReportWizardLook look;
        look.formName = QStringLiteral("frmSalesReports");
        look.caption = QStringLiteral("销售报表");
        // Added in enum order from 0, because showChoices() and makeReport() cast the row number
        // back to the entry.
        for (int n = 0; n < salesReportEntryCount; ++n)
            look.reports << salesReportListText(SalesReportEntry(n));
        look.titlePlace = QRect(20, 16, 360, 20);
        // Comes to 161. The lowest box in optionPlaces() starts at 120 and ends at 141, which
        // leaves 20 below it.
        look.choicesHeight = 124 + kSalesBoxHeight + 16;
        look.size = QSize(420, 300);
        look.periodCaption = QStringLiteral("月份:");
        look.periodTexts = &core::salesWizardTexts();
        return look;
    }

} // namespace

void registerSalesAnalysisWindows(core::ModuleContext &context)
{
    // The lambda keeps this pointer, so the context must outlive the registration. The company is
    // asked for when a window is made, not when it is registered.
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmSalesReports"), [ctx] { return new TfrmSalesReports(ctx->company()); });
    registerSalesHistoryWindows(context);
}

void TfrmSalesReports::setReportShower(ReportShower show)
{
    salesReportShower() = std::move(show);
}

TfrmSalesReports::TfrmSalesReports(store::DatabasePtr db, QWidget *parent)
    : core::ReportWizardFrame(salesWizardLook(), std::move(db), parent)
{
    core::TdmLookUps &lookUps = core::lookUpsOf(company());
    lookUps.openTables(
        { lookUps.tblSalesman, lookUps.tblCustomer, lookUps.tblItemType, lookUps.tblItem });
    // Each box chooses `keyField` of the rows of `list`, showing `shownField`.
    const auto box = [this](const char *name, ui::DataSource *list, const char *keyField,
                         const char *shownField) {
        auto *b = new ui::DbLookupCombo(PanelOptions);
        b->setObjectName(QString::fromLatin1(name));
        b->setUnbound(true);
        b->setKeyField(QString::fromLatin1(keyField));
        b->setListFields(QString::fromLatin1(shownField));
        b->setListSource(list);
        addChoiceBox(b);
        return b;
    };
    lblSalesman = addChoiceLabel("lblSalesman", QStringLiteral("销售员:"));
    cboSalesman = box("cboSalesman", lookUps.dsSalesman, "SalesmanID", "FullName");
    lblCustomer = addChoiceLabel("lblCustomer", QStringLiteral("客户:"));
    cboCustomer = box("cboCustomer", lookUps.dsCustomer, "CustomerID", "CustomerName");
    lblItemType = addChoiceLabel("lblItemType", QStringLiteral("商品类别:"));
    cboItemType = box("cboItemType", lookUps.dsItemType, "ItemTypeID", "TypeName");
    lblItem = addChoiceLabel("lblItem", QStringLiteral("商品:"));
    cboItem = box("cboItem", lookUps.dsItem, "ItemID", "ItemDescription");
    lblSalesman->setBuddy(cboSalesman);
    lblCustomer->setBuddy(cboCustomer);
    lblItemType->setBuddy(cboItemType);
    lblItem->setBuddy(cboItem);
    completeFrame();
}

TfrmSalesReports::~TfrmSalesReports() = default;

void TfrmSalesReports::startOver()
{
    core::TdmLookUps &lookUps = core::lookUpsOf(company());
    // Both lists run in the order salesman, customer, item type, item.
    clearLookupChoices(
        { lookUps.tblSalesman, lookUps.tblCustomer, lookUps.tblItemType, lookUps.tblItem },
        { cboSalesman, cboCustomer, cboItemType, cboItem });
}

qint64 TfrmSalesReports::SelectedSalesmanID() const
{
    return core::selectedKey(cboSalesman);
}

qint64 TfrmSalesReports::SelectedCustomerID() const
{
    return core::selectedKey(cboCustomer);
}

qint64 TfrmSalesReports::SelectedItemTypeID() const
{
    return core::selectedKey(cboItemType);
}

qint64 TfrmSalesReports::SelectedItemID() const
{
    return core::selectedKey(cboItem);
}

QWidget *TfrmSalesReports::showChoices(int row)
{
    const SalesReportEntry entry = SalesReportEntry(row);
    const OptionPlaces places = optionPlaces(entry);
    placePeriodRow(places.periodLeft[0], places.periodLeft[1], places.periodLeft[2],
        places.periodTop[0], places.periodTop[1]);
    // The order must match both SalesChoice and the rows of OptionPlaces::rowTop, since one index
    // r serves all three.
    const std::pair<QLabel *, ui::DbLookupCombo *> rows[4] = { { lblSalesman, cboSalesman },
        { lblCustomer, cboCustomer }, { lblItemType, cboItemType }, { lblItem, cboItem } };
    for (int r = 0; r < 4; ++r) {
        const bool offered = offersChoice(entry, SalesChoice(r));
        // Called for refused rows as well, before the loop skips them, so that a row offered by
        // the previously chosen report does not linger.
        offerRow({ rows[r].first, rows[r].second }, offered);
        if (!offered)
            continue;
        // The label starts at 20 and is 82 - 24 = 58 wide, so it ends at 78, 4 short of the box.
        rows[r].first->setGeometry(ui::scaled(20), ui::scaled(places.rowTop[r][0]),
            ui::scaled(kSalesBoxLeft - 24), ui::scaled(16));
        rows[r].second->setGeometry(ui::scaled(kSalesBoxLeft), ui::scaled(places.rowTop[r][1]),
            ui::scaled(kSalesBoxWidth), ui::scaled(kSalesBoxHeight));
    }
    return editGLPeriod;
}

// The order matters: the selection line must be in place before open() runs the query, and
// isEmpty() is asked only afterwards. A store::Error from open() is not caught here; it passes to
// the caller and the half-prepared report is freed.
std::unique_ptr<report::Report> TfrmSalesReports::makeReport(int row)
{
    const SalesReportEntry entry = SalesReportEntry(row);
    std::unique_ptr<SalesReport> rpt = makeSalesReport(company(), entry);
    SalesSelection selection;
    const ui::DbLookupCombo *boxes[4] = { cboSalesman, cboCustomer, cboItemType, cboItem };
    // Reads the four boxes whether or not the report offers them; the entry is handed on with the
    // selection to salesSelectionLine() and salesSelectionCaptions(). The index is a SalesChoice,
    // in the same order as in showChoices().
    for (int c = 0; c < 4; ++c) {
        selection.keys[size_t(c)] = core::selectedKey(boxes[c]);
        selection.names[size_t(c)] = boxes[c]->currentText();
    }
    rpt->setSelectionLine(salesSelectionLine(entry, GetYear(), GetPeriod(), selection));
    // Null when the report has no selection labels, as in the register. The second label is used
    // on the strength of this one test, so the two must be created together.
    if (rpt->lblSelection) {
        const SelectionCaptions captions = salesSelectionCaptions(entry, selection);
        rpt->lblSelection->text = captions.first;
        rpt->lblSelection->rect.moveTop(captions.firstTop);
        rpt->lblSelection2->text = captions.second;
        rpt->lblSelection2->rect.moveTop(captions.secondTop);
    }
    const QString period = core::periodText(GetPeriod(), GetYear());
    rpt->ReportPeriod = GetPeriod();
    rpt->lblPeriod->text = QStringLiteral("月份: ") + period;
    if (rpt->lblPeriodColumn) {
        rpt->lblPeriodColumn->text
            = QStringLiteral("------- 月份 ") + period + QStringLiteral(" ------");
    }
    rpt->open();
    // The month heads the columns; the title names it only when nothing was sold.
    if (entry != SalesReportEntry::InvoiceRegister)
        rpt->lblPeriod->visible = rpt->isEmpty();
    return rpt;
}

// False means no shower is installed and leaves the report to the frame. The shower gets only a
// reference, so it does not take ownership.
bool TfrmSalesReports::handOver(report::Report &made, int)
{
    const ReportShower &show = salesReportShower();
    if (!show)
        return false;
    // The frame hands back what makeReport() made.
    show(static_cast<SalesReport &>(made));
    return true;
}

} // namespace sales
