/*
 * Runs the preview window: it shows a report's pages while they are being prepared and sends them
 * to the printer. showReport connects the report to the page view and only then starts preparing,
 * and each pageAvailable signal refreshes the page label. The navigation buttons move the page
 * view and then refresh the same label, since the view holds the current page. Printing copies the
 * choices made in the print dialog from the shared printer into the report's settings and makes
 * its sends through one PrintSession, whose result is kept in lastPrint_.
 */
#include "report/PreviewForm.h"

#include "report/Dialogs.h"
#include "report/Report.h"
#include "ui/Placement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

TfrmPreview::TfrmPreview(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Velmora 报表"));
    // The window frees itself on closing, so a pointer returned by showReport must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);

    panelPreview = new QWidget(this);
    panelPreview->setObjectName(QStringLiteral("panelPreview"));
    const auto button = [this](const char *name, const QString &hint, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(panelPreview);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        return b;
    };
    btnPrint = button("btnPrint", QStringLiteral("打印"), QStyle::SP_DialogYesButton);
    btnFirst = button("btnFirst", QStringLiteral("第一页"), QStyle::SP_MediaSkipBackward);
    btnPrev = button("btnPrev", QStringLiteral("前一页"), QStyle::SP_MediaSeekBackward);
    btnNext = button("btnNext", QStringLiteral("下一页"), QStyle::SP_MediaSeekForward);
    btnLast = button("btnLast", QStringLiteral("最后一页"), QStyle::SP_MediaSkipForward);
    auto *zoomLabel = new QLabel(QStringLiteral("缩放"), panelPreview);
    SpinEdit1 = new QSpinBox(panelPreview);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(20, 200);
    SpinEdit1->setSingleStep(10);
    // Set before valueChanged is connected: SpinEdit1Change uses QRPreview1, which is created
    // further down.
    SpinEdit1->setValue(100);
    panelPageNumber = new QLabel(panelPreview);
    panelPageNumber->setObjectName(QStringLiteral("panelPageNumber"));
    panelPageNumber->setFrameShape(QFrame::Panel);
    panelPageNumber->setFrameShadow(QFrame::Sunken);
    panelPageNumber->setMinimumWidth(120);

    auto *top = new QHBoxLayout(panelPreview);
    top->setContentsMargins(4, 2, 4, 2);
    for (QWidget *w : { static_cast<QWidget *>(btnPrint), static_cast<QWidget *>(btnFirst),
             static_cast<QWidget *>(btnPrev), static_cast<QWidget *>(btnNext),
             static_cast<QWidget *>(btnLast) })
        top->addWidget(w);
    top->addSpacing(12);
    top->addWidget(zoomLabel);
    top->addWidget(SpinEdit1);
    top->addStretch(1);
    top->addWidget(panelPageNumber);

    QRPreview1 = new PageView(this);
    QRPreview1->setObjectName(QStringLiteral("QRPreview1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelPreview);
    // The stretch factor gives the page view all the spare height; the tool bar keeps its own.
    layout->addWidget(QRPreview1, 1);

    // The dialog works on printer_ itself, so what the user picks is read back from the printer in
    // btnPrintClick.
    PrintDialog1 = new QPrintDialog(printer_.get(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));

    connect(btnFirst, &QToolButton::clicked, this, &TfrmPreview::btnFirstClick);
    connect(btnLast, &QToolButton::clicked, this, &TfrmPreview::btnLastClick);
    connect(btnPrev, &QToolButton::clicked, this, &TfrmPreview::btnPrevClick);
    connect(btnNext, &QToolButton::clicked, this, &TfrmPreview::btnNextClick);
    connect(btnPrint, &QToolButton::clicked, this, &TfrmPreview::btnPrintClick);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TfrmPreview::SpinEdit1Change);
    connect(QRPreview1, &PageView::pageAvailable, this, &TfrmPreview::PageAvailable);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        placeOn(screen->geometry(), screen->availableGeometry(), ui::windowFrame(this));
}

TfrmPreview::~TfrmPreview() = default;

// Order matters here. The view gets the pages before prepare fills them, and show runs FormShow at
// once, so its reset to page 1 and 100% comes before preparation and not on top of it. The window
// has no parent and holds a share of the report, which therefore lives as long as the preview
// needs it.
TfrmPreview *TfrmPreview::showReport(std::shared_ptr<Report> report)
{
    auto *window = new TfrmPreview();
    window->QRPreview1->setPages(report->pages());
    window->QuickReport = report;
    window->show();
    report->prepare();
    return window;
}

void TfrmPreview::placeOn(const QRect &screen, const QRect &workArea, const QMargins &frame)
{
    // On a screen higher than 600 the window is 827 by 630 and centred: for 1920 by 1080 at the
    // origin, the centre (959, 539) less (413, 315) puts its corner at (546, 224). Lower screens
    // get their full width and the height of the work area. Either rectangle is then fitted into
    // the work area with the frame counted in.
    const QRect wanted = screen.height() > 600
        ? QRect(screen.center() - QPoint(827 / 2, 630 / 2), QSize(827, 630))
        : QRect(screen.topLeft(), QSize(screen.width(), workArea.height()));
    ui::placeWindow(this, ui::fitInside(wanted, workArea, frame), frame);
}

void TfrmPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window; resetting then would lose the user's page and zoom.
    if (!event->spontaneous())
        FormShow();
}

void TfrmPreview::FormShow()
{
    SpinEdit1->setValue(100);
    // Needed beside setValue, which emits no signal when the box already holds 100.
    QRPreview1->setZoom(100);
    QRPreview1->setPageNumber(1);
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    ShowPageNumber();
}

void TfrmPreview::ShowPageNumber()
{
    panelPageNumber->setText(QStringLiteral("页面 ") + QString::number(QRPreview1->pageNumber())
        + QStringLiteral(" 共 ") + QString::number(QRPreview1->pageCount()));
}

void TfrmPreview::btnFirstClick()
{
    QRPreview1->setPageNumber(1);
    ShowPageNumber();
}

void TfrmPreview::btnLastClick()
{
    QRPreview1->showLastPage();
    ShowPageNumber();
}

void TfrmPreview::btnPrevClick()
{
    // On page 1 the page stays put; btnNextClick does the same at the last page counted so far.
    if (QRPreview1->pageNumber() > 1)
        QRPreview1->setPageNumber(QRPreview1->pageNumber() - 1);
    ShowPageNumber();
}

void TfrmPreview::btnNextClick()
{
    if (QRPreview1->pageNumber() < QRPreview1->pageCount())
        QRPreview1->setPageNumber(QRPreview1->pageNumber() + 1);
    ShowPageNumber();
}

void TfrmPreview::SpinEdit1Change()
{
    QRPreview1->setZoom(SpinEdit1->value());
}

void TfrmPreview::PageAvailable(int pageNumber)
{
    ShowPageNumber();
    // FormShow set the zoom before any page was prepared, so it is applied again when page 1
    // arrives. Taking it from the box respects a value the user chose in the meantime.
    if (pageNumber == 1)
        QRPreview1->setZoom(SpinEdit1->value());
}

void TfrmPreview::btnPrintClick()
{
    if (!QuickReport)
        return;
    const int pageCount = QRPreview1->pageCount();
    PrintDialog1->setOptions(QAbstractPrintDialog::PrintPageRange
        | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile);
    // The lower limit of 1 keeps the range valid, as 1 to 1, while no page exists yet.
    PrintDialog1->setMinMax(1, std::max(pageCount, 1));
    // printer_ outlives a single print, so range and copies from the previous one are cleared
    // before the dialog opens.
    printer_->setPrintRange(QPrinter::AllPages);
    printer_->setFromTo(1, std::max(pageCount, 1));
    printer_->setCopyCount(1);
    if (!runPrintDialog(*PrintDialog1))
        return;

    // A reference into the report: these assignments change the settings the report itself holds,
    // and they stay after this print.
    PrinterSettings &settings = QuickReport->printerSettings();
    settings.printerName = printer_->printerName();
    const bool range = printer_->printRange() == QPrinter::PageRange;
    // The printer's from and to values count only when the user chose a range; otherwise the whole
    // report is set explicitly, from 1 to pageCount.
    settings.firstPage = range ? printer_->fromPage() : 1;
    settings.lastPage = range ? printer_->toPage() : pageCount;
    const int copies = std::max(printer_->copyCount(), 1);
    settings.copies = copies;
    settings.collate = printer_->collateCopies();
    // A printer that makes copies itself keeps the count; a PDF file or a
    // driver without copies makes none, so the report goes once per copy.
    const int jobCopies = printer_->supportsMultipleCopies() ? printer_->copyCount() : 1;
    int sends = 1;
    // Collated copies are made by sending the whole report once per copy. Both counts drop to 1 so
    // that copies are not multiplied: three sends that each still asked for three could come out
    // as nine.
    if (settings.collate && copies > 1) {
        printer_->setCopyCount(1);
        settings.copies = 1;
        sends = copies;
    } else if (jobCopies < copies) {
        // Uncollated, three copies on a printer that cannot repeat pages give jobCopies 1, so the
        // report goes three times. A printer that can has jobCopies 3, and one send is enough.
        sends = copies;
    }

    PrintSession session(*printer_);
    for (int i = 0; i < sends; ++i) {
        if (i > 0) {
            repaint();
            QCoreApplication::processEvents();
        }
        // A failed send ends the loop, so the remaining copies are not tried.
        if (!QuickReport->print(session))
            break;
    }
    lastPrint_ = session.sends();
    // The message depends on what the session recorded, not on how the loop ended. It names the
    // output file when one is set, otherwise the printer.
    if (lastPrint_.empty())
        showError(this,
            QStringLiteral("无法打印到 %1")
                .arg(printer_->outputFileName().isEmpty() ? printer_->printerName()
                                                          : printer_->outputFileName()));
}

} // namespace report
