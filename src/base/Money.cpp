#include "base/Money.h"

#include "base/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Ten-thousandths given as a long double, rounded by the program's rule.
std::int64_t roundedRaw(long double tenThousandths)
{
    constexpr long double limit = 9223372036854775808.0L; // 2^63
    if (!std::isfinite(tenThousandths))
        throw std::overflow_error("Amount is not a finite number");
    const long double r = base::roundOff(tenThousandths);
    if (!(r < limit && r >= -limit))
        throw std::overflow_error("Amount out of range");
    return static_cast<std::int64_t>(r);
}

std::uint64_t magnitude(std::int64_t v)
{
    return v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
}

} // namespace

void Money::overflow()
{
    throw std::overflow_error("Amount out of range");
}

Money Money::fromDouble(long double value)
{
    return Money(roundedRaw(value * 10000.0L));
}

std::optional<Money> Money::parse(const QString &input)
{
    QString text = input.trimmed();
    bool negative = false;
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        if (negative) // "(-5)" is no amount anyone writes
            return std::nullopt;
        negative = text.startsWith(u'-');
        text = text.mid(1).trimmed();
    }
    text.remove(u',');
    if (text.isEmpty())
        return std::nullopt;
    // The magnitude is gathered unsigned, so the smallest amount, whose
    // magnitude is one above the largest, is read as well.
    const std::uint64_t limit = negative
        ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
        : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t raw = 0;
    int fracDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    int roundDigit = -1;
    // Appends one digit of ten-thousandths' scale; false when it does not fit.
    const auto push = [&](int d) {
        return !__builtin_mul_overflow(raw, std::uint64_t(10), &raw)
            && !__builtin_add_overflow(raw, std::uint64_t(d), &raw);
    };
    for (const QChar c : text) {
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenPoint) {
            // Four decimal places follow; overflow is judged once they are in.
            if (!push(d) || raw > std::numeric_limits<std::uint64_t>::max() / 10000)
                return std::nullopt;
        } else if (fracDigits < 4) {
            if (!push(d))
                return std::nullopt;
            ++fracDigits;
        } else if (roundDigit < 0) {
            roundDigit = d;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    for (; fracDigits < 4; ++fracDigits) {
        if (!push(0))
            return std::nullopt;
    }
    if (roundDigit >= 5 && __builtin_add_overflow(raw, std::uint64_t(1), &raw))
        return std::nullopt;
    if (raw > limit)
        return std::nullopt;
    return Money(negative ? std::int64_t(std::uint64_t(0) - raw) : std::int64_t(raw));
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::uint64_t scale = 1;
    for (int i = decimals; i < 4; ++i)
        scale *= 10;
    const std::uint64_t a = (magnitude(v_) + scale / 2) / scale;
    std::uint64_t unit = 1;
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
    // Exact on ten-thousandths: a half cent here is an exact half, which is
    // where the floating-point rule lands too.
    const std::int64_t a = v_ < 0 ? -v_ : v_;
    const std::int64_t r = (a + 50) / 100 * 100;
    return Money(v_ < 0 ? -r : r);
}

Money Money::operator*(long double factor) const
{
    return Money(roundedRaw(static_cast<long double>(v_) * factor));
}

Money Money::operator/(long double divisor) const
{
    return Money(roundedRaw(static_cast<long double>(v_) / divisor));
}
