/*
 * Builds the parts a printed list has in common from one table of columns: a title band, bold
 * column heads over a rule, a page foot and a detail band. The heads and the fields both take
 * their places from listCell, so each value prints under its own head. stretchListField then works
 * on a detail band already built: it finds an item by its field name and hangs a height
 * calculation on the band that runs for each row.
 */
#include "report/ListFrame.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace report {

QRectF listCell(const ListColumn &column, qreal y)
{
    return QRectF(column.x, y, column.width, listLineHeight);
}

Band &addStandardListFrame(Report &report, const QString &title,
    std::span<const ListColumn> columns, PageNumbering numbering,
    QPageLayout::Orientation orientation)
{
    report.title = title;
    report.orientation = orientation;
    const qreal width = listBodyWidthOf(orientation);

    Band &titleBand = report.addBand(BandType::Title, 40);
    titleBand.addSystem(SystemValue::Title, QRectF(0, 0, width, 30))
        .aligned(Qt::AlignCenter)
        .pointSize(16)
        .bold()
        .named(QStringLiteral("lblTitle"));

    Band &heads = report.addBand(BandType::ColumnHeader, 22);
    for (const ListColumn &column : columns) {
        heads.addLabel(QString::fromUtf8(column.caption), listCell(column, 2))
            .aligned(column.alignment)
            .bold()
            .named(QStringLiteral("lbl") + QString::fromUtf8(column.field));
    }
    // The heads start 2 down and are 18 high, so they end at 20; the rule at 21 clears them and
    // stays inside the 22-high band.
    heads.addLine(QLineF(0, 21, width, 21));

    Band &foot = report.addBand(BandType::PageFooter, 24);
    foot.addLine(QLineF(0, 2, width, 2), 0.5);
    foot.addSystem(SystemValue::PrintDateTime, QRectF(0, 4, 300, listLineHeight),
            QStringLiteral("打印日期 %1"))
        .named(QStringLiteral("lblPrintDate"));
    const bool ofPages = numbering == PageNumbering::PageOfPages;
    foot.addSystem(ofPages ? SystemValue::PageOfPages : SystemValue::PageNumber,
            QRectF(width - 200, 4, 200, listLineHeight),
            ofPages ? QStringLiteral("页 %1 / %2") : QStringLiteral("页 %1"))
        .aligned(Qt::AlignRight | Qt::AlignVCenter)
        .named(QStringLiteral("lblPage"));
    return titleBand;
}

Band &addListDetail(Report &report, std::span<const ListColumn> columns)
{
    Band &detail = report.addBand(BandType::Detail, listLineHeight);
    for (const ListColumn &column : columns) {
        const QString field = QString::fromUtf8(column.field);
        detail.addField(field, listCell(column), QString::fromUtf8(column.format))
            .aligned(column.alignment)
            .named(field);
    }
    return detail;
}

void stretchListField(Band &detail, const QString &field)
{
    Item *item = detail.item(field);
    if (!item)
        return;
    item->wordWrap = true;
    item->alignment = Qt::AlignLeft | Qt::AlignTop;
    // Copied out because the function below changes band.height: each row starts again from this
    // value, so a short row after a long one shrinks back.
    const qreal lineHeight = detail.height;
    detail.beforePrint = [item, field, lineHeight](Band &band, const Context &row) {
        const QString text = row.field(field).toString();
        qreal height = lineHeight;
        if (!text.isEmpty()) {
            const QFontMetricsF metrics(item->font);
            const QRectF needed = metrics.boundingRect(
                QRectF(0, 0, item->rect.width(), 1e6), Qt::TextWordWrap, text);
            // Never less than one line: a text measuring 30.4 gives 31 + 2 = 33, while an empty
            // one keeps the line height.
            height = std::max(lineHeight, std::ceil(needed.height()) + 2);
        }
        band.height = height;
        item->rect.setHeight(height);
    };
}

} // namespace report
