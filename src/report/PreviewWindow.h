#pragma once
#include "report/PageView.h"
#include "ui/Opener.h"

#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPrinter;
class QSpinBox;

namespace report {

// The standard preview: pages through a prepared report, zooms, prints it
// through the print dialog and saves it as PDF. A modeless window that frees
// itself when closed; it keeps the pages alive as long as it is open.
class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewWindow(std::shared_ptr<PreparedReport> pages, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    PageView *view() const { return view_; }
    QPrinter &printer() { return *printer_; }

    QAction *actFirst, *actPrior, *actNext, *actLast;
    QAction *actZoomIn, *actZoomOut, *actFitWidth;
    QAction *actPrint, *actSavePdf, *actClose;
    QSpinBox *zoomBox;
    QLabel *pageLabel;

    // Asks for printer, page range, copies and collation, then prints.
    // Returns the page numbers sent; none when cancelled or failed.
    std::vector<int> print();
    // Asks for a file name, then saves; false when cancelled or failed.
    bool saveAsPdf();
    bool saveAsPdf(const QString &fileName);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showPageNumber();

    ui::Opener opener_;

    PageView *view_;
    std::unique_ptr<QPrinter> printer_;
};

// Opens the standard preview on the pages, modeless, owned by the application.
PreviewWindow *preview(std::shared_ptr<PreparedReport> pages);

} // namespace report
