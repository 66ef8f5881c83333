// Paging and finding on a table of 1,000,000 rows: the rows shown and their
// numbers in both directions, with orders, filters and ranges, and the
// engine's work for first, last and a page either way staying that of a few
// blocks (the store's benchmark times the same moves).
#include "store/Table.h"
#include "support/CompanyFixture.h"

#include <QCoreApplication>
#include <QHash>

using store::Table;

namespace {

constexpr int rows = 1000000;
constexpr int page = 40;
// Engine steps that reading a few blocks of rows may take; a read that steps
// over the rows before it takes millions.
constexpr qint64 fewBlocks = 60000;

struct PagingCase
{
    const char *name;
    const char *index; // "" for the primary index
    const char *orderBy; // the same order in plain SQL
    const char *filter; // dataset filter text
    const char *filterSql;
    QVariantList low, high; // range on the index, empty for none
    const char *rangeSql;
    bool countIsCheap; // no condition: counting all rows is one engine step
};

void PrintTo(const PagingCase &c, std::ostream *os)
{
    *os << c.name;
}

class DatasetPaging : public ::testing::TestWithParam<PagingCase>
{
protected:
    // JVNumber is a permutation of the rows with a few nulls; Source repeats
    // 50 values; a third of the rows are posted.
    static void SetUpTestSuite()
    {
        if (testsupport::companiesOnServer())
            return;
        company = new testsupport::TempCompany;
        store::Database &db = *company->db();
        db.exec("BEGIN");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, Posted) "
                "SELECT i, 2024, i % 12 + 1, CASE WHEN i % 100000 = 7 THEN NULL "
                "ELSE (i * 7919) % 1000003 END, printf('S%02d', i % 50), i % 3 = 0 FROM n",
            { rows });
        db.exec("COMMIT");
    }
    static void TearDownTestSuite()
    {
        delete company;
        company = nullptr;
    }

    // JVIDs of the case's rows in order, as plain SQL reads them.
    static const QList<int> &expected(const PagingCase &c)
    {
        static QHash<QString, QList<int>> made;
        if (auto it = made.constFind(c.name); it != made.constEnd())
            return it.value();
        QStringList where;
        if (*c.filterSql)
            where << c.filterSql;
        if (*c.rangeSql)
            where << c.rangeSql;
        QString sql = "SELECT JVID FROM JV";
        if (!where.isEmpty())
            sql += " WHERE " + where.join(" AND ");
        sql += QStringLiteral(" ORDER BY %1").arg(c.orderBy);
        QList<int> out;
        out.reserve(rows);
        store::Statement st = company->db()->prepare(sql);
        while (st.step())
            out.append(int(st.columnInt64(0)));
        return made.insert(c.name, out).value();
    }

    void openCase(Table &t, const PagingCase &c)
    {
        t.setIndexName(c.index);
        t.setFilter(c.filter);
        t.setFiltered(*c.filter != 0);
        t.open();
        if (!c.low.isEmpty())
            t.setRange(c.low, c.high);
    }

    static int jvid(Table &t) { return t.fieldByName("JVID")->asInteger(); }

    // The rows numbered from..from+count-1 as withRow reads them.
    static QList<int> shown(Table &t, int from, int count)
    {
        QList<int> out;
        for (int n = from; n < from + count; ++n) {
            if (!t.withRow(n, [&] { out.append(jvid(t)); }))
                break;
        }
        return out;
    }

    qint64 steps() const { return company->db()->engineSteps(); }

    static inline testsupport::TempCompany *company = nullptr;
};

} // namespace

TEST_P(DatasetPaging, FirstLastAndPagesShowTheRightRowsAtBoundedCost)
{
    SKIP_ON_SERVER("fills its table with printf() and counts SQLite's steps");
    const PagingCase &c = GetParam();
    const QList<int> &ref = expected(c);
    const int n = int(ref.size());
    ASSERT_GT(n, 4 * page);
    Table t(company->db(), "JV");

    qint64 before = steps();
    openCase(t, c);
    EXPECT_LT(steps() - before, fewBlocks) << "open";
    EXPECT_EQ(jvid(t), ref.first());
    EXPECT_EQ(t.position(), 1);
    EXPECT_EQ(shown(t, 1, page), ref.mid(0, page));

    // Pages forward, then back.
    for (int p = 1; p <= 3; ++p) {
        before = steps();
        EXPECT_EQ(t.moveBy(page), page);
        EXPECT_LT(steps() - before, fewBlocks) << "next page " << p;
        EXPECT_EQ(jvid(t), ref[p * page]);
        EXPECT_EQ(t.position(), p * page + 1);
    }
    EXPECT_EQ(t.moveBy(-2 * page), -2 * page);
    EXPECT_EQ(jvid(t), ref[page]);
    EXPECT_EQ(t.recNo(), page + 1);

    before = steps();
    t.last();
    EXPECT_LT(steps() - before, fewBlocks) << "last";
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(jvid(t), ref.last());
    if (c.countIsCheap) {
        before = steps();
        EXPECT_EQ(t.position(), n);
        EXPECT_LT(steps() - before, fewBlocks) << "number of the last row";
    }
    EXPECT_EQ(t.recNo(), n);
    EXPECT_EQ(shown(t, n - page + 1, page), ref.mid(n - page, page));
    EXPECT_EQ(shown(t, n, 2), ref.mid(n - 1)); // nothing after the last row

    // Pages back from the end, then forward past it.
    for (int p = 1; p <= 3; ++p) {
        before = steps();
        EXPECT_EQ(t.moveBy(-page), -page);
        EXPECT_LT(steps() - before, fewBlocks) << "prior page " << p;
        EXPECT_EQ(jvid(t), ref[n - 1 - p * page]);
        EXPECT_EQ(t.position(), n - p * page);
    }
    EXPECT_EQ(t.moveBy(10 * page), 3 * page);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(jvid(t), ref.last());

    before = steps();
    t.first();
    EXPECT_LT(steps() - before, fewBlocks) << "first";
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(jvid(t), ref.first());
    EXPECT_EQ(t.moveBy(-1), 0);

    // A jump near the end reads back from the end, not over every row before it.
    t.last();
    t.position();
    before = steps();
    t.moveTo(n - 5 * page);
    if (c.countIsCheap) {
        EXPECT_LT(steps() - before, fewBlocks) << "jump near the end";
    }
    EXPECT_EQ(jvid(t), ref[n - 5 * page - 1]);
    EXPECT_EQ(t.position(), n - 5 * page);
    // And one into the middle lands exactly.
    t.moveTo(n / 2);
    EXPECT_EQ(jvid(t), ref[n / 2 - 1]);
    EXPECT_EQ(t.recNo(), n / 2);
    EXPECT_EQ(shown(t, n / 2 - 3, 7), ref.mid(n / 2 - 4, 7));
}

TEST_P(DatasetPaging, FoundRowsArePlacedWithoutCountingAndCorrectedAtTheEnds)
{
    SKIP_ON_SERVER("fills its table with printf() and counts SQLite's steps");
    const PagingCase &c = GetParam();
    const QList<int> &ref = expected(c);
    const int n = int(ref.size());
    Table t(company->db(), "JV");
    openCase(t, c);

    // A row in the middle: numbered by an estimate, and the rows around it
    // follow it in that numbering.
    const int middle = n / 2 + 1234;
    qint64 before = steps();
    ASSERT_TRUE(t.locate("JVID", { ref[middle] }));
    const int estimate = t.position();
    if (c.countIsCheap) {
        EXPECT_LT(steps() - before, fewBlocks) << "locate and number";
    }
    EXPECT_GT(estimate, 1);
    EXPECT_LT(estimate, n);
    EXPECT_EQ(shown(t, estimate - page, 2 * page + 1), ref.mid(middle - page, 2 * page + 1));
    EXPECT_EQ(t.moveBy(-page), -page);
    EXPECT_EQ(jvid(t), ref[middle - page]);
    EXPECT_EQ(t.position(), estimate - page);
    // recNo() counts, and the numbering follows it.
    EXPECT_EQ(t.recNo(), middle - page + 1);
    EXPECT_EQ(t.position(), middle - page + 1);
    EXPECT_EQ(shown(t, middle - page + 1, 3), ref.mid(middle - page, 3));

    // Near the start: walking back to the first row puts the numbers right,
    // and a grid that read rows in the estimated numbering is told to read
    // them again.
    int resets = 0;
    QObject::connect(&t, &store::Dataset::dataReset, [&] { ++resets; });
    ASSERT_TRUE(t.locate("JVID", { ref[150] }));
    const bool estimateWasOff = t.position() != 151;
    QCoreApplication::processEvents();
    resets = 0;
    EXPECT_EQ(t.moveBy(-400), -150);
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(jvid(t), ref.first());
    EXPECT_EQ(t.position(), 1);
    EXPECT_EQ(shown(t, 1, 3), ref.mid(0, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(resets > 0, estimateWasOff);

    // Near the end: walking on to the last row does the same.
    ASSERT_TRUE(t.locate("JVID", { ref[n - 150] }));
    EXPECT_EQ(jvid(t), ref[n - 150]);
    EXPECT_LT(t.position(), n);
    EXPECT_EQ(t.moveBy(400), 149);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.position(), n);
    EXPECT_EQ(shown(t, n - 2, 3), ref.mid(n - 3, 3));

    // Found by the index key too.
    if (QString(c.index) == "JVNumber" && c.low.isEmpty()) {
        t.moveTo(n / 3);
        const int key = t.fieldByName("JVNumber")->asInteger();
        t.first();
        ASSERT_TRUE(t.findKey({ key }));
        EXPECT_EQ(jvid(t), ref[n / 3 - 1]);
        EXPECT_EQ(t.recNo(), n / 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, DatasetPaging,
    ::testing::Values(PagingCase { "Primary", "", "JVID", "", "", {}, {}, "", true },
        PagingCase { "NumberWithNulls", "JVNumber", "JVNumber, rowid", "", "", {}, {}, "", true },
        PagingCase { "RepeatedText", "Source", "Source, rowid", "", "", {}, {}, "", true },
        PagingCase { "Filtered", "JVNumber", "JVNumber, rowid", "GLPeriod = 3", "GLPeriod = 3", {},
            {}, "", false },
        PagingCase { "Ranged", "Source", "Source, rowid", "", "", { "S10" }, { "S19" },
            "Source BETWEEN 'S10' AND 'S19'", false },
        PagingCase { "RangedAndFiltered", "Source", "Source, rowid", "GLPeriod <> 3",
            "GLPeriod <> 3", { "S10" }, { "S19" }, "Source BETWEEN 'S10' AND 'S19'", false }),
    [](const auto &info) { return std::string(info.param.name); });
