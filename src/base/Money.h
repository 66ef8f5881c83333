#pragma once
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

// A fixed-point amount with four decimal places: a count of ten-thousandths
// in an int64. Arithmetic between amounts is exact; conversion from floating
// point and multiplication by a quantity or rate go through long double and
// the program's rounding rule (base::roundOff: snap to seven decimals, then
// halves away from zero) to the nearest ten-thousandth.
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t tenThousandths) { return Money(tenThousandths); }
    // Nearest ten-thousandth by the rounding rule, so a double such as 2.00005
    // (stored as 2.0000499999...) counts as the half and gives 2.0001.
    // Throws std::overflow_error when the value is not finite or out of range.
    static Money fromDouble(long double value);
    static constexpr Money fromInt(std::int64_t units) { return Money(units * 10000); }
    // Reads "1234.5", "-0.25", "+3", "1,234.56", "(12.30)" (negative); blanks
    // around are ignored. More than four decimals round half away from zero.
    // Returns nothing for text that is not a number or does not fit.
    static std::optional<Money> parse(const QString &text);

    constexpr std::int64_t raw() const { return v_; }
    long double toLongDouble() const { return static_cast<long double>(v_) / 10000.0L; }
    double toDouble() const { return static_cast<double>(toLongDouble()); }
    constexpr bool isZero() const { return v_ == 0; }
    constexpr bool isNegative() const { return v_ < 0; }
    constexpr Money abs() const { return Money(v_ < 0 ? -v_ : v_); }

    // Plain text with exactly `decimals` places (0 to 4, rounded half away
    // from zero), a leading minus for negatives, no grouping: "1234.50".
    // Grouped and sectioned display goes through base::formatNumber.
    QString toString(int decimals = 2) const;

    // Rounded half away from zero to whole cents (what RoundOff(x * 100) / 100
    // gives for an amount with four decimals).
    Money roundedToCents() const;

    constexpr Money operator-() const { return Money(-v_); }
    constexpr Money operator+(Money o) const { return Money(v_ + o.v_); }
    constexpr Money operator-(Money o) const { return Money(v_ - o.v_); }
    constexpr Money &operator+=(Money o)
    {
        v_ += o.v_;
        return *this;
    }
    constexpr Money &operator-=(Money o)
    {
        v_ -= o.v_;
        return *this;
    }
    // Amount times a quantity or rate, to the nearest ten-thousandth by the
    // rounding rule. Throws std::overflow_error when the result does not fit
    // (also for a division by zero).
    Money operator*(long double factor) const;
    Money operator/(long double divisor) const;
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t v)
        : v_(v)
    { }
    std::int64_t v_ = 0;
};
