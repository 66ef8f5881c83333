#pragma once
#include <QList>
#include <QString>

class QWidget;

namespace ui {

// The numbered looks of the skins menu (numbers 0 to 95 can be chosen; only some have a stored
// look). Each is a Qt style sheet applied to the whole application.
QList<int> skinNumbers();
bool hasSkin(int number);
QString skinName(int number); // empty when there is no such skin
QString skinStyleSheet(int number); // empty when there is no such skin

// Applies skin `number`; a number with no stored skin leaves the look unchanged and returns
// false.
bool applySkin(int number);
// The last skin applied, -1 before the first.
int currentSkin();

// Colours an edit box like a button face (a read-only box that is not to be typed in), under
// every skin and without one. Every skin keeps Qt's states visible besides: disabled text
// greyed (menu entries, buttons, boxes), the arrows of tab-bar scroll buttons and the icons of
// the file dialog's tool buttons.
void showAsButtonFace(QWidget *box);

} // namespace ui
