/*
 * Chooses by field type alone: Currency gives AlignRight with AlignVCenter, while a null field or
 * a type not listed leaves numeric false and gives AlignLeft with AlignVCenter.
 */
#include "ui/FieldAlignment.h"

#include "store/Field.h"

namespace ui {

Qt::Alignment fieldAlignment(const store::Field *field)
{
    bool numeric = false;
    if (field) {
        switch (field->type()) {
        case store::FieldType::SmallInt:
        case store::FieldType::Integer:
        case store::FieldType::AutoInc:
        case store::FieldType::Float:
        case store::FieldType::Currency:
            numeric = true;
            break;
        default:
            break;
        }
    }
    return (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace ui
