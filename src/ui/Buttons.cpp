#include "ui/Buttons.h"

#include <QHBoxLayout>

namespace ui {

QHBoxLayout *buttonRow(
    std::initializer_list<QWidget *> leading, std::initializer_list<QWidget *> trailing)
{
    auto *row = new QHBoxLayout;
    for (QWidget *button : leading)
        row->addWidget(button);
    row->addStretch();
    for (QWidget *button : trailing)
        row->addWidget(button);
    return row;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> trailing)
{
    return buttonRow({}, trailing);
}

} // namespace ui
