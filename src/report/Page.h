#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QObject>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPainter;

namespace report {

// Report units: 96 to the inch, the unit band heights and item positions are
// given in. A4 portrait is about 794 by 1123 units.
constexpr qreal kUnitsPerInch = 96.0;
constexpr qreal unitsFromMm(qreal mm)
{
    return mm * kUnitsPerInch / 25.4;
}

// The font every report prints with unless an item says otherwise. Named
// explicitly: left to itself the font system picks the Japanese variant of
// the CJK fonts, or none at all, and Chinese prints as boxes.
inline const QString kReportFontFamily = QStringLiteral("Noto Sans CJK SC");
QFont reportFont(qreal pointSize = 9, bool bold = false);
// Whether kReportFontFamily is installed on this machine.
bool reportFontInstalled();

struct TextItem
{
    QString name; // of the report item that printed it; may be empty
    QRectF rect; // page coordinates in report units
    QString text;
    QFont font;
    int flags = Qt::AlignLeft | Qt::AlignVCenter; // Qt::Alignment | Qt::TextWordWrap
    QColor color = Qt::black;
};

struct LineItem
{
    QLineF line;
    qreal width = 1;
    QColor color = Qt::black;
};

struct FrameItem
{
    QRectF rect;
    qreal width = 1;
    QColor color = Qt::black;
    QColor fill; // invalid: not filled
};

struct ImageItem
{
    QRectF rect;
    QImage image;
    bool keepAspect = false;
};

// One prepared page: what stands where, ready to paint or to inspect.
class Page
{
public:
    QSizeF size; // report units
    std::vector<ImageItem> images;
    std::vector<FrameItem> frames;
    std::vector<LineItem> lines;
    std::vector<TextItem> texts;

    QStringList textList() const;
    bool hasText(const QString &text) const;
    // The first text printed by the report item of that name, or nullptr.
    const TextItem *itemNamed(const QString &name) const;
};

// The pages of one prepared report. Pages are added while the report is
// prepared; views bound to it follow through pageAvailable().
class PreparedReport : public QObject
{
    Q_OBJECT
public:
    explicit PreparedReport(QObject *parent = nullptr);

    QString title;
    QPageLayout layout; // paper and orientation; margins are part of the page items

    // The pages laid out so far (all of them once complete()).
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Zero-based.
    const Page &page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    Page &page(int index) { return pages_.at(static_cast<size_t>(index)); }
    // One-based numbers of the pages that carry the text (every page laid out first).
    QList<int> pagesWithText(const QString &text) const;

    // A store whose report is prepared lazily (Report::prepareLazily) holds the rest of the
    // preparation: `more(n)` lays out pages until n are there or the report ends, and returns
    // false once it ended (texts that need the page count are filled then).
    void setPending(std::function<bool(int pageCount)> more);
    bool complete() const { return !more_; }
    // Lays out pages until `count` are there or the last is; emits finished() when the last
    // page was laid out by this call. Laying out adds pages and completes the page-count texts
    // of those there, which is why a const store may do it: what it holds only grows towards
    // the pages the report has.
    void prepareUpTo(int count) const;
    // Lays out every page still to come.
    void finish() const;

    void clear();
    void addPage(Page page); // emits pageAvailable with its one-based number

signals:
    void cleared();
    void pageAvailable(int pageNumber);
    // The last page of a lazily prepared report was laid out.
    void finished();

private:
    // Mutable for prepareUpTo: see there.
    mutable std::vector<Page> pages_;
    mutable std::function<bool(int)> more_;
};

// Paints a page at true size with the painter's origin at the paper's top
// left corner; a scale already set on the painter (a preview's zoom) applies
// on top.
void paintPage(QPainter &painter, const Page &page);

} // namespace report
