#pragma once
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

// A fixed-point amount with four decimal places: a count of ten-thousandths
// in an int64. Arithmetic between amounts is exact; multiplication by a
// quantity or rate goes through long double and rounds half away from zero
// to the nearest ten-thousandth.
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t tenThousandths) { return Money(tenThousandths); }
    // Nearest ten-thousandth, halves away from zero, after snapping the binary
    // noise of the double (0.285 counts as 0.285, not 0.28499999...).
    static Money fromDouble(long double value);
    static Money fromInt(std::int64_t units) { return Money(units * 10000); }
    // Reads "1234.5", "-0.25", "1,234.56", "(12.30)" (negative); blanks around
    // are ignored. More than four decimals round half away from zero.
    // Returns nothing for text that is not a number.
    static std::optional<Money> parse(const QString &text);

    constexpr std::int64_t raw() const { return v_; }
    long double toLongDouble() const { return static_cast<long double>(v_) / 10000.0L; }
    double toDouble() const { return static_cast<double>(toLongDouble()); }
    bool isZero() const { return v_ == 0; }

    // Plain text with exactly `decimals` places (rounded half away from zero),
    // a leading minus for negatives, no grouping: "1234.50".
    QString toString(int decimals = 2) const;

    // Rounded half away from zero to whole cents.
    Money roundedToCents() const;

    constexpr Money operator-() const { return Money(-v_); }
    constexpr Money operator+(Money o) const { return Money(v_ + o.v_); }
    constexpr Money operator-(Money o) const { return Money(v_ - o.v_); }
    Money &operator+=(Money o) { v_ += o.v_; return *this; }
    Money &operator-=(Money o) { v_ -= o.v_; return *this; }
    Money operator*(long double factor) const;
    Money operator/(long double divisor) const;
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t v) : v_(v) {}
    std::int64_t v_ = 0;
};
