#pragma once
#include "report/PageView.h"
#include "report/Printing.h"

#include <QMargins>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QPrintDialog;
class QPrinter;
class QSpinBox;
class QToolButton;

namespace report {

class Report;

// The program's own preview window of a prepared report ("Velmora 报表"),
// used by the job reports: pages, zoom, and printing with a choice of
// pages and copies. Each use creates a new window that frees itself when
// closed.
class TfrmPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmPreview(QWidget *parent = nullptr);
    ~TfrmPreview() override;

    // The calling order of a report's preview: create the window, bind the
    // preview control to the report's page store, set QuickReport, show the
    // window, then prepare the report (its pages arrive through PageAvailable).
    static TfrmPreview *showReport(std::shared_ptr<Report> report);

    PageView *QRPreview1;
    std::shared_ptr<Report> QuickReport;
    QWidget *panelPreview;
    QToolButton *btnPrint, *btnFirst, *btnLast, *btnPrev, *btnNext;
    QSpinBox *SpinEdit1;
    QLabel *panelPageNumber;
    QPrintDialog *PrintDialog1;

    void ShowPageNumber();
    void btnFirstClick();
    void btnLastClick();
    void btnPrevClick();
    void btnNextClick();
    void SpinEdit1Change();
    void btnPrintClick();
    void PageAvailable(int pageNumber);

    // Size and place by the screen: a screen more than 600 pixels high gets
    // an 827 by 630 window in its centre, a smaller one a window across its
    // width and as high as its work area, at the top left. Either way the
    // window with its frame (title bar and borders) is kept inside the work
    // area, shrunk when it is larger.
    void placeOn(const QRect &screen, const QRect &workArea, const QMargins &frame = {});

    QPrinter &printer() { return *printer_; }
    // What the last print command sent, one entry per sending of the report.
    const std::vector<PrintSession::Send> &lastPrint() const { return lastPrint_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    std::unique_ptr<QPrinter> printer_;
    std::vector<PrintSession::Send> lastPrint_;
};

} // namespace report
