#pragma once
#include <QString>
#include <QVariant>

namespace report {

// The text a field or expression prints. Numbers (Money, integers, doubles)
// go through base::formatNumber, e.g. "#,###,##0.00#;(#,###,##0.00#)"; an
// empty format prints Money with two decimals and other numbers in general
// form. Dates and times take formats such as "dd mmm yy" or
// "yyyy-mm-dd hh:nn" (n: minutes), month names in Chinese ("dd mmm yy" gives "17 12月 26")
// whatever the user's locale; Booleans "yes-text;no-text". A null
// value prints nothing.
QString displayText(const QVariant &value, const QString &format);

} // namespace report
