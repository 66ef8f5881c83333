#include "report/Format.h"

#include "base/Money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <cmath>
#include <cstdint>

namespace report {

namespace {

QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// One section of a number format, taken apart once per call; reports format
// a few thousand values, far from needing a cache.
struct NumberPattern
{
    QString prefix, suffix;
    bool grouping = false;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
};

QString unquote(const QString &text)
{
    QString out;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

NumberPattern parsePattern(const QString &section)
{
    NumberPattern p;
    int firstDigit = -1, lastDigit = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
        }
    }
    if (firstDigit < 0) {
        p.prefix = unquote(section);
        return p;
    }
    // Separators just outside the digits belong to the number (".00", "#,").
    while (firstDigit > 0
           && (section.at(firstDigit - 1) == u'.' || section.at(firstDigit - 1) == u','))
        --firstDigit;
    p.prefix = unquote(section.left(firstDigit));
    p.suffix = unquote(section.mid(lastDigit + 1));
    bool inFraction = false;
    for (int i = firstDigit; i <= lastDigit; ++i) {
        const QChar c = section.at(i);
        if (c == u'.') {
            inFraction = true;
        } else if (c == u',') {
            p.grouping = !inFraction || p.grouping;
        } else if (c == u'0') {
            if (inFraction) {
                ++p.maxFrac;
                p.minFrac = p.maxFrac;
            } else {
                ++p.minInt;
            }
        } else if (c == u'#' && inFraction) {
            ++p.maxFrac;
        }
    }
    return p;
}

std::int64_t pow10(int n)
{
    std::int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// The value in units of 10^-decimals, rounded half away from zero. Money is
// exact; doubles snap their binary noise first, as Money::fromDouble does.
std::int64_t scaled(const QVariant &value, int decimals)
{
    if (value.metaType() == QMetaType::fromType<Money>()) {
        const std::int64_t raw = value.value<Money>().raw();
        if (decimals >= 4)
            return raw * pow10(decimals - 4);
        const std::int64_t unit = pow10(4 - decimals);
        const std::int64_t half = unit / 2;
        return raw >= 0 ? (raw + half) / unit : -((-raw + half) / unit);
    }
    const long double v = static_cast<long double>(value.toDouble()) * pow10(decimals);
    return static_cast<std::int64_t>(std::round(std::round(v * 1000.0L) / 1000.0L));
}

QString applyPattern(std::int64_t magnitude, const NumberPattern &p)
{
    const std::int64_t unit = pow10(p.maxFrac);
    QString whole = QString::number(magnitude / unit);
    if (whole == u"0" && p.minInt == 0)
        whole.clear();
    while (whole.size() < p.minInt)
        whole.prepend(u'0');
    if (p.grouping) {
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    QString text = p.prefix + whole;
    if (p.maxFrac > 0) {
        QString fraction = QString::number(magnitude % unit).rightJustified(p.maxFrac, u'0');
        while (fraction.size() > p.minFrac && fraction.endsWith(u'0'))
            fraction.chop(1);
        if (!fraction.isEmpty())
            text += u'.' + fraction;
    }
    return text + p.suffix;
}

// Stands where base::formatNumber(format, value) goes once the shared
// number formatter is in; this is the only caller.
QString formatNumber(const QString &format, const QVariant &value)
{
    const QStringList sections = splitSections(format);
    const NumberPattern positive = parsePattern(sections.at(0));
    const std::int64_t signedValue = scaled(value, positive.maxFrac);
    if (signedValue == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return applyPattern(0, parsePattern(sections.at(2)));
    if (signedValue < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        const NumberPattern negative = parsePattern(sections.at(1));
        return applyPattern(-scaled(value, negative.maxFrac), negative);
    }
    const QString text = applyPattern(signedValue < 0 ? -signedValue : signedValue, positive);
    return signedValue < 0 ? u'-' + text : text;
}

// Delphi-style date letters (y, m, d, h, n for minutes, s) into Qt's.
QString qtDateFormat(const QString &format)
{
    QString out;
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        if (c == u'y') {
            out += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        } else if (c == u'm') {
            out += QString(qMin(run, 4), afterHour ? u'm' : u'M');
        } else if (c == u'd') {
            out += QString(qMin(run, 4), u'd');
        } else if (c == u'h') {
            out += QString(qMin(run, 2), u'H');
        } else if (c == u'n') {
            out += QString(qMin(run, 2), u'm');
        } else if (c == u's') {
            out += QString(qMin(run, 2), u's');
        } else if (c.isLetter()) {
            out += u'\'' + format.mid(i, run) + u'\'';
        } else {
            out += format.mid(i, run);
        }
        if (c != u' ' && c != u':')
            afterHour = c == u'h';
        i += run;
    }
    return out;
}

} // namespace

QString displayText(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<Money>()) {
        if (format.isEmpty())
            return value.value<Money>().toString(2);
        return formatNumber(format, value);
    }
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return format.isEmpty() ? value.toString() : formatNumber(format, value);
    case QMetaType::Double:
    case QMetaType::Float:
        return format.isEmpty() ? QString::number(value.toDouble(), 'g', 15)
                                : formatNumber(format, value);
    case QMetaType::QDate:
        return QLocale::c().toString(value.toDate(),
                                     format.isEmpty() ? QStringLiteral("yyyy-MM-dd")
                                                      : qtDateFormat(format));
    case QMetaType::QDateTime:
        return QLocale::c().toString(value.toDateTime(),
                                     format.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                      : qtDateFormat(format));
    case QMetaType::QTime:
        return QLocale::c().toString(value.toTime(),
                                     format.isEmpty() ? QStringLiteral("HH:mm:ss")
                                                      : qtDateFormat(format));
    case QMetaType::Bool: {
        const QStringList words = format.split(u';');
        if (words.size() == 2)
            return value.toBool() ? words.at(0) : words.at(1);
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    default:
        return value.toString();
    }
}

} // namespace report
