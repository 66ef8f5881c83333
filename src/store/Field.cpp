/*
 * Reads and writes one column of whichever row the owning dataset currently makes active. Getters
 * fetch the stored form through storedValue() and convert it by the field's type and by the type
 * the value really has, since a column may hold text or a real where another type is declared.
 * Typed setters funnel through setValue(), which has the dataset convert the value and then hands
 * it over by store(); a field holds no value itself.
 */
#include "store/Field.h"

#include "store/Dataset.h"
#include "store/Error.h"
#include "store/Values.h"

#include <cmath>

namespace store {

namespace {

    [[noreturn]] void notA(const Field &f, const char *what, const QVariant &stored)
    {
        // This arg() overload fills all three places in one pass, so a '%3' inside the stored
        // value stays plain text.
        throw Error(code::invalidValue,
            QStringLiteral("字段 '%1' 的值 '%2' 不是有效的%3")
                .arg(f.name(), stored.toString(), QString::fromUtf8(what)));
    }

    bool storedAsText(const QVariant &v)
    {
        return v.metaType().id() == QMetaType::QString;
    }

    bool storedAsReal(const QVariant &v)
    {
        return v.metaType().id() == QMetaType::Double;
    }

    // Division truncates toward zero, so half a unit with the value's own sign is added first and
    // halves round away from zero: 25000 becomes 30000 / 10000 = 3, and -25000 becomes -3.
    qint64 roundedUnits(qint64 tenThousandths)
    {
        const qint64 half = tenThousandths < 0 ? -5000 : 5000;
        return (tenThousandths + half) / 10000;
    }

} // namespace

// The dataset is passed as QObject parent: it owns the field, and dataset() casts parent() back,
// so a field must never be given another parent.
Field::Field(Dataset *owner, const FieldDef &def, Kind kind, int index)
    : QObject(owner)
    , def_(def)
    , kind_(kind)
    , index_(index)
{ }

Dataset *Field::dataset() const
{
    return static_cast<Dataset *>(parent());
}

QVariant Field::storedValue() const
{
    // With no active row the result is a null QVariant, which the typed getters turn into zero,
    // false, empty text or an invalid date.
    const Dataset::Row *row = dataset()->activeRowConst();
    return row ? row->values.value(index_) : QVariant();
}

bool Field::isNull() const
{
    return storedValue().isNull();
}

QVariant Field::value() const
{
    const QVariant stored = storedValue();
    if (def_.type == FieldType::Text && def_.size <= 0)
        return stored;
    return fromStorage(def_.type, stored);
}

QString Field::asString() const
{
    const QVariant stored = storedValue();
    if (stored.isNull())
        return {};
    switch (def_.type) {
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Date:
        // Fifteen significant digits hide binary noise: 0.30000000000000004 reads as "0.3".
        if (storedAsReal(stored))
            return QString::number(stored.toDouble(), 'g', 15);
        return stored.toString();
    default:
        return storageToString(def_.type, stored);
    }
}

qint64 Field::asLargeInt() const
{
    const QVariant stored = storedValue();
    if (stored.isNull())
        return 0;
    switch (def_.type) {
    case FieldType::Currency:
        return roundedUnits(stored.toLongLong());
    case FieldType::Float:
        return std::llround(stored.toDouble());
    default:
        break;
    }
    if (storedAsReal(stored))
        return std::llround(stored.toDouble());
    if (storedAsText(stored)) {
        const QString s = stored.toString().trimmed();
        // Blank text counts as zero, like null; other text that is no integer, such as "12a" or
        // "1.5", throws invalidValue.
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            notA(*this, "整数", stored);
        return n;
    }
    return stored.toLongLong();
}

int Field::asInteger() const
{
    return int(asLargeInt());
}

double Field::asFloat() const
{
    const QVariant stored = storedValue();
    if (stored.isNull())
        return 0;
    if (def_.type == FieldType::Currency)
        return Money::fromRaw(stored.toLongLong()).toDouble();
    if (storedAsText(stored)) {
        const QString s = stored.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            notA(*this, "数值", stored);
        return d;
    }
    return stored.toDouble();
}

bool Field::asBool() const
{
    const QVariant stored = storedValue();
    if (stored.isNull())
        return false;
    // Text never throws here: "TRUE" and "1" are true, anything else, even "2", is false, whereas
    // a stored number 2 is true.
    if (storedAsText(stored)) {
        const QString s = stored.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || s == QLatin1String("1");
    }
    return stored.toDouble() != 0;
}

Money Field::asMoney() const
{
    const QVariant stored = storedValue();
    if (stored.isNull())
        return {};
    if (def_.type == FieldType::Currency)
        return Money::fromRaw(stored.toLongLong());
    if (storedAsReal(stored))
        return Money::fromDouble(stored.toDouble());
    if (storedAsText(stored)) {
        const QString s = stored.toString().trimmed();
        if (s.isEmpty())
            return {};
        const std::optional<Money> m = Money::parse(s);
        if (!m)
            notA(*this, "金额", stored);
        return *m;
    }
    // Whole units, unlike the raw count of a Currency field: 5 means five here, while a Currency
    // field stores five as 50000.
    return Money::fromInt(stored.toLongLong());
}

QDate Field::asDate() const
{
    const QVariant stored = storedValue();
    // A null value has no string type either, so it also ends here as an invalid date.
    if (!storedAsText(stored))
        return {};
    return dateFromStorage(stored.toString());
}

void Field::store(const QVariant &stored)
{
    dataset()->setFieldValue(this, stored);
}

void Field::setValue(const QVariant &value)
{
    const QVariant stored = dataset()->storageOfField(this, value);
    store(stored);
    // A cut shows as a stored text shorter than the one given. The signal follows store(), so
    // listeners run after the field has been set.
    if (def_.type == FieldType::Text && def_.size > 0
        && value.metaType().id() == QMetaType::QString) {
        const QString given = value.toString();
        if (stored.toString().size() < given.size())
            emit dataset()->textCut(this, given);
    }
}

void Field::setAsString(const QString &value)
{
    setValue(QVariant(value));
}

void Field::setAsInteger(qint64 value)
{
    setValue(QVariant(value));
}

void Field::setAsFloat(double value)
{
    setValue(QVariant(value));
}

void Field::setAsBool(bool value)
{
    setValue(QVariant(value));
}

void Field::setAsMoney(Money value)
{
    setValue(QVariant::fromValue(value));
}

void Field::setAsDate(const QDate &value)
{
    setValue(QVariant(value));
}

void Field::clear()
{
    store(QVariant());
}

QString Field::displayText() const
{
    return hooks.getText ? hooks.getText(*this, true) : asString();
}

QString Field::editText() const
{
    return hooks.getText ? hooks.getText(*this, false) : asString();
}

void Field::setEditText(const QString &text)
{
    // The hook replaces the default entirely: unless it sets the field itself, the typed text is
    // not stored.
    if (hooks.setText)
        hooks.setText(*this, text);
    else
        setAsString(text);
}

} // namespace store
