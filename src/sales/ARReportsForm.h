#pragma once
#include "base/Money.h"
#include "core/ReportWizardFrame.h"
#include "store/Database.h"
#include "ui/DbLookupCombo.h"

#include <QDate>

#include <functional>

class QLabel;
class QLineEdit;

namespace core {
class ModuleContext;
class WizardDateBox;
}
namespace report {
class Report;
}
namespace ui {
class DateButton;
}

namespace sales {

// Registers the receivables report wizard.
void registerARReportsWindows(core::ModuleContext &context);

// The receivables report wizard (frmARReports, "应收账报表"): the history of a posting month or
// the customer statements as of a date, for a currency and a customer when chosen. Made once and
// kept; each showing starts over on the report list with the company's default period, today as
// the as-of date and no minimums. The currency and customer boxes read their lists when dropped
// down or typed into, afresh after each showing.
class TfrmARReports : public core::ReportWizardFrame
{
    Q_OBJECT
public:
    explicit TfrmARReports(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmARReports() override;

    enum Entry { History = 0, Statements = 1 };

    // Where a made report goes; by default its pages are prepared and shown in the standard
    // preview. Tests install their own; an empty function goes back to the preview.
    using ReportShower = std::function<void(report::Report &)>;
    static void setReportShower(ReportShower show);

    // Components.
    QLabel *lblAsOfDate;
    core::WizardDateBox *editAsOfDate;
    ui::DateButton *btnAsOfDate;
    QLabel *lblMinOwing;
    QLineEdit *editMinOwing;
    QLabel *lblMinDays;
    QLineEdit *editMinDays;
    QLabel *lblCurrency;
    ui::DbLookupCombo *cboCurrency;
    QLabel *lblCustomer;
    ui::DbLookupCombo *cboCustomer;

    QDate GetAsOfDate() const;
    void SetMinOwing(Money value) { minOwing_ = value; }
    Money GetMinOwing() const { return minOwing_; }
    void SetMinDays(int value) { minDays_ = value; }
    int GetMinDays() const { return minDays_; }

    // The key chosen in the combo when above 0, else 0.
    qint64 SelectedCurrencyID() const;
    qint64 SelectedCustomerID() const;

    // Reading the minimum boxes: a refusal focuses and selects the box and throws ui::UserError.
    void ReadMinOwingEdit();
    void ReadMinDaysEdit();

protected:
    void startOver() override;
    QWidget *showChoices(int row) override;
    std::unique_ptr<report::Report> makeReport(int row) override;
    bool handOver(report::Report &made, int row) override;
    void enterBox(QLineEdit *box) override;
    void leaveBox(QLineEdit *box) override;
    void readFocusedBox(QWidget *focused) override;
    // Ctrl+Enter in the date box opens the calendar.
    bool keepsEnter(QWidget *target, const QKeyEvent *event) const override;

private:
    Money minOwing_;
    int minDays_ = 0;
};

} // namespace sales
