#pragma once
#include "report/Report.h"
#include "support/MessageScript.h"
#include "support/QtPrinters.h"

#include <QMap>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace reporttest {

// Rows in memory from a field list and literal rows.
std::unique_ptr<report::VectorSource> rows(
    const QStringList &fields, std::vector<QVariantList> data);
QVariant money(const char *text);

// Every text the report item `name` printed, page after page.
QStringList textsNamed(const report::PreparedReport &pages, const QString &name);
// The text the item `name` printed on the page; "<none>" when it printed none.
QString textOf(const report::Page &page, const QString &name);
// The texts of one page (one-based) in print order.
QStringList pageTexts(const report::PreparedReport &pages, int number);

// The page count a PDF file declares, -1 when it cannot be read.
int pdfPageCount(const QString &fileName);
// Fonts embedded in a PDF file: base name (subset prefix removed) to the
// size of the embedded font program, 0 when the font is named but not
// embedded.
QMap<QString, qint64> pdfEmbeddedFonts(const QString &fileName);

// A report of `count` pages, one row each, page n showing "P<n>".
class NumberedPages : public report::Report
{
public:
    explicit NumberedPages(int count);

private:
    report::VectorSource rows_;
};

// What a user does in the print dialog: the test sets the printer up, then
// the dialog is accepted without reading its own widgets back.
testsupport::MessageScript::DialogAction printDialogAnswer(std::function<void(QPrinter &)> setUp);
// What a user does in the save dialog: names the file and saves.
testsupport::MessageScript::DialogAction saveDialogAnswer(const QString &fileName);

} // namespace reporttest
