/*
 * Builds the rows of buttons and the small "..." button that the forms share.
 */
#include "ui/Buttons.h"

#include "ui/Scaling.h"

#include <QHBoxLayout>

namespace ui {

QHBoxLayout *buttonRow(
    std::initializer_list<QWidget *> leading, std::initializer_list<QWidget *> trailing)
{
    auto *row = new QHBoxLayout;
    for (QWidget *button : leading)
        row->addWidget(button);
    // The stretch takes the spare width and pushes the two groups to opposite edges; with no
    // leading buttons it comes first and the rest sit at the right.
    row->addStretch();
    for (QWidget *button : trailing)
        row->addWidget(button);
    return row;
}

QPushButton *lookupButton(QWidget *parent, const QString &name, int width)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(name);
    button->setFixedWidth(scaled(width));
    // A click leaves the focus in the box beside the button, so it does not count as leaving that
    // box.
    button->setFocusPolicy(Qt::NoFocus);
    // Read by the skins' style sheets (set before the button is first polished).
    button->setProperty("lookupButton", true);
    return button;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> trailing)
{
    return buttonRow({}, trailing);
}

} // namespace ui
