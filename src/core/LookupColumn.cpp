/*
 * Lets a line grid show and accept a record's code where the field holds its key. bind() hooks the
 * field so that display goes from key to code through codeOf() and typed text from code to key
 * through setCode(). The ellipsis, a double click, Ctrl+Enter and entering the column lead to
 * pick(), which runs the form's picker. The flags picking_, queued_ and quiet_ keep one user
 * action from opening it twice.
 */
#include "core/LookupColumn.h"

#include "store/Table.h"
#include "ui/DbEdit.h"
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

namespace core {

namespace {

    // The code cell: the code typed as text, with the picker's ellipsis inside its right edge.
    class CodeCellDelegate final : public QStyledItemDelegate
    {
    public:
        CodeCellDelegate(QObject *parent, const LookupWords &words, std::function<void()> pick)
            : QStyledItemDelegate(parent)
            , words_(words)
            , pick_(std::move(pick))
        { }

        QWidget *createEditor(
            QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
        {
            auto *edit = new QLineEdit(parent);
            // With widthInBytes a width of 20 takes 20 ASCII characters or 10 Chinese ones, since
            // GBK stores those in two bytes; otherwise any 20 characters fit.
            if (words_.widthInBytes)
                new ui::ByteWidthValidator(words_.codeWidth, edit);
            else
                edit->setMaxLength(words_.codeWidth);
            QPixmap dots(16, 16);
            dots.fill(Qt::transparent);
            {
                // The inner block ends the painter before the pixmap is copied into the icon.
                QPainter p(&dots);
                p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("…"));
            }
            QAction *pick = edit->addAction(QIcon(dots), QLineEdit::TrailingPosition);
            pick->setObjectName(words_.pickAction);
            pick->setToolTip(words_.pickTip);
            // Emitting closeEditor without commitData drops the typed text before the picker
            // starts. The cast is needed because createEditor() is const and the signal is not.
            QObject::connect(pick, &QAction::triggered, this, [this, edit] {
                // The picker's choice replaces whatever was typed.
                emit const_cast<CodeCellDelegate *>(this)->closeEditor(edit, NoHint);
                pick_();
            });
            return edit;
        }

    private:
        // Refers to the column's own words_, so the delegate must not be used once the
        // LookupColumn is gone.
        const LookupWords &words_;
        std::function<void()> pick_;
    };

} // namespace

LookupColumn::LookupColumn(ui::DbGrid *grid, int column, store::Table *records, LookupWords words,
    std::function<void()> pick, std::function<bool()> mayPick)
    : QObject(grid)
    , grid_(grid)
    , column_(column)
    , records_(records)
    , words_(std::move(words))
    , pick_(std::move(pick))
    , mayPick_(std::move(mayPick))
{
    grid_->setItemDelegateForColumn(
        column_, new CodeCellDelegate(this, words_, [this] { this->pick(); }));
    grid_->viewport()->installEventFilter(this);
    // The grid needs its model before this point: setModel() installs another selection model, and
    // this connection would stay with the old one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &now, const QModelIndex &before) {
            if (now.column() != before.column() || now.row() != before.row())
                entered(now.column());
        });
}

QVariant LookupColumn::recordField(const QVariant &key, const QString &field) const
{
    if (key.isNull())
        return {};
    return records_->lookup(words_.keyField, { key }, field);
}

QString LookupColumn::codeOf(const QVariant &key) const
{
    return recordField(key, words_.codeField).toString();
}

void LookupColumn::bind(store::Field *field)
{
    field->hooks.getText = [this](const store::Field &f, bool) {
        return f.isNull() ? QString() : codeOf(f.value());
    };
    field->hooks.setText = [this](store::Field &f, const QString &text) { setCode(f, text); };
}

void LookupColumn::setCode(store::Field &field, const QString &text) const
{
    const QString code = text.trimmed();
    if (code.isEmpty()) {
        field.clear();
        return;
    }
    // The field is written only after the checks pass, so a refused code leaves the old key in
    // place.
    const QVariant key = records_->lookup(words_.codeField, { code }, words_.keyField);
    if (key.isNull())
        throw ui::UserError(words_.notFoundText, grid_);
    if (!words_.suspendedText.isEmpty() && !words_.suspendedField.isEmpty()
        && recordField(key, words_.suspendedField).toBool())
        throw ui::UserError(words_.suspendedText, grid_);
    field.setAsInteger(key.toLongLong());
}

void LookupColumn::pick()
{
    if (picking_)
        return;
    // The picker may run its own event loop, in which a second trigger can arrive; the flag makes
    // that one return at once and is reset on leaving.
    QScopedValueRollback picking(picking_, true);
    ui::guarded([this] {
        if (!mayPick_ || mayPick_())
            pick_();
    });
}

bool LookupColumn::userInGrid() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == grid_ || grid_->isAncestorOf(focus));
}

void LookupColumn::entered(int column)
{
    // Opened once the move into the column has finished, and only for the user's own move.
    if (!words_.pickOnEntering || column != column_ || picking_ || queued_ || quiet_
        || !userInGrid())
        return;
    queued_ = true;
    // Focus and column are tested again because both may have changed by the time the timer fires.
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        if (grid_->currentIndex().column() == column_ && userInGrid())
            pick();
    });
}

bool LookupColumn::handleKey(QWidget *target, QKeyEvent *event)
{
    const bool inGrid = target && (target == grid_ || grid_->isAncestorOf(target));
    // Enter on the numeric pad carries KeypadModifier; without masking it, Ctrl+Enter there would
    // fail the exact comparison below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!inGrid || !enter || mods != Qt::ControlModifier
        || grid_->currentIndex().column() != column_)
        return false;
    pick();
    return true;
}

bool LookupColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = grid_->indexAt(mouse->position().toPoint());
        if (index.isValid() && index.column() == column_) {
            {
                // Making the cell current runs entered(); quiet_ stops it from queueing a second
                // picker on top of the one opened next.
                QScopedValueRollback quiet(quiet_, true);
                grid_->setCurrentIndex(index);
            }
            pick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace core
