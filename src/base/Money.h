#pragma once
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

// A fixed-point amount with four decimal places: a count of ten-thousandths
// in an int64, so from -922,337,203,685,477.5808 to 922,337,203,685,477.5807.
// Arithmetic between amounts is exact; conversion from floating point and
// multiplication by a quantity or rate go through long double and the
// program's rounding rule (base::roundOff: snap to seven decimals, then
// halves away from zero) to the nearest ten-thousandth.
//
// Amounts never wrap: every operation whose result does not fit (+, -, *, /,
// unary minus, abs, fromInt, fromDouble) throws std::overflow_error and
// leaves its operands unchanged.
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t tenThousandths) { return Money(tenThousandths); }
    // Nearest ten-thousandth by the rounding rule, so a double such as 2.00005
    // (stored as 2.0000499999...) counts as the half and gives 2.0001.
    // Throws std::overflow_error when the value is not finite or out of range.
    static Money fromDouble(long double value);
    static constexpr Money fromInt(std::int64_t units)
    {
        std::int64_t raw = 0;
        if (__builtin_mul_overflow(units, std::int64_t(10000), &raw))
            overflow();
        return Money(raw);
    }
    // Reads "1234.5", "-0.25", "+3", "1,234.56", "(12.30)" (negative); blanks
    // around are ignored. More than four decimals round half away from zero.
    // Every amount Money holds is read, the largest and the smallest included.
    // Returns nothing for text that is not a number or does not fit.
    static std::optional<Money> parse(const QString &text);

    constexpr std::int64_t raw() const { return v_; }
    long double toLongDouble() const { return static_cast<long double>(v_) / 10000.0L; }
    double toDouble() const { return static_cast<double>(toLongDouble()); }
    constexpr bool isZero() const { return v_ == 0; }
    constexpr bool isNegative() const { return v_ < 0; }
    constexpr Money abs() const { return v_ < 0 ? -*this : *this; }

    // Plain text with exactly `decimals` places (0 to 4, rounded half away
    // from zero), a leading minus for negatives, no grouping: "1234.50".
    // Grouped and sectioned display goes through base::formatNumber.
    QString toString(int decimals = 2) const;

    // Rounded half away from zero to whole cents (what RoundOff(x * 100) / 100
    // gives for an amount with four decimals).
    Money roundedToCents() const;

    constexpr Money operator-() const { return Money() - *this; }
    constexpr Money operator+(Money o) const
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(v_, o.v_, &r))
            overflow();
        return Money(r);
    }
    constexpr Money operator-(Money o) const
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(v_, o.v_, &r))
            overflow();
        return Money(r);
    }
    constexpr Money &operator+=(Money o) { return *this = *this + o; }
    constexpr Money &operator-=(Money o) { return *this = *this - o; }
    // Amount times a quantity or rate, to the nearest ten-thousandth by the
    // rounding rule. Throws std::overflow_error when the result does not fit
    // (also for a division by zero).
    Money operator*(long double factor) const;
    Money operator/(long double divisor) const;
    constexpr auto operator<=>(const Money &) const = default;

private:
    [[noreturn]] static void overflow();
    constexpr explicit Money(std::int64_t v)
        : v_(v)
    { }
    std::int64_t v_ = 0;
};
