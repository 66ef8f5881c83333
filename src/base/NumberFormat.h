#pragma once
#include "base/Money.h"

#include <QString>
#include <memory>

namespace base {

// A display format for numbers in the picture syntax the program's screens
// and reports use, for example "#,###,##0.00#;(#,###,##0.00#)":
// - up to three sections separated by ';': positive; negative; zero. With
//   two sections zero uses the first. An absent or empty negative or zero
//   section falls back to the first, which then shows a minus sign for a
//   negative value; a value shown by the negative section gets no minus sign
//   of its own. A value that rounds to zero is shown by the zero section.
// - '0' a digit that is always written, '#' a digit written only when it is
//   significant; '.' the decimal point; a ',' anywhere in the section
//   groups the integer digits by thousands.
// - 'E+' / 'E-' (or 'e') followed by '0's: scientific notation with at least
//   that many exponent digits ('+' also writes the plus sign).
// - "text" and 'text' are written as they stand; other characters too.
// - Digits beyond the format's decimals round half away from zero.
// - An empty format (or empty first section) gives the shortest general form
//   with 15 significant digits, e.g. "1234.5" or "1E20".
// Separators are ',' and '.' (the program's Chinese locale).
class NumberFormat
{
public:
    explicit NumberFormat(const QString &pattern);

    // A floating-point value is first taken to 18 significant digits and then
    // rounded to the format's decimals.
    QString format(long double value) const;
    // An amount is formatted from its exact decimal digits.
    QString format(Money value) const;

    const QString &pattern() const { return pattern_; }

private:
    struct Parsed;
    QString pattern_;
    std::shared_ptr<const Parsed> parsed_;
};

// One-off formatting; build a NumberFormat once for a long run of values.
QString formatNumber(const QString &format, long double value);
QString formatNumber(const QString &format, Money value);

} // namespace base
