/*
 * Runs the payables report wizard: the chosen row decides which controls show, and the controls'
 * values become one choice record from which the report is made. The base frame supplies the pages
 * and the period controls, while this class adds currency and vendor boxes filled from the
 * company's shared lookup tables. A finished report can go to a replaceable handler shared by all
 * instances of the window.
 */
#include "payables/APReportsForm.h"

#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "payables/APHistory.h"
#include "ui/DbLookupCombo.h"
#include "ui/Scaling.h"

#include <QLabel>

namespace payables {

namespace {

    // A static inside the function is created on first use, so setting the handler during start-up
    // does not depend on initialization order. It starts empty, which handOver takes as no
    // handler.
    TfrmAPReports::ReportShower &apReportShower()
    {
        static TfrmAPReports::ReportShower show;
        return show;
    }

    // Design places on the choices page: the period row of the history (label, month, year
    // lefts; label and box tops), the box column and the tops (label, box) of the currency and
    // vendor rows per entry.
    constexpr int kAPPeriodLeft[3] = { 20, 82, 109 };
    // The box sits 4 above its label so that their texts line up; the currency and vendor rows
    // keep the same offset.
    constexpr int kAPPeriodTop[2] = { 60, 56 };
    constexpr int kAPBoxLeft = 82;
    constexpr int kAPBoxWidth = 220;
    constexpr int kAPBoxHeight = 21;

    struct ChoiceTops
    {
        int currency[2];
        int vendor[2];
    };

    // The history rows start 14 lower, at 88 instead of 74, to leave room for the period row above
    // them. Vendor follows currency by 28 in both cases.
    ChoiceTops choiceTops(APReportEntry entry)
    {
        if (entry == APReportEntry::OpenPayables)
            return { { 74, 70 }, { 102, 98 } };
        return { { 88, 84 }, { 116, 112 } };
    }

    core::ReportWizardLook apWizardLook()
    {
        core::ReportWizardLook look;
        look.formName = QStringLiteral("frmAPReports");
        look.caption = QStringLiteral("应付账报表");
        // The order is the row number that entryOf reads: 0 for open payables, 1 for history.
        look.reports = { QStringLiteral("应付帐"), QStringLiteral("历史记录") };
        look.title = QStringLiteral("应付账");
        look.titlePlace = QRect(20, 16, 360, 20);
        // The lowest box is the history's vendor box at 112, so the height is 112 + 21 + 16 = 149.
        // Moving that row in choiceTops means changing the 112 here.
        look.choicesHeight = 112 + kAPBoxHeight + 16;
        look.size = QSize(420, 280);
        look.periodCaption = QStringLiteral("月份:");
        look.periodTexts = &core::partyWizardTexts();
        return look;
    }

    // Any row but 1, including a negative one for no selection, counts as open payables.
    APReportEntry entryOf(int row)
    {
        return row == 1 ? APReportEntry::History : APReportEntry::OpenPayables;
    }

} // namespace

void registerAPReportsWindows(core::ModuleContext &context)
{
    // The company is read when the window is made, so the context must outlive this registration.
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmAPReports"), [ctx] { return new TfrmAPReports(ctx->company()); });
}

// Replaces the handler for every instance; passing an empty function removes it again.
void TfrmAPReports::setReportShower(ReportShower show)
{
    apReportShower() = std::move(show);
}

TfrmAPReports::TfrmAPReports(store::DatabasePtr db, QWidget *parent)
    : core::ReportWizardFrame(apWizardLook(), std::move(db), parent)
{
    core::TdmLookUps &lookUps = core::lookUpsOf(company());
    // The lookup tables are opened before the boxes below take them as their lists.
    lookUps.openTables({ lookUps.tblCurrency, lookUps.tblVendor });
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
    lblCurrency = addChoiceLabel("lblCurrency", QStringLiteral("货币:"));
    cboCurrency = box("cboCurrency", lookUps.dsCurrency, "CurrencyID", "CurrencyName");
    lblVendor = addChoiceLabel("lblVendor", QStringLiteral("供应商:"));
    cboVendor = box("cboVendor", lookUps.dsVendor, "VendorID", "VendorName");
    lblCurrency->setBuddy(cboCurrency);
    lblVendor->setBuddy(cboVendor);
    // Called here and not left to the base constructor, because the boxes do not exist there and
    // virtual calls would not yet reach this class.
    completeFrame();
}

TfrmAPReports::~TfrmAPReports() = default;

void TfrmAPReports::startOver()
{
    core::TdmLookUps &lookUps = core::lookUpsOf(company());
    // Tables and boxes are given in the same order, currency first.
    clearLookupChoices({ lookUps.tblCurrency, lookUps.tblVendor }, { cboCurrency, cboVendor });
}

qint64 TfrmAPReports::SelectedCurrencyID() const
{
    return core::selectedKey(cboCurrency);
}

qint64 TfrmAPReports::SelectedVendorID() const
{
    return core::selectedKey(cboVendor);
}

// Lays out the choices page for the selected report and returns its first usable control: the
// month for history, the currency box otherwise.
QWidget *TfrmAPReports::showChoices(int row)
{
    const APReportEntry entry = entryOf(row);
    const bool history = entry == APReportEntry::History;
    offerRow({ lblPeriod, editGLPeriod, editGLYear }, history);
    // The period row is placed for both reports, though it is offered only for history.
    placePeriodRow(
        kAPPeriodLeft[0], kAPPeriodLeft[1], kAPPeriodLeft[2], kAPPeriodTop[0], kAPPeriodTop[1]);
    const ChoiceTops tops = choiceTops(entry);
    // Design units are scaled one by one. The caption runs from 20 for 82 - 24 = 58 units and ends
    // at 78, 4 short of the box.
    const auto place = [](QLabel *caption, QComboBox *box, const int top[2]) {
        caption->setGeometry(
            ui::scaled(20), ui::scaled(top[0]), ui::scaled(kAPBoxLeft - 24), ui::scaled(16));
        box->setGeometry(ui::scaled(kAPBoxLeft), ui::scaled(top[1]), ui::scaled(kAPBoxWidth),
            ui::scaled(kAPBoxHeight));
    };
    place(lblCurrency, cboCurrency, tops.currency);
    place(lblVendor, cboVendor, tops.vendor);
    if (history)
        return editGLPeriod;
    return cboCurrency;
}

APReportChoice TfrmAPReports::choice() const
{
    APReportChoice c;
    // Period and year are filled for both reports, even where the page does not offer them.
    c.period = GetPeriod();
    c.year = GetYear();
    c.currencyId = core::chosenKey(cboCurrency);
    // The name is copied only along with a key, so text left in a box without a chosen row never
    // reaches the report.
    if (c.currencyId)
        c.currencyName = cboCurrency->currentText();
    c.partyId = core::chosenKey(cboVendor);
    if (c.partyId)
        c.partyName = cboVendor->currentText();
    return c;
}

// Both reports get the same choice record. Open payables is made in steps, and its choice must be
// set before open() is called; the history takes the choice in its constructor.
std::unique_ptr<report::Report> TfrmAPReports::makeReport(int row)
{
    const APReportChoice chosen = choice();
    if (entryOf(row) == APReportEntry::OpenPayables) {
        auto open = std::make_unique<TrptOpenPayables>(company());
        open->setChoice(chosen);
        open->open();
        return open;
    }
    return std::make_unique<TrptAPHistory>(company(), chosen);
}

bool TfrmAPReports::handOver(report::Report &made, int row)
{
    const ReportShower &show = apReportShower();
    // False tells the frame that nobody took the report. The handler only borrows it by reference,
    // so ownership stays with the caller.
    if (!show)
        return false;
    show(made, entryOf(row));
    return true;
}

} // namespace payables
