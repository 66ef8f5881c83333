/*
 * Builds the window that shows a prepared report, with a tool bar to page, zoom, print and save as
 * PDF. The constructor wires the actions to the page view and the zoom box before it hands over
 * the pages; from then on the view's signals keep the page label and the buttons up to date.
 * Printing and saving both lay out the pages still pending before they use the store. The print
 * dialog writes its choices into the window's own printer object, from which printReport reads
 * them.
 */
#include "report/PreviewWindow.h"

#include "report/Dialogs.h"
#include "report/Printing.h"
#include "ui/Placement.h"

#include <QAction>
#include <QDir>
#include <QHideEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

// The pages may be null: the title then falls back to the plain one, and printing and saving
// return without output.
PreviewWindow::PreviewWindow(std::shared_ptr<PreparedReport> pages, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , view_(new PageView(this))
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the preview takes the user back to the list or wizard it was opened from.
    opener_.remember(this);
    setWindowTitle(pages && !pages->title.isEmpty() ? QStringLiteral("打印预览 - ") + pages->title
                                                    : QStringLiteral("打印预览"));
    // In the middle of the screen and whole, frame included (left to the window manager it may
    // open partly below the screen's bottom edge).
    const QRect workArea = ui::workAreaOf(this);
    if (workArea.isValid()) {
        const QMargins frame = ui::windowFrame(this);
        ui::placeWindow(this, ui::centredIn(QSize(860, 680), workArea, frame), frame);
    } else {
        // Without a valid work area there is nothing to centre in, so the window gets a size and
        // no position.
        resize(860, 680);
    }

    auto *bar = new QToolBar(this);
    // Adds the button to the bar at once, so the order of the calls below is the order on the bar.
    const auto action = [&](const QString &text, QStyle::StandardPixmap icon, QKeySequence key) {
        QAction *a = bar->addAction(style()->standardIcon(icon), text);
        a->setShortcut(key);
        return a;
    };
    actPrint = action(QStringLiteral("打印"), QStyle::SP_DialogYesButton, QKeySequence::Print);
    actSavePdf
        = action(QStringLiteral("保存为PDF"), QStyle::SP_DialogSaveButton, QKeySequence::Save);
    bar->addSeparator();
    actFirst = action(QStringLiteral("第一页"), QStyle::SP_MediaSkipBackward, Qt::Key_Home);
    actPrior = action(QStringLiteral("前一页"), QStyle::SP_MediaSeekBackward, Qt::Key_PageUp);
    actNext = action(QStringLiteral("下一页"), QStyle::SP_MediaSeekForward, Qt::Key_PageDown);
    actLast = action(QStringLiteral("最后一页"), QStyle::SP_MediaSkipForward, Qt::Key_End);
    bar->addSeparator();
    actZoomOut = action(QStringLiteral("缩小"), QStyle::SP_ArrowDown, QKeySequence::ZoomOut);
    zoomBox = new QSpinBox(bar);
    // The box clamps values outside this range, which also limits what the page-width action can
    // set.
    zoomBox->setRange(10, 400);
    zoomBox->setSingleStep(10);
    zoomBox->setSuffix(QStringLiteral("%"));
    zoomBox->setValue(100);
    bar->addWidget(zoomBox);
    actZoomIn = action(QStringLiteral("放大"), QStyle::SP_ArrowUp, QKeySequence::ZoomIn);
    actFitWidth = action(QStringLiteral("页宽"), QStyle::SP_TitleBarMaxButton, QKeySequence());
    bar->addSeparator();
    pageLabel = new QLabel(bar);
    bar->addWidget(pageLabel);
    bar->addSeparator();
    actClose = action(QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, QKeySequence::Close);
    // Escape closes the preview as it closes a dialog.
    QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    // setShortcuts replaces the key given by the lambda, so the list has to hold the standard
    // close keys as well as Escape.
    closeKeys.append(QKeySequence(Qt::Key_Escape));
    actClose->setShortcuts(closeKeys);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);

    connect(actFirst, &QAction::triggered, this, [this] { view_->setPageNumber(1); });
    connect(actPrior, &QAction::triggered, this,
        [this] { view_->setPageNumber(view_->pageNumber() - 1); });
    connect(actNext, &QAction::triggered, this,
        [this] { view_->setPageNumber(view_->pageNumber() + 1); });
    connect(actLast, &QAction::triggered, this, [this] { view_->showLastPage(); });
    // The zoom buttons step the box instead of calling the view, so the percentage shown and the
    // view's zoom cannot drift apart.
    connect(actZoomIn, &QAction::triggered, this, [this] { zoomBox->stepUp(); });
    connect(actZoomOut, &QAction::triggered, this, [this] { zoomBox->stepDown(); });
    connect(actFitWidth, &QAction::triggered, this, [this] {
        if (!view_->pages() || view_->pageNumber() < 1)
            return;
        // Width of the current page in pixels at 100 percent. A page 8 inches wide on a 96 dpi
        // screen gives 768; with 960 pixels available the zoom becomes 125.
        const qreal pageWidth = view_->pages()->page(view_->pageNumber() - 1).size.width()
            * logicalDpiX() / kUnitsPerInch;
        const int available
            = view_->viewport()->width() - view_->verticalScrollBar()->sizeHint().width();
        // The cast rounds down, so rounding cannot make the page wider than the room.
        zoomBox->setValue(static_cast<int>(100.0 * available / pageWidth));
    });
    connect(zoomBox, &QSpinBox::valueChanged, view_, &PageView::setZoom);
    connect(actPrint, &QAction::triggered, this, [this] { print(); });
    connect(actSavePdf, &QAction::triggered, this, [this] { saveAsPdf(); });
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    connect(view_, &PageView::pageChanged, this, &PreviewWindow::showPageNumber);
    // The page count grows while a report is still being laid out, so a new page refreshes the
    // label even when the current page stays.
    connect(view_, &PageView::pageAvailable, this, &PreviewWindow::showPageNumber);

    // Handed over after the connections, so that signals sent while the view takes the pages reach
    // this window. The title was read earlier because the pointer is empty after the move.
    view_->setPages(std::move(pages));
    showPageNumber();
}

// Defined here, where QPrinter is a complete type, as unique_ptr needs that to delete it.
PreviewWindow::~PreviewWindow() = default;

// Closing hides the window before it is deleted, so opener_ is told while this object still
// exists.
void PreviewWindow::hideEvent(QHideEvent *event)
{
    opener_.hiding(this, event);
    QWidget::hideEvent(event);
}

void PreviewWindow::showPageNumber()
{
    pageLabel->setText(
        QStringLiteral("页面 %1 共 %2").arg(view_->pageNumber()).arg(view_->pageCount()));
    // With no page the number is below 1 as well, so both buttons are off.
    actFirst->setEnabled(view_->pageNumber() > 1);
    actPrior->setEnabled(view_->pageNumber() > 1);
    // Pages still being prepared are there to go to.
    const bool more = view_->pageNumber() < view_->pageCount()
        || (view_->pages() && !view_->pages()->complete());
    actNext->setEnabled(more);
    actLast->setEnabled(more);
}

// Cancelling and failing both return an empty list, but a failure also shows a message.
std::vector<int> PreviewWindow::print()
{
    const auto &pages = view_->pages();
    if (!pages || pages->pageCount() == 0)
        return {};
    // The dialog offers the range of every page, not of those laid out so far.
    pages->finish();
    // The dialog works on printer_ itself, so its choices reach printReport and are still there
    // the next time.
    QPrintDialog dialog(printer_.get(), this);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange
        | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, pages->pageCount());
    if (!runPrintDialog(dialog))
        return {};
    std::vector<int> sent = printReport(*printer_, *pages);
    if (sent.empty())
        showError(this,
            QStringLiteral("无法打印到 %1")
                .arg(printer_->outputFileName().isEmpty() ? printer_->printerName()
                                                          : printer_->outputFileName()));
    return sent;
}

bool PreviewWindow::saveAsPdf()
{
    const auto &pages = view_->pages();
    QString name = pages && !pages->title.isEmpty() ? pages->title : QStringLiteral("报表");
    // A title such as "存货价值依据商品/仓库门市" is one file name, not a folder and a file.
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, u'-');
    const QString suggested = QDir::home().filePath(name + QStringLiteral(".pdf"));
    const QString fileName = askPdfFileName(this, suggested);
    // An empty name means the dialog was cancelled, which returns false without a message.
    return !fileName.isEmpty() && saveAsPdf(fileName);
}

bool PreviewWindow::saveAsPdf(const QString &fileName)
{
    QString error;
    // With no pages the error text stays empty, and the general message is shown.
    if (!view_->pages() || !savePdf(*view_->pages(), fileName, &error)) {
        showError(this, error.isEmpty() ? QStringLiteral("无法保存 PDF 文件") : error);
        return false;
    }
    return true;
}

// The window deletes itself when closed, so the returned pointer is valid no longer than the
// window is open.
PreviewWindow *preview(std::shared_ptr<PreparedReport> pages)
{
    auto *window = new PreviewWindow(std::move(pages));
    window->show();
    return window;
}

} // namespace report
