#pragma once
#include "report/Report.h"

#include <QRectF>
#include <QString>

#include <span>

namespace report {

// One column of a printed list: its head, the field it prints, its place
// across the page and how the value is aligned and formatted.
struct ListColumn
{
    const char *caption; // UTF-8
    const char *field;
    qreal x;
    qreal width;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const char *format = ""; // report::displayText format
};

// The printable width of A4 portrait and of A4 landscape inside the standard
// margins, and the height of one list line.
constexpr qreal listBodyWidth = 718;
constexpr qreal landscapeListBodyWidth = 1046;
constexpr qreal listLineHeight = 18;

constexpr qreal listBodyWidthOf(QPageLayout::Orientation orientation)
{
    return orientation == QPageLayout::Landscape ? landscapeListBodyWidth : listBodyWidth;
}

// How the page foot numbers the pages: "页 3" or "页 3 / 12".
enum class PageNumbering { Page, PageOfPages };

// The frame every printed list shares, on A4 in `orientation` (the title,
// rules and page foot span that page's width): the report's `title`
// centred on the first page (item lblTitle); the column heads in bold with a
// rule below on every page (lbl<field>); the page foot on every page, a rule,
// "打印日期" with the print date and time at the left (lblPrintDate) and "页"
// with the page number at the right (lblPage). The bands take the report's
// font as it is when this is called. Returns the title band, 40 high, for a
// list that adds a line below the title.
Band &addStandardListFrame(Report &report, const QString &title,
    std::span<const ListColumn> columns, PageNumbering numbering = PageNumbering::Page,
    QPageLayout::Orientation orientation = QPageLayout::Portrait);

// The detail band of a list: one field per column, in the column's place,
// alignment and format, each item named after its field.
Band &addListDetail(Report &report, std::span<const ListColumn> columns);

// Where `column` prints on a band, one line high and `y` down from its top.
QRectF listCell(const ListColumn &column, qreal y = 0);

// Lets the `field` item of a list's detail band wrap and the band grow to the
// lines its text takes (the notes of the party and salesman lists).
void stretchListField(Band &detail, const QString &field);

} // namespace report
