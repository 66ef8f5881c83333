#include "store/Query.h"
#include "store/Error.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"

using store::Query;
using testsupport::CompanyFixture;

namespace {

class QueryFixture : public CompanyFixture
{
protected:
    void SetUp() override
    {
        db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) VALUES "
                   "(1, '1000', 'Cash', 1), (2, '4000', 'Sales', 3), (3, '2000', 'Bank', 1)");
        db()->exec("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, Amount1) VALUES "
                   "(1, 2023, 'A', 12345), (1, 2024, 'A', 20000), (2, 2024, 'A', -20000)");
    }
    QStringList accountsSql() const
    {
        return {"SELECT G.GLAccountID, G.GLAccount, G.AccountName, G.AccountType, A.* FROM "
                "GLAccnt G LEFT OUTER JOIN GLActual A ON G.GLAccountID = A.GLAccountID",
                "ORDER BY G.GLAccount, A.GLYear"};
    }
};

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
    EXPECT_EQ(numbers(q), QStringList({"1000/2023", "1000/2024", "2000/", "4000/2024"}));
    EXPECT_EQ(q.recordCount(), 4);
    q.first();
    // "A.*" repeats GLAccountID; the second copy gets its own name.
    EXPECT_NE(q.findField("GLAccountID_1"), nullptr);
    EXPECT_EQ(q.fieldByName("Amount1")->type(), store::FieldType::Currency);
    EXPECT_EQ(q.fieldByName("Amount1")->asMoney(), Money::fromRaw(12345));
    EXPECT_EQ(q.fieldByName("Amount1")->asString(), "1.2345");
    EXPECT_EQ(q.fieldByName("GLAccount")->size(), 10);

    // The sort line is replaced and the query reopened.
    q.setSqlLine(1, "ORDER BY G.AccountName, A.GLYear");
    EXPECT_FALSE(q.isOpen());
    q.open();
    EXPECT_EQ(numbers(q), QStringList({"2000/", "1000/2023", "1000/2024", "4000/2024"}));
}

TEST_F(QueryFixture, ParametersAndComputedColumns)
{
    Query q(db());
    q.setSql("SELECT GLYear, SUM(Amount1) AS Total, COUNT(*) AS N, MAX(ActualBudget) AS Mark\n"
             "FROM GLActual WHERE GLYear >= :FromYear AND ActualBudget = :mark GROUP BY GLYear");
    q.setParam("FromYear", 2024);
    q.setParam("Mark", "A");
    q.setFieldType("Total", store::FieldType::Currency);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("GLYear")->asInteger(), 2024);
    EXPECT_EQ(q.fieldByName("Total")->asMoney(), Money());
    EXPECT_EQ(q.fieldByName("N")->asInteger(), 2);
    EXPECT_EQ(q.fieldByName("N")->asString(), "2");
    EXPECT_EQ(q.fieldByName("Mark")->asString(), "A");
    EXPECT_TRUE(q.locate("N", {2}));

    q.close();
    q.setParam("FromYear", 2000);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("Total")->asMoney(), Money::fromRaw(12345));
    EXPECT_EQ(q.lookup("GLYear", {2024}, "N"), QVariant(qint64(2)));
}

TEST_F(QueryFixture, IsAReadOnlySnapshotUntilRefreshed)
{
    Query q(db());
    q.setSql(QStringList{"SELECT * FROM GLAccnt ORDER BY GLAccount"});
    q.open();
    EXPECT_THROW(q.edit(), store::Error);
    EXPECT_THROW(q.append(), store::Error);
    EXPECT_THROW(q.deleteRecord(), store::Error);

    db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
               "VALUES (4, '0500', 'Petty', 1)");
    EXPECT_EQ(q.recordCount(), 3);
    q.last();
    q.refresh(); // runs again and stays at row 3
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_EQ(q.fieldByName("GLAccount")->asString(), "2000");

    Query writer(db());
    writer.setSql("DELETE FROM GLAccnt");
    EXPECT_THROW(writer.open(), store::Error);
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
    q.setFilterWhere("GLAccount >= ?", {"2000"});
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("GLAccount")->asString(), "2000");

    store::Table totals(db(), "GLActual");
    totals.setMasterSource(&q, "GLAccountID", "GLAccountID");
    totals.open();
    EXPECT_TRUE(totals.isEmpty());
    q.next();
    EXPECT_EQ(totals.recordCount(), 1);
    EXPECT_EQ(totals.fieldByName("Amount1")->asMoney(), Money::fromInt(-2));
}
