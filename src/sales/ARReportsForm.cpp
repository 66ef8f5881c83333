/*
 * Drives a two-entry report wizard: a customer history by period, and customer statements as of a
 * date. startOver resets the choices, showChoices lays out the boxes of the selected entry, and
 * makeReport turns the choices into a report. The two minimums live in minOwing_ and minDays_;
 * their boxes only show them, and typed text counts once a Read method has accepted it. Currency
 * and customer are taken straight from the combos when the report is made.
 */
#include "sales/ARReportsForm.h"

#include "base/NumberFormat.h"
#include "core/DateText.h"
#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "core/PartyHistory.h"
#include "core/WizardDateBox.h"
#include "sales/ARReports.h"
#include "sales/ARStatements.h"
#include "sales/ARStatementsReport.h"
#include "ui/DateButton.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/Scaling.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace sales {

namespace {

    // One function for all wizards. As a local static it is built on first use, so it is ready
    // whatever the order in which other statics start.
    TfrmARReports::ReportShower &arReportShower()
    {
        static TfrmARReports::ReportShower show;
        return show;
    }

    // The amount as it stands when the box is left, and as it stands while being typed over:
    // 1,234.50 against 1234.50.
    const QString kMinOwingShown = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    const QString kMinOwingEdited = QStringLiteral("0.00#");

    // Design places on the choices page; a label stands 4 below the top of its box.
    constexpr int kARLabelLeft = 20;
    constexpr int kARBoxLeft = 82;
    constexpr int kARMinimumLeft = 100;
    constexpr int kARBoxWidth = 220;
    constexpr int kARBoxHeight = 21;

    // Takes design units and scales them here. The label ends 4 short of its box: with the box at
    // 82 it runs from 20 for 58, up to 78.
    void placeRow(QLabel *label, QWidget *box, int boxLeft, int boxTop, int boxWidth)
    {
        label->setGeometry(ui::scaled(kARLabelLeft), ui::scaled(boxTop + 4),
            ui::scaled(boxLeft - kARLabelLeft - 4), ui::scaled(16));
        box->setGeometry(ui::scaled(boxLeft), ui::scaled(boxTop), ui::scaled(boxWidth),
            ui::scaled(kARBoxHeight));
    }

    core::ReportWizardLook arWizardLook()
    {
        core::ReportWizardLook look;
        look.formName = QStringLiteral("frmARReports");
        look.caption = QStringLiteral("应收账报表");
        look.reports = { QStringLiteral("历史记录"), QStringLiteral("应收帐借贷对帐表") };
        look.title = QStringLiteral("老试算表");
        look.titlePlace = QRect(20, 16, 360, 20);
        // The lowest row of the statements page starts at 144, so the page needs 144 + 21 and a
        // margin of 16, which makes 181. A row added below must raise this.
        look.choicesHeight = 144 + kARBoxHeight + 16;
        look.size = QSize(420, 320);
        look.periodCaption = QStringLiteral("期限:");
        look.periodTexts = &core::partyWizardTexts();
        look.readAfterLeave = true;
        return look;
    }

    // A row other than Statements counts as History, so a row outside the list still gives a
    // usable entry.
    TfrmARReports::Entry entryOf(int row)
    {
        return row == TfrmARReports::Statements ? TfrmARReports::Statements
                                                : TfrmARReports::History;
    }

} // namespace

void registerARReportsWindows(core::ModuleContext &context)
{
    // The pointer is kept for later calls, so the context must outlive the registration. The
    // company is asked for when the window is made, not when it is registered.
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmARReports"), [ctx] { return new TfrmARReports(ctx->company()); });
}

void TfrmARReports::setReportShower(ReportShower show)
{
    arReportShower() = std::move(show);
}

TfrmARReports::TfrmARReports(store::DatabasePtr db, QWidget *parent)
    : core::ReportWizardFrame(arWizardLook(), std::move(db), parent)
{
    core::TdmLookUps &lookUps = core::lookUpsOf(company());
    lookUps.openTables({ lookUps.tblCurrency, lookUps.tblCustomer });

    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(PanelOptions);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        addReadBox(e);
        return e;
    };
    lblAsOfDate = addChoiceLabel("lblAsOfDate", QStringLiteral("依照:"));
    editAsOfDate = new core::WizardDateBox(PanelOptions);
    editAsOfDate->setObjectName(QStringLiteral("editAsOfDate"));
    editAsOfDate->setCaption(QStringLiteral("日期报表"));
    // The button belongs to the date box; it is held here so that showChoices can place it and
    // offer it along with the box.
    btnAsOfDate = editAsOfDate->button();
    btnAsOfDate->setObjectName(QStringLiteral("btnAsOfDate"));
    lblMinOwing = addChoiceLabel("lblMinOwing", QStringLiteral("最低应付款:"));
    editMinOwing = edit("editMinOwing");
    lblMinDays = addChoiceLabel("lblMinDays", QStringLiteral("最小天数:"));
    editMinDays = edit("editMinDays");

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
    lblCustomer = addChoiceLabel("lblCustomer", QStringLiteral("客户:"));
    cboCustomer = box("cboCustomer", lookUps.dsCustomer, "CustomerID", "CustomerName");
    lblCurrency->setBuddy(cboCurrency);
    lblCustomer->setBuddy(cboCustomer);
    // Stays last: between them, startOver and showChoices touch all the boxes made above, so
    // neither may run before these exist.
    completeFrame();
}

TfrmARReports::~TfrmARReports() = default;

void TfrmARReports::startOver()
{
    core::TdmLookUps &lookUps = core::lookUpsOf(company());
    clearLookupChoices({ lookUps.tblCurrency, lookUps.tblCustomer }, { cboCurrency, cboCustomer });
    editAsOfDate->setInputMask(QString());
    editAsOfDate->setDate(core::today());
    // Each minimum is set first and its text written from the stored value, so box and value agree
    // from the start: 0.00 and 0.
    SetMinOwing(Money());
    editMinOwing->setText(base::formatNumber(kMinOwingShown, GetMinOwing()));
    SetMinDays(0);
    editMinDays->setText(QString::number(GetMinDays()));
}

QDate TfrmARReports::GetAsOfDate() const
{
    return editAsOfDate->date();
}

qint64 TfrmARReports::SelectedCurrencyID() const
{
    return core::selectedKey(cboCurrency);
}

qint64 TfrmARReports::SelectedCustomerID() const
{
    return core::selectedKey(cboCustomer);
}

// The currency and customer boxes serve both entries, so each branch has to place them again: at
// 84 and 112 for the history, at 72 and 96 for the statements. The widget returned is the first
// box of the entry's layout.
QWidget *TfrmARReports::showChoices(int row)
{
    const bool history = entryOf(row) == History;
    offerRow({ lblPeriod, editGLPeriod, editGLYear }, history);
    offerRow({ lblAsOfDate, editAsOfDate, btnAsOfDate, lblMinOwing, editMinOwing, lblMinDays,
                 editMinDays },
        !history);
    if (history) {
        placePeriodRow(kARLabelLeft, 82, 109, 60, 56, 58);
        placeRow(lblCurrency, cboCurrency, kARBoxLeft, 84, kARBoxWidth);
        placeRow(lblCustomer, cboCustomer, kARBoxLeft, 112, kARBoxWidth);
        return editGLPeriod;
    }
    placeRow(lblAsOfDate, editAsOfDate, kARBoxLeft, 48, 100);
    // The date box ends at 82 + 100 = 182, and the button follows at 184 on the same row.
    btnAsOfDate->setGeometry(
        ui::scaled(kARBoxLeft + 102), ui::scaled(48), ui::scaled(24), ui::scaled(kARBoxHeight));
    placeRow(lblCurrency, cboCurrency, kARBoxLeft, 72, kARBoxWidth);
    placeRow(lblCustomer, cboCustomer, kARBoxLeft, 96, kARBoxWidth);
    // The minimum boxes start at 100 instead of 82, which widens the space for their longer labels
    // from 58 to 76.
    placeRow(lblMinOwing, editMinOwing, kARMinimumLeft, 120, 100);
    placeRow(lblMinDays, editMinDays, kARMinimumLeft, 144, 100);
    return editAsOfDate;
}

// Reads a box that still has the focus and so has not been through leaveBox. A refusal is thrown
// on to the caller here, whereas leaveBox guards it.
void TfrmARReports::readFocusedBox(QWidget *focused)
{
    if (focused == editAsOfDate)
        editAsOfDate->read();
    else if (focused == editMinOwing)
        ReadMinOwingEdit();
    else if (focused == editMinDays)
        ReadMinDaysEdit();
}

void TfrmARReports::ReadMinOwingEdit()
{
    const MinOwingReading r = readMinOwingText(editMinOwing->text());
    // Text that is no number is replaced by 0 and accepted, so "abc" ends as a minimum of 0 and
    // not as an error.
    if (r.zeroed)
        editMinOwing->setText(QStringLiteral("0"));
    // Thrown before the value is stored: typing 250000 over an accepted 500 is refused and leaves
    // 500 in force.
    if (!r.value) {
        editMinOwing->setFocus();
        editMinOwing->selectAll();
        throw ui::UserError(r.refusal, editMinOwing);
    }
    SetMinOwing(*r.value);
}

void TfrmARReports::ReadMinDaysEdit()
{
    const MinDaysReading r = readMinDaysText(editMinDays->text());
    if (r.zeroed)
        editMinDays->setText(QStringLiteral("0"));
    // As with the amount, the earlier number of days survives a refusal: 150 is turned down and
    // the stored value stays.
    if (!r.value) {
        editMinDays->setFocus();
        editMinDays->selectAll();
        throw ui::UserError(r.refusal, editMinDays);
    }
    SetMinDays(*r.value);
}

std::unique_ptr<report::Report> TfrmARReports::makeReport(int row)
{
    // A key of 0 means nothing was chosen. The matching optional is then left empty, and the
    // report is not narrowed by it.
    const qint64 currency = SelectedCurrencyID();
    const qint64 customer = SelectedCustomerID();
    if (entryOf(row) == History) {
        core::PartyHistoryChoice choice;
        choice.period = GetPeriod();
        choice.year = GetYear();
        // The history is given the name along with the key; the statements take keys alone and
        // read the names with their own queries.
        if (currency > 0) {
            choice.currencyId = currency;
            choice.currencyName = cboCurrency->currentText();
        }
        if (customer > 0) {
            choice.partyId = customer;
            choice.partyName = cboCustomer->currentText();
        }
        return std::make_unique<TrptARHistory>(company(), choice);
    }
    StatementChoice choice;
    choice.asOf = GetAsOfDate();
    choice.minOwing = GetMinOwing();
    choice.minDays = GetMinDays();
    if (currency > 0)
        choice.currencyId = currency;
    if (customer > 0)
        choice.customerId = customer;
    return std::make_unique<TrptARStatements>(company(), choice);
}

bool TfrmARReports::handOver(report::Report &made, int)
{
    const ReportShower &show = arReportShower();
    // False says that nobody took the report, which leaves showing it to the frame.
    if (!show)
        return false;
    show(made);
    return true;
}

void TfrmARReports::enterBox(QLineEdit *box)
{
    // The text is rewritten from the stored value, not from what the box shows, so the thousands
    // separators are gone before typing starts.
    if (box == editMinOwing) {
        editMinOwing->setText(base::formatNumber(kMinOwingEdited, GetMinOwing()));
        editMinOwing->selectAll();
    } else if (box == editMinDays) {
        editMinDays->setText(QString::number(GetMinDays()));
        editMinDays->selectAll();
    }
}

void TfrmARReports::leaveBox(QLineEdit *box)
{
    if (box == editMinOwing) {
        // The shown form is written only after a successful read. After a refusal the typed text
        // stays, selected, to be corrected.
        if (ui::guarded([this] { ReadMinOwingEdit(); }))
            editMinOwing->setText(base::formatNumber(kMinOwingShown, GetMinOwing()));
    } else if (box == editMinDays) {
        if (ui::guarded([this] { ReadMinDaysEdit(); }))
            editMinDays->setText(QString::number(GetMinDays()));
    }
}

bool TfrmARReports::keepsEnter(QWidget *target, const QKeyEvent *event) const
{
    // Enter without Ctrl is not kept, even in the date box.
    return target == editAsOfDate && (event->modifiers() & Qt::ControlModifier);
}

} // namespace sales
