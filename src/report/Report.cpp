/*
 * Lays out a report's bands over its row sources and stores the finished pages. Report owns the
 * bands, groups, sub-details and aggregates; a Run walks the master rows, breaks pages, opens and
 * closes groups and feeds the aggregates. Bands hold items, which read values through a Context
 * and write them to the current page through a PageWriter. Texts that need the page count are put
 * down empty and filled in after the last page. prepare() does the whole walk at once, while
 * prepareLazily() lets the page store ask for more pages later.
 */
#include "report/Report.h"

#include "report/Format.h"

#include <QImageReader>
#include <QLocale>
#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <stdexcept>

namespace report {

// ---------------------------------------------------------------------------
// One preparation: the page being built, the position on it and the state of
// the groups.

namespace {
    // Numbers start at 1, so 0 can stand for no preparation. The counter is atomic, so
    // preparations on different threads get different numbers, and caches kept in items can tell
    // one preparation from the next.
    quint64 nextPreparation()
    {
        static std::atomic<quint64> last { 0 };
        return ++last;
    }
} // namespace

// State of one preparation. It holds references to the report and the page store, so both have to
// outlive it. The print time is fixed when the run is created, which keeps it the same on the
// first and the last page, even when the later pages are laid out much later.
struct Run
{
    // A text waiting for the page count: its page, its index in that page's texts, and the
    // function that makes the final string. Indexes are kept, not pointers, because the page is
    // moved into the store and its vector may grow.
    struct Deferred
    {
        int page; // zero-based
        size_t text;
        std::function<QString(int)> finish;
    };

    Run(const Report &report, PreparedReport &out)
        : report(report)
        , out(out)
        , pageSize(report.pageSize())
        , printTime(report.printTime_.isValid() ? report.printTime_ : QDateTime::currentDateTime())
    { }

    const Report &report;
    PreparedReport &out;
    const quint64 preparation = nextPreparation();
    const QSizeF pageSize;
    const QDateTime printTime;
    const RowSource *master = nullptr;

    Page page;
    size_t textsPerPage = 0;
    size_t linesPerPage = 0;
    int pageNumber = 0;
    qreal y = 0;
    bool contentOnPage = false; // anything below the page's fixed top bands
    std::vector<Deferred> deferred;
    std::vector<int> groupStartPage;
    std::vector<bool> groupHeaderPrinted;
    std::vector<QVariant> groupKey;

    Context context(const RowSource *row) const { return Context(this, row); }

    // Lowest position a body band may reach. The footer's height is kept free on a last page
    // printed without its footer too, since during the walk it is not known which page will be the
    // last.
    qreal bodyBottom() const
    {
        const Band *footer = report.pageFooter_.get();
        return pageSize.height() - report.margins.bottom() - (footer ? footer->height : 0);
    }

    // Draws the items relative to the left margin and the current y, then moves y down by the
    // band's height. Where the items end has no influence on y, and a skipped item leaves its
    // space empty.
    void emitBand(const Band &band, const Context &ctx)
    {
        PageWriter writer(*this);
        const QPointF origin(report.margins.left(), y);
        for (const auto &item : band.items_) {
            if (!item->visible || (item->printIf && !item->printIf(ctx)))
                continue;
            item->print(writer, origin, ctx);
        }
        y += band.height;
    }

    // Bands at the top and bottom of a page: no page break, no aggregates.
    void printFixed(Band *band, const Context &ctx)
    {
        for (; band; band = band->child()) {
            if (band->beforePrint)
                band->beforePrint(*band, ctx);
            // A refused band also ends the chain, so its children are not printed either.
            if (band->printIf && !band->printIf(ctx))
                return;
            emitBand(*band, ctx);
        }
    }

    // Prints a body band and then its children, each of which may move to a new page by itself.
    // Returns false when the condition refuses the band; its children are then skipped and its
    // aggregates not fed.
    bool printBand(Band &band, const Context &ctx)
    {
        // The hook runs before the condition and the height test, so what it changes in the band
        // already counts for this printing.
        if (band.beforePrint)
            band.beforePrint(band, ctx);
        if (band.printIf && !band.printIf(ctx))
            return false;
        // A band at the top of the body is printed even when it is taller than the page; breaking
        // there would start one empty page after another. The small tolerance keeps a band that
        // fits exactly from being pushed on by rounding, as when 0.1 + 0.2 gives slightly more
        // than 0.3.
        if (contentOnPage && (band.forceNewPage || y + band.height > bodyBottom() + 1e-6))
            newPage(ctx);
        emitBand(band, ctx);
        contentOnPage = true;
        // Fed after the page break and after the items are drawn. The row therefore counts for the
        // page it stands on, and a total placed in the feeding band itself shows the sum before
        // this row.
        for (Aggregate *aggregate : band.feeds_)
            aggregate->add(aggregate->expr ? aggregate->expr(ctx) : QVariant());
        if (band.child_)
            printBand(*band.child_, ctx);
        return true;
    }

    // Clears the aggregates of one scope; a group narrows this to the aggregates bound to that
    // group.
    void resetAggregates(Aggregate::Scope::Kind kind, const Group *group = nullptr)
    {
        for (const auto &aggregate : report.aggregates_) {
            if (aggregate->scope.kind == kind && (!group || aggregate->scope.group == group))
                aggregate->clear();
        }
    }

    // Starts a page from the top margin: page header, title on page 1, column header, then the
    // headers of open groups that ask to be repeated. The repeats go through printFixed, so they
    // neither feed aggregates again nor cause another break.
    void startPage(const Context &ctx)
    {
        ++pageNumber;
        page = Page();
        page.size = pageSize;
        page.texts.reserve(textsPerPage);
        page.lines.reserve(linesPerPage);
        y = report.margins.top();
        if (report.pageHeader_ && (pageNumber > 1 || report.printFirstPageHeader))
            printFixed(report.pageHeader_.get(), ctx);
        if (pageNumber == 1)
            printFixed(report.title_.get(), ctx);
        printFixed(report.columnHeader_.get(), ctx);
        for (size_t level = 0; level < report.groups_.size(); ++level) {
            Group &group = *report.groups_[level];
            // A group whose header is still to be printed has its flag off, so a break caused by
            // that header does not print it twice.
            if (groupHeaderPrinted[level] && group.header.reprintOnNewPage)
                printFixed(&group.header, ctx);
        }
        // Set last, because the bands above are fixed and must not count as body content.
        contentOnPage = false;
    }

    void finishPage(const Context &ctx, bool last)
    {
        if (report.pageFooter_ && (!last || report.printLastPageFooter)) {
            // The footer goes to its fixed place, however far down the body came.
            y = pageSize.height() - report.margins.bottom() - report.pageFooter_->height;
            printFixed(report.pageFooter_.get(), ctx);
        }
        // The next page holds about as many items as the fullest so far: a page that outgrew
        // its room would copy every item already on it (a QFont cannot be moved without
        // throwing, so the vector copies rather than moves).
        textsPerPage = std::max(textsPerPage, page.texts.size());
        linesPerPage = std::max(linesPerPage, page.lines.size());
        out.addPage(std::move(page));
        // Page totals are cleared after the footer has shown them.
        resetAggregates(Aggregate::Scope::Kind::Page);
    }

    void newPage(const Context &ctx)
    {
        finishPage(ctx, false);
        startPage(ctx);
    }

    // Opens the groups from this level inwards and keeps their keys for comparison with the next
    // row. When no key changed, the level equals the number of groups and nothing is printed.
    void openGroups(size_t from, const std::vector<QVariant> &keys, const Context &ctx)
    {
        const auto &groups = report.groups_;
        if (from >= groups.size())
            return;
        // Keeps the headers together with the first detail band. With headers of 40 and 30 and a
        // detail of 20, 90 units are needed; if 80 are left, the page breaks before the first
        // header. The outermost group being opened decides whether this is done.
        if (contentOnPage && groups[from]->keepWithDetail) {
            qreal needed = report.detail_ ? report.detail_->height : 0;
            for (size_t level = from; level < groups.size(); ++level)
                needed += groups[level]->header.height;
            if (y + needed > bodyBottom() + 1e-6)
                newPage(ctx);
        }
        for (size_t level = from; level < groups.size(); ++level) {
            groupKey[level] = keys[level];
            // Set before the header is printed too, so that a page-in-group number in the header
            // has a starting page to count from.
            groupStartPage[level] = pageNumber;
            printBand(groups[level]->header, ctx);
            groupHeaderPrinted[level] = true;
            // A header pushed onto the next page starts the group there.
            groupStartPage[level] = pageNumber;
        }
    }

    // Prints footers from the innermost group outwards, down to and including the given level.
    void closeGroups(size_t downTo, const Context &ctx)
    {
        const auto &groups = report.groups_;
        for (size_t level = groups.size(); level-- > downTo;) {
            printBand(groups[level]->footer, ctx);
            // Cleared after the footer: if the footer itself moves to a new page, the group is
            // still open and its header is repeated above it.
            groupHeaderPrinted[level] = false;
            // The group's totals are cleared after its own footer has shown them. Outer groups
            // keep theirs until they close.
            resetAggregates(Aggregate::Scope::Kind::Group, groups[level].get());
        }
    }

    // Runs through every sub-detail source for the current master row. Each source is rewound
    // first, as it was left at its end by the previous master row.
    void printSubDetails()
    {
        for (const auto &sub : report.subDetails_) {
            RowSource *rows = sub->source;
            if (!rows)
                continue;
            rows->first();
            // With printIfEmpty an empty source still prints its header and footer, with no rows
            // between them.
            if (rows->eof() && !sub->printIfEmpty)
                continue;
            // The context reads the sub-detail's row first and falls back to the master row for
            // fields it lacks.
            const Context ctx = context(rows);
            printBand(sub->header, ctx);
            for (; !rows->eof(); rows->next())
                printBand(sub->band, ctx);
            printBand(sub->footer, ctx);
        }
    }

    // The walk over the master rows, in steps so that a preparation can stop after any row and
    // go on later (prepareLazily): begin(), then advance() until it returns false.
    RowSource *rows = nullptr;
    std::vector<QVariant> keys;
    bool anyRow = false;
    bool ended = false;

    // Puts the run into its starting state and opens page 1. It has to come before advance(),
    // which expects an open page and arrays sized to the groups.
    void begin()
    {
        for (const auto &aggregate : report.aggregates_)
            aggregate->clear();
        const size_t groupCount = report.groups_.size();
        groupStartPage.assign(groupCount, 0);
        groupHeaderPrinted.assign(groupCount, false);
        groupKey.assign(groupCount, QVariant());
        keys.assign(groupCount, QVariant());

        rows = report.source_;
        // Set before the first page starts, because the bands printed there may ask the context
        // for master fields.
        master = rows;
        startPage(context(rows));
        if (rows)
            rows->first();
    }

    // Prints one master row with the group changes before it. The context points at the row
    // source, not at a copy of a row, so it follows the source when that moves.
    void printRow(const Context &ctx)
    {
        const size_t groupCount = report.groups_.size();
        for (size_t level = 0; level < groupCount; ++level)
            keys[level] = report.groups_[level]->key ? report.groups_[level]->key(ctx) : QVariant();
        // Outermost group whose key changed; 0 opens all groups on the first row. Going from keys
        // (A, 1) to (A, 2) gives 1, so the outer group stays open. Going from (A, 1) to (B, 1)
        // gives 0, so the inner group restarts although its own key is equal.
        size_t changed = 0;
        if (anyRow) {
            while (changed < groupCount && keys[changed] == groupKey[changed])
                ++changed;
            if (changed < groupCount) {
                // Footers show the group's last row, so step back to it.
                rows->prior();
                closeGroups(changed, ctx);
                rows->next();
            }
        }
        anyRow = true;
        openGroups(changed, keys, ctx);
        // Done before the detail and sub-details print, so sums over sub-detail rows start at zero
        // for each master row.
        resetAggregates(Aggregate::Scope::Kind::MasterRow);
        if (report.detail_)
            printBand(*report.detail_, ctx);
        printSubDetails();
    }

    // Closes what is open, prints the summary and stores the last page. A report without rows
    // comes here directly and still gives a page with its title and summary.
    void end()
    {
        const Context ctx = context(rows);
        if (anyRow)
            closeGroups(0, ctx);
        if (report.summary_)
            printBand(*report.summary_, ctx);
        finishPage(ctx, true);

        // The page count is final only now, after the last page has been stored. Until then these
        // texts are empty in pages that can already be shown.
        for (const Deferred &d : deferred)
            out.page(d.page).texts[d.text].text = d.finish(out.pageCount());
        ended = true;
    }

    // Lays out rows until `pageCount` pages are finished or the report ends; false once it
    // ended.
    bool advance(int pageCount)
    {
        const Context ctx = context(rows);
        // Checked between rows, so a row that spans several pages is printed whole and more pages
        // than asked for may be finished.
        while (!ended && out.pageCount() < pageCount) {
            if (rows && !rows->eof()) {
                printRow(ctx);
                rows->next();
            } else {
                end();
            }
        }
        return !ended;
    }

    void run()
    {
        begin();
        // The limit is out of reach, so the walk goes on until the report has ended.
        advance(std::numeric_limits<int>::max());
    }
};

// ---------------------------------------------------------------------------

QVariant Context::field(const QString &name) const
{
    // An invalid value means the row lacks the field, and the master is asked instead. When the
    // row is the master itself, a second look-up would bring nothing new.
    if (row_) {
        const QVariant v = row_->value(name);
        if (v.isValid() || row_ == run_->master)
            return v;
    }
    return masterField(name);
}

QVariant Context::masterField(const QString &name) const
{
    return run_->master ? run_->master->value(name) : QVariant();
}

const RowSource *Context::master() const
{
    return run_->master;
}

int Context::pageNumber() const
{
    return run_->pageNumber;
}

int Context::pageInGroup(const Group &group) const
{
    const size_t level = static_cast<size_t>(group.level());
    // Without a recorded start for this level, the page number of the report is used.
    if (level >= run_->groupStartPage.size())
        return run_->pageNumber;
    // One-based: a group that started on page 3 is on its page 3 when the report is on page 5.
    return run_->pageNumber - run_->groupStartPage[level] + 1;
}

QDateTime Context::printTime() const
{
    return run_->printTime;
}

const Report &Context::report() const
{
    return run_->report;
}

quint64 Context::preparation() const
{
    return run_->preparation;
}

// Keeps its own copy of the name, so the expression stays usable after the caller's string is
// gone. The field is looked up by name at each call.
Expr fieldExpr(const QString &name)
{
    return [name](const Context &ctx) { return ctx.field(name); };
}

// ---------------------------------------------------------------------------

void PageWriter::text(TextItem item)
{
    run_.page.texts.push_back(std::move(item));
}

void PageWriter::text(const QString &name, const QRectF &rect, QString text, const QFont &font,
    int flags, const QColor &color)
{
    run_.page.texts.emplace_back(name, rect, std::move(text), font, flags, color);
}

void PageWriter::textAfterLastPage(TextItem item, std::function<QString(int)> finish)
{
    // The index is taken before the text is appended, so it is the place the text is about to get.
    // Page numbers start at 1 and stored pages at 0, hence the minus one.
    run_.deferred.push_back({ run_.pageNumber - 1, run_.page.texts.size(), std::move(finish) });
    run_.page.texts.push_back(std::move(item));
}

void PageWriter::line(LineItem item)
{
    run_.page.lines.push_back(std::move(item));
}

void PageWriter::frame(FrameItem item)
{
    run_.page.frames.push_back(std::move(item));
}

void PageWriter::image(ImageItem item)
{
    run_.page.images.push_back(std::move(item));
}

// ---------------------------------------------------------------------------

Item &Item::named(const QString &itemName)
{
    name = itemName;
    return *this;
}

// Replaces the whole alignment rather than adding to it. Word wrap is a separate setting, joined
// to these flags when the text is printed.
Item &Item::aligned(int flags)
{
    alignment = flags;
    return *this;
}

Item &Item::bold(bool on)
{
    font.setBold(on);
    return *this;
}

Item &Item::pointSize(qreal size)
{
    font.setPointSizeF(size);
    return *this;
}

Item &Item::when(Condition condition)
{
    printIf = std::move(condition);
    return *this;
}

Item &Item::framed(Qt::Edges sides, qreal width)
{
    frameSides = sides;
    frameWidth = width;
    return *this;
}

// Draws the chosen sides as separate lines in the item's colour. With no side set nothing is
// written to the page.
void Item::printFrame(PageWriter &out, QPointF origin) const
{
    if (!frameSides)
        return;
    const QRectF r = rect.translated(origin);
    const auto rule = [&](QPointF a, QPointF b) { out.line({ QLineF(a, b), frameWidth, color }); };
    if (frameSides & Qt::LeftEdge)
        rule(r.topLeft(), r.bottomLeft());
    if (frameSides & Qt::TopEdge)
        rule(r.topLeft(), r.topRight());
    if (frameSides & Qt::RightEdge)
        rule(r.topRight(), r.bottomRight());
    if (frameSides & Qt::BottomEdge)
        rule(r.bottomLeft(), r.bottomRight());
}

TextItem Text::placed(QPointF origin, const QString &text) const
{
    // Built in one go: a TextItem made empty first would make a default font (a look-up of the
    // application's) for every text of the report.
    return TextItem { name, rect.translated(origin), text, font,
        alignment | (wordWrap ? Qt::TextWordWrap : 0), color };
}

// Keeps the format between calls, so it is not read again for each row. Address and length are
// compared instead of the characters, which is quick. A new preparation also makes it anew.
DisplayFormat &Text::displayFormat(const Context &context) const
{
    // The format kept is this item's as long as both share the text: an item given another
    // format gets it read afresh.
    if (!display_ || displayPreparation_ != context.preparation()
        || display_->format().constData() != format.constData()
        || display_->format().size() != format.size()) {
        display_ = std::make_shared<DisplayFormat>(format);
        displayPreparation_ = context.preparation();
    }
    return *display_;
}

QString Text::displayed(const QVariant &value, const Context &context) const
{
    return displayFormat(context).text(value);
}

void Text::print(PageWriter &out, QPointF origin, const Context &context) const
{
    out.text(name, rect.translated(origin), displayed(value(context), context), font,
        alignment | (wordWrap ? Qt::TextWordWrap : 0), color);
    printFrame(out, origin);
}

void Label::print(PageWriter &out, QPointF origin, const Context &) const
{
    out.text(name, rect.translated(origin), text, font,
        alignment | (wordWrap ? Qt::TextWordWrap : 0), color);
    printFrame(out, origin);
}

// Looks up the field's index when the source differs from the one remembered, then reads by index.
// A source that gives no index is read by name.
QVariant FieldText::read(const RowSource &source, Place &place) const
{
    if (place.source != &source) {
        place.source = &source;
        place.index = source.fieldIndex(field);
    }
    return place.index >= 0 ? source.valueAt(place.index) : source.value(field);
}

// Context::field, with the field's place in each source looked up once.
QVariant FieldText::value(const Context &context) const
{
    // Places from an earlier preparation are dropped: a new source could lie at the address of an
    // old one and would otherwise be read with the old index.
    if (placesPreparation_ != context.preparation()) {
        places_[0] = places_[1] = Place();
        placesPreparation_ = context.preparation();
    }
    // Slot 0 holds the place in the current row's source and slot 1 the place in the master, so
    // falling back to the master does not push out the row's place.
    const RowSource *row = context.row();
    const RowSource *master = context.master();
    if (row) {
        const QVariant v = read(*row, places_[0]);
        if (v.isValid() || row == master)
            return v;
    }
    return master ? read(*master, places_[1]) : QVariant();
}

void FieldText::print(PageWriter &out, QPointF origin, const Context &context) const
{
    // The row's own field as it stands there; anything else (a field the row lacks, read from
    // the master; a value of another type) through value().
    const RowSource *row = context.row();
    // Stays unset when there is no row or the field has no index, and the switch below then relies
    // on its kind being Other.
    CellView cell;
    if (row) {
        if (placesPreparation_ != context.preparation()) {
            places_[0] = places_[1] = Place();
            placesPreparation_ = context.preparation();
        }
        Place &place = places_[0];
        if (place.source != row) {
            place.source = row;
            place.index = row->fieldIndex(field);
        }
        if (place.index >= 0)
            cell = row->cellAt(place.index);
    }
    QString text;
    switch (cell.kind) {
    case CellView::Kind::Text:
        text = *cell.text;
        break;
    case CellView::Kind::Amount:
        text = displayFormat(context).amountText(cell.amount);
        break;
    case CellView::Kind::Date:
        text = displayFormat(context).dateText(cell.date);
        break;
    case CellView::Kind::Other:
        // Text::print also draws the frame, so the method returns here to avoid drawing it twice.
        Text::print(out, origin, context);
        return;
    }
    out.text(name, rect.translated(origin), std::move(text), font,
        alignment | (wordWrap ? Qt::TextWordWrap : 0), color);
    printFrame(out, origin);
}

// Gives the total as it stands when the band is printed, so the same aggregate shows a running sum
// in one band and the final sum in a footer.
QVariant AggregateText::value(const Context &) const
{
    return aggregate.value();
}

namespace {

    // The print date and time of a preparation print alike on every page: the text of each such
    // item is made once a preparation (kept with what it was made of, so an item a hook changes
    // is made again).
    struct KeptPrintTime
    {
        const SystemText *item = nullptr;
        quint64 preparation = 0;
        SystemValue what = SystemValue::PrintDate;
        QString format;
        QString text;
    };

    QString printTimeText(const SystemText &item, const Context &context)
    {
        switch (item.what) {
        case SystemValue::PrintDate:
            return item.format.isEmpty()
                ? QLocale::c().toString(context.printTime().date(), QStringLiteral("yyyy-MM-dd"))
                : displayText(context.printTime().date(), item.format);
        case SystemValue::PrintTime:
            return item.format.isEmpty()
                ? QLocale::c().toString(context.printTime().time(), QStringLiteral("HH:mm:ss"))
                : displayText(context.printTime().time(), item.format);
        default:
            return item.format.isEmpty()
                ? QLocale::c().toString(context.printTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                : displayText(context.printTime(), item.format);
        }
    }

    // Returns the kept text when item, preparation, kind and format all match, and otherwise makes
    // it and keeps it.
    QString keptPrintTimeText(const SystemText &item, const Context &context)
    {
        // Kept per thread, so no lock is needed. Four entries are used in turn: a fifth item takes
        // the place of the oldest, which costs a new formatting but does not change the result.
        thread_local std::array<KeptPrintTime, 4> kept;
        thread_local std::size_t next = 0;
        for (const KeptPrintTime &k : kept) {
            if (k.item == &item && k.preparation == context.preparation() && k.what == item.what
                && k.format == item.format)
                return k.text;
        }
        KeptPrintTime &k = kept[next];
        next = (next + 1) % kept.size();
        k = { &item, context.preparation(), item.what, item.format, printTimeText(item, context) };
        return k.text;
    }

} // namespace

QVariant SystemText::value(const Context &context) const
{
    switch (what) {
    case SystemValue::PageNumber:
    case SystemValue::PageOfPages:
        return context.pageNumber();
    // The count is unknown while pages are being laid out, so print() fills it in through a
    // deferred text.
    case SystemValue::PageCount:
        return QVariant();
    case SystemValue::PrintDate:
    case SystemValue::PrintTime:
    case SystemValue::PrintDateTime:
        return keptPrintTimeText(*this, context);
    case SystemValue::Title:
        return context.report().title;
    }
    return QVariant();
}

// Kinds that need the page count go down as an empty text with a function to finish it; the others
// are written at once through the pattern.
void SystemText::print(PageWriter &out, QPointF origin, const Context &context) const
{
    const QString text = value(context).toString();
    if (what == SystemValue::PageCount || what == SystemValue::PageOfPages) {
        // Copied into the function, which runs after the last page, when a hook may have changed
        // the item's pattern.
        const QString pat = pattern;
        const bool both = what == SystemValue::PageOfPages;
        out.textAfterLastPage(placed(origin, QString()), [pat, text, both](int count) {
            // The page number was fixed when the item was printed and the count comes last: a
            // pattern of "%1/%2" on page 3 of 12 gives "3/12".
            return both ? pat.arg(text).arg(count) : pat.arg(count);
        });
    } else {
        out.text(placed(origin, pattern.arg(text)));
    }
    printFrame(out, origin);
}

void Line::print(PageWriter &out, QPointF origin, const Context &) const
{
    out.line({ line.translated(origin), width, color });
}

void Frame::print(PageWriter &out, QPointF origin, const Context &) const
{
    out.frame({ rect.translated(origin), width, color, fill });
}

void Image::print(PageWriter &out, QPointF origin, const Context &) const
{
    // A null image, such as one from a file that could not be read, leaves its place empty.
    if (!image.isNull())
        out.image({ rect.translated(origin), image, keepAspect });
}

// ---------------------------------------------------------------------------

Band::Band(BandType type, qreal height, const QFont &font)
    : height(height)
    , font(font)
    , type_(type)
{ }

Label &Band::addLabel(const QString &text, const QRectF &rect)
{
    return add(std::make_unique<Label>(text, rect, font));
}

FieldText &Band::addField(const QString &field, const QRectF &rect, const QString &format)
{
    auto &item = add(std::make_unique<FieldText>(field, rect, font));
    item.format = format;
    return item;
}

ExprText &Band::addExpr(Expr expr, const QRectF &rect, const QString &format)
{
    auto &item = add(std::make_unique<ExprText>(std::move(expr), rect, font));
    item.format = format;
    return item;
}

AggregateText &Band::addAggregate(
    const Aggregate &aggregate, const QRectF &rect, const QString &format)
{
    auto &item = add(std::make_unique<AggregateText>(aggregate, rect, font));
    item.format = format;
    return item;
}

SystemText &Band::addSystem(SystemValue what, const QRectF &rect, const QString &pattern)
{
    return add(std::make_unique<SystemText>(what, pattern, rect, font));
}

Line &Band::addLine(const QLineF &line, qreal width)
{
    return add(std::make_unique<Line>(line, width, font));
}

Frame &Band::addFrame(const QRectF &rect, qreal width)
{
    return add(std::make_unique<Frame>(rect, width, font));
}

Image &Band::addImage(const QImage &image, const QRectF &rect)
{
    return add(std::make_unique<Image>(image, rect, font));
}

// Reads the file now, not at printing. When reading fails the result is a null image, which the
// item then skips.
Image &Band::addImageFile(const QString &fileName, const QRectF &rect)
{
    QImageReader reader(fileName);
    return addImage(reader.read(), rect);
}

// The child prints directly after this band and under its conditions. A second call replaces the
// first child and ends references to it; longer chains are built by adding a child to the child.
Band &Band::addChild(qreal childHeight)
{
    child_ = std::make_unique<Band>(BandType::Child, childHeight, font);
    return *child_;
}

// Searches this band's own items first, then its children in turn. With duplicate names the first
// match wins; null when there is none.
Item *Band::item(const QString &itemName) const
{
    for (const auto &it : items_) {
        if (it->name == itemName)
            return it.get();
    }
    return child_ ? child_->item(itemName) : nullptr;
}

Group::Group(Expr key, int level, qreal headerHeight, qreal footerHeight, const QFont &font)
    : key(std::move(key))
    , header(BandType::GroupHeader, headerHeight, font)
    , footer(BandType::GroupFooter, footerHeight, font)
    , level_(level)
{ }

// Header and footer start with height 0 and no items, so they take no space until the caller gives
// them some.
SubDetail::SubDetail(RowSource *source, qreal height, const QFont &font)
    : source(source)
    , header(BandType::SubDetailHeader, 0, font)
    , band(BandType::SubDetail, height, font)
    , footer(BandType::SubDetailFooter, 0, font)
{ }

// ---------------------------------------------------------------------------

QVariant Aggregate::value() const
{
    // A count ignores the value type, as no sum is kept for it.
    if (kind == Kind::Count)
        return QVariant::fromValue<qlonglong>(count_);
    switch (type_) {
    case Type::Money:
        return QVariant::fromValue(money_);
    case Type::Double:
        return real_;
    case Type::Integer:
        break;
    }
    return QVariant::fromValue<qlonglong>(integer_);
}

// Adds a value and widens the type as needed, from integer to double and from either to money. The
// type does not go back, so later integers are added as money once one money value has come in.
void Aggregate::add(const QVariant &v)
{
    // Counted before the value is looked at, so a row with an empty value still counts; a count
    // has no expression and passes an invalid value each time.
    ++count_;
    if (kind == Kind::Count || !v.isValid() || v.isNull())
        return;
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<Money>()) {
        // The sum so far is carried over before the type changes. After the integers 2 and 3, a
        // money value of 1 starts from 5 and gives 6.
        if (type_ == Type::Integer)
            money_ = Money::fromInt(integer_);
        else if (type_ == Type::Double)
            money_ = Money::fromDouble(real_);
        type_ = Type::Money;
        money_ += v.value<Money>();
        return;
    }
    const bool isReal = t.id() == QMetaType::Double || t.id() == QMetaType::Float;
    switch (type_) {
    case Type::Money:
        money_ += isReal ? Money::fromDouble(v.toDouble()) : Money::fromInt(v.toLongLong());
        break;
    case Type::Double:
        real_ += v.toDouble();
        break;
    case Type::Integer:
        // The first real number moves the integer sum over: 3 followed by 2.5 gives 5.5.
        if (isReal) {
            type_ = Type::Double;
            real_ = static_cast<double>(integer_) + v.toDouble();
        } else {
            integer_ += v.toLongLong();
        }
        break;
    }
}

void Aggregate::clear()
{
    // The type stays, so a money sum reset by its group still prints as money.
    integer_ = 0;
    real_ = 0;
    money_ = Money();
    count_ = 0;
}

// ---------------------------------------------------------------------------

Report::Report()
    : margins(unitsFromMm(10), unitsFromMm(10), unitsFromMm(10), unitsFromMm(10))
    , font(reportFont())
    , pages_(std::make_shared<PreparedReport>())
{ }

// Defined here, while the page store made in the constructor is shared and may live on with a
// preview that holds it.
Report::~Report() = default;

// Creates the single band of this type. A second call for the same type destroys the earlier band
// with its items and the feeds set up on it, so references to it must not be used afterwards.
Band &Report::addBand(BandType type, qreal height)
{
    std::unique_ptr<Band> *slot = nullptr;
    switch (type) {
    case BandType::Title:
        slot = &title_;
        break;
    case BandType::PageHeader:
        slot = &pageHeader_;
        break;
    case BandType::ColumnHeader:
        slot = &columnHeader_;
        break;
    case BandType::Detail:
        slot = &detail_;
        break;
    case BandType::Summary:
        slot = &summary_;
        break;
    case BandType::PageFooter:
        slot = &pageFooter_;
        break;
    default:
        // These kinds may occur several times or belong to another band, so no single slot exists
        // for them.
        throw std::logic_error("addBand: groups, sub-details and children have their own calls");
    }
    *slot = std::make_unique<Band>(type, height, font);
    return **slot;
}

Band *Report::band(BandType type) const
{
    switch (type) {
    case BandType::Title:
        return title_.get();
    case BandType::PageHeader:
        return pageHeader_.get();
    case BandType::ColumnHeader:
        return columnHeader_.get();
    case BandType::Detail:
        return detail_.get();
    case BandType::Summary:
        return summary_.get();
    case BandType::PageFooter:
        return pageFooter_.get();
    default:
        return nullptr;
    }
}

// Groups are added from the outermost inwards: the first gets level 0, and the walk compares keys
// in that order. They are held by pointer, so a returned reference stays valid when more groups
// are added.
Group &Report::addGroup(Expr key, qreal headerHeight, qreal footerHeight)
{
    groups_.push_back(std::make_unique<Group>(
        std::move(key), static_cast<int>(groups_.size()), headerHeight, footerHeight, font));
    return *groups_.back();
}

SubDetail &Report::addSubDetail(RowSource *source, qreal height)
{
    subDetails_.push_back(std::make_unique<SubDetail>(source, height, font));
    return *subDetails_.back();
}

// The aggregate belongs to the report and the band keeps a plain pointer to it. It is fed each
// time the band is printed in the body; a header repeated on a new page does not add again.
Aggregate &Report::addSum(Expr value, Band &feed, Aggregate::Scope scope)
{
    aggregates_.push_back(
        std::make_unique<Aggregate>(Aggregate::Kind::Sum, std::move(value), scope));
    feed.feeds_.push_back(aggregates_.back().get());
    return *aggregates_.back();
}

Aggregate &Report::addCount(Band &feed, Aggregate::Scope scope)
{
    aggregates_.push_back(std::make_unique<Aggregate>(Aggregate::Kind::Count, Expr(), scope));
    feed.feeds_.push_back(aggregates_.back().get());
    return *aggregates_.back();
}

// A4 in report units, 210 by 297 millimetres upright, with the sides swapped for landscape.
QSizeF Report::pageSize() const
{
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const QSizeF portrait(unitsFromMm(mm.width()), unitsFromMm(mm.height()));
    return orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

// Refills the report's own page store, so a preview already bound to it sees the new pages, and
// the pages of the previous call are gone.
const PreparedReport &Report::prepare()
{
    pages_->clear();
    pages_->title = title;
    // The layout has no margins because the bands are already placed inside the report's margins;
    // a margin here would come on top of them.
    pages_->layout = QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF());
    Run(*this, *pages_).run();
    return *pages_;
}

// Lays out the first pages and leaves the rest to the returned store. This store is a new one,
// separate from the one prepare() fills, so print() does not send it.
std::shared_ptr<PreparedReport> Report::prepareLazily(std::shared_ptr<Report> report, int pageCount)
{
    auto pages = std::make_shared<PreparedReport>();
    pages->title = report->title;
    pages->layout = QPageLayout(QPageSize(QPageSize::A4), report->orientation, QMarginsF());
    // The run writes into the store that holds it, so it never outlives its pages.
    auto run = std::make_shared<Run>(*report, *pages);
    run->begin();
    if (run->advance(pageCount)) {
        // Needed only when the report has not ended yet. The function holds the report as well as
        // the run, because the run keeps a plain reference to the report and would otherwise lose
        // it when the caller lets go.
        pages->setPending([report, run](int count) { return run->advance(count); });
    }
    return pages;
}

// Sends what prepare() laid out. Before that the store has no page, and the session returns false.
// Of the settings, just the page range is read here.
bool Report::print(PrintSession &session) const
{
    return session.send(*pages_, printerSettings_.firstPage, printerSettings_.lastPage);
}

} // namespace report
