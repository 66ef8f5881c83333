#pragma once
#include "core/ReportWizardFrame.h"
#include "inventory/StockValue.h"
#include "store/Database.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace inventory {

class ValueReport;

// The stock report wizard (frmInvReports, "库存报表"): choose one of the five stock value
// reports, then a warehouse and/or an item type where the report offers them, and preview.
// Made once and kept: Cancel hides it, showing it again starts over on the report list with
// both boxes empty.
class TfrmInvReports : public core::ReportWizardFrame
{
    Q_OBJECT
public:
    explicit TfrmInvReports(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmInvReports() override;

    // Where a made report goes, its query open; by default its pages are prepared and shown in
    // the standard preview. Tests install their own; an empty function goes back to the preview.
    using ReportShower = std::function<void(ValueReport &)>;
    static void setReportShower(ReportShower show);

    // Components.
    QLabel *lblWarehouse;
    QComboBox *cboWarehouse;
    QLabel *lblItemType;
    QComboBox *cboItemType;

    // The key chosen in the box; nothing when the box is empty (0 is a key like any other).
    std::optional<qint64> SelectedWarehouseID() const;
    std::optional<qint64> SelectedItemTypeID() const;

protected:
    void startOver() override;
    QWidget *showChoices(int row) override;
    std::unique_ptr<report::Report> makeReport(int row) override;
    bool handOver(report::Report &made, int row) override;
};

} // namespace inventory
