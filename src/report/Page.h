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

    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Zero-based.
    const Page &page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    Page &page(int index) { return pages_.at(static_cast<size_t>(index)); }
    // One-based numbers of the pages that carry the text.
    QList<int> pagesWithText(const QString &text) const;

    void clear();
    void addPage(Page page); // emits pageAvailable with its one-based number

signals:
    void cleared();
    void pageAvailable(int pageNumber);

private:
    std::vector<Page> pages_;
};

// Paints a page at true size with the painter's origin at the paper's top
// left corner; a scale already set on the painter (a preview's zoom) applies
// on top.
void paintPage(QPainter &painter, const Page &page);

} // namespace report
