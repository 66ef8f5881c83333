/*
 * Puts a byte-width validator on the line edit opened for a cell, asking the callback for that
 * cell's limit.
 */
#include "ui/ByteWidthDelegate.h"

#include "ui/DbEdit.h"

#include <QLineEdit>

namespace ui {

ByteWidthDelegate::ByteWidthDelegate(Width width, QObject *parent)
    : QStyledItemDelegate(parent)
    , width_(std::move(width))
{ }

QWidget *ByteWidthDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Other editors, such as the spin box Qt opens for an integer, get no limit.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        new ByteWidthValidator(width_(index), line);
    return editor;
}

} // namespace ui
