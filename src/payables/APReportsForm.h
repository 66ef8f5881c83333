#pragma once
#include "core/ReportWizardFrame.h"
#include "payables/OpenPayables.h"
#include "store/Database.h"
#include "ui/DbLookupCombo.h"

#include <functional>

class QLabel;

namespace core {
class ModuleContext;
}
namespace report {
class Report;
}

namespace payables {

// Registers the payables report wizard (frmAPReports).
void registerAPReportsWindows(core::ModuleContext &context);

// The wizard's two entries, in list order.
enum class APReportEntry { OpenPayables = 0, History = 1 };

// The payables report wizard (frmAPReports, "应付账报表"): choose the open payables or the history
// of a month, then the month and year (history only), a currency and a vendor, and preview. Made
// once and kept: it stays open after each preview; each showing starts over on the report list
// with the company's default period and nothing chosen. The currency and vendor boxes read their
// lists when dropped down or typed into, afresh after each showing.
class TfrmAPReports : public core::ReportWizardFrame
{
    Q_OBJECT
public:
    explicit TfrmAPReports(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmAPReports() override;

    // Where a made report goes: by default its pages are prepared and shown in the standard
    // preview. Tests install their own; an empty function goes back to the preview.
    using ReportShower = std::function<void(report::Report &, APReportEntry)>;
    static void setReportShower(ReportShower show);

    // Components.
    QLabel *lblCurrency;
    ui::DbLookupCombo *cboCurrency;
    QLabel *lblVendor;
    ui::DbLookupCombo *cboVendor;

    // The key chosen in the combo when above 0, else 0.
    qint64 SelectedCurrencyID() const;
    qint64 SelectedVendorID() const;

protected:
    void startOver() override;
    QWidget *showChoices(int row) override;
    std::unique_ptr<report::Report> makeReport(int row) override;
    bool handOver(report::Report &made, int row) override;

private:
    APReportChoice choice() const;
};

} // namespace payables
