#include "base/Money.h"

#include <algorithm>
#include <cmath>

namespace {

// Half away from zero, after snapping to seven decimals of the unit so that
// a double such as 0.285 (0.28499999999999997...) counts as the half.
std::int64_t roundHalfAway(long double v)
{
    const long double snapped = std::round(v * 1000.0L) / 1000.0L;
    return static_cast<std::int64_t>(std::round(snapped));
}

} // namespace

Money Money::fromDouble(long double value)
{
    return Money(roundHalfAway(value * 10000.0L));
}

std::optional<Money> Money::parse(const QString &input)
{
    QString text = input.trimmed();
    bool negative = false;
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    if (text.startsWith(u'-')) {
        negative = !negative;
        text = text.mid(1).trimmed();
    } else if (text.startsWith(u'+')) {
        text = text.mid(1).trimmed();
    }
    text.remove(u',');
    if (text.isEmpty())
        return std::nullopt;
    std::int64_t whole = 0;
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    int roundDigit = -1;
    for (const QChar c : text) {
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenPoint) {
            if (whole > (INT64_MAX / 10000 - 9) / 10)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (roundDigit < 0) {
            roundDigit = d;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    std::int64_t raw = whole * 10000 + frac;
    if (roundDigit >= 5)
        ++raw;
    return Money(negative ? -raw : raw);
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t scale = 1;
    for (int i = decimals; i < 4; ++i)
        scale *= 10;
    std::int64_t a = v_ < 0 ? -v_ : v_;
    a = (a + scale / 2) / scale;
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    QString s = QString::number(a / unit);
    if (decimals > 0)
        s += u'.' + QString::number(a % unit).rightJustified(decimals, u'0');
    if (v_ < 0 && a != 0)
        s.prepend(u'-');
    return s;
}

Money Money::roundedToCents() const
{
    const std::int64_t a = v_ < 0 ? -v_ : v_;
    const std::int64_t r = (a + 50) / 100 * 100;
    return Money(v_ < 0 ? -r : r);
}

Money Money::operator*(long double factor) const
{
    return Money(roundHalfAway(static_cast<long double>(v_) * factor));
}

Money Money::operator/(long double divisor) const
{
    return Money(roundHalfAway(static_cast<long double>(v_) / divisor));
}
