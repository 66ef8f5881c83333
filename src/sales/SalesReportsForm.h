#pragma once
#include "core/ReportWizardFrame.h"
#include "sales/SalesAnalysis.h"
#include "store/Database.h"
#include "ui/DbLookupCombo.h"

#include <functional>

class QLabel;

namespace core {
class ModuleContext;
}

namespace sales {

class SalesReport;

// Registers the sales analysis windows: the report wizard and the sales history.
void registerSalesAnalysisWindows(core::ModuleContext &context);

// The sales analysis wizard (frmSalesReports, "销售报表"): choose one of the nine reports, then
// the month and year and the salesman, customer, item type or item the report offers, and
// preview. Made once and kept: closing hides it; each showing starts over on the report list with
// the company's default period and nothing chosen. The choice boxes read their lists when dropped
// down or typed into, afresh after each showing.
class TfrmSalesReports : public core::ReportWizardFrame
{
    Q_OBJECT
public:
    explicit TfrmSalesReports(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmSalesReports() override;

    // Where a made report goes, its query open; by default its pages are prepared and shown in
    // the standard preview. Tests install their own; an empty function goes back to the preview.
    using ReportShower = std::function<void(SalesReport &)>;
    static void setReportShower(ReportShower show);

    // Components.
    QLabel *lblSalesman;
    ui::DbLookupCombo *cboSalesman;
    QLabel *lblCustomer;
    ui::DbLookupCombo *cboCustomer;
    QLabel *lblItemType;
    ui::DbLookupCombo *cboItemType;
    QLabel *lblItem;
    ui::DbLookupCombo *cboItem;

    // The key chosen in the combo when above 0, else 0.
    qint64 SelectedSalesmanID() const;
    qint64 SelectedCustomerID() const;
    qint64 SelectedItemTypeID() const;
    qint64 SelectedItemID() const;

protected:
    void startOver() override;
    QWidget *showChoices(int row) override;
    std::unique_ptr<report::Report> makeReport(int row) override;
    bool handOver(report::Report &made, int row) override;
};

} // namespace sales
