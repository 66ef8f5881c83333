/*
 * Converts field values between the logical form callers use and the form a column keeps.
 * toStorage() dispatches on the field's type, checks the value and refuses what does not fit with
 * an exception naming the field. fromStorage() and storageToString() read the stored form back
 * without checking it, so they rely on the column having been written through the first.
 * storageOf() serves values that come with no field. Amounts travel as integer ten-thousandths
 * throughout, dates as ISO text.
 */
#include "store/Values.h"

#include "base/Gbk.h"
#include "store/InvalidValue.h"

#include <stdexcept>

namespace store {

namespace {

    [[noreturn]] void invalid(const FieldDef &field, const QVariant &value)
    {
        throw InvalidValue(field.name, value.toString());
    }

    bool isMoney(const QVariant &v)
    {
        return v.metaType() == QMetaType::fromType<Money>();
    }

    bool isText(const QVariant &v)
    {
        const int id = v.metaType().id();
        return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
    }

    QVariant integerValue(const FieldDef &field, const QVariant &value)
    {
        if (isMoney(value)) {
            const Money m = value.value<Money>();
            // Money counts ten-thousandths, so a whole number is a multiple of 10000: raw 30000
            // becomes 3, while raw 12345 (1.2345) is refused rather than rounded.
            if (m.raw() % 10000 != 0)
                invalid(field, QVariant(m.toString(4)));
            return QVariant(qint64(m.raw() / 10000));
        }
        if (value.metaType().id() == QMetaType::Double
            || value.metaType().id() == QMetaType::Float) {
            const double d = value.toDouble();
            // The trip through qint64 drops any fraction: 3.0 compares equal and is stored as 3,
            // 3.5 compares unequal to 3 and is refused.
            if (d != double(qint64(d)))
                invalid(field, value);
            return QVariant(qint64(d));
        }
        bool ok = false;
        // Text is parsed after trimming, so " 12 " is 12, while "12.5" and "abc" clear ok and are
        // refused.
        const qint64 n
            = isText(value) ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        if (!ok)
            invalid(field, value);
        return QVariant(n);
    }

    // A Currency field's stored form: ten-thousandths. Throws std::overflow_error for a number
    // beyond an amount's range.
    QVariant currencyValue(const FieldDef &field, const QVariant &value)
    {
        if (isMoney(value))
            return QVariant(qint64(value.value<Money>().raw()));
        if (isText(value)) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            const std::optional<Money> m = Money::parse(s);
            if (!m)
                invalid(field, value);
            return QVariant(qint64(m->raw()));
        }
        const int id = value.metaType().id();
        // Reals are handled ahead of the integer conversion below, which would lose the fraction
        // of 12.5.
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QVariant(qint64(Money::fromDouble(value.toDouble()).raw()));
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok)
            invalid(field, value);
        // A plain integer counts whole units, not ten-thousandths: 12 is stored as 120000.
        return QVariant(qint64(Money::fromInt(n).raw()));
    }

} // namespace

QVariant toStorage(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QString s;
        // Amounts and dates get the same text here as when they are read from their own columns,
        // so an amount of 12.5 is written as "12.5".
        if (isMoney(value))
            s = storageToString(FieldType::Currency, QVariant(qint64(value.value<Money>().raw())));
        else if (value.metaType().id() == QMetaType::QDate)
            s = dateToStorage(value.toDate());
        else
            s = value.toString();
        if (s.isEmpty())
            return {};
        // A NUL ends the text for many readers of the file and the server
        // refuses it; half a surrogate pair is no character and would be
        // stored as a replacement character. Either is refused, not changed.
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            // A complete pair is stepped over as one character. A low half met on its own, or a
            // high half with no low half after it, falls through to the refusal. The reported
            // position counts UTF-16 units from 1.
            if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isNull() || c.isSurrogate())
                throw Error(code::invalidValue,
                    QStringLiteral("字段 '%1' 的值含有无效字符 (第 %2 个字符)")
                        .arg(field.name)
                        .arg(i + 1));
        }
        // Any character takes at most two GBK bytes per UTF-16 unit, so
        // short text needs no measuring.
        if (field.type == FieldType::Text && field.size > 0 && s.size() * 2 > field.size) {
            // Five Chinese characters for a Text(8) field: 5 * 2 is more than 8, so the text is
            // measured and cut to four. Five ASCII letters are measured as well, but fit.
            s = gbk::cut(s, field.size);
            // A field narrower than the first character leaves nothing, as with a Chinese
            // character in Text(1); that is null, like any empty text.
            if (s.isEmpty())
                return {};
        }
        return s;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        // Blank text has to be caught here as null, because integerValue() would refuse it as no
        // number.
        if (isText(value) && value.toString().trimmed().isEmpty())
            return {};
        return integerValue(field, value);
    case FieldType::Boolean: {
        if (value.metaType().id() == QMetaType::Bool)
            return QVariant(qint64(value.toBool() ? 1 : 0));
        if (isText(value)) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            // Text is read strictly: "yes" or "2" is refused, although the number 2 counts as true
            // further down.
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || s == QLatin1String("1"))
                return QVariant(qint64(1));
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
                || s == QLatin1String("0"))
                return QVariant(qint64(0));
            invalid(field, value);
        }
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok)
            invalid(field, value);
        return QVariant(qint64(n != 0 ? 1 : 0));
    }
    case FieldType::Float: {
        if (isMoney(value))
            return QVariant(value.value<Money>().toDouble());
        if (isText(value) && value.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        const double d
            = isText(value) ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            invalid(field, value);
        return QVariant(d);
    }
    case FieldType::Currency:
        try {
            return currencyValue(field, value);
        } catch (const std::overflow_error &) {
            // An amount beyond what the column holds (or no number at all): the store's own
            // refusal, as for any value the field cannot take.
            throw Error(code::invalidValue,
                QStringLiteral("'%1' 超出字段 '%2' 的金额范围").arg(value.toString(), field.name));
        }
    case FieldType::Date: {
        if (value.metaType().id() == QMetaType::QDate) {
            const QDate d = value.toDate();
            // An invalid QDate becomes null, whereas non-blank text that is no date is refused
            // below.
            return d.isValid() ? QVariant(dateToStorage(d)) : QVariant();
        }
        if (value.metaType().id() == QMetaType::QDateTime)
            return QVariant(dateToStorage(value.toDateTime().date()));
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return {};
        const QDate d = dateFromStorage(s);
        if (!d.isValid())
            invalid(field, value);
        // The parsed date is written back instead of the text received, so surrounding blanks
        // never reach the column.
        return QVariant(dateToStorage(d));
    }
    }
    return {};
}

QVariant fromStorage(FieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return value.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QVariant(int(value.toLongLong()));
    case FieldType::Boolean:
        return QVariant(value.toLongLong() != 0);
    case FieldType::Float:
        return QVariant(value.toDouble());
    case FieldType::Currency:
        // The stored count is taken as it stands: 12345 comes back as 1.2345.
        return QVariant::fromValue(Money::fromRaw(value.toLongLong()));
    case FieldType::Date:
        return QVariant(dateFromStorage(value.toString()));
    }
    return {};
}

QVariant storageOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Money is tested outside the switch because a custom type has no constant id that could serve
    // as a case label.
    if (isMoney(value))
        return QVariant(qint64(value.value<Money>().raw()));
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case QMetaType::QDate:
        return QVariant(dateToStorage(value.toDate()));
    case QMetaType::QDateTime:
        return QVariant(dateToStorage(value.toDateTime().date()));
    // Text, numbers and other types pass unchanged. Empty text stays empty here, where toStorage()
    // would make it null.
    default:
        return value;
    }
}

QString storageToString(FieldType type, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (type) {
    case FieldType::Boolean:
        return stored.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Currency: {
        // Four decimals are written and then stripped from the right: 125000 gives "12.5000" and
        // ends as "12.5"; 120000 gives "12.0000", then "12." and "12". The decimal point stops the
        // loop, so 1000000 ends as "100" and keeps its own zeros.
        QString s = Money::fromRaw(stored.toLongLong()).toString(4);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    case FieldType::Float:
        // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 reads
        // "0.3".
        return QString::number(stored.toDouble(), 'g', 15);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(stored.toLongLong());
    default:
        return stored.toString();
    }
}

} // namespace store
