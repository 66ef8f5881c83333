// A query read in blocks along its ORDER BY (setPagedReading) shows the rows a snapshot of the
// same text shows, in the same order, whichever way it is moved, searched or counted.
#include "store/Error.h"
#include "store/Query.h"
#include "support/CompanyFixture.h"

using store::Query;
using testsupport::CompanyFixture;

namespace {

class PagedQuery : public CompanyFixture
{
protected:
    void SetUp() override
    {
        // Invoices with ties on year, period and date, one in ten not posted, none to four
        // lines each (so some invoices have no line), a line without an item.
        for (int i = 0; i < 40; ++i) {
            // The numbers run against the ids: id 0 gets N039 and id 39 gets N000. Year, period
            // and date repeat together every 12 invoices, so ids 0, 12, 24 and 36 tie on all three
            // and only InvoiceNo orders them.
            db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, GLYear, GLPeriod, InvoiceDate,"
                       " Posted) VALUES (?, ?, ?, ?, ?, ?)",
                { i, QStringLiteral("N%1").arg(39 - i, 3, 10, QLatin1Char('0')), 2030 + i % 2,
                    1 + i % 3, QStringLiteral("2031-0%1-1%2").arg(1 + i % 3).arg(i % 4),
                    i % 10 != 7 });
            for (int s = 0; s < i % 5; ++s) {
                db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity) VALUES "
                           "(?, ?, ?, ?)",
                    { i, s, s == 2 ? QVariant() : QVariant(i % 7), 1 + s });
            }
        }
    }

    // The order mixes descending columns with an ascending Seq, so a block can't continue from the
    // last row with one comparison in a single direction.
    static QStringList historySql(const char *from)
    {
        return { "SELECT D.ARInvoiceID, D.Seq, D.ItemID, D.Quantity, I.GLYear, I.GLPeriod, "
                 "I.InvoiceDate, I.InvoiceNo",
            from, "WHERE I.Posted = true",
            "ORDER BY I.GLYear DESC, I.GLPeriod DESC, I.InvoiceDate DESC, I.InvoiceNo DESC, "
            "D.Seq" };
    }
};

// Identifies a row. An invoice without lines has no Seq and gives a text like "N039/".
QString rowText(Query &q)
{
    return q.fieldByName("InvoiceNo")->asString() + "/" + q.fieldByName("Seq")->asString();
}

QStringList forward(Query &q)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << rowText(q);
    return out;
}

// Walks from the end but prepends, so the result can be compared directly with that of forward().
QStringList backward(Query &q)
{
    QStringList out;
    for (q.last(); !q.bof(); q.prior())
        out.prepend(rowText(q));
    return out;
}

} // namespace

TEST_F(PagedQuery, ShowsTheRowsOfASnapshotInItsOrder)
{
    const struct
    {
        const char *from;
        // An expression that tells apart rows of the result. For an invoice without lines D.rowid
        // is null, so the second case falls back to the negated header rowid, which cannot meet
        // the positive rowid of a line.
        const char *rowKey;
    } cases[] = {
        { "FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID", "D.rowid" },
        // From the headers an invoice without lines is a row of its own.
        { "FROM ARInv I LEFT OUTER JOIN ARInvDet D ON I.ARInvoiceID = D.ARInvoiceID",
            "coalesce(D.rowid, -I.rowid)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        Query snapshot(db());
        snapshot.setSql(historySql(c.from));
        snapshot.open();
        const QStringList expected = forward(snapshot);
        // Keeps two empty lists from passing as equal, and makes the fixed positions used below
        // valid.
        ASSERT_GT(expected.size(), 20);

        // The first join gives 72 rows, thus 24 blocks of three; the second adds the eight
        // invoices without lines, 80 rows in all.
        Query paged(db());
        paged.setSql(historySql(c.from));
        paged.setPagedReading(QLatin1String(c.rowKey));
        paged.setBlockSize(3); // many blocks, each continuing from the last
        paged.open();
        EXPECT_EQ(forward(paged), expected);
        EXPECT_EQ(backward(paged), expected);
        EXPECT_EQ(paged.recordCount(), expected.size());
        EXPECT_EQ(paged.fieldByName("InvoiceDate")->type(), store::FieldType::Date);

        // Rows count from 1, list positions from 0, so row 17 is expected[16]. Likewise position
        // size - 5 is recNo size - 4 below.
        paged.moveTo(17);
        EXPECT_EQ(rowText(paged), expected[16]);
        const QString target = expected[expected.size() - 5];
        // Splits a text like "N035/2" back into its key values. An empty Seq must be searched as a
        // null, because the column holds no value there.
        ASSERT_TRUE(paged.locate("InvoiceNo;Seq",
            { target.section('/', 0, 0),
                target.section('/', 1).isEmpty() ? QVariant()
                                                 : QVariant(target.section('/', 1)) }));
        EXPECT_EQ(paged.recNo(), expected.size() - 4);
        paged.refresh();
        EXPECT_EQ(rowText(paged), target);

        // A filter narrows what is read.
        paged.setFilterWhere("GLYear = ?", { 2030 });
        paged.setFiltered(true);
        // Builds the expected list from the snapshot, which has no filter. Finding the invoice
        // number alone is enough, since all rows of one invoice share its year.
        QStringList filtered;
        for (const QString &row : expected) {
            if (snapshot.locate("InvoiceNo", { row.section('/', 0, 0) })
                && snapshot.fieldByName("GLYear")->asInteger() == 2030)
                filtered << row;
        }
        EXPECT_EQ(forward(paged), filtered);
    }
}

TEST_F(PagedQuery, ReadsWhatTheTablesHoldWhenItReadsThem)
{
    Query q(db());
    q.setSql(
        historySql("FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID"));
    q.setPagedReading("D.rowid");
    q.open();
    const int before = q.recordCount();
    db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity) VALUES (1, 9, 1)");
    q.refresh();
    EXPECT_EQ(q.recordCount(), before + 1);
    EXPECT_TRUE(q.locate("ARInvoiceID;Seq", { 1, 9 }));
}

TEST_F(PagedQuery, RefusesATextItCannotPage)
{
    const struct
    {
        const char *why;
        QStringList sql;
    } cases[] = {
        { "no ORDER BY", { "SELECT GLAccountID, GLAccount FROM GLAccnt" } },
        { "an expression in the ORDER BY",
            { "SELECT GLAccountID, GLAccount FROM GLAccnt ORDER BY GLAccountID + 1" } },
        { "a column the result lacks",
            { "SELECT GLAccountID FROM GLAccnt G ORDER BY G.GLAccount" } },
        { "a parameter",
            { "SELECT GLAccountID, GLAccount FROM GLAccnt WHERE AccountType = :t ORDER BY "
              "GLAccount" } },
        { "DISTINCT", { "SELECT DISTINCT GLAccount FROM GLAccnt ORDER BY GLAccount" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Query q(db());
        q.setSql(c.sql);
        // Gives :t a value, so that text is not refused merely because a value is lacking.
        q.setParam("t", 1);
        q.setPagedReading("rowid");
        try {
            q.open();
            ADD_FAILURE() << "opened";
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), store::code::invalidUse);
        }
        // A refused open must leave the query closed, not half open.
        EXPECT_FALSE(q.isOpen());
    }
    // Without the key the same text is copied as before.
    Query q(db());
    q.setSql(cases[0].sql);
    q.setPagedReading("rowid");
    // Takes back the key set just above, so the text without ORDER BY that was refused in the loop
    // now opens.
    q.setPagedReading({});
    EXPECT_NO_THROW(q.open());
}
