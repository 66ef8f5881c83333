/*
 * Shows one page of a PreparedReport at a time on a canvas inside a scroll area. The store's
 * signals drive redraws, while a zero-interval timer asks for more pages when the event loop is
 * idle. The requested page is kept in pageNumber_, and pageNumber() limits it to the pages there
 * are, so a store that is empty or still filling can be shown.
 */
#include "report/PageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace report {

namespace {

    class PageCanvas : public QWidget
    {
    public:
        explicit PageCanvas(PageView *view)
            : QWidget(view)
            , view_(view)
        { }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), Qt::white);
            const auto &pages = view_->pages();
            if (!pages || view_->pageNumber() < 1)
                return;
            // Set before paintPage, which multiplies its own dpi scale onto this one.
            painter.scale(view_->zoom() / 100.0, view_->zoom() / 100.0);
            paintPage(painter, pages->page(view_->pageNumber() - 1));
        }

    private:
        PageView *view_;
    };

} // namespace

PageView::PageView(QWidget *parent)
    : QScrollArea(parent)
    , canvas_(new PageCanvas(this))
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(canvas_);
    // The rest of a report prepared lazily is laid out while nothing else is to do.
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &PageView::prepareMore);
    updateCanvas();
}

void PageView::setPages(std::shared_ptr<PreparedReport> pages)
{
    // Other owners may keep the old store alive; without this its signals would still reach the
    // view.
    if (pages_)
        pages_->disconnect(this);
    pages_ = std::move(pages);
    pageNumber_ = 1;
    if (pages_) {
        connect(pages_.get(), &PreparedReport::pageAvailable, this, [this](int number) {
            if (number == pageNumber())
                updateCanvas();
            emit pageAvailable(number);
        });
        connect(pages_.get(), &PreparedReport::cleared, this, [this] {
            pageNumber_ = 1;
            updateCanvas();
        });
        // The page-count texts are filled in when the last page is laid out.
        connect(pages_.get(), &PreparedReport::finished, this, [this] {
            updateCanvas();
            emit pageAvailable(pageCount());
        });
        if (!pages_->complete())
            idle_.start();
    }
    updateCanvas();
}

void PageView::prepareMore()
{
    if (!pages_ || pages_->complete())
        return;
    // About a screenful of list pages at a time keeps the window answering.
    constexpr int pagesPerStep = 4;
    // With 6 pages laid out this asks for 10. The timer is single-shot, so it is started again
    // below while pages are still to come.
    pages_->prepareUpTo(pages_->pageCount() + pagesPerStep);
    if (!pages_->complete())
        idle_.start();
}

int PageView::pageCount() const
{
    return pages_ ? pages_->pageCount() : 0;
}

int PageView::pageNumber() const
{
    return pageCount() == 0 ? 0 : std::min(pageNumber_, pageCount());
}

void PageView::setPageNumber(int number)
{
    if (pages_)
        pages_->prepareUpTo(number);
    // Clamping comes after the layout above: with 3 of 10 pages ready, a request for 7 lands on 7
    // and one for 20 on 10.
    const int clamped = std::clamp(number, 1, std::max(pageCount(), 1));
    if (clamped == pageNumber_)
        return;
    pageNumber_ = clamped;
    updateCanvas();
    verticalScrollBar()->setValue(0);
    emit pageChanged(pageNumber());
}

void PageView::showLastPage()
{
    if (pages_)
        pages_->finish();
    setPageNumber(pageCount());
}

void PageView::setZoom(int percent)
{
    zoom_ = std::clamp(percent, 10, 400);
    updateCanvas();
}

void PageView::updateCanvas()
{
    QSizeF size = pages_ && pageNumber() > 0 ? pages_->page(pageNumber() - 1).size
                                             : QSizeF(unitsFromMm(210), unitsFromMm(297));
    // Has to agree with the scale the canvas paints at: an A4 width of 794 units at 150 per cent
    // on a 96 dpi screen gives 1191 pixels.
    const qreal factor = zoom_ / 100.0 * logicalDpiX() / kUnitsPerInch;
    canvas_->resize((size * factor).toSize());
    canvas_->update();
}

} // namespace report
