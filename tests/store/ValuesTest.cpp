/*
 * Pins down how store::toStorage() turns a value handed in for a field into what its table holds,
 * and how store::fromStorage() and storageToString() turn it back. The accepted conversions are a
 * table of cases run one by one through a parameterized test. The refusals loop over bad values
 * and expect a store::Error with the invalidValue code and a message naming the field, so a value
 * is either converted as listed or rejected, not quietly altered.
 */
#include "store/Values.h"
#include "store/Error.h"

#include <gtest/gtest.h>

#include <limits>

using store::FieldDef;
using store::FieldType;

namespace {

// One accepted conversion: toStorage(field, in) must give stored, in both type and value.
struct Case
{
    // Becomes part of the GoogleTest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    FieldDef field;
    QVariant in;
    QVariant stored; // invalid QVariant: stored as null
};

// Text widths count a Latin letter as one and a Chinese character as two. With width 10, five
// Chinese characters fill the field exactly. A letter before them makes 11, and the last character
// goes as a whole, leaving 9, because half of it cannot be kept.
std::vector<Case> cases()
{
    const FieldDef text10 { "T", FieldType::Text, 10, false };
    const FieldDef memo { "M", FieldType::Memo, 0, false };
    // Currency is stored as a whole number of ten-thousandths: 1.2345 becomes 12345 and 7 becomes
    // 70000. Parentheses around a text amount make it negative, so (12.30) becomes -123000.
    const FieldDef money { "C", FieldType::Currency, 0, false };
    const FieldDef date { "D", FieldType::Date, 0, false };
    const FieldDef flag { "B", FieldType::Boolean, 0, false };
    const FieldDef number { "I", FieldType::Integer, 0, false };
    const FieldDef real { "F", FieldType::Float, 0, false };
    return {
        { "TenLettersFit", text10, QString("abcdefghij"), QString("abcdefghij") },
        { "ElevenLettersCut", text10, QString("abcdefghijk"), QString("abcdefghij") },
        { "FiveChineseFit", text10, QString("演示帐套甲"), QString("演示帐套甲") },
        { "SixChineseCut", text10, QString("演示帐套甲乙"), QString("演示帐套甲") },
        { "NeverSplitsACharacter", text10, QString("a演示帐套甲"), QString("a演示帐套") },
        { "EmptyTextIsNull", text10, QString(""), QVariant() },
        { "NullTextIsNull", text10, QVariant(), QVariant() },
        { "BlankTextStays", text10, QString(" "), QString(" ") },
        { "EmptyMemoIsNull", memo, QString(""), QVariant() },
        { "LongMemoKept", memo, QString(300, QChar(0x4E2D)), QString(300, QChar(0x4E2D)) },
        // A whole surrogate pair is one character (two GBK bytes as stored widths count it).
        { "SurrogatePairKept", text10, QStringLiteral("名😀"), QStringLiteral("名😀") },
        { "SurrogatePairNeverSplit", text10, QStringLiteral("a演示帐套😀"),
            QStringLiteral("a演示帐套") },
        { "CurrencyExact", money, QVariant::fromValue(Money::fromRaw(12345)), qint64(12345) },
        { "CurrencyFromText", money, QString("1.2345"), qint64(12345) },
        { "CurrencyFromDouble", money, 1.2345, qint64(12345) },
        { "CurrencyFromUnits", money, 7, qint64(70000) },
        { "NegativeCurrency", money, QString("(12.30)"), qint64(-123000) },
        { "DateAsIsoText", date, QDate(2024, 2, 29), QString("2024-02-29") },
        { "DateFromText", date, QString("2005-01-31"), QString("2005-01-31") },
        { "InvalidDateIsNull", date, QDate(), QVariant() },
        { "TrueIsOne", flag, true, qint64(1) },
        { "FalseIsZero", flag, false, qint64(0) },
        { "BooleanFromText", flag, QString("True"), qint64(1) },
        { "IntegerFromText", number, QString(" 42 "), qint64(42) },
        { "WholeMoneyIntoInteger", number, QVariant::fromValue(Money::fromInt(3)), qint64(3) },
        { "FloatFromMoney", real, QVariant::fromValue(Money::fromRaw(25000)), 2.5 },
    };
}

// The plain TESTs below share only the name: they derive from testing::Test and get no parameter,
// while the cases are listed under the prefix Types/.
class StoredForm : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(StoredForm, IsWhatTheTableHolds)
{
    const Case &c = GetParam();
    const QVariant got = store::toStorage(c.field, c.in);
    // Nullness is compared first and on its own, since a null result may carry any type; the
    // checks of type and value below would then say nothing useful.
    EXPECT_EQ(got.isNull(), c.stored.isNull()) << got.toString().toStdString();
    if (!c.stored.isNull()) {
        // QVariant compares numbers of different types by value, so true would equal qint64(1).
        // The type check is what proves that the stored form itself is right.
        EXPECT_EQ(got.metaType(), c.stored.metaType());
        EXPECT_EQ(got, c.stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, StoredForm, ::testing::ValuesIn(cases()),
    [](const auto &info) { return std::string(info.param.name); });

// Text that only partly parses (12a), a fraction for an Integer, a date that is not in ISO order
// and a word other than those accepted for a Boolean must all throw rather than become null or
// zero.
TEST(StoredForm, RefusesValuesOfTheWrongKind)
{
    const struct
    {
        FieldType type;
        QVariant value;
    } bad[] = {
        { FieldType::Integer, QString("12a") },
        { FieldType::Integer, 1.5 },
        { FieldType::Currency, QString("abc") },
        { FieldType::Date, QString("31/01/2005") },
        { FieldType::Boolean, QString("yes") },
        { FieldType::Float, QString("x") },
    };
    for (const auto &b : bad) {
        // Each value has its own try block, and ADD_FAILURE() does not end the test, so one value
        // wrongly accepted does not hide the rest. An exception of another type is not caught here
        // and fails the test.
        try {
            store::toStorage(FieldDef { "Amount", b.type, 0, false }, b.value);
            ADD_FAILURE() << b.value.toString().toStdString();
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), store::code::invalidValue);
            EXPECT_TRUE(e.text().contains("Amount"));
        }
    }
}

// An amount beyond a Currency column (about 922 trillion either way) once escaped the store as
// std::overflow_error with English words; it is the store's refusal of the value, in Chinese.
TEST(StoredForm, RefusesAmountsBeyondTheCurrencyRange)
{
    const FieldDef amount { "UnitCost", FieldType::Currency, 0, false };
    // The raw amount must fit a qint64. 1e15 units would be 1e19 ten-thousandths, above the limit
    // of about 9.22e18, and -922337203685478 is the first whole amount below the lower end.
    // Infinity and NaN have no raw amount at all.
    const QVariant beyond[] = { 1e15, -1e15, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), QVariant(std::numeric_limits<qint64>::max()),
        QVariant(qint64(-922337203685478)) };
    for (const QVariant &v : beyond) {
        try {
            store::toStorage(amount, v);
            ADD_FAILURE() << "stored " << v.toString().toStdString();
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), store::code::invalidValue);
            EXPECT_TRUE(e.text().contains(QStringLiteral("超出字段 'UnitCost' 的金额范围")))
                << e.text().toStdString();
        }
    }
    // The ends of the range themselves are amounts.
    EXPECT_EQ(store::toStorage(amount, QVariant(qint64(922337203685477))),
        QVariant(qint64(9223372036854770000)));
    // This is exactly the smallest qint64. Its magnitude is one more than the largest positive
    // qint64, so parsing the digits as a positive number and negating afterwards would overflow.
    // It is given as text because a double of this size cannot hold four decimals.
    EXPECT_EQ(store::toStorage(amount, QString("-922337203685477.5808")),
        QVariant(std::numeric_limits<qint64>::min()));
}

// Takes stored forms straight to the logical types, without a table between. As text, an amount
// loses its trailing zeros and a bare decimal point: 125000 reads 12.5 and -20000 reads -2.
TEST(StoredForm, ReadsBackInLogicalForm)
{
    EXPECT_EQ(store::fromStorage(FieldType::Currency, qint64(12345)).value<Money>(),
        Money::fromRaw(12345));
    EXPECT_EQ(
        store::fromStorage(FieldType::Date, QString("2024-02-29")).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(store::fromStorage(FieldType::Boolean, qint64(1)).toBool(), true);
    // A stored null stays null on reading and does not turn into an empty string.
    EXPECT_TRUE(store::fromStorage(FieldType::Text, QVariant()).isNull());
    EXPECT_EQ(store::storageToString(FieldType::Currency, qint64(12345)), "1.2345");
    EXPECT_EQ(store::storageToString(FieldType::Currency, qint64(125000)), "12.5");
    EXPECT_EQ(store::storageToString(FieldType::Currency, qint64(-20000)), "-2");
    EXPECT_EQ(store::storageToString(FieldType::Boolean, qint64(0)), "False");
}

// A NUL or half a surrogate pair is refused, never stored changed: SQLite kept a NUL that other
// readers cut the text at and the server refuses, and half a pair became a replacement mark.
TEST(StoredForm, RefusesTextThatIsNoText)
{
    const struct
    {
        const char *name;
        FieldType type;
        QString value;
        // Counted from one: in ab, NUL, c the bad character is number 3.
        int at; // the character named in the message
    } bad[] = {
        { "NulInside", FieldType::Text, QStringLiteral("ab") + QChar(0) + QStringLiteral("c"), 3 },
        { "NulAlone", FieldType::Text, QString(QChar(0)), 1 },
        { "NulInMemo", FieldType::Memo, QStringLiteral("说明") + QChar(0), 3 },
        { "HighHalfAtTheEnd", FieldType::Text, QStringLiteral("名") + QChar(0xD83D), 2 },
        { "HighHalfBeforeALetter", FieldType::Text, QString(QChar(0xD83D)) + u'a', 1 },
        { "LowHalfAlone", FieldType::Memo, QStringLiteral("a") + QChar(0xDE00), 2 },
        { "HalfBeyondTheWidth", FieldType::Text, QString(12, u'x') + QChar(0xDC00), 13 },
    };
    // The last case has its bad half at position 13 of a field 10 wide, so the whole value has to
    // be checked before it is cut; cutting first would drop the half and store the rest. A lone
    // NUL must likewise be refused and not taken for empty text.
    for (const auto &b : bad) {
        try {
            store::toStorage(FieldDef { "CustomerName", b.type, 10, false }, b.value);
            ADD_FAILURE() << b.name << ": stored";
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), store::code::invalidValue) << b.name;
            // The whole message is compared, which fixes both the field name and the position.
            EXPECT_EQ(e.text(),
                QStringLiteral("字段 'CustomerName' 的值含有无效字符 (第 %1 个字符)").arg(b.at))
                << b.name;
        }
    }
}
