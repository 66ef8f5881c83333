/*
 * Holds the laid-out pages of a report and paints them. PreparedReport is a store that can start
 * out incomplete: setPending gives it a function that lays out more pages, prepareUpTo runs that
 * function on demand, and addPage takes in a page and signals it. paintPage draws a page on a
 * screen or printer by scaling report units to the device, with pictures lowest and texts on top.
 */
#include "report/Page.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <limits>

namespace report {

QFont reportFont(qreal pointSize, bool bold)
{
    QFont font(kReportFontFamily);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

bool reportFontInstalled()
{
    return QFontDatabase::families().contains(kReportFontFamily);
}

QStringList Page::textList() const
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const TextItem &t : texts)
        list << t.text;
    return list;
}

bool Page::hasText(const QString &text) const
{
    for (const TextItem &t : texts) {
        if (t.text == text)
            return true;
    }
    return false;
}

const TextItem *Page::itemNamed(const QString &name) const
{
    for (const TextItem &t : texts) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

PreparedReport::PreparedReport(QObject *parent)
    : QObject(parent)
    , layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())
{ }

QList<int> PreparedReport::pagesWithText(const QString &text) const
{
    finish();
    QList<int> numbers;
    for (int i = 0; i < pageCount(); ++i) {
        if (page(i).hasText(text))
            numbers << i + 1;
    }
    return numbers;
}

void PreparedReport::setPending(std::function<bool(int)> more)
{
    more_ = std::move(more);
}

void PreparedReport::prepareUpTo(int count) const
{
    if (!more_ || pageCount() >= count)
        return;
    // Taken out while it runs: a view that hears of a new page may ask again.
    std::function<bool(int)> more = std::move(more_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; a nested
    // call then returns at the check above instead of starting the layout twice.
    more_ = nullptr;
    const bool going = more(count);
    if (going) {
        more_ = std::move(more);
        return;
    }
    // Dropping the preparation frees the report it kept alive.
    more = nullptr;
    // Emitted once more_ is empty, so a listener already finds complete() true. The cast is needed
    // because signals are not const.
    emit const_cast<PreparedReport *>(this)->finished();
}

void PreparedReport::finish() const
{
    // No report reaches this count, so the function runs until it reports the end.
    prepareUpTo(std::numeric_limits<int>::max());
}

void PreparedReport::clear()
{
    pages_.clear();
    more_ = nullptr;
    emit cleared();
}

void PreparedReport::addPage(Page page)
{
    pages_.push_back(std::move(page));
    emit pageAvailable(pageCount());
}

void paintPage(QPainter &painter, const Page &page)
{
    painter.save();
    const QPaintDevice *device = painter.device();
    const qreal dpi = device ? device->logicalDpiY() : kUnitsPerInch;
    // At 96 dpi the factor is 1; on a 1200 dpi printer it is 12.5, so an item 96 units wide covers
    // 1200 dots, one inch.
    painter.scale(dpi / kUnitsPerInch, dpi / kUnitsPerInch);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    for (const ImageItem &image : page.images) {
        QRectF target = image.rect;
        if (image.keepAspect && !image.image.isNull()) {
            const QSizeF fitted
                = QSizeF(image.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
            // A 200 by 100 image in a 50 by 50 box becomes 50 by 25, kept at the box's top left
            // corner.
            target = QRectF(target.topLeft(), fitted);
        }
        painter.drawImage(target, image.image);
    }
    for (const FrameItem &frame : page.frames) {
        painter.setPen(QPen(frame.color, frame.width));
        // A default QBrush paints nothing, so a frame without a fill leaves what lies beneath it
        // visible.
        painter.setBrush(frame.fill.isValid() ? QBrush(frame.fill) : QBrush());
        painter.drawRect(frame.rect);
    }
    painter.setBrush(QBrush());
    for (const LineItem &line : page.lines) {
        painter.setPen(QPen(line.color, line.width));
        painter.drawLine(line.line);
    }
    // Fonts are sized in points against the device's resolution before the
    // scale above applies, so shrink them by the same factor to keep their
    // true size on paper and on screen.
    const qreal fontFactor = kUnitsPerInch / dpi;
    for (const TextItem &text : page.texts) {
        QFont font = text.font;
        font.setPointSizeF(text.font.pointSizeF() * fontFactor);
        painter.setFont(font);
        painter.setPen(text.color);
        painter.drawText(text.rect, text.flags, text.text);
    }
    painter.restore();
}

} // namespace report
