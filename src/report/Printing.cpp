/*
 * Paints prepared pages onto a printer or into a PDF file. PrintSession opens its painter on the
 * first successful send, adds later sends to the same job and ends the job in its destructor;
 * printReport turns the printer's range, copies and collation into such sends. Both the printer
 * and the PDF path finish a pending layout first and, for a PDF, run repairPdfText once the
 * painter has ended.
 */
#include "report/Printing.h"

#include "report/Page.h"
#include "report/PdfTextMap.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

PrintSession::PrintSession(QPrinter &printer)
    : printer_(printer)
{ }

PrintSession::~PrintSession()
{
    // The painter has to end first, because that completes the file repairPdfText works on.
    if (painter_ && painter_->isActive() && painter_->end()
        && printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty())
        repairPdfText(printer_.outputFileName());
}

bool PrintSession::send(const PreparedReport &pages, int firstPage, int lastPage)
{
    // A report still being prepared prints whole, its page-count texts filled.
    pages.finish();
    const int first = std::max(firstPage, 1);
    // For a report of 5 pages, 0 to 0 becomes 1 to 5 and 3 to 9 becomes 3 to 5; 7 to 9 holds no
    // page and is refused below.
    const int last = lastPage <= 0 ? pages.pageCount() : std::min(lastPage, pages.pageCount());
    if (first > last || failed_)
        return false;
    if (!painter_) {
        // The pages carry their own margins, so the printer draws from the
        // paper's edge.
        printer_.setFullPage(true);
        printer_.setPageLayout(pages.layout);
        if (!pages.title.isEmpty())
            printer_.setDocName(pages.title);
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_)) {
            // A failed start is remembered, so later sends return at once instead of opening the
            // printer again.
            failed_ = true;
            return false;
        }
    }
    for (int number = first; number <= last; ++number) {
        // Looks at the whole job, not this send, so a second copy also starts on a new sheet.
        if (!pagesPrinted_.empty())
            printer_.newPage();
        paintPage(*painter_, pages.page(number - 1));
        pagesPrinted_.push_back(number);
    }
    sends_.push_back({ first, last, printer_.copyCount() });
    return true;
}

std::vector<int> printReport(QPrinter &printer, const PreparedReport &pages)
{
    pages.finish();
    int first = 1;
    int last = pages.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = printer.toPage() > 0 ? printer.toPage() : last;
    }
    // A printer that makes copies itself gets the pages once. Otherwise two copies of pages 1 and
    // 2 go out as 1, 2, 1, 2 collated, or 1, 1, 2, 2 uncollated.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    PrintSession session(printer);
    if (printer.collateCopies() || copies == 1) {
        for (int copy = 0; copy < copies; ++copy)
            session.send(pages, first, last);
    } else {
        for (int number = first; number <= last; ++number) {
            for (int copy = 0; copy < copies; ++copy)
                session.send(pages, number, number);
        }
    }
    return session.pagesPrinted();
}

bool savePdf(const PreparedReport &pages, const QString &fileName, QString *error)
{
    pages.finish();
    QPdfWriter writer(fileName);
    writer.setPageLayout(pages.layout);
    writer.setTitle(pages.title);
    writer.setCreator(QStringLiteral("Velmora"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(QFileInfo(fileName).absoluteFilePath());
        return false;
    }
    for (int i = 0; i < pages.pageCount(); ++i) {
        // The writer starts with a page of its own, so a break is needed just between pages.
        if (i > 0)
            writer.newPage();
        paintPage(painter, pages.page(i));
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(QFileInfo(fileName).absoluteFilePath());
        return false;
    }
    return repairPdfText(fileName, error);
}

} // namespace report
