#pragma once
#include "store/Field.h"

#include <optional>

namespace store {

// A field read as a record key: nothing for null, so that key 0 stays a key.
inline std::optional<qint64> keyOf(const Field &field)
{
    if (field.isNull())
        return std::nullopt;
    return field.asLargeInt();
}

} // namespace store
