#pragma once
#include <QString>
#include <QVariant>

namespace report {

// The text a field or expression prints: numbers (Money, integers, doubles)
// through a display format such as "#,###,##0.00#;(#,###,##0.00#)" (sections
// for positive;negative;zero values, '0' a forced digit, '#' an optional one,
// ',' thousands, anything else literal), dates and times through formats such
// as "dd mmm yy" or "yyyy-mm-dd hh:nn", Booleans through "yes-text;no-text".
// A null value prints nothing; without a format a number prints plainly
// (Money with two decimals), a date as yyyy-MM-dd.
QString displayText(const QVariant &value, const QString &format);

} // namespace report
