#pragma once
#include "core/ReportWizard.h"
#include "payables/OpenPayables.h"
#include "store/Database.h"
#include "ui/Form.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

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
// with the company's default period and nothing chosen.
class TfrmAPReports : public ui::Form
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
    QWidget *PanelReports;
    QWidget *PanelOptions;
    QWidget *panelBottom;
    QLabel *lblHeading;
    QListWidget *lboReports;
    QLabel *lblReportTitle;
    QLabel *lblPeriod;
    QLineEdit *editGLPeriod;
    QLineEdit *editGLYear;
    QLabel *lblCurrency;
    QComboBox *cboCurrency;
    QLabel *lblVendor;
    QComboBox *cboVendor;
    QPushButton *btnBack;
    QPushButton *btnNext;
    QPushButton *btnCancel;

    void SetPeriod(int value) { period_.SetPeriod(value); }
    int GetPeriod() const { return period_.GetPeriod(); }
    void SetYear(int value) { period_.SetYear(value); }
    int GetYear() const { return period_.GetYear(); }

    // The key chosen in the combo when above 0, else 0.
    qint64 SelectedCurrencyID() const;
    qint64 SelectedVendorID() const;

    // Handlers.
    void FormShow();
    void btnNextClick();
    void btnBackClick();
    void btnCancelClick();

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void connectEvents();
    APReportEntry chosenEntry() const;
    void showOptions();
    void runReport();
    APReportChoice choice() const;

    store::DatabasePtr db_;
    core::WizardPeriod period_;
};

} // namespace payables
