#pragma once
#include <QList>
#include <QString>

namespace ui {

// The numbered looks of the skins menu (numbers 0 to 95 can be chosen; only some have a stored
// look). Each is a Qt style sheet applied to the whole application.
QList<int> skinNumbers();
bool hasSkin(int number);
QString skinName(int number);       // empty when there is no such skin
QString skinStyleSheet(int number); // empty when there is no such skin

// Applies skin `number`; a number with no stored skin leaves the look unchanged and returns
// false.
bool applySkin(int number);
// The last skin applied, -1 before the first.
int currentSkin();

} // namespace ui
