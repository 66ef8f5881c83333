#pragma once
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QPrinter;

namespace report {

class PreparedReport;
class PreviewWindow;

// How a window's panel is printed: the page, and how its controls and its grid are laid on it.
struct PanelPrintSettings
{
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    qreal marginMm = 18; // on each side
    // Bands around the panel; 0: none.
    qreal pageHeaderHeight = 0;
    qreal pageFooterHeight = 0;
    qreal columnFooterHeight = 0;
    bool centreHorizontally = true;
    bool centreVertically = true;
    bool gridLines = true; // a frame round every cell of the grid
    bool wordWrap = true; // long cell texts wrap inside their cell
    bool stretch = true; // the grid's columns widened to the page's width
    bool appendBlankRows = true; // empty rows down to the end of the grid's last page
    QString rowNumberTitle = QStringLiteral("No"); // the grid's row-number column
    QString gridFontName = QStringLiteral("宋体");
    int gridFontHeight = -12; // negative: a character height in pixels
    QString gridFontCharset = QStringLiteral("GB2312");
    QString printerName = QStringLiteral("默认打印机"); // the default printer
    // The commands the preview offers.
    QStringList previewButtons { QStringLiteral("zoom"), QStringLiteral("load"),
        QStringLiteral("save"), QStringLiteral("print"), QStringLiteral("find"),
        QStringLiteral("pageSetup"), QStringLiteral("exit") };
};

// Prints a panel of a window as it is laid out on the screen: its labels, boxes and check boxes
// where they stand (scaled down to the page when wider), and the line grid of the panel as a
// table with a row-number column, running on over as many pages as its rows need. The document
// editors' print buttons use it (sales, cash-sale, retail and cash-ticket invoices).
class PanelPrinter
{
public:
    explicit PanelPrinter(QWidget *panel = nullptr, PanelPrintSettings settings = {});
    ~PanelPrinter();
    PanelPrinter(const PanelPrinter &) = delete;
    PanelPrinter &operator=(const PanelPrinter &) = delete;

    const PanelPrintSettings &settings() const { return settings_; }
    // The page size and orientation of the settings, put back on the printer.
    void resetPage();
    void setPanel(QWidget *panel) { panel_ = panel; }
    QWidget *panel() const { return panel_; }
    QPrinter &printer() { return *printer_; }

    // The pages of the panel as it stands now.
    std::shared_ptr<PreparedReport> prepare() const;
    // Asks for printer, pages and copies through the print dialog, then prints; returns the
    // one-based numbers of the pages sent, none when cancelled or when the job failed.
    std::vector<int> print(QWidget *parent = nullptr);
    // The pages in the standard preview.
    PreviewWindow *preview();
    // The printer's page setup; false when cancelled.
    bool setup(QWidget *parent = nullptr);

private:
    QPointer<QWidget> panel_;
    PanelPrintSettings settings_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace report
