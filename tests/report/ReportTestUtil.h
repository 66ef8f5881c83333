#pragma once
#include "report/Report.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace reporttest {

// Rows in memory from a field list and literal rows.
std::unique_ptr<report::VectorSource> rows(const QStringList &fields,
                                           std::vector<QVariantList> data);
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

// Scripted answers for the report windows' dialogs; restored on destruction.
class ScriptedDialogs
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    QStringList errors;
};

} // namespace reporttest
