/*
 * Turns on each Boolean field of kind Data in the given row; posting is left to the caller.
 */
#include "core/UserRights.h"

#include "store/Dataset.h"
#include "store/Field.h"

namespace core {

void grantEveryRight(store::Dataset &users)
{
    for (store::Field *field : users.fields()) {
        if (field->kind() == store::Field::Kind::Data && field->type() == store::FieldType::Boolean)
            field->setAsBool(true);
    }
}

} // namespace core
