/*
 * Opens the item search for one column of a grid and makes sure that one action of the user opens
 * it once. The ellipsis, the double click, Ctrl+Enter and entering the column all end in pick(),
 * which asks mayPick_ and then runs the search. Three flags keep these ways apart: picking_ while
 * a search runs, queued_ while an opening waits for the event loop, and quiet_ while the current
 * cell is moved by code.
 */
#include "inventory/ItemColumn.h"

#include "ui/DbGrid.h"
#include "ui/Errors.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>

namespace inventory {

namespace {

    // The item cell: the number typed as text, with the search's ellipsis inside its right edge.
    class ItemCellDelegate final : public QStyledItemDelegate
    {
    public:
        ItemCellDelegate(QObject *parent, std::function<void()> pick)
            : QStyledItemDelegate(parent)
            , pick_(std::move(pick))
        { }

        QWidget *createEditor(
            QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
        {
            auto *edit = new QLineEdit(parent);
            edit->setMaxLength(20);
            QPixmap dots(16, 16);
            dots.fill(Qt::transparent);
            {
                // The painter must be gone before the pixmap is made into an icon, hence the inner
                // block.
                QPainter p(&dots);
                p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("…"));
            }
            QAction *pick = edit->addAction(QIcon(dots), QLineEdit::TrailingPosition);
            pick->setObjectName(QStringLiteral("actPickItem"));
            pick->setToolTip(QStringLiteral("选择商品"));
            // Closing without a commit comes first, so the typed text is not written to the cell
            // after the search has filled it.
            QObject::connect(pick, &QAction::triggered, this, [this, edit] {
                // The search's choice replaces whatever was typed.
                emit const_cast<ItemCellDelegate *>(this)->closeEditor(edit, NoHint);
                pick_();
            });
            return edit;
        }

    private:
        std::function<void()> pick_;
    };

} // namespace

ItemColumn::ItemColumn(
    ui::DbGrid *grid, int column, std::function<void()> pick, std::function<bool()> mayPick)
    : QObject(grid)
    , grid_(grid)
    , column_(column)
    , pick_(std::move(pick))
    , mayPick_(std::move(mayPick))
{
    // The grid owns this object, and this object owns the delegate. The signal below belongs to
    // the selection model the grid has now, so the grid's model must be set before.
    grid_->setItemDelegateForColumn(column_, new ItemCellDelegate(this, [this] { this->pick(); }));
    grid_->viewport()->installEventFilter(this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &now, const QModelIndex &before) {
            if (now.column() != before.column() || now.row() != before.row())
                entered(now.column());
        });
}

void ItemColumn::pick()
{
    // Focus and cell changes during the search could ask for it again; such calls end here.
    if (picking_)
        return;
    QScopedValueRollback picking(picking_, true);
    ui::guarded([this] {
        if (!mayPick_ || mayPick_())
            pick_();
    });
}

bool ItemColumn::userInGrid() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == grid_ || grid_->isAncestorOf(focus));
}

void ItemColumn::entered(int column)
{
    // Opened once the move into the column has finished, and only for the user's own move.
    if (column != column_ || picking_ || queued_ || quiet_ || !userInGrid())
        return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        // The user may have moved on or left the grid before the timer fires, so both conditions
        // are tested again.
        if (grid_->currentIndex().column() == column_ && userInGrid())
            pick();
    });
}

bool ItemColumn::handleKey(QWidget *target, QKeyEvent *event)
{
    const bool inGrid = target && (target == grid_ || grid_->isAncestorOf(target));
    // Enter on the number pad carries the keypad modifier; without removing it, Ctrl with that key
    // would not equal plain Ctrl.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!inGrid || !enter || mods != Qt::ControlModifier
        || grid_->currentIndex().column() != column_)
        return false;
    pick();
    return true;
}

bool ItemColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = grid_->indexAt(mouse->position().toPoint());
        if (index.isValid() && index.column() == column_) {
            {
                // Moving to the clicked cell would queue a second opening through entered(), so it
                // is done quietly and pick() is called directly. The old flag value returns at the
                // end of the block.
                QScopedValueRollback quiet(quiet_, true);
                grid_->setCurrentIndex(index);
            }
            pick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace inventory
