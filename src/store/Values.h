#pragma once
#include "base/Money.h"
#include "store/Schema.h"

#include <QDate>
#include <QLatin1String>
#include <QVariant>

// Stored forms of the field types. Every column holds one of: null, a 64-bit
// integer, a double or UTF-8 text:
//   Text(n)   text cut to n GBK bytes (never splitting a character); empty is null
//   Memo      text; empty is null
//   SmallInt, Integer, AutoInc   integer
//   Boolean   integer 0 or 1
//   Float     real
//   Currency  integer count of ten-thousandths (1.2345 is 12345), read as Money
//   Date      text YYYY-MM-DD
// The "logical" form is what callers hand in and get back: QString, int,
// bool, double, Money, QDate, or a null QVariant.
namespace store {

// GLActual.ActualBudget (required Text(1)) marks a row's kind. The old store
// kept the first GBK byte of "决" for actual rows, which no one-byte text
// can hold as UTF-8; every writer stores these ASCII letters instead, and no
// reader tests the marker.
inline constexpr QLatin1String kActualMarker { "A" };
inline constexpr QLatin1String kBudgetMarker { "B" };

// `value` (logical form, or text to be read as the field's type) in the
// field's stored form. Throws store::Error(code::invalidValue) naming the
// field when the value cannot be read as its type, and for a Text or Memo
// value holding a NUL or half a surrogate pair.
QVariant toStorage(const FieldDef &field, const QVariant &value);

// The stored `value` of a field of `type` in logical form (null stays null).
QVariant fromStorage(FieldType type, const QVariant &value);

// A logical value bound into SQL without a field to say its type (filter
// values, query parameters): QDate as YYYY-MM-DD, bool as 0/1, Money as
// ten-thousandths, empty text as is.
QVariant storageOf(const QVariant &value);

// Date text as stored.
inline QString dateToStorage(const QDate &d)
{
    return d.toString(Qt::ISODate);
}
inline QDate dateFromStorage(const QString &s)
{
    return QDate::fromString(s, Qt::ISODate);
}

// The text of a stored value as Field::asString gives it: integers in
// decimal, Boolean "True"/"False", Currency without trailing zeros (12.5),
// Float in shortest form, Date YYYY-MM-DD; null is empty.
QString storageToString(FieldType type, const QVariant &stored);

} // namespace store
