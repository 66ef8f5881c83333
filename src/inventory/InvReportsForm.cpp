/*
 * Runs the stock value report wizard: the list row picked decides which boxes are offered, and the
 * same row number, cast to ValueReportKind, decides which report is built. The boxes are refilled
 * when the wizard starts over and read when the report is made. The finished report goes to the
 * installed shower or, without one, is left to the frame. The shower is shared by every wizard in
 * the process.
 */
#include "inventory/InvReportsForm.h"

#include "core/LookUpsData.h"
#include "inventory/ValueReport.h"
#include "ui/Scaling.h"

#include <QComboBox>
#include <QLabel>

namespace inventory {

namespace {

    // A local static is built on first use, so a shower can be installed before any wizard exists.
    TfrmInvReports::ReportShower &installedShower()
    {
        static TfrmInvReports::ReportShower show;
        return show;
    }

    // Places on the choices page, from its top, before scaling.
    constexpr int kLabelLeft = 24;
    constexpr int kBoxLeft = 110;
    constexpr int kBoxWidth = 220;
    constexpr int kBoxHeight = 22;
    constexpr int kLabelOffset = 4; // a label stands this much below its box's top

    core::ReportWizardLook stockWizardLook()
    {
        core::ReportWizardLook look;
        look.formName = QStringLiteral("frmInvReports");
        look.caption = QStringLiteral("库存报表");
        // Titles go in by ascending kind, which is what lets showChoices() and makeReport() cast a
        // row number straight to a kind.
        for (int n = 0; n < valueReportCount; ++n)
            look.reports << valueReportTitle(static_cast<ValueReportKind>(n));
        look.namedHeading = false;
        look.titlePlace = QRect(16, 24, 360, 20);
        look.boldTitle = false;
        // The lower of two boxes starts at 98, so 98 + 22 + 16 = 136 leaves 16 below it.
        look.choicesHeight = 98 + kBoxHeight + 16;
        look.size = QSize(420, 300);
        return look;
    }

} // namespace

void TfrmInvReports::setReportShower(ReportShower show)
{
    installedShower() = std::move(show);
}

TfrmInvReports::TfrmInvReports(store::DatabasePtr db, QWidget *parent)
    : core::ReportWizardFrame(stockWizardLook(), std::move(db), parent)
{
    const auto box = [this](const char *name) {
        auto *b = new QComboBox(PanelOptions);
        b->setObjectName(QString::fromLatin1(name));
        addChoiceBox(b);
        return b;
    };
    lblWarehouse = addChoiceLabel("lblWarehouse", QStringLiteral("仓库门市:"));
    cboWarehouse = box("cboWarehouse");
    lblItemType = addChoiceLabel("lblItemType", QStringLiteral("商品类别:"));
    cboItemType = box("cboItemType");
    lblWarehouse->setBuddy(cboWarehouse);
    lblItemType->setBuddy(cboItemType);
    completeFrame();
    core::TdmLookUps &lookUps = core::lookUpsOf(company());
    lookUps.openTables({ lookUps.tblWarehse, lookUps.tblItemType });
}

TfrmInvReports::~TfrmInvReports() = default;

void TfrmInvReports::startOver()
{
    // Both boxes start empty; the lists are read again, so warehouses and types added since
    // the last showing are there.
    core::TdmLookUps &lookUps = core::lookUpsOf(company());
    core::fillLookupCombo(cboWarehouse, lookUps.openTable(lookUps.tblWarehse),
        QStringLiteral("WarehouseID"), QStringLiteral("WarehouseName"));
    core::fillLookupCombo(cboItemType, lookUps.openTable(lookUps.tblItemType),
        QStringLiteral("ItemTypeID"), QStringLiteral("TypeName"));
}

std::optional<qint64> TfrmInvReports::SelectedWarehouseID() const
{
    return core::chosenKey(cboWarehouse);
}

std::optional<qint64> TfrmInvReports::SelectedItemTypeID() const
{
    return core::chosenKey(cboItemType);
}

// Returns the topmost box on offer, or null when the kind takes no choice. Two boxes stand 28
// apart, at 70 and 98; a single one sits at 78.
QWidget *TfrmInvReports::showChoices(int row)
{
    const auto kind = static_cast<ValueReportKind>(row);
    const bool warehouse = offersWarehouse(kind);
    const bool itemType = offersItemType(kind);
    offerRow({ lblWarehouse, cboWarehouse }, warehouse);
    offerRow({ lblItemType, cboItemType }, itemType);
    const auto place = [](QLabel *label, QComboBox *box, int top) {
        // The label ends 4 short of its box: 110 - 24 - 4 = 82 wide.
        label->setGeometry(ui::scaled(kLabelLeft), ui::scaled(top + kLabelOffset),
            ui::scaled(kBoxLeft - kLabelLeft - 4), ui::scaled(16));
        box->setGeometry(
            ui::scaled(kBoxLeft), ui::scaled(top), ui::scaled(kBoxWidth), ui::scaled(kBoxHeight));
    };
    if (warehouse && itemType) {
        place(lblWarehouse, cboWarehouse, 70);
        place(lblItemType, cboItemType, 98);
    } else if (warehouse) {
        place(lblWarehouse, cboWarehouse, 78);
    } else if (itemType) {
        place(lblItemType, cboItemType, 78);
    }
    if (warehouse)
        return cboWarehouse;
    if (itemType)
        return cboItemType;
    return nullptr;
}

std::unique_ptr<report::Report> TfrmInvReports::makeReport(int row)
{
    const auto kind = static_cast<ValueReportKind>(row);
    std::unique_ptr<ValueReport> rpt = makeValueReport(company(), kind);
    // The label can be absent; where present it is blanked before select() is given the choices.
    if (rpt->lblSelection)
        rpt->lblSelection->text.clear();
    // Keys and box texts are both passed, with the kind, whether or not the box is on offer. The
    // selection is set before the query opens, so handOver() receives a report that is already
    // open.
    rpt->select(valueSelection(kind, { SelectedWarehouseID(), cboWarehouse->currentText() },
        { SelectedItemTypeID(), cboItemType->currentText() }));
    rpt->open();
    return rpt;
}

bool TfrmInvReports::handOver(report::Report &made, int)
{
    const ReportShower &show = installedShower();
    if (!show)
        return false;
    // The frame hands back what makeReport() made.
    show(static_cast<ValueReport &>(made));
    return true;
}

} // namespace inventory
