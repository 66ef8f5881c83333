#include "report/Format.h"

#include "base/Money.h"
#include "base/NumberFormat.h"
#include "ui/Language.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTime>

#include <array>
#include <limits>
#include <optional>

namespace report {

namespace {

    // Numbers go through the program's one number formatter, so a report shows
    // an amount exactly as the screens do.
    // A report formats thousands of cells with its few formats: each is read once.
    const base::NumberFormat &numberFormat(const QString &format)
    {
        constexpr qsizetype kMostFormats = 64;
        thread_local QHash<QString, base::NumberFormat> formats;
        auto it = formats.constFind(format);
        if (it == formats.cend()) {
            if (formats.size() >= kMostFormats)
                formats.clear();
            it = formats.insert(format, base::NumberFormat(format));
        }
        return *it;
    }

    QString formatNumber(const QString &format, const QVariant &value)
    {
        const base::NumberFormat &number = numberFormat(format);
        if (value.metaType() == QMetaType::fromType<Money>())
            return number.format(value.value<Money>());
        if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
            return number.format(static_cast<long double>(value.toDouble()));
        return number.format(static_cast<long double>(value.toLongLong()));
    }

    // The date letters of the program's formats (y, m, d, h, n for minutes, s) into Qt's.
    QString convertDateFormat(const QString &format)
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

    // Converted once per format: a report prints a date column row after row.
    QString qtDateFormat(const QString &format)
    {
        constexpr qsizetype kMostFormats = 64;
        thread_local QHash<QString, QString> formats;
        auto it = formats.constFind(format);
        if (it == formats.cend()) {
            if (formats.size() >= kMostFormats)
                formats.clear();
            it = formats.insert(format, convertDateFormat(format));
        }
        return *it;
    }

} // namespace

namespace {

    QString dateText(const QDate &date, const QString &format)
    {
        return ui::programLocale().toString(
            date, format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : qtDateFormat(format));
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
        return formatNumber(format, value);
    case QMetaType::QDate:
        return dateText(value.toDate(), format);
    case QMetaType::QDateTime:
        return ui::programLocale().toString(value.toDateTime(),
            format.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : qtDateFormat(format));
    case QMetaType::QTime:
        return ui::programLocale().toString(
            value.toTime(), format.isEmpty() ? QStringLiteral("HH:mm:ss") : qtDateFormat(format));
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

// ---------------------------------------------------------------------------

struct DisplayFormat::Kept
{
    // The last few amounts: a column of amounts repeats mostly its zeros and its last value.
    static constexpr std::size_t kAmounts = 4;
    std::array<qint64, kAmounts> amounts {};
    std::array<QString, kAmounts> amountTexts;
    std::size_t amountCount = 0;
    std::size_t nextAmount = 0;
    std::optional<base::NumberFormat> number; // read on the first amount of a format
    // Every date, up to a bound: a ledger prints the few dates of a period over and over, and a
    // date made by the locale costs the parse of its format. A date's text in a format is the
    // same every time (the program's locale does not change), so the texts are shared by every
    // display of the format on the thread: a report prepared again finds the dates it printed.
    using DateTexts = QHash<qint64, QString>;
    static constexpr qsizetype kDates = 4096;
    std::shared_ptr<DateTexts> dates;
};

namespace {

    // The date texts of each format, up to a bound of formats.
    std::shared_ptr<QHash<qint64, QString>> sharedDateTexts(const QString &format)
    {
        constexpr qsizetype kMostFormats = 64;
        thread_local QHash<QString, std::shared_ptr<QHash<qint64, QString>>> byFormat;
        auto it = byFormat.find(format);
        if (it == byFormat.end()) {
            if (byFormat.size() >= kMostFormats)
                byFormat.clear();
            it = byFormat.insert(format, std::make_shared<QHash<qint64, QString>>());
        }
        return *it;
    }

} // namespace

DisplayFormat::DisplayFormat(const QString &format)
    : format_(format)
    , kept_(std::make_unique<Kept>())
{ }

DisplayFormat::~DisplayFormat() = default;

QString DisplayFormat::text(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QString>())
        return *static_cast<const QString *>(value.constData());
    if (type == QMetaType::fromType<Money>())
        return amountText(static_cast<const Money *>(value.constData())->raw());
    if (type.id() == QMetaType::QDate)
        return dateText(*static_cast<const QDate *>(value.constData()));
    return displayText(value, format_);
}

QString DisplayFormat::amountText(qint64 raw)
{
    Kept &k = *kept_;
    for (std::size_t i = 0; i < k.amountCount; ++i) {
        if (k.amounts[i] == raw)
            return k.amountTexts[i];
    }
    const Money amount = Money::fromRaw(raw);
    if (!format_.isEmpty() && !k.number)
        k.number = numberFormat(format_);
    QString text = k.number ? k.number->format(amount) : amount.toString(2);
    k.amounts[k.nextAmount] = raw;
    k.amountTexts[k.nextAmount] = text;
    k.nextAmount = (k.nextAmount + 1) % Kept::kAmounts;
    k.amountCount = std::min(k.amountCount + 1, Kept::kAmounts);
    return text;
}

QString DisplayFormat::dateText(QDate date)
{
    const qint64 day = date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
    if (!kept_->dates)
        kept_->dates = sharedDateTexts(format_);
    Kept::DateTexts &dates = *kept_->dates;
    const auto it = dates.constFind(day);
    if (it != dates.cend())
        return *it;
    if (dates.size() >= Kept::kDates)
        dates.clear();
    return *dates.insert(day, report::dateText(date, format_));
}

} // namespace report
