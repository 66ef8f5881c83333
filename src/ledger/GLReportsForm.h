#pragma once
#include "store/Database.h"
#include "ui/Form.h"

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace report {
class Report;
}
namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

namespace ledger {

// The ledger report wizard (frmGLReports, "会计报表"): choose the general ledger, the trial
// balance or a financial statement (kept in the statement list here), then the period and year,
// and preview. Made once and kept: closing hides it, showing it again starts over on the first
// page with the company's default period.
class TfrmGLReports : public ui::Form
{
    Q_OBJECT
public:
    explicit TfrmGLReports(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmGLReports() override;

    // Where a made report goes; by default its pages are prepared and shown in the standard
    // preview. Tests install their own; an empty function goes back to the preview.
    using ReportShower = std::function<void(report::Report &)>;
    static void setReportShower(ReportShower show);

    // Components.
    QWidget *PanelReports;
    QWidget *PanelStmts;
    QWidget *PanelOptions;
    QWidget *panelBottom;
    QListWidget *lboReports;
    store::Table *tblFStmt;
    ui::DataSource *dsFStmt;
    ui::DbGrid *grdStmts;
    QPushButton *btnNew;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QMenu *popStmts;
    QAction *popNew;
    QAction *popEdit;
    QAction *popDelete;
    QLabel *lblReportTitle;
    QLineEdit *editGLPeriod;
    QLineEdit *editGLYear;
    QPushButton *btnBack;
    QPushButton *btnNext;
    QPushButton *btnCancel;

    void SetPeriod(int period) { period_ = period; }
    int GetPeriod() const { return period_; }
    void SetYear(int year) { year_ = year; }
    int GetYear() const { return year_; }

    // Reads the box into `period` (1 to 12) or `year` (two digits); a text that is no number
    // becomes "0"; a refusal focuses and selects the box and throws ui::UserError, leaving the
    // value as it was.
    void ReadPeriodEdit(int &period, QLineEdit *edit);
    void ReadYearEdit(int &year, QLineEdit *edit);

    // Handlers.
    void FormShow();
    void btnNextClick();
    void btnBackClick();
    void btnCancelClick();
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void connectEvents();
    bool statementChosen() const;
    void showOptions(const QString &title);
    void runReport();
    // Puts this wizard's statement list on a statement an editor stored.
    std::function<void(qint64)> statementPositioner();

    store::DatabasePtr db_;
    int period_ = 1;
    int year_ = 2000;
};

} // namespace ledger
