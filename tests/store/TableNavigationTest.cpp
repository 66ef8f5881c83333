// Moving through store::Table: orders of every kind of index, paging across
// block boundaries, row numbers, ranges, locate and findKey.
#include "store/Error.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"

using store::Table;
using testsupport::CompanyFixture;

namespace {

// Deterministic rows with nulls, repeats and letter-case variants.
void fillBanks(store::Database &db, int n)
{
    // Because 5 and 9 share no factor, nine consecutive rows use each entry once. Row 1 takes
    // names[5], "中文", and row 9 takes names[0], the null.
    const QVariant names[] = { QVariant(), "abc", "ABC", "Abd", "b", "中文", "a%x", "B", "abc" };
    for (int i = 1; i <= n; ++i) {
        // Every fourth row has a null currency. In the others (i * 7) % 3 equals i % 3, so 0, 1
        // and 2 repeat and leave many ties for the row order to settle.
        const QVariant currency = i % 4 == 0 ? QVariant() : QVariant((i * 7) % 3);
        // Multiplying by 37 modulo the prime 101 scatters the ids out of insertion order (37, 74,
        // 10, ...) and keeps them distinct up to n = 100. From i = 102 on they would repeat.
        db.exec("INSERT INTO Bank (BankID, BankName, CurrencyID) VALUES (?, ?, ?)",
            { (i * 37) % 101, names[(i * 5) % 9], currency });
    }
}

// JVID follows insertion order. Nulls fall at multiples of 7, 5 and 6, so they appear in different
// key fields and sometimes together: row 30 has neither period nor number.
void fillVouchers(store::Database &db, int n)
{
    for (int i = 1; i <= n; ++i) {
        const QVariant year = i % 7 == 0 ? QVariant() : QVariant(2022 + i % 3);
        const QVariant period = i % 5 == 0 ? QVariant() : QVariant(i % 4 + 1);
        const QVariant number = i % 6 == 0 ? QVariant() : QVariant(1000 + i % 3);
        db.exec("INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber) VALUES (?, ?, ?, ?)",
            { i, year, period, number });
    }
}

// Reads the first column through a plain statement, which gives the tests an expected order that
// does not come from Table. A null would come out as 0 through toInt().
QList<int> column(store::Database &db, const QString &sql)
{
    QList<int> out;
    store::Statement st = db.prepare(sql);
    while (st.step())
        out.append(st.column(0).toInt());
    return out;
}

QList<int> walkForward(Table &t, const char *key)
{
    QList<int> out;
    for (t.first(); !t.eof(); t.next()) {
        out.append(t.fieldByName(key)->asInteger());
        // Row numbers count from 1. The list has just grown by this row, so its size is the number
        // the table must report.
        EXPECT_EQ(t.recNo(), out.size());
    }
    return out;
}

// Prepending turns the backward walk into forward order, so one expected list serves both
// directions. The loop relies on prior() setting bof when no row precedes the first.
QList<int> walkBackward(Table &t, const char *key)
{
    QList<int> out;
    for (t.last(); !t.bof(); t.prior())
        out.prepend(t.fieldByName(key)->asInteger());
    return out;
}

struct OrderCase
{
    const char *name;
    const char *table;
    // Empty selects the primary index.
    const char *index;
    // Integer field that identifies a row in the compared lists; it need not belong to the index.
    const char *key;
    const char *orderBy; // the same order written as plain SQL
};

class IndexOrder : public CompanyFixture,
                   public ::testing::WithParamInterface<std::tuple<OrderCase, int>>
{
};

} // namespace

TEST_P(IndexOrder, WalksEveryRowOnceInOrderAcrossBlocks)
{
    const auto &[c, block] = GetParam();
    fillBanks(*db(), 40);
    fillVouchers(*db(), 45);
    // rowid is the last sort key because rows with equal index keys come out in row order,
    // ascending even under the descending index.
    const QList<int> expected = column(*db(),
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, rowid").arg(c.key, c.table, c.orderBy));

    Table t(db(), c.table);
    t.setBlockSize(block);
    t.setIndexName(c.index);
    t.open();
    EXPECT_EQ(walkForward(t, c.key), expected);
    EXPECT_EQ(walkBackward(t, c.key), expected);
    EXPECT_EQ(t.recordCount(), expected.size());
    // Far jumps mix with steps between neighbours, so that small blocks have to be left and
    // entered again.
    for (int recNo : { int(expected.size()), 1, 17, 18, 16, 40, 3 }) {
        t.moveTo(recNo);
        EXPECT_EQ(t.fieldByName(c.key)->asInteger(), expected[recNo - 1]) << recNo;
        EXPECT_EQ(t.recNo(), recNo);
        int seen = 0;
        const auto &key = c.key; // clang 14 cannot capture a structured binding
        // Peeks at the row before the current one, or at row 1 itself when there is none. At recNo
        // 17 it reads row 16, which is expected[15].
        EXPECT_TRUE(t.withRow(
            recNo - 1 > 0 ? recNo - 1 : 1, [&] { seen = t.fieldByName(key)->asInteger(); }));
        EXPECT_EQ(seen, expected[std::max(recNo - 1, 1) - 1]);
        EXPECT_EQ(t.recNo(), recNo); // peeking leaves the current row
    }
    EXPECT_FALSE(t.withRow(expected.size() + 1, [] {}));
    // Going past the end stops at the last row: 45 becomes 40 for Bank, 50 becomes 45 for JV.
    t.moveTo(expected.size() + 5);
    EXPECT_EQ(t.recNo(), expected.size());
    t.moveTo(10);
    // moveBy returns the distance covered, not the one asked for. From row 10 five steps reach row
    // 15, expected[14]; from there -20 gets no further than row 1, so it returns -14 and bof is
    // set.
    EXPECT_EQ(t.moveBy(5), 5);
    EXPECT_EQ(t.fieldByName(c.key)->asInteger(), expected[14]);
    EXPECT_EQ(t.moveBy(-20), -14);
    EXPECT_TRUE(t.bof());
}

// Five orders times three block sizes give 15 tests, with names such as Primary_block2. A size of
// 64 exceeds both row counts (40 and 45), while 2 and 3 split the tables into many blocks.
INSTANTIATE_TEST_SUITE_P(Indexes, IndexOrder,
    ::testing::Combine(
        ::testing::Values(OrderCase { "Primary", "Bank", "", "BankID", "BankID" },
            OrderCase { "CaseInsensitiveWithNulls", "Bank", "BankName1", "BankID",
                "BankName COLLATE NOCASE" },
            OrderCase { "IntegerWithNulls", "Bank", "CurrencyID", "BankID", "CurrencyID" },
            OrderCase {
                "ThreeFields", "JV", "PeriodJVNumber", "JVID", "GLYear, GLPeriod, JVNumber" },
            OrderCase { "Descending", "JV", "PeriodJVNumberDESC", "JVID",
                "GLYear DESC, GLPeriod DESC, JVNumber DESC" }),
        ::testing::Values(2, 3, 64)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_block"
            + std::to_string(std::get<1>(info.param));
    });

TEST_F(CompanyFixture, IndexOptionsDecideTheOrder)
{
    // Nulls first, letter case ignored (equal names in row order), descending
    // keys from high to low with nulls last.
    db()->exec("INSERT INTO Bank (BankID, BankName) VALUES (1, 'b'), (2, NULL), (3, 'A'), "
               "(4, 'a'), (5, 'B')");
    Table banks(db(), "Bank");
    // Index names are accepted in any letter case; other tests spell this one BankName1.
    banks.setIndexName("bankname1");
    banks.open();
    EXPECT_EQ(walkForward(banks, "BankID"), QList<int>({ 2, 3, 4, 1, 5 }));

    db()->exec("INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber) VALUES (1, 2024, 1, 5), "
               "(2, 2024, 2, 1), (3, NULL, 1, 1), (4, 2023, 12, 9), (5, 2024, 2, 1)");
    Table jv(db(), "JV");
    jv.setIndexName("PeriodJVNumberDESC");
    jv.open();
    // Rows 2 and 5 share the key 2024, 2, 1 and stay in row order although the index descends.
    // Then come period 1 of 2024, the row of 2023 and the null year.
    EXPECT_EQ(walkForward(jv, "JVID"), QList<int>({ 2, 5, 1, 4, 3 }));
    EXPECT_THROW(jv.setIndexName("NoSuchIndex"), store::Error);
}

TEST_F(CompanyFixture, IndexChangeKeepsTheCurrentRow)
{
    fillBanks(*db(), 20);
    Table banks(db(), "Bank");
    banks.open();
    banks.moveTo(7);
    // The row is recognised by its id, since its number may differ in name order. The number is
    // compared once the primary order is back.
    const int id = banks.fieldByName("BankID")->asInteger();
    banks.setIndexName("BankName1");
    EXPECT_EQ(banks.fieldByName("BankID")->asInteger(), id);
    banks.setIndexName("");
    EXPECT_EQ(banks.recNo(), 7);
}

namespace {

struct RangeCase
{
    const char *name;
    const char *index;
    // Values for the leading fields of the index, possibly fewer than it has. An empty QVariant
    // stands for null.
    QVariantList low;
    // Both bounds are inclusive and follow the index order, so under a descending index low holds
    // the larger values.
    QVariantList high;
    const char *where; // the same rows in plain SQL
    const char *orderBy;
};

class Ranges : public CompanyFixture, public ::testing::WithParamInterface<RangeCase>
{
};

} // namespace

TEST_P(Ranges, ShowExactlyTheRowsBetweenTheBounds)
{
    const RangeCase &c = GetParam();
    fillVouchers(*db(), 60);
    const QList<int> expected = column(*db(),
        QStringLiteral("SELECT JVID FROM JV WHERE %1 ORDER BY %2, rowid").arg(c.where, c.orderBy));
    // With nothing expected, the walks would pass without showing a single row.
    ASSERT_FALSE(expected.isEmpty());
    Table jv(db(), "JV");
    jv.setBlockSize(3);
    jv.setIndexName(c.index);
    jv.open();
    jv.setRange(c.low, c.high);
    EXPECT_TRUE(jv.hasRange());
    EXPECT_EQ(walkForward(jv, "JVID"), expected);
    EXPECT_EQ(walkBackward(jv, "JVID"), expected);
    EXPECT_EQ(jv.recordCount(), expected.size());
    jv.cancelRange();
    EXPECT_EQ(jv.recordCount(), 60);
}

// EqualPrefix leaves JVNumber open; of the 60 vouchers it selects 1, 13 and 37, since 25 has a
// null period and 49 a null year. Nulls sort before numbers in the ascending index, so Between
// includes null periods of 2023 but not those of 2022. In the descending index they sort last, so
// the range takes the null periods of 2024 and leaves out those of 2023.
INSTANTIATE_TEST_SUITE_P(Bounds, Ranges,
    ::testing::Values(RangeCase { "EqualPrefix", "PeriodJVNumber", { 2023, 2 }, { 2023, 2 },
                          "GLYear = 2023 AND GLPeriod = 2", "GLYear, GLPeriod, JVNumber" },
        RangeCase { "Between", "PeriodJVNumber", { 2022, 3 }, { 2023, 2 },
            "(GLYear = 2022 AND GLPeriod >= 3) OR (GLYear = 2023 AND "
            "(GLPeriod <= 2 OR GLPeriod IS NULL))",
            "GLYear, GLPeriod, JVNumber" },
        RangeCase { "PartialKeys", "PeriodJVNumber", { 2023 }, { 2024 },
            "GLYear BETWEEN 2023 AND 2024", "GLYear, GLPeriod, JVNumber" },
        RangeCase { "NullKey", "PeriodJVNumber", { QVariant() }, { QVariant() }, "GLYear IS NULL",
            "GLYear, GLPeriod, JVNumber" },
        RangeCase { "DescendingFromHighToLow", "PeriodJVNumberDESC", { 2024, 2 }, { 2023, 3 },
            "(GLYear = 2024 AND (GLPeriod <= 2 OR GLPeriod IS NULL)) OR "
            "(GLYear = 2023 AND GLPeriod >= 3)",
            "GLYear DESC, GLPeriod DESC, JVNumber DESC" }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct LocateCase
{
    const char *name;
    const char *fields;
    QVariantList values;
    // The first flag ignores letter case; the second accepts a value that is just the beginning of
    // the field.
    store::LocateOptions options;
    int expected; // BankID found, 0 for none
};

class Locate : public CompanyFixture, public ::testing::WithParamInterface<LocateCase>
{
};

} // namespace

TEST_P(Locate, FindsTheFirstMatchInOrderOrStays)
{
    const LocateCase &c = GetParam();
    db()->exec("INSERT INTO Bank (BankID, BankName, CurrencyID) VALUES (1, 'Abc', 1), "
               "(2, 'abc', 2), (3, 'abcd', 2), (4, NULL, 3), (5, 'a%x', 1), (6, '中文银行', 1), "
               "(7, 'ABC', 2)");
    Table banks(db(), "Bank");
    banks.open();
    // Row 4 is BankID 4 in primary order. Starting in the middle shows that locate also finds
    // matches before the cursor, such as BankID 1, and that a miss leaves the cursor here.
    banks.moveTo(4);
    EXPECT_EQ(banks.locate(c.fields, c.values, c.options), c.expected != 0);
    EXPECT_EQ(banks.fieldByName("BankID")->asInteger(), c.expected ? c.expected : 4);
}

// "abc" skips 'Abc' and finds 2 unless letter case is ignored. "a%" finds 5: as a wildcard the
// percent sign would have matched row 1 first. Several field names are joined by semicolons, and
// the text "6" matches the integer 6.
INSTANTIATE_TEST_SUITE_P(Cases, Locate,
    ::testing::Values(LocateCase { "Exact", "BankName", { "abc" }, {}, 2 },
        LocateCase { "ExactIsCaseSensitive", "BankName", { "ABC" }, {}, 7 },
        LocateCase { "CaseInsensitive", "BankName", { "ABC" }, { true, false }, 1 },
        LocateCase { "Partial", "BankName", { "abc" }, { false, true }, 2 },
        LocateCase { "PartialCaseInsensitive", "BankName", { "aB" }, { true, true }, 1 },
        LocateCase { "PartialChinese", "BankName", { "中文" }, { false, true }, 6 },
        LocateCase { "WildcardsAreLetters", "BankName", { "a%" }, { true, true }, 5 },
        LocateCase { "Null", "BankName", { QVariant() }, {}, 4 },
        LocateCase { "TwoFields", "BankName;CurrencyID", { "abcd", 2 }, {}, 3 },
        LocateCase { "TwoFieldsNoMatch", "bankname;currencyid", { "abcd", 1 }, {}, 0 },
        LocateCase { "NotFound", "BankName", { "zzz" }, { true, true }, 0 },
        LocateCase { "IntegerAsText", "BankID", { "6" }, {}, 6 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompanyFixture, FindKeyUsesTheCurrentIndex)
{
    db()->exec("INSERT INTO Bank (BankID, BankName) VALUES (1, 'b'), (2, 'Abc'), (3, 'c')");
    Table banks(db(), "Bank");
    banks.open();
    EXPECT_TRUE(banks.findKey({ 3 }));
    EXPECT_EQ(banks.fieldByName("BankName")->asString(), "c");
    // A miss returns false and leaves the cursor on the row found before.
    EXPECT_FALSE(banks.findKey({ 9 }));
    EXPECT_EQ(banks.fieldByName("BankID")->asInteger(), 3);

    banks.setIndexName("BankName1");
    EXPECT_TRUE(banks.findKey({ "ABC" })); // the index ignores letter case
    EXPECT_EQ(banks.fieldByName("BankID")->asInteger(), 2);
    // findNearest goes to the first key at or after the value: "bb" lies between b and c and lands
    // on c, while "zz" lies behind every key and ends at eof.
    banks.findNearest({ "bb" });
    EXPECT_EQ(banks.fieldByName("BankID")->asInteger(), 3);
    banks.findNearest({ "zz" });
    EXPECT_TRUE(banks.eof());
    // Two values are more than the index on BankName can take.
    EXPECT_THROW(banks.findKey({ "a", 1 }), store::Error);
}

TEST_F(CompanyFixture, WithMatchReadsOneRowWithoutMoving)
{
    db()->exec("INSERT INTO Bank (BankID, BankName, CurrencyID) VALUES (0, 'zero', 1), "
               "(1, 'b', 2), (2, 'Abc', 2), (3, 'c', NULL)");
    Table banks(db(), "Bank");
    banks.open();
    banks.moveTo(2);
    const auto nameOf = [&](const QString &fields, const QVariantList &values) {
        QString name = QStringLiteral("<none>");
        banks.withMatch(fields, values, [&] { name = banks.fieldByName("BankName")->asString(); });
        return name;
    };
    EXPECT_EQ(nameOf("BankID", { 0 }), "zero") << "key 0 is a row like any other";
    EXPECT_EQ(nameOf("BankID", { 3 }), "c");
    EXPECT_EQ(nameOf("BankID;CurrencyID", { 2, 2 }), "Abc");
    EXPECT_EQ(nameOf("BankID", { 9 }), "<none>");
    // The cursor is still on row 2, BankID 1, after hits and a miss alike.
    EXPECT_EQ(banks.recNo(), 2);
    EXPECT_EQ(banks.fieldByName("BankID")->asInteger(), 1);

    // The row being edited shows as edited.
    banks.edit();
    banks.fieldByName("BankName")->setAsString("changed");
    EXPECT_EQ(nameOf("BankID", { 1 }), "changed");
    EXPECT_EQ(nameOf("BankID", { 2 }), "Abc");
    banks.cancel();

    banks.setFilter("CurrencyID = 2");
    banks.setFiltered(true);
    // Bank 0 has CurrencyID 1, so the filter hides it from withMatch too.
    EXPECT_EQ(nameOf("BankID", { 0 }), "<none>") << "the filter holds";
    EXPECT_EQ(nameOf("BankID", { 2 }), "Abc");
}

TEST_F(CompanyFixture, EmptyTableHasNoRows)
{
    Table banks(db(), "Bank");
    banks.open();
    // Without rows the table is at both ends at once and the row number is 0. Moving does no harm
    // and fields read as null, but deleting throws.
    EXPECT_TRUE(banks.isEmpty());
    EXPECT_TRUE(banks.eof());
    EXPECT_TRUE(banks.bof());
    EXPECT_EQ(banks.recordCount(), 0);
    EXPECT_EQ(banks.recNo(), 0);
    banks.next();
    banks.last();
    EXPECT_TRUE(banks.eof());
    EXPECT_TRUE(banks.fieldByName("BankName")->isNull());
    EXPECT_FALSE(banks.locate("BankID", { 1 }));
    EXPECT_THROW(banks.deleteRecord(), store::Error);
}

TEST_F(CompanyFixture, TablesOpenByNameInAnyLetterCase)
{
    Table t(db(), "customer.dat");
    EXPECT_EQ(t.tableName(), "Customer");
    EXPECT_NO_THROW(t.open());
    // A name unknown to the program already fails in the constructor, unlike the known table
    // below, whose absence shows at open().
    EXPECT_THROW(Table(db(), "NoSuchTable"), store::Error);
    // A company file that lacks a table fails when the table is opened.
    db()->execScript("DROP TABLE Salesman");
    Table gone(db(), "Salesman");
    try {
        gone.open();
        ADD_FAILURE();
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::notFound);
    }
}
