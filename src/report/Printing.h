#pragma once
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace report {

class PreparedReport;

// What a report is printed with; the print commands fill it from the print
// dialog before sending the pages.
struct PrinterSettings
{
    QString printerName; // empty: the system's default printer
    int firstPage = 0; // one-based; 0 from the first page
    int lastPage = 0; // one-based; 0 up to the last page
    int copies = 1;
    bool collate = false;
};

// One print job on a printer (or a PDF file when the printer has an output
// file name). Every send appends pages to the same job, so copies sent one
// after another stay together; the job ends when the session is destroyed.
class PrintSession
{
public:
    struct Send
    {
        int firstPage = 0; // one-based, inclusive, after clamping
        int lastPage = 0;
        int printerCopies = 1; // the printer's own copy count while this send ran
        bool operator==(const Send &) const = default;
    };

    explicit PrintSession(QPrinter &printer);
    ~PrintSession();
    PrintSession(const PrintSession &) = delete;
    PrintSession &operator=(const PrintSession &) = delete;

    // Pages firstPage..lastPage (one-based; 0 means the first / the last).
    // False when the printer cannot be opened or the range holds no page.
    bool send(const PreparedReport &pages, int firstPage = 0, int lastPage = 0);
    const std::vector<Send> &sends() const { return sends_; }
    // One-based page numbers in the order they went to the printer.
    const std::vector<int> &pagesPrinted() const { return pagesPrinted_; }

private:
    bool begin();

    QPrinter &printer_;
    std::unique_ptr<QPainter> painter_;
    std::vector<Send> sends_;
    std::vector<int> pagesPrinted_;
    bool failed_ = false;
};

// Prints as the standard preview does: the printer's page range (all pages
// unless a range was chosen), its copy count and collation. When the printer
// does copies itself the pages go once; otherwise (a PDF file) the copies are
// laid out here, collated or page by page. Returns the one-based numbers of
// the pages sent, in order; empty when the job could not start.
std::vector<int> printReport(QPrinter &printer, const PreparedReport &pages);

// Writes the pages into a PDF file at true size with the fonts embedded.
bool savePdf(const PreparedReport &pages, const QString &fileName, QString *error = nullptr);

} // namespace report
