/*
 * Checks how a query turns SQL text, parameters and filters into rows with typed fields. A test
 * sets the text, then any parameters or field types, and opens the query; a change to the text or
 * a parameter takes effect at the next open. Opening takes a read-only copy of the rows, which
 * later writes do not touch until refresh() runs the text again. Wrong texts and parameter values
 * are expected to fail at open with a store::Error and leave the query closed.
 */
#include "store/Query.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"

using store::Query;
using testsupport::CompanyFixture;

namespace {

class QueryFixture : public CompanyFixture
{
protected:
    // Amounts are stored as whole numbers with four decimals, so 12345 is 1.2345. Account 3 has no
    // GLActual row, which gives the outer join a row with empty totals, and the two 2024 amounts
    // cancel out.
    void SetUp() override
    {
        db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) VALUES "
                   "(1, '1000', 'Cash', 1), (2, '4000', 'Sales', 3), (3, '2000', 'Bank', 1)");
        db()->exec("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, Amount1) VALUES "
                   "(1, 2023, 'A', 12345), (1, 2024, 'A', 20000), (2, 2024, 'A', -20000)");
    }
    QStringList accountsSql() const
    {
        return { "SELECT G.GLAccountID, G.GLAccount, G.AccountName, G.AccountType, A.* FROM "
                 "GLAccnt G LEFT OUTER JOIN GLActual A ON G.GLAccountID = A.GLAccountID",
            "ORDER BY G.GLAccount, A.GLYear" };
    }
};

// Gives account and year for each row, such as "1000/2023". Account 2000 has no year and comes out
// as "2000/".
QStringList numbers(Query &q)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName("GLAccount")->asString() + "/" + q.fieldByName("GLYear")->asString();
    return out;
}

} // namespace

TEST_F(QueryFixture, RunsItsLinesAndTypesColumnsFromTheirTables)
{
    Query q(db());
    q.setSql(accountsSql());
    q.open();
    EXPECT_EQ(numbers(q), QStringList({ "1000/2023", "1000/2024", "2000/", "4000/2024" }));
    EXPECT_EQ(q.recordCount(), 4);
    q.first();
    // "A.*" repeats GLAccountID; the second copy gets its own name.
    EXPECT_NE(q.findField("GLAccountID_1"), nullptr);
    // "*" shows the table's fields and nothing the store keeps beside them.
    EXPECT_EQ(q.findField("rowid"), nullptr);
    // The four named columns plus every field of GLActual. Taking the count from the schema keeps
    // the test valid when the table gains a field.
    EXPECT_EQ(q.fields().size(), 4 + store::Schema::company().table("GLActual")->fields.size());
    EXPECT_EQ(q.fieldByName("Amount1")->type(), store::FieldType::Currency);
    EXPECT_EQ(q.fieldByName("Amount1")->asMoney(), Money::fromRaw(12345));
    EXPECT_EQ(q.fieldByName("Amount1")->asString(), "1.2345");
    EXPECT_EQ(q.fieldByName("GLAccount")->size(), 10);

    // The sort line is replaced and the query reopened.
    q.setSqlLine(1, "ORDER BY G.AccountName, A.GLYear");
    // Changing a line closes the query, so it has to be opened again. By name, Bank comes before
    // Cash and Sales, which moves account 2000 to the front.
    EXPECT_FALSE(q.isOpen());
    q.open();
    EXPECT_EQ(numbers(q), QStringList({ "2000/", "1000/2023", "1000/2024", "4000/2024" }));
}

TEST_F(QueryFixture, ParametersAndComputedColumns)
{
    Query q(db());
    q.setSql("SELECT GLYear, SUM(Amount1) AS Total, COUNT(*) AS N, MAX(ActualBudget) AS Mark\n"
             "FROM GLActual WHERE GLYear >= :FromYear AND ActualBudget = :mark GROUP BY GLYear");
    q.setParam("FromYear", 2024);
    // The text says :mark and the caller says "Mark"; parameter names ignore case.
    q.setParam("Mark", "A");
    // A sum has no table column to take its type from, so the caller names the type before
    // opening.
    q.setFieldType("Total", store::FieldType::Currency);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("GLYear")->asInteger(), 2024);
    // 20000 and -20000 in 2024 add up to zero, over the two rows counted in N.
    EXPECT_EQ(q.fieldByName("Total")->asMoney(), Money());
    EXPECT_EQ(q.fieldByName("N")->asInteger(), 2);
    EXPECT_EQ(q.fieldByName("N")->asString(), "2");
    EXPECT_EQ(q.fieldByName("Mark")->asString(), "A");
    EXPECT_TRUE(q.locate("N", { 2 }));

    q.close();
    q.setParam("FromYear", 2000);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    // From 2000 on there are two groups, and the query stands on the one for 2023 with its single
    // amount.
    EXPECT_EQ(q.fieldByName("Total")->asMoney(), Money::fromRaw(12345));
    // Fetches N from the row for 2024 while the query stands on 2023. The count comes back as a
    // 64-bit integer.
    EXPECT_EQ(q.lookup("GLYear", { 2024 }, "N"), QVariant(qint64(2)));
}

TEST_F(QueryFixture, IsAReadOnlySnapshotUntilRefreshed)
{
    Query q(db());
    q.setSql(QStringList { "SELECT * FROM GLAccnt ORDER BY GLAccount" });
    q.open();
    EXPECT_THROW(q.edit(), store::Error);
    EXPECT_THROW(q.append(), store::Error);
    EXPECT_THROW(q.deleteRecord(), store::Error);

    db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
               "VALUES (4, '0500', 'Petty', 1)");
    // The new account is in the table but not in the copy the query holds.
    EXPECT_EQ(q.recordCount(), 3);
    q.last();
    q.refresh(); // runs again and stays at row 3
    EXPECT_EQ(q.recordCount(), 4);
    // Refresh keeps the row number, not the record. Row 3 was account 4000; '0500' now sorts first
    // and pushes 2000 into that place.
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_EQ(q.fieldByName("GLAccount")->asString(), "2000");

    Query writer(db());
    writer.setSql("DELETE FROM GLAccnt");
    EXPECT_THROW(writer.open(), store::Error);
    // The refused DELETE did not run: the three accounts of the fixture and the one added above
    // are still there.
    EXPECT_EQ(rowCount("GLAccnt"), 4);

    Query broken(db());
    broken.setSql("SELECT * FROM NoSuchTable");
    EXPECT_THROW(broken.open(), store::Error);
    EXPECT_FALSE(broken.isOpen());
}

TEST_F(QueryFixture, SurvivesTheRollbackOfTheTransactionItOpenedIn)
{
    Query q(db());
    q.setSql("SELECT GLAccount FROM GLAccnt ORDER BY GLAccount");
    {
        // Goes out of scope without a commit, with the query opened inside it. The rows must stay
        // readable afterwards because the query holds its own copy.
        store::Transaction tx(db());
        q.open();
    }
    EXPECT_EQ(q.recordCount(), 3);
    q.last();
    EXPECT_EQ(q.fieldByName("GLAccount")->asString(), "4000");
}

TEST_F(QueryFixture, FiltersAndDrivesADetailTable)
{
    Query q(db());
    q.setSql("SELECT GLAccountID, GLAccount FROM GLAccnt ORDER BY GLAccount");
    q.open();
    q.setFilterWhere("GLAccount >= ?", { "2000" });
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("GLAccount")->asString(), "2000");

    store::Table totals(db(), "GLActual");
    // Ties the totals to the account the query stands on. Moving the query is enough to change
    // their rows; the table needs no call of its own.
    totals.setMasterSource(&q, "GLAccountID", "GLAccountID");
    totals.open();
    // The filter leaves accounts 2000 and 4000. The query stands on 2000, id 3, which has no
    // totals; the next row, id 2, has one of -20000, which is -2.
    EXPECT_TRUE(totals.isEmpty());
    q.next();
    EXPECT_EQ(totals.recordCount(), 1);
    EXPECT_EQ(totals.fieldByName("Amount1")->asMoney(), Money::fromInt(-2));
}

namespace {

// A parameter's value as the caller gives it, and the rows the query keeps,
// or the error it gives.
struct ParamCase
{
    const char *name;
    const char *sql;
    const char *param;
    QVariant value;
    int rows; // -1: refused
    // Compared only when the query is refused, so cases that keep rows leave it at 0.
    int code = 0;
};

// The base is an ordinary fixture without parameters, so they come in through WithParamInterface.
class QueryParameters : public QueryFixture, public ::testing::WithParamInterface<ParamCase>
{
};

} // namespace

TEST_P(QueryParameters, AreStoredAsTheColumnTheyMeet)
{
    const ParamCase &c = GetParam();
    // Row 1 has the amount 1.5 and row 2 the amount 25 with an empty description; the row counts
    // in the cases rest on these two.
    db()->exec("INSERT INTO JV (JVID, TransDate, JVAmount, TransDescription, Posted) VALUES "
               "(1, '2024-03-01', 15000, 'O''Brien', 0), (2, '2024-04-01', 250000, '', 1)");
    Query q(db());
    q.setSql(QString::fromUtf8(c.sql));
    q.setParam(c.param, c.value);
    try {
        q.open();
        // Also catches a case that should have been refused but opens, since a count is never -1.
        EXPECT_EQ(q.recordCount(), c.rows);
    } catch (const store::Error &e) {
        EXPECT_EQ(c.rows, -1) << e.what();
        EXPECT_EQ(e.code(), c.code);
        // A refused value must be reported with its parameter, such as ":Least". An unknown name
        // is exempt, because there the name that was set does not occur in the text.
        EXPECT_TRUE(e.text().contains(":" + QString::fromLatin1(c.param))
            || c.code == store::code::unknownName)
            << e.what();
        EXPECT_FALSE(q.isOpen());
    }
}

// The amounts show the conversion. Money of raw 15000 equals row 1, so "greater than" leaves row 2
// only; 1.4 becomes 14000 and keeps both; the text "25" becomes 250000 and matches row 2 through
// ">=". Compared as plain text or unscaled numbers, these counts would differ.
INSTANTIATE_TEST_SUITE_P(Kinds, QueryParameters,
    ::testing::Values(ParamCase { "MoneyForAmount", "SELECT * FROM JV WHERE JVAmount > :Least",
                          "Least", QVariant::fromValue(Money::fromRaw(15000)), 1 },
        ParamCase {
            "DecimalForAmount", "SELECT * FROM JV WHERE JVAmount > :Least", "Least", 1.4, 2 },
        ParamCase {
            "TextForAmount", "SELECT * FROM JV WHERE JVAmount >= :Least", "Least", "25", 1 },
        ParamCase { "WordForAmount", "SELECT * FROM JV WHERE JVAmount > :Least", "Least", "lots",
            -1, store::code::invalidValue },
        ParamCase { "DateForDate",
            "SELECT * FROM JV J WHERE J.TransDate BETWEEN :From AND '2024-12-31'", "From",
            QDate(2024, 3, 2), 1 },
        ParamCase {
            "TextForDate", "SELECT * FROM JV WHERE :On = TransDate", "On", "2024-04-01", 1 },
        ParamCase { "WordForDate", "SELECT * FROM JV WHERE TransDate < :On", "On", "yesterday", -1,
            store::code::invalidValue },
        ParamCase { "FractionForKey", "SELECT * FROM JV WHERE JVID = :JVID", "JVID", 1.5, -1,
            store::code::invalidValue },
        ParamCase { "DateForKey", "SELECT * FROM JV WHERE JVID = :JVID", "JVID", QDate(2024, 1, 1),
            -1, store::code::invalidValue },
        ParamCase { "ListForKey", "SELECT * FROM JV WHERE JVID = :JVID", "JVID",
            QStringList { "1" }, -1, store::code::invalidValue },
        ParamCase { "TextWithQuote", "SELECT * FROM JV WHERE TransDescription = :Text", "Text",
            "O'Brien", 1 },
        ParamCase { "EmptyTextIsNotNull", "SELECT * FROM JV WHERE TransDescription = :Text", "Text",
            "", 1 },
        ParamCase { "BoolForFlag", "SELECT * FROM JV WHERE Posted = :Done", "Done", true, 1 },
        ParamCase { "Missing", "SELECT * FROM JV WHERE JVID = :JVID", "Other", 1, -1,
            store::code::unknownName }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QueryFixture, TextThatIsNotOneSelectIsRefusedBeforeTheEngineSeesIt)
{
    // In turn: a statement that is no SELECT, a SELECT that is incomplete, two statements in one
    // text, and a quote left open.
    for (const char *sql : { "DELETE FROM GLAccnt", "SELECT FROM", "SELECT 1; DROP TABLE GLAccnt",
             "SELECT * FROM GLAccnt WHERE AccountName = 'open" }) {
        Query q(db());
        q.setSql(QString::fromUtf8(sql));
        try {
            q.open();
            ADD_FAILURE() << sql;
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), store::code::invalidSql) << sql << ": " << e.what();
        }
    }
    // All three accounts remain, so neither the DELETE nor the DROP reached the table.
    EXPECT_EQ(rowCount("GLAccnt"), 3);

    // The program's own dialect comes through: booleans, '+' on texts, lines
    // added one by one.
    Query q(db());
    q.setSql(QStringList { "SELECT GLAccount + ' ' + AccountName AS Caption FROM GLAccnt" });
    // The fixture never sets Suspended, yet all three accounts match: a flag left out of the
    // insert reads as false.
    q.addSqlLine("WHERE Suspended = false");
    q.addSqlLine("ORDER BY GLAccount");
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName("Caption")->asString(), "1000 Cash");
}
