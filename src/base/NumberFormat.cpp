#include "base/NumberFormat.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace base {

namespace {

    struct Token
    {
        enum Kind { Digit, Exponent, Literal } kind = Literal;
        QString text; // literal text, or the 'E'/'e' of an exponent
        char16_t sign = u'+'; // exponent: '+' always writes a sign, '-' only a minus
        int exponentDigits = 0;
    };

    struct Section
    {
        std::vector<Token> tokens;
        bool empty = true;
        int digitCount = 0; // '0' and '#' placeholders
        int decimalIndex = 0; // placeholders before the decimal point
        int requiredInt = 0; // integer digits always written (from the first '0')
        int requiredDec = 0; // decimals always written (up to the last '0')
        bool grouping = false;
        bool scientific = false;
        // Fixed notation whose digit placeholders stand together, with literal text at most
        // before and after them ("#,##0.00", "'¥'#,##0.00", "0.00 元"): an amount in such a
        // section is written straight from its integer digits.
        bool plain = false;
        QString prefix;
        QString suffix;
    };

    // A value as decimal digits: 0.d1d2d3... x 10^exponent, without leading or
    // trailing zeros; no digits means zero.
    struct Decimal
    {
        bool negative = false;
        bool nan = false;
        bool infinite = false;
        std::string digits;
        int exponent = 0;

        bool isZero() const { return digits.empty() && !nan && !infinite; }

        void trim()
        {
            while (!digits.empty() && digits.back() == '0')
                digits.pop_back();
            if (digits.empty())
                exponent = 0;
        }

        // Keeps `count` significant digits, rounding half away from zero.
        void roundTo(int count)
        {
            if (count >= int(digits.size()))
                return;
            if (count < 0) {
                digits.clear();
                exponent = 0;
                return;
            }
            const bool up = digits[count] >= '5';
            digits.resize(count);
            if (up) {
                int i = count - 1;
                while (i >= 0 && digits[i] == '9')
                    digits[i--] = '0';
                if (i < 0) {
                    digits.insert(digits.begin(), '1');
                    ++exponent;
                } else {
                    ++digits[i];
                }
            }
            trim();
        }

        char digitAt(int i) const { return i >= 0 && i < int(digits.size()) ? digits[i] : '0'; }
    };

    // Floating-point values are seen through 18 significant digits first, the
    // precision of the 80-bit type, so binary noise far below the shown
    // decimals does not decide a rounding.
    constexpr int floatingDigits = 18;

    Decimal fromLongDouble(long double v)
    {
        Decimal d;
        if (std::isnan(v)) {
            d.nan = true;
            return d;
        }
        d.negative = std::signbit(v) && v != 0;
        if (std::isinf(v)) {
            d.infinite = true;
            return d;
        }
        if (v == 0)
            return d;
        // A whole number of at most 18 digits (quantities, counts) has exactly the digits the
        // printing below gives, without its cost, which a report pays for every such cell.
        const long double magnitude = std::fabs(v);
        if (magnitude < 1e18L && magnitude == std::floor(magnitude)) {
            d.digits = std::to_string(static_cast<std::uint64_t>(magnitude));
            d.exponent = int(d.digits.size());
            d.trim();
            return d;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*Le", floatingDigits - 1, std::fabs(v));
        const char *p = buf;
        for (; *p != 'e'; ++p) {
            if (*p != '.')
                d.digits += *p;
        }
        d.exponent = std::atoi(p + 1) + 1;
        d.trim();
        return d;
    }

    Decimal fromMoney(Money m)
    {
        Decimal d;
        d.negative = m.isNegative();
        const std::int64_t raw = m.raw();
        const std::uint64_t mag
            = raw < 0 ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
        if (mag == 0)
            return d;
        d.digits = std::to_string(mag);
        d.exponent = int(d.digits.size()) - 4;
        d.trim();
        return d;
    }

    Section finishSection(Section s, int decimalIndex, int firstZero, int lastZeroEnd)
    {
        s.decimalIndex = decimalIndex < 0 ? s.digitCount : decimalIndex;
        s.requiredInt = firstZero < 0 ? 0 : std::max(0, s.decimalIndex - firstZero);
        s.requiredDec = std::max(0, lastZeroEnd - s.decimalIndex);
        // Literal, digits, literal: any other order keeps the general route.
        int part = 0; // 0 before the digits, 1 in them, 2 after them
        bool plain = !s.scientific && s.digitCount > 0;
        for (const Token &t : s.tokens) {
            if (!plain)
                break;
            if (t.kind == Token::Digit) {
                if (part == 2)
                    plain = false;
                part = 1;
            } else if (part == 0) {
                s.prefix += t.text;
            } else {
                part = 2;
                s.suffix += t.text;
            }
        }
        s.plain = plain;
        if (!plain) {
            s.prefix.clear();
            s.suffix.clear();
        }
        return s;
    }

    std::vector<Section> parsePattern(const QString &pattern)
    {
        std::vector<Section> sections;
        Section s;
        int decimalIndex = -1;
        int firstZero = -1;
        int lastZeroEnd = 0;
        auto literal = [&s](QStringView text) {
            if (!s.tokens.empty() && s.tokens.back().kind == Token::Literal)
                s.tokens.back().text += text;
            else
                s.tokens.push_back({ Token::Literal, text.toString() });
        };
        const qsizetype n = pattern.size();
        qsizetype i = 0;
        while (i <= n) {
            if (i == n || pattern.at(i) == u';') {
                sections.push_back(
                    finishSection(std::move(s), decimalIndex, firstZero, lastZeroEnd));
                s = Section();
                decimalIndex = firstZero = -1;
                lastZeroEnd = 0;
                ++i;
                continue;
            }
            const QChar c = pattern.at(i);
            s.empty = false;
            switch (c.unicode()) {
            case u'0':
            case u'#':
                if (c == u'0') {
                    if (firstZero < 0)
                        firstZero = s.digitCount;
                    lastZeroEnd = s.digitCount + 1;
                }
                ++s.digitCount;
                s.tokens.push_back({ Token::Digit, QString() });
                break;
            case u'.':
                if (decimalIndex < 0)
                    decimalIndex = s.digitCount;
                break;
            case u',':
                s.grouping = true;
                break;
            case u'"':
            case u'\'': {
                qsizetype close = pattern.indexOf(c, i + 1);
                if (close < 0)
                    close = n;
                literal(QStringView(pattern).mid(i + 1, close - i - 1));
                i = std::min(close + 1, n); // an open quote runs to the end of the format
                continue;
            }
            case u'E':
            case u'e':
                if (i + 1 < n && (pattern.at(i + 1) == u'+' || pattern.at(i + 1) == u'-')) {
                    Token t { Token::Exponent, QString(c), pattern.at(i + 1).unicode() };
                    i += 2;
                    while (i < n && pattern.at(i) == u'0') {
                        ++t.exponentDigits;
                        ++i;
                    }
                    s.scientific = true;
                    s.tokens.push_back(std::move(t));
                    continue;
                }
                literal(QStringView(&c, 1));
                break;
            default:
                literal(QStringView(&c, 1));
                break;
            }
            ++i;
        }
        return sections;
    }

    // The shortest general form: up to 15 significant digits, fixed notation
    // unless the exponent is large or the value tiny.
    QString generalForm(Decimal d)
    {
        if (d.nan)
            return QStringLiteral("NAN");
        if (d.infinite)
            return d.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
        constexpr int precision = 15;
        d.roundTo(precision);
        if (d.isZero())
            return QStringLiteral("0");
        std::string out = d.negative ? "-" : "";
        const int e = d.exponent;
        if (e > precision || e < -3) {
            out += d.digits[0];
            if (d.digits.size() > 1)
                out += '.' + d.digits.substr(1);
            out += 'E' + std::to_string(e - 1);
        } else if (e <= 0) {
            out += "0." + std::string(-e, '0') + d.digits;
        } else {
            for (int i = 0; i < e; ++i)
                out += d.digitAt(i);
            if (int(d.digits.size()) > e)
                out += '.' + d.digits.substr(e);
        }
        return QString::fromLatin1(out);
    }

    // The formatted text, built in place: a report formats every amount of every row, and a
    // QString grown a character at a time costs a library call for each.
    class TextOut
    {
    public:
        TextOut &operator+=(QChar c)
        {
            buf_.append(c);
            return *this;
        }
        TextOut &operator+=(char16_t c) { return *this += QChar(c); }
        TextOut &operator+=(QLatin1Char c) { return *this += QChar(c); }
        TextOut &operator+=(const QString &text)
        {
            buf_.append(text.constData(), text.size());
            return *this;
        }
        QString text() const { return QString(buf_.constData(), buf_.size()); }

    private:
        QVarLengthArray<QChar, 64> buf_;
    };

    void applyScientific(const Section &s, const Decimal &d, TextOut &out)
    {
        const int intPH = s.decimalIndex;
        const int decPH = s.digitCount - intPH;
        const int shownExponent = d.isZero() ? 0 : d.exponent - intPH;
        const int nDec = std::min(decPH, std::max(s.requiredDec, int(d.digits.size()) - intPH));
        int ph = 0;
        for (const Token &t : s.tokens) {
            switch (t.kind) {
            case Token::Literal:
                out += t.text;
                break;
            case Token::Digit:
                if (ph < intPH) {
                    out += QLatin1Char(d.digitAt(ph));
                } else if (const int j = ph - intPH; j < nDec) {
                    if (j == 0)
                        out += u'.';
                    out += QLatin1Char(d.digitAt(intPH + j));
                }
                ++ph;
                break;
            case Token::Exponent:
                out += t.text;
                if (shownExponent < 0)
                    out += u'-';
                else if (t.sign == u'+')
                    out += u'+';
                out += QString::number(std::abs(shownExponent))
                           .rightJustified(std::min(t.exponentDigits, 4), u'0');
                break;
            }
        }
    }

    void applyFixed(const Section &s, const Decimal &d, TextOut &out)
    {
        const int intPH = s.decimalIndex;
        const int decPH = s.digitCount - intPH;
        const int e = d.exponent;
        const int nInt = std::max({ e, 0, s.requiredInt });
        const int nDec = std::min(decPH, std::max(s.requiredDec, int(d.digits.size()) - e));
        // Integer place p counts from the units (1) leftwards.
        auto putInt = [&](int p) {
            out += QLatin1Char(d.digitAt(e - p));
            if (s.grouping && p > 1 && (p - 1) % 3 == 0)
                out += u',';
        };
        int ph = 0;
        for (const Token &t : s.tokens) {
            if (t.kind != Token::Digit) {
                out += t.text;
                continue;
            }
            // Integer digits beyond the placeholders go where the first one is.
            if (ph == 0) {
                for (int p = nInt; p > intPH; --p)
                    putInt(p);
            }
            if (ph < intPH) {
                if (const int p = intPH - ph; p <= nInt)
                    putInt(p);
            } else if (const int j = ph - intPH; j < nDec) {
                if (j == 0)
                    out += u'.';
                out += QLatin1Char(d.digitAt(e + j));
            }
            ++ph;
        }
    }

} // namespace

struct NumberFormat::Parsed
{
    std::vector<Section> sections;

    // An amount in a plain fixed section, the same text as format() gives: rounded half away
    // from zero to the section's decimals, its integer digits grouped by thousands when the
    // section groups, the decimals written up to the last significant one (at least the
    // section's required ones). False when format() must decide (a section that is not plain,
    // an empty section falling back to the general form).
    bool formatPlainAmount(Money value, QString &text) const;

    // The section for an index; an absent or empty one falls back to the first.
    const Section &at(int index) const
    {
        if (index < int(sections.size()) && !sections[index].empty)
            return sections[index];
        return sections.front();
    }

    QString format(const Decimal &value, bool floating) const
    {
        if (value.nan || value.infinite)
            return generalForm(value);
        const int wanted = value.isZero() ? 2 : value.negative ? 1 : 0;
        const Section *s = &at(wanted);
        if (s->empty)
            return generalForm(value);
        Decimal d = value;
        if (s->scientific) {
            const int precision = std::max(1, s->digitCount);
            d.roundTo(floating ? std::min(precision, floatingDigits) : precision);
        } else {
            d.roundTo(d.exponent + s->digitCount - s->decimalIndex);
            if (d.exponent > floatingDigits)
                return generalForm(value);
        }
        if (d.isZero() && wanted != 2) {
            s = &at(2);
            if (s->empty)
                return generalForm(value);
        }
        TextOut out;
        if (d.negative && !d.isZero() && s == &sections.front())
            out += u'-';
        if (s->scientific)
            applyScientific(*s, d, out);
        else
            applyFixed(*s, d, out);
        return out.text();
    }
};

NumberFormat::NumberFormat(const QString &pattern)
    : pattern_(pattern)
    , parsed_(std::make_shared<Parsed>(Parsed { parsePattern(pattern) }))
{ }

QString NumberFormat::format(long double value) const
{
    return parsed_->format(fromLongDouble(value), true);
}

QString NumberFormat::format(Money value) const
{
    QString text;
    if (parsed_->formatPlainAmount(value, text))
        return text;
    return parsed_->format(fromMoney(value), false);
}

namespace {

    constexpr std::uint64_t powersOfTen[] = { 1, 10, 100, 1000, 10000 };

} // namespace

bool NumberFormat::Parsed::formatPlainAmount(Money value, QString &text) const
{
    const std::int64_t raw = value.raw();
    const bool negative = raw < 0;
    const std::uint64_t magnitude
        = negative ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
    const int wanted = magnitude == 0 ? 2 : negative ? 1 : 0;
    const Section *s = &at(wanted);
    if (s->empty || !s->plain)
        return false;
    // Ten-thousandths rounded to the section's decimals (at most four of them count).
    const int decimalPlaces = s->digitCount - s->decimalIndex;
    const int kept = std::min(decimalPlaces, 4);
    const std::uint64_t drop = powersOfTen[4 - kept];
    const std::uint64_t rounded = (magnitude + drop / 2) / drop;
    const std::uint64_t unit = powersOfTen[kept];
    const std::uint64_t whole = rounded / unit;
    std::uint64_t fraction = rounded % unit;
    if (rounded == 0 && wanted != 2) {
        s = &at(2);
        if (s->empty || !s->plain)
            return false;
    }
    // The fraction's significant decimals.
    int significant = kept;
    if (fraction == 0) {
        significant = 0;
    } else {
        while (fraction % 10 == 0) {
            fraction /= 10;
            --significant;
        }
    }
    char wholeDigits[24];
    int wholeCount = 0;
    for (std::uint64_t w = whole; w != 0; w /= 10)
        wholeDigits[wholeCount++] = char('0' + w % 10); // units first
    const int integerPlaces = std::max(wholeCount, s->requiredInt);
    const int intPH = s->decimalIndex;
    const int decimalsShown
        = std::min(s->digitCount - intPH, std::max(s->requiredDec, significant));

    char16_t buffer[96];
    char16_t *out = buffer;
    if (negative && rounded != 0 && s == &sections.front())
        *out++ = u'-';
    for (int p = integerPlaces; p >= 1; --p) {
        *out++ = p <= wholeCount ? char16_t(wholeDigits[p - 1]) : u'0';
        if (s->grouping && p > 1 && (p - 1) % 3 == 0)
            *out++ = u',';
    }
    if (decimalsShown > 0) {
        *out++ = u'.';
        // `fraction` now holds the significant decimals; the rest are zeros.
        char fractionDigits[4] = { '0', '0', '0', '0' };
        std::uint64_t f = fraction;
        for (int i = significant - 1; i >= 0; --i, f /= 10)
            fractionDigits[i] = char('0' + f % 10);
        for (int j = 0; j < decimalsShown; ++j)
            *out++ = j < 4 ? char16_t(fractionDigits[j]) : u'0';
    }
    const qsizetype digits = out - buffer;
    text.reserve(s->prefix.size() + digits + s->suffix.size() + 1);
    if (digits > 0 && buffer[0] == u'-') {
        text.append(QChar(u'-'));
        text.append(s->prefix);
        text.append(reinterpret_cast<const QChar *>(buffer + 1), digits - 1);
    } else {
        text.append(s->prefix);
        text.append(reinterpret_cast<const QChar *>(buffer), digits);
    }
    text.append(s->suffix);
    return true;
}

QString formatNumber(const QString &format, long double value)
{
    return NumberFormat(format).format(value);
}

QString formatNumber(const QString &format, Money value)
{
    return NumberFormat(format).format(value);
}

} // namespace base
