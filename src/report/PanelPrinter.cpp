/*
 * Prints a window's panel as it stands: its labels and inputs at their places on the first page,
 * and its first table as a grid that runs on over further pages. collect walks the widget tree and
 * sorts out what prints, Layout turns that into Page items in report units, and PanelPrinter hands
 * the finished store to the print dialog or the preview. Each print or preview lays the panel out
 * afresh, so it shows what the controls hold at that moment.
 */
#include "report/PanelPrinter.h"

#include "report/Dialogs.h"
#include "report/Page.h"
#include "report/PreviewWindow.h"
#include "report/Printing.h"
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabBar>
#include <QTableView>

#include <algorithm>
#include <optional>

namespace report {

namespace {

    // Paper size in report units: A4, 210 by 297 mm, becomes about 794 by 1123, and landscape
    // swaps the two.
    QSizeF pageUnits(const PanelPrintSettings &s)
    {
        const QSizeF mm = QPageSize(s.paper).size(QPageSize::Millimeter);
        const QSizeF portrait(unitsFromMm(mm.width()), unitsFromMm(mm.height()));
        return s.orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
    }

    // A stored height of zero sets no size, which leaves reportFont's default of 9 points.
    QFont gridFont(const PanelPrintSettings &s)
    {
        QFont font = reportFont();
        // The stored face first; where it is missing the report font keeps Chinese readable.
        font.setFamilies({ s.gridFontName, kReportFontFamily });
        // A negative height is the characters' height in pixels, a positive one in points.
        if (s.gridFontHeight < 0)
            font.setPixelSize(-s.gridFontHeight);
        else if (s.gridFontHeight > 0)
            font.setPointSize(s.gridFontHeight);
        return font;
    }

    // What a control shows, as it would print; nothing for a control that prints nothing.
    std::optional<QString> controlText(const QWidget *w)
    {
        if (const auto *label = qobject_cast<const QLabel *>(w))
            return label->text();
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            return edit->text();
        if (const auto *combo = qobject_cast<const QComboBox *>(w))
            return combo->currentText();
        if (const auto *check = qobject_cast<const QCheckBox *>(w))
            return (check->isChecked() ? QStringLiteral("☑ ") : QStringLiteral("☐ "))
                + check->text();
        // Not the same as an empty text: a label with no text still counts as a control, while no
        // value sends collect on into the widget's children.
        return std::nullopt;
    }

    // The panel's controls that print, outside its grids, and its grids.
    void collect(QWidget *w, std::vector<QWidget *> &controls, std::vector<QTableView *> &grids)
    {
        for (QObject *child : w->children()) {
            auto *c = qobject_cast<QWidget *>(child);
            // isHidden() asks about the control itself, so a panel in a window that is not on
            // screen still yields its controls. Child windows, such as dialogs the panel owns, are
            // left out.
            if (!c || c->isHidden() || c->isWindow())
                continue;
            // Taken whole and not descended into, or the widgets inside the table, such as an open
            // cell editor, would print a second time as controls.
            if (auto *grid = qobject_cast<QTableView *>(c)) {
                grids.push_back(grid);
                continue;
            }
            // Buttons and tab bars are for the screen.
            if (qobject_cast<QAbstractButton *>(c) && !qobject_cast<QCheckBox *>(c))
                continue;
            if (qobject_cast<QTabBar *>(c))
                continue;
            // Stops here for the same reason: an editable combo box has a line edit inside it that
            // would repeat its text.
            if (controlText(c)) {
                controls.push_back(c);
                continue;
            }
            // Group boxes and other containers print nothing themselves but may hold controls at
            // any depth.
            collect(c, controls, grids);
        }
    }

    // Lays out one panel into one store. It keeps references to the settings and the store, so
    // both must outlive it. run() fixes the scale and the body's edges first, because place() and
    // printGrid() depend on them; page_ is the page being filled and is moved into the store when
    // full.
    class Layout
    {
    public:
        Layout(const PanelPrintSettings &s, QWidget *panel, PreparedReport &out)
            : s_(s)
            , panel_(panel)
            , out_(out)
            , size_(pageUnits(s))
            , margin_(unitsFromMm(s.marginMm))
            , font_(gridFont(s))
        { }

        void run()
        {
            std::vector<QWidget *> controls;
            std::vector<QTableView *> grids;
            collect(panel_, controls, grids);
            // Only the first table found, in child order, is printed.
            QTableView *grid = grids.empty() ? nullptr : grids.front();

            const qreal width = size_.width() - 2 * margin_;
            const qreal height = size_.height() - 2 * margin_ - s_.pageHeaderHeight
                - s_.pageFooterHeight - s_.columnFooterHeight;
            const QSizeF panelSize = panel_->size();
            // Shrinks but never enlarges: a panel 1000 wide on a body 700 wide gets 0.7, one 500
            // wide keeps 1. The same factor applies to heights, so proportions hold.
            scale_ = panelSize.width() > width ? width / panelSize.width() : 1.0;
            const qreal panelWidth = panelSize.width() * scale_;
            left_ = margin_ + (s_.centreHorizontally ? (width - panelWidth) / 2 : 0);
            top_ = margin_ + s_.pageHeaderHeight;
            // Not done with a grid, because top_ is also where its continuation pages begin and
            // they should use the full body. The lower limit of 0 keeps a panel taller than the
            // body from moving up into the header space.
            if (!grid && s_.centreVertically)
                top_ += std::max<qreal>(0, (height - panelSize.height() * scale_) / 2);
            bottom_ = top_ + height;

            newPage();
            for (QWidget *c : controls) {
                const QRectF r = place(c);
                TextItem t;
                t.name = c->objectName();
                t.rect = r;
                // Has a value here, since collect takes in a control only when controlText gives
                // one.
                t.text = *controlText(c);
                t.font = font_;
                // The other controls keep TextItem's default, left and vertically centred.
                if (const auto *edit = qobject_cast<const QLineEdit *>(c))
                    t.flags = int(edit->alignment());
                page_.texts.push_back(t);
                if (qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c))
                    page_.frames.push_back({ r, 0.5, Qt::gray, {} });
            }
            if (grid)
                printGrid(*grid, width);
            // Covers both cases: the only page of a panel without a grid, and the last page of one
            // with it, which printGrid leaves in page_.
            out_.addPage(std::move(page_));
        }

    private:
        QRectF place(const QWidget *c) const
        {
            // mapTo adds up the offsets of the parents in between, so a control nested in a group
            // box still lands where it stands on the panel.
            const QPoint at = c->mapTo(panel_, QPoint(0, 0));
            return QRectF(left_ + at.x() * scale_, top_ + at.y() * scale_, c->width() * scale_,
                c->height() * scale_);
        }

        void newPage()
        {
            // The old page may have been moved into the store, so a fresh one is assigned before
            // anything is added.
            page_ = Page();
            page_.size = size_;
        }

        void cell(
            const QRectF &r, const QString &text, int align, const QString &name, bool bold = false)
        {
            TextItem t;
            t.name = name;
            // The text is inset by 2 on each side while the border keeps the full cell.
            // wrappedHeight takes the same 4 off the column width, so the two must change
            // together.
            t.rect = r.adjusted(2, 0, -2, 0);
            t.text = text;
            t.font = font_;
            t.font.setBold(bold);
            t.flags = align | (s_.wordWrap ? int(Qt::TextWordWrap) : 0);
            page_.texts.push_back(t);
            if (s_.gridLines)
                page_.frames.push_back({ r, 0.5, Qt::black, {} });
        }

        void printGrid(const QTableView &grid, qreal width)
        {
            const QAbstractItemModel *model = grid.model();
            struct Column
            {
                int index;
                qreal width;
                QString title;
            };
            std::vector<Column> columns;
            const QFontMetricsF metrics(font_);
            // Wide enough for the heading or a four-digit row number, whichever is wider, with 8
            // to spare for the inset.
            const qreal numberWidth = std::max(metrics.horizontalAdvance(s_.rowNumberTitle),
                                          metrics.horizontalAdvance(QStringLiteral("9999")))
                + 8;
            qreal total = numberWidth;
            for (int c = 0; c < model->columnCount(); ++c) {
                if (grid.isColumnHidden(c))
                    continue;
                const qreal w = grid.columnWidth(c) * scale_;
                columns.push_back(
                    { c, w, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() });
                total += w;
            }
            // Stretched: the columns share the width of the page as they share the grid's.
            const qreal factor = s_.stretch && total > 0 ? width / total : 1.0;
            // A stretched grid fills the body from margin to margin, so it ignores the panel's own
            // left edge. With columns totalling 350 on a body of 700 the factor is 2; a total
            // above the body's width gives a factor below 1.
            const qreal gridLeft = s_.stretch ? margin_ : left_;
            const qreal rowHeight = std::max<qreal>(metrics.height() + 6, 18);
            const auto wrappedHeight = [&](int row) {
                qreal h = rowHeight;
                if (!s_.wordWrap)
                    return h;
                for (const Column &c : columns) {
                    const QString text
                        = model->data(model->index(row, c.index), Qt::DisplayRole).toString();
                    // Measured at the printed width, after stretching, with a height limit large
                    // enough that only the width decides the line breaks.
                    const QRectF need = metrics.boundingRect(
                        QRectF(0, 0, c.width * factor - 4, 10000), Qt::TextWordWrap, text);
                    h = std::max(h, need.height() + 6);
                }
                return h;
            };

            // The first page starts the grid where it stands on the panel; later pages start at
            // top_. Both lambdas below draw at y and move it down by what they drew.
            qreal y = std::max(top_, place(&grid).top());
            const auto titles = [&] {
                qreal x = gridLeft;
                cell(QRectF(x, y, numberWidth * factor, rowHeight), s_.rowNumberTitle,
                    Qt::AlignCenter, QStringLiteral("No"), true);
                x += numberWidth * factor;
                for (const Column &c : columns) {
                    cell(QRectF(x, y, c.width * factor, rowHeight), c.title, Qt::AlignCenter,
                        QStringLiteral("title"), true);
                    x += c.width * factor;
                }
                y += rowHeight;
            };
            // A number of 0 and a model row of -1 draw a blank row. All cells take the same h, so
            // the borders of a row with wrapped text line up.
            const auto row = [&](int number, int modelRow, qreal h) {
                qreal x = gridLeft;
                cell(QRectF(x, y, numberWidth * factor, h),
                    number > 0 ? QString::number(number) : QString(),
                    Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("row"));
                x += numberWidth * factor;
                for (const Column &c : columns) {
                    QString text;
                    int align = Qt::AlignLeft | Qt::AlignVCenter;
                    if (modelRow >= 0) {
                        const QModelIndex index = model->index(modelRow, c.index);
                        text = model->data(index, Qt::DisplayRole).toString();
                        const QVariant a = model->data(index, Qt::TextAlignmentRole);
                        if (a.isValid())
                            align = a.toInt();
                    }
                    cell(QRectF(x, y, c.width * factor, h), text, align, QStringLiteral("cell"));
                    x += c.width * factor;
                }
                y += h;
            };

            titles();
            const int rows = model->rowCount();
            for (int r = 0; r < rows; ++r) {
                const qreal h = wrappedHeight(r);
                // After the titles of a continuation page y is exactly top_ + rowHeight, so a row
                // too tall for any page prints there instead of leaving a page with titles alone.
                // With top_ 50 and rows of 18, that is y = 68.
                if (y + h > bottom_ && y > top_ + rowHeight) {
                    // The order matters: the full page goes out, a new one takes its place, and
                    // only then can the titles be written to it.
                    out_.addPage(std::move(page_));
                    newPage();
                    y = top_;
                    titles();
                }
                row(r + 1, r, h);
            }
            if (s_.appendBlankRows) {
                // With y at 950, bottom_ at 1000 and rows of 18, blank rows go at 950 and 968; a
                // third would end at 1004, so the loop stops.
                while (y + rowHeight <= bottom_)
                    row(0, -1, rowHeight);
            }
        }

        const PanelPrintSettings &s_;
        QWidget *panel_;
        PreparedReport &out_;
        QSizeF size_;
        qreal margin_;
        QFont font_;
        qreal scale_ = 1;
        qreal left_ = 0;
        qreal top_ = 0;
        qreal bottom_ = 0;
        Page page_;
    };

} // namespace

PanelPrinter::PanelPrinter(QWidget *panel, PanelPrintSettings settings)
    : panel_(panel)
    , settings_(std::move(settings))
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    resetPage();
}

PanelPrinter::~PanelPrinter() = default;

void PanelPrinter::resetPage()
{
    // "默认打印机" is no printer's name: the system's default printer stays chosen.
    printer_->setPageSize(QPageSize(settings_.paper));
    printer_->setPageOrientation(settings_.orientation);
    // Puts the painter's origin at the paper's corner, where paintPage expects it; the margins are
    // already in the item positions.
    printer_->setFullPage(true);
}

std::shared_ptr<PreparedReport> PanelPrinter::prepare() const
{
    auto pages = std::make_shared<PreparedReport>();
    pages->title = panel_ ? panel_->window()->windowTitle() : QString();
    pages->layout = QPageLayout(QPageSize(settings_.paper), settings_.orientation, QMarginsF());
    // Without a panel the store stays empty, which print() takes as nothing to do.
    if (!panel_)
        return pages;
    Layout(settings_, panel_, *pages).run();
    return pages;
}

std::vector<int> PanelPrinter::print(QWidget *parent)
{
    const std::shared_ptr<PreparedReport> pages = prepare();
    if (pages->pageCount() == 0)
        return {};
    QPrintDialog dialog(printer_.get(), parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange
        | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile);
    // The page count limits the range the user can choose, so the layout has to come before the
    // dialog.
    dialog.setMinMax(1, pages->pageCount());
    if (!runPrintDialog(dialog))
        return {};
    std::vector<int> sent = printReport(*printer_, *pages);
    if (sent.empty()) {
        // Reached only after the dialog was accepted; cancelling returns the same empty list
        // without a message. The text names the output file if there is one, otherwise the
        // printer.
        showError(parent,
            QStringLiteral("无法打印到 %1")
                .arg(printer_->outputFileName().isEmpty() ? printer_->printerName()
                                                          : printer_->outputFileName()));
    }
    return sent;
}

PreviewWindow *PanelPrinter::preview()
{
    // Qualified because the member of the same name would hide the free function.
    return report::preview(prepare());
}

bool PanelPrinter::setup(QWidget *parent)
{
    // Works on printer_ itself, so accepted choices are still there for the next print().
    QPageSetupDialog dialog(printer_.get(), parent);
    dialog.setObjectName(QStringLiteral("dlgPageSetup"));
    return ui::exec(dialog) == QDialog::Accepted;
}

} // namespace report
