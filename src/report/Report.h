#pragma once
#include "base/Money.h"
#include "report/Page.h"
#include "report/Printing.h"
#include "report/RowSource.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Aggregate;
class Band;
class DisplayFormat;
class Group;
class Report;
struct Run;

// What an expression, a condition or a before-print hook sees while a band
// prints.
class Context
{
public:
    // The current row's field: the sub-detail row while a sub-detail band
    // prints (falling back to the master row for fields it lacks), else the
    // master row.
    QVariant field(const QString &name) const;
    QVariant masterField(const QString &name) const;
    const RowSource *row() const { return row_; }
    const RowSource *master() const;
    int pageNumber() const;
    // 1 on the page where the current instance of the group began, 2 on the
    // next, and so on.
    int pageInGroup(const Group &group) const;
    QDateTime printTime() const;
    const Report &report() const;
    // A number of its own for every preparation: what an item keeps from one row to the next
    // (a field's place in its source, texts already formatted) holds for that preparation only.
    quint64 preparation() const;

private:
    friend struct Run;
    Context(const Run *run, const RowSource *row)
        : run_(run)
        , row_(row)
    { }
    const Run *run_;
    const RowSource *row_;
};

using Expr = std::function<QVariant(const Context &)>;
using Condition = std::function<bool(const Context &)>;

// An expression reading one field of the current row.
Expr fieldExpr(const QString &name);

// Receives what items print on the page being built.
class PageWriter
{
public:
    void text(TextItem item);
    // The same text built in place on the page: a report's cells go through here, and a
    // TextItem handed over is one more copy of its font.
    void text(const QString &name, const QRectF &rect, QString text, const QFont &font, int flags,
        const QColor &color);
    // A text that needs the page count, known only when every page is laid
    // out: `finish` gets the page count and returns the final text.
    void textAfterLastPage(TextItem item, std::function<QString(int pageCount)> finish);
    void line(LineItem item);
    void frame(FrameItem item);
    void image(ImageItem item);

private:
    friend struct Run;
    explicit PageWriter(Run &run)
        : run_(run)
    { }
    Run &run_;
};

// Anything placed on a band. Positions are report units from the band's top
// left corner (inside the page margins).
class Item
{
public:
    explicit Item(const QRectF &rect, const QFont &font)
        : rect(rect)
        , font(font)
    { }
    virtual ~Item() = default;

    QString name;
    QRectF rect;
    QFont font;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    QColor color = Qt::black;
    bool visible = true;
    Condition printIf;
    // Rules along the item's sides (Qt::Edges); the invoice columns use them.
    Qt::Edges frameSides;
    qreal frameWidth = 1;

    Item &named(const QString &itemName);
    Item &aligned(int flags);
    Item &bold(bool on = true);
    Item &pointSize(qreal size);
    Item &when(Condition condition);
    Item &framed(Qt::Edges sides, qreal width = 1);

    // Puts the item on the page at `origin` (the band's top left corner).
    virtual void print(PageWriter &out, QPointF origin, const Context &context) const = 0;

protected:
    void printFrame(PageWriter &out, QPointF origin) const;
};

// A text item; subclasses say where the text comes from.
class Text : public Item
{
public:
    using Item::Item;
    QString format; // display format of the value (report::displayText)
    virtual QVariant value(const Context &context) const = 0;
    void print(PageWriter &out, QPointF origin, const Context &context) const override;

protected:
    TextItem placed(QPointF origin, const QString &text) const;
    // displayText(value, format), with the format read once per preparation and the texts of
    // values that come again (an amount of zero, the dates of a month) made once.
    QString displayed(const QVariant &value, const Context &context) const;
    // The item's format for this preparation, as displayed() uses it.
    DisplayFormat &displayFormat(const Context &context) const;

private:
    mutable std::shared_ptr<DisplayFormat> display_;
    mutable quint64 displayPreparation_ = 0;
};

class Label : public Text
{
public:
    Label(const QString &text, const QRectF &rect, const QFont &font)
        : Text(rect, font)
        , text(text)
    { }
    QString text;
    QVariant value(const Context &) const override { return text; }
    // The text as it stands: a text prints the same whatever the format.
    void print(PageWriter &out, QPointF origin, const Context &context) const override;
};

class FieldText : public Text
{
public:
    FieldText(const QString &field, const QRectF &rect, const QFont &font)
        : Text(rect, font)
        , field(field)
    { }
    QString field;
    QVariant value(const Context &context) const override;
    // Texts, amounts and dates that the row holds as such print without a variant in between
    // (RowSource::cellAt); what prints is the same.
    void print(PageWriter &out, QPointF origin, const Context &context) const override;

private:
    // Where the field stands in the sources it was last read from (RowSource::fieldIndex), for
    // the current preparation: the row's source and the master's.
    struct Place
    {
        const RowSource *source = nullptr;
        int index = -1;
    };
    QVariant read(const RowSource &source, Place &place) const;
    mutable Place places_[2];
    mutable quint64 placesPreparation_ = 0;
};

class ExprText : public Text
{
public:
    ExprText(Expr expr, const QRectF &rect, const QFont &font)
        : Text(rect, font)
        , expr(std::move(expr))
    { }
    Expr expr;
    QVariant value(const Context &context) const override { return expr(context); }
};

class AggregateText : public Text
{
public:
    AggregateText(const Aggregate &aggregate, const QRectF &rect, const QFont &font)
        : Text(rect, font)
        , aggregate(aggregate)
    { }
    const Aggregate &aggregate;
    QVariant value(const Context &context) const override;
};

enum class SystemValue {
    PageNumber,
    PageCount,
    PageOfPages,
    PrintDate,
    PrintTime,
    PrintDateTime,
    Title
};

// Page number, page count, print date and time, the report title. The
// pattern's %1 is the value (PageOfPages: %1 the page, %2 the count);
// `format` is the date/time format.
class SystemText : public Text
{
public:
    SystemText(SystemValue what, const QString &pattern, const QRectF &rect, const QFont &font)
        : Text(rect, font)
        , what(what)
        , pattern(pattern)
    { }
    SystemValue what;
    QString pattern;
    QVariant value(const Context &context) const override;
    void print(PageWriter &out, QPointF origin, const Context &context) const override;
};

class Line : public Item
{
public:
    Line(const QLineF &line, qreal width, const QFont &font)
        : Item(QRectF(line.p1(), line.p2()).normalized(), font)
        , line(line)
        , width(width)
    { }
    QLineF line;
    qreal width;
    void print(PageWriter &out, QPointF origin, const Context &context) const override;
};

class Frame : public Item
{
public:
    Frame(const QRectF &rect, qreal width, const QFont &font)
        : Item(rect, font)
        , width(width)
    { }
    qreal width;
    QColor fill;
    void print(PageWriter &out, QPointF origin, const Context &context) const override;
};

class Image : public Item
{
public:
    Image(const QImage &image, const QRectF &rect, const QFont &font)
        : Item(rect, font)
        , image(image)
    { }
    QImage image; // a null image prints nothing
    bool keepAspect = false;
    void print(PageWriter &out, QPointF origin, const Context &context) const override;
};

enum class BandType {
    Title, // first page only, below the page header
    PageHeader, // top of every page
    ColumnHeader, // below the title / page header on every page
    GroupHeader,
    Detail, // once per master row
    SubDetailHeader,
    SubDetail, // once per row of a linked detail source
    SubDetailFooter,
    GroupFooter,
    Summary, // after the last row
    PageFooter, // bottom of every page
    Child, // right below its parent band, when the parent prints
};

// A horizontal strip of the page. A band prints when its condition holds;
// its before-print hook runs first and may change the band (height, items)
// for this and every later print.
class Band
{
public:
    Band(BandType type, qreal height, const QFont &font);
    BandType type() const { return type_; }

    QString name;
    qreal height;
    QFont font; // of the items added afterwards
    Condition printIf;
    std::function<void(Band &band, const Context &context)> beforePrint;
    bool forceNewPage = false;
    // Group headers: printed again at the top of a page where the group goes on.
    bool reprintOnNewPage = false;

    Label &addLabel(const QString &text, const QRectF &rect);
    FieldText &addField(const QString &field, const QRectF &rect, const QString &format = {});
    ExprText &addExpr(Expr expr, const QRectF &rect, const QString &format = {});
    AggregateText &addAggregate(
        const Aggregate &aggregate, const QRectF &rect, const QString &format = {});
    SystemText &addSystem(
        SystemValue what, const QRectF &rect, const QString &pattern = QStringLiteral("%1"));
    Line &addLine(const QLineF &line, qreal width = 1);
    Frame &addFrame(const QRectF &rect, qreal width = 1);
    Image &addImage(const QImage &image, const QRectF &rect);
    // A file that cannot be read gives an image item that prints nothing.
    Image &addImageFile(const QString &fileName, const QRectF &rect);
    template <class T> T &add(std::unique_ptr<T> item)
    {
        T &ref = *item;
        items_.push_back(std::move(item));
        return ref;
    }

    // A band printed right below this one whenever this one prints (for
    // example a second line that has its own condition).
    Band &addChild(qreal height);
    Band *child() const { return child_.get(); }

    Item *item(const QString &itemName) const;
    const std::vector<std::unique_ptr<Item>> &items() const { return items_; }

private:
    friend class Report;
    friend struct Run;
    BandType type_;
    std::vector<std::unique_ptr<Item>> items_;
    std::unique_ptr<Band> child_;
    std::vector<Aggregate *> feeds_; // aggregates that take a value whenever this band prints
};

// A level of grouping: a new group starts whenever the key changes from one
// master row to the next. Groups are declared outermost first.
class Group
{
public:
    Group(Expr key, int level, qreal headerHeight, qreal footerHeight, const QFont &font);
    Expr key;
    Band header;
    Band footer;
    // Starts a new page rather than leave the header alone at the bottom.
    bool keepWithDetail = true;
    int level() const { return level_; }

private:
    int level_;
};

// Rows of a second source printed under every master row.
class SubDetail
{
public:
    SubDetail(RowSource *source, qreal height, const QFont &font);
    RowSource *source;
    Band header;
    Band band;
    Band footer;
    // Whether header and footer print for a master row without detail rows.
    bool printIfEmpty = false;
};

// A running sum or count. It takes a value each time its feed band prints
// and starts again from zero as its scope says.
class Aggregate
{
public:
    enum class Kind { Sum, Count };
    struct Scope
    {
        enum class Kind { Report, Group, MasterRow, Page } kind = Kind::Report;
        const Group *group = nullptr;
    };
    static Scope wholeReport() { return {}; }
    static Scope perGroup(const Group &group) { return { Scope::Kind::Group, &group }; }
    static Scope perMasterRow() { return { Scope::Kind::MasterRow, nullptr }; }
    static Scope perPage() { return { Scope::Kind::Page, nullptr }; }

    Aggregate(Kind kind, Expr value, Scope scope)
        : kind(kind)
        , expr(std::move(value))
        , scope(scope)
    { }

    const Kind kind;
    const Expr expr;
    const Scope scope;

    // A count as qlonglong; a sum as Money when any value was Money, else as
    // qlonglong or double. Null values are skipped.
    QVariant value() const;
    qint64 count() const { return count_; }
    void add(const QVariant &value);
    void clear();

private:
    enum class Type { Integer, Double, Money } type_ = Type::Integer;
    qint64 integer_ = 0;
    double real_ = 0;
    Money money_;
    qint64 count_ = 0;
};

// A banded report over a row source. Declare the bands in the constructor
// of a subclass (or from outside), then prepare() lays out the pages into
// pages(), the store the preview windows show and print.
class Report
{
public:
    Report();
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins; // report units; 10 mm all round unless set
    QFont font; // the default of bands added afterwards
    bool printFirstPageHeader = true;
    bool printLastPageFooter = true;

    void setSource(RowSource *source) { source_ = source; }
    RowSource *source() const { return source_; }

    // Title, PageHeader, ColumnHeader, Detail, Summary and PageFooter: one
    // each; adding one again replaces it.
    Band &addBand(BandType type, qreal height);
    Band *band(BandType type) const;
    Group &addGroup(Expr key, qreal headerHeight = 0, qreal footerHeight = 0);
    const std::vector<std::unique_ptr<Group>> &groups() const { return groups_; }
    SubDetail &addSubDetail(RowSource *source, qreal height);

    Aggregate &addSum(Expr value, Band &feed, Aggregate::Scope scope = Aggregate::wholeReport());
    Aggregate &addCount(Band &feed, Aggregate::Scope scope = Aggregate::wholeReport());

    // The paper in report units, after the orientation.
    QSizeF pageSize() const;
    // Fixed print time for the date items; the current time when invalid.
    void setPrintTime(const QDateTime &time) { printTime_ = time; }

    // Lays out the pages afresh into pages(); each finished page is announced
    // through PreparedReport::pageAvailable.
    const PreparedReport &prepare();
    std::shared_ptr<PreparedReport> pages() const { return pages_; }
    // Lays out the first `pageCount` pages of `report` now and leaves the rest to the store
    // returned (a new one, not pages()): it lays them out as they are asked for
    // (PreparedReport::prepareUpTo, finish; printing and saving finish first) and a preview
    // showing it goes on while the program is idle. The store keeps the report alive until its
    // last page is laid out; nothing else may prepare or move the report's rows meanwhile.
    static std::shared_ptr<PreparedReport> prepareLazily(
        std::shared_ptr<Report> report, int pageCount = 1);

    PrinterSettings &printerSettings() { return printerSettings_; }
    const PrinterSettings &printerSettings() const { return printerSettings_; }
    // Sends the prepared pages within the printer settings' page range.
    bool print(PrintSession &session) const;

private:
    friend struct Run;
    RowSource *source_ = nullptr;
    std::unique_ptr<Band> title_, pageHeader_, columnHeader_, detail_, summary_, pageFooter_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<std::unique_ptr<SubDetail>> subDetails_;
    std::vector<std::unique_ptr<Aggregate>> aggregates_;
    std::shared_ptr<PreparedReport> pages_;
    PrinterSettings printerSettings_;
    QDateTime printTime_;
};

} // namespace report
