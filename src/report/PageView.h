#pragma once
#include "report/Page.h"

#include <QScrollArea>
#include <QTimer>
#include <memory>

namespace report {

// Shows one page of a prepared report at a zoom; the control both preview
// windows are built around. Follows the page store while it fills.
class PageView : public QScrollArea
{
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);

    void setPages(std::shared_ptr<PreparedReport> pages);
    const std::shared_ptr<PreparedReport> &pages() const { return pages_; }

    int pageCount() const;
    // One-based; 0 while there is no page.
    int pageNumber() const;
    // Clamped into 1..pageCount, after laying out the pages up to `number` of a report still
    // being prepared.
    void setPageNumber(int number);
    // The last page, every page laid out first.
    void showLastPage();

    int zoom() const { return zoom_; } // per cent of true size
    void setZoom(int percent);

signals:
    void pageChanged(int number);
    void pageAvailable(int number);

private:
    void updateCanvas();
    // Lays out a few more pages of a report still being prepared, and asks to be called again
    // while pages are to come.
    void prepareMore();

    std::shared_ptr<PreparedReport> pages_;
    QWidget *canvas_;
    int pageNumber_ = 1;
    int zoom_ = 100;
    QTimer idle_;
};

} // namespace report
