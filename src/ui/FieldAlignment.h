#pragma once
#include <Qt>

namespace store {
class Field;
}

namespace ui {

// How grids and edit boxes align a field's text: numbers (SmallInt, Integer, AutoInc, Float,
// Currency) to the right, everything else, and no field, to the left; centred vertically.
Qt::Alignment fieldAlignment(const store::Field *field);

} // namespace ui
