/*
 * Turns typed text into dates and dates into text under a replaceable locale and a "today" that
 * can be fixed. TextToDate first adopts the separator the text uses, then scans the numbers in the
 * order of the short format, and finally shifts certain years by a century by rebuilding the text
 * and reading it again. Reading and rebuilding must therefore agree on the order of the parts.
 * Text that does not form a real date ends in DateConversionError. MaskedDateText prepares
 * undivided digits for this reading.
 */
#include "core/DateText.h"

#include <optional>

namespace core {

namespace {

    enum class DateOrder { MDY, DMY, YMD };

    // Holds the process-wide locale; the initial one writes year-month-day with '-' and also
    // accepts '/' and '.' when reading.
    DateLocale &localeStore()
    {
        static DateLocale locale { QStringLiteral("yyyy-MM-dd"), u'-', QStringLiteral("/.") };
        return locale;
    }

    // A default-constructed QDate is invalid, which here means that no override is set.
    QDate &todayStore()
    {
        static QDate date;
        return date;
    }

    // The reading takes its order from the first date letter of the format.
    DateOrder readingOrder(const QString &format)
    {
        // Other characters are skipped, so "yyyy-MM-dd" gives YMD at its first letter, and a
        // format without date letters falls through to MDY.
        for (const QChar c : format) {
            switch (c.toUpper().unicode()) {
            case u'E':
            case u'Y':
                return DateOrder::YMD;
            case u'M':
                return DateOrder::MDY;
            case u'D':
                return DateOrder::DMY;
            default:
                break;
            }
        }
        return DateOrder::MDY;
    }

    // The century rule rebuilds its text in the order of the format's first
    // character, which for any sensible format is the same.
    DateOrder rebuildOrder(const QString &format)
    {
        const QChar first = format.isEmpty() ? QChar() : format.front().toUpper();
        if (first == u'D')
            return DateOrder::DMY;
        if (first == u'Y')
            return DateOrder::YMD;
        return DateOrder::MDY;
    }

    // Reads a text from left to right. It keeps a reference to the string, which must outlive the
    // scanner.
    class Scanner
    {
    public:
        explicit Scanner(const QString &text)
            : s_(text)
        { }

        void skipBlanks()
        {
            while (pos_ < s_.size() && s_.at(pos_) == u' ')
                ++pos_;
        }
        bool atEnd() const { return pos_ >= s_.size(); }

        // Up to four significant digits (leading zeros do not count); the
        // number of characters read is the written length of the number.
        bool number(int &value, int &length)
        {
            skipBlanks();
            qsizetype i = pos_;
            int n = 0;
            // Stopping once n reaches 1000 limits the value to four significant digits, so it
            // cannot overflow. "0024" gives value 24 with length 4, and the length later tells it
            // from a two-digit year.
            while (i < s_.size() && s_.at(i) >= u'0' && s_.at(i) <= u'9' && n < 1000) {
                n = n * 10 + (s_.at(i).unicode() - u'0');
                ++i;
            }
            if (i == pos_)
                return false;
            length = int(i - pos_);
            value = n;
            pos_ = i;
            return true;
        }

        // Moves past `c` only on a match; the blanks before it are consumed either way.
        bool character(QChar c)
        {
            skipBlanks();
            if (pos_ < s_.size() && s_.at(pos_) == c) {
                ++pos_;
                return true;
            }
            return false;
        }

    private:
        const QString &s_;
        qsizetype pos_ = 0;
    };

    // The plain reading of a date text, without the century rule.
    std::optional<QDate> scanDate(const QString &text, const DateLocale &locale, const QDate &today)
    {
        Scanner scan(text);
        const DateOrder order = readingOrder(locale.shortFormat);
        const QChar sep = locale.separator;
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
        if (!scan.number(n1, l1) || !scan.character(sep) || !scan.number(n2, l2))
            return std::nullopt;
        int y = 0, m = 0, d = 0;
        // A second separator commits the text to three numbers, so "3-15-" is refused while
        // "2024-3-15-" passes.
        if (scan.character(sep)) {
            if (!scan.number(n3, l3))
                return std::nullopt;
            int yearLength = l3;
            switch (order) {
            case DateOrder::MDY:
                y = n3, m = n1, d = n2;
                break;
            case DateOrder::DMY:
                y = n3, m = n2, d = n1;
                break;
            case DateOrder::YMD:
                y = n1, m = n2, d = n3, yearLength = l1;
                break;
            }
            // One or two written digits are placed in the hundred years that start 50 years before
            // today. With today in 2024 the base is 1974: 80 becomes 1980, while 30 becomes 1930,
            // lies below the base and moves to 2030. "0024" has four digits and stays year 24.
            if (yearLength <= 2) {
                const int centuryBase = today.year() - 50;
                y += centuryBase / 100 * 100;
                if (y < centuryBase)
                    y += 100;
            }
        } else {
            // Two numbers mean a day in today's year. Only DMY puts the day first; YMD without its
            // year is month then day, as in MDY.
            y = today.year();
            if (order == DateOrder::DMY)
                d = n1, m = n2;
            else
                m = n1, d = n2;
        }
        scan.character(sep); // a trailing separator is allowed
        scan.skipBlanks();
        // Leftover characters are refused, as are days the calendar lacks, such as 30 February.
        if (!scan.atEnd() || y < 1 || !QDate::isValid(y, m, d))
            return std::nullopt;
        return QDate(y, m, d);
    }

    QDate readDate(const QString &text, const DateLocale &locale, const QDate &today)
    {
        if (const auto date = scanDate(text, locale, today))
            return *date;
        // The error carries the text passed in here, which for a rebuilt date is not the text the
        // user typed.
        throw DateConversionError(text);
    }

    // The locale as `text` uses it: with the first separator character the text
    // holds, when that is one of the locale's other separators.
    DateLocale typedLocale(const QString &text, const DateLocale &locale)
    {
        // The first separator found decides for the whole text: "2024/1/5" is read with '/', while
        // "2024/1-5" fails at the '-'. The short format is kept, so the order of the parts does
        // not change.
        for (const QChar c : text) {
            if (c == locale.separator)
                break;
            if (locale.otherSeparators.contains(c)) {
                DateLocale typed = locale;
                typed.separator = c;
                return typed;
            }
        }
        return locale;
    }

    // Year, month and day joined in the locale's order with its separator.
    QString joinInOrder(
        const QString &ys, const QString &ms, const QString &ds, const DateLocale &locale)
    {
        const QString sep(locale.separator);
        switch (rebuildOrder(locale.shortFormat)) {
        case DateOrder::DMY:
            return ds + sep + ms + sep + ys;
        case DateOrder::YMD:
            return ys + sep + ms + sep + ds;
        case DateOrder::MDY:
            break;
        }
        return ms + sep + ds + sep + ys;
    }

    QString rebuild(int y, int m, int d, const DateLocale &locale)
    {
        return joinInOrder(QString::number(y), QString::number(m), QString::number(d), locale);
    }

} // namespace

const DateLocale &dateLocale()
{
    return localeStore();
}

void setDateLocale(const DateLocale &locale)
{
    localeStore() = locale;
}

QDate today()
{
    // An invalid stored date means the system clock is used, so setTodayOverride(QDate()) removes
    // the override.
    const QDate &fixed = todayStore();
    return fixed.isValid() ? fixed : QDate::currentDate();
}

void setTodayOverride(const QDate &date)
{
    todayStore() = date;
}

// The message is built twice: as a std::string for what() and as a QString for message_.
DateConversionError::DateConversionError(const QString &text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid date").arg(text).toStdString())
    , text_(text)
    , message_(QStringLiteral("'%1' is not a valid date").arg(text))
{ }

QDate TextToDate(const QString &text)
{
    return TextToDate(text, dateLocale(), today());
}

QDate TextToDate(const QString &text, const DateLocale &given, const QDate &today)
{
    const DateLocale locale = typedLocale(text, given);
    // The comparisons below need exactly this text, without blanks. The replacement is still read
    // in the locale's order, so "02/29/00" under a day-first format asks for month 29 and throws.
    const QString sep(locale.separator);
    // 29 February 2000 typed with a two-digit year, which the plain reading
    // would put in whatever century the window gives.
    if (text == QLatin1String("02") + sep + QLatin1String("29") + sep + QLatin1String("00"))
        return readDate(
            QLatin1String("02") + sep + QLatin1String("29") + sep + QLatin1String("2000"), locale,
            today);
    if (text == QLatin1String("29") + sep + QLatin1String("02") + sep + QLatin1String("00"))
        return readDate(
            QLatin1String("29") + sep + QLatin1String("02") + sep + QLatin1String("2000"), locale,
            today);

    const QDate date = readDate(text, locale, today);
    int y = date.year();
    // Years 1900 to 1949 move up a century, years above 2050 move down one, and the rest are
    // returned as read. With today in 2024, "73" is first read as 2073 and ends as 1973.
    if (y >= 1900 && y <= 1949)
        y += 100;
    else if (y <= 2050)
        return date;
    else
        y -= 100;
    // The shifted year always has four digits, so the two-digit window does not apply again.
    // Reading the text anew also checks the day against the new year.
    return readDate(rebuild(y, date.month(), date.day(), locale), locale, today);
}

QString MaskedDateText(const QString &text, const QString &mask)
{
    // Text that does not fit the mask comes back unchanged, so the caller can pass the result on
    // to TextToDate in either case.
    if (text.size() != mask.size())
        return text;
    QString y, m, d;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return text;
        // Mask letters are matched by case, and any other mask character, a separator included,
        // returns the text as it was. With "yyMMdd", "240115" splits into 24, 01 and 15 and
        // becomes "24-01-15" under the initial locale.
        switch (mask.at(i).unicode()) {
        case u'y':
            y += c;
            break;
        case u'M':
            m += c;
            break;
        case u'd':
            d += c;
            break;
        default:
            return text;
        }
    }
    if (y.isEmpty() || m.isEmpty() || d.isEmpty())
        return text;
    // The year keeps its written width: two digits go through the century window.
    return joinInOrder(y, m, d, dateLocale());
}

QString DateToText(const QDate &date)
{
    return DateToText(date, dateLocale());
}

QString DateToText(const QDate &date, const DateLocale &locale)
{
    // An invalid date gives an empty string.
    if (!date.isValid())
        return {};
    return date.toString(locale.shortFormat);
}

} // namespace core
