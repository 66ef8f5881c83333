// The party delete guard's scan of the schema: every table naming the party's key column guards
// the delete, the owned tables go with the party, and the delete is all or nothing.
#include "core/PartyReferences.h"
#include "store/Schema.h"
#include "support/CompanyFixture.h"

#include <gtest/gtest.h>

namespace {

// By position: the party's table, its key column, the owned tables that are deleted with it, and
// the tables to be looked at first.
const core::PartyReferences customers { QStringLiteral("Customer"), QStringLiteral("CustomerID"),
    { QStringLiteral("CBalance"), QStringLiteral("CContact") }, { QStringLiteral("Job") } };

// Compares the scan with the schema itself, so a table added later with the key column is covered
// without changing this test.
TEST(PartyReferencesScan, FindsEveryTableWithTheKeyColumnFirstTablesFirst)
{
    const QStringList tables = core::referencingTables(customers);
    ASSERT_FALSE(tables.isEmpty());
    EXPECT_EQ(tables.front(), "Job");
    for (const char *documents : { "ARInv", "UnARInv", "CARInv", "ARPmt", "ARInvPAY", "GLHist" })
        EXPECT_TRUE(tables.contains(documents)) << documents;
    // The party's own table and the tables it owns must not guard the delete, or a customer with a
    // balance row could not be deleted.
    for (const char *exempt : { "Customer", "CBalance", "CContact" })
        EXPECT_FALSE(tables.contains(exempt)) << exempt;
    // Exactly the schema's tables with the column, each once.
    int withColumn = 0;
    // Adds 1 for each table that has the column. The 3 taken off below are Customer, CBalance and
    // CContact.
    for (const store::TableDef &def : store::Schema::company().tables())
        withColumn += def.field(QStringLiteral("CustomerID")) != nullptr;
    EXPECT_EQ(tables.size(), withColumn - 3);
    // removeDuplicates changes the list it works on and returns how many entries it removed, so it
    // gets a copy and must return 0.
    QStringList once = tables;
    EXPECT_EQ(once.removeDuplicates(), 0);

    // Another family's key finds its own tables and none of the customer's.
    const QStringList vendor = core::referencingTables(
        { QStringLiteral("Vendor"), QStringLiteral("VendorID"), { QStringLiteral("VBalance") } });
    EXPECT_FALSE(vendor.isEmpty());
    EXPECT_FALSE(vendor.contains("ARInv"));
    EXPECT_FALSE(vendor.contains("Vendor"));

    // Tables a family ignores are not looked at; the others stay, the first ones first.
    const QStringList ignoring = core::referencingTables({ QStringLiteral("Vendor"),
        QStringLiteral("VendorID"), { QStringLiteral("VBalance") }, { QStringLiteral("APInv") },
        { QStringLiteral("IReceipt"), QStringLiteral("UnIReceipt") } });
    // The table named as first leads here too, this time for the vendor key.
    EXPECT_EQ(ignoring.front(), "APInv");
    EXPECT_FALSE(ignoring.contains("IReceipt"));
    EXPECT_FALSE(ignoring.contains("UnIReceipt"));
    // Exactly two fewer than before: both ignored tables were in the vendor's list, and nothing
    // else dropped out with them.
    EXPECT_EQ(ignoring.size(), vendor.size() - 2);
}

// Gives each test two customers with balances and contacts, and a way to make any table of the
// schema refer to one of them.
class PartyDeleteTest : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        // Key 0 is a real customer here, so code that took zero for "no key" would fail these
        // tests. Customer 7 is the neighbour whose rows must not be mixed up with those of 0.
        db()->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) "
                                  "VALUES (0, '1001', '甲'), (7, '1002', '乙')"));
        db()->exec(
            QStringLiteral("INSERT INTO CBalance (CustomerID, Balance) VALUES (0, 5), (7, 9)"));
        db()->exec(QStringLiteral("INSERT INTO CContact (CustomerID, ContactID, LastName) "
                                  "VALUES (0, 1, 'a'), (0, 2, 'b'), (7, 1, 'c')"));
    }

    // A row of `table` naming customer `key`, its other key and required columns filled with 1.
    void insertReference(const QString &table, qint64 key)
    {
        const store::TableDef &def = store::Schema::company().tableOrThrow(table);
        // May be null for a table without a primary key; the loop tests it before looking at its
        // fields.
        const store::IndexDef *primary = def.primaryIndex();
        QStringList columns { QStringLiteral("CustomerID") };
        QVariantList values { key };
        for (const store::FieldDef &field : def.fields) {
            // CustomerID already has its value, and naming it twice would make the INSERT invalid.
            if (field.name.compare(QStringLiteral("CustomerID"), Qt::CaseInsensitive) == 0
                || (!field.required && !(primary && primary->fields.contains(field.name))))
                continue;
            columns << field.name;
            values << (field.type == store::FieldType::Text ? QVariant(QStringLiteral("1"))
                    : field.type == store::FieldType::Date  ? QVariant(QStringLiteral("2026-01-01"))
                                                            : QVariant(1));
        }
        // One placeholder per column, so three columns give "?,?,?". Table and column names cannot
        // be bound and are put into the text, while the values are bound.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db()->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(u','), marks.join(u',')),
            values);
    }
};

// Each table in turn is the only one that refers to customer 0, and it must be the one named in
// the answer. The counts then show that the refusal took away neither the customer nor its balance
// nor its two contacts.
TEST_F(PartyDeleteTest, EveryReferencingTableRefusesAndLeavesEverything)
{
    for (const QString &table : core::referencingTables(customers)) {
        SCOPED_TRACE(table.toStdString());
        insertReference(table, 0);
        EXPECT_EQ(core::deletePartyUnlessReferenced(*db(), customers, 0), table);
        EXPECT_EQ(rowCount(QStringLiteral("Customer")), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CBalance WHERE CustomerID = 0")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CContact WHERE CustomerID = 0")), 2);
        // Clears the reference before the next pass. If it stayed, the answer could name this
        // table again and the next one would not be tested.
        db()->exec(QStringLiteral("DELETE FROM %1").arg(table));
    }
}

// The invoice row is inserted first, yet Job is the answer: the order of the scan decides, not the
// order of the rows.
TEST_F(PartyDeleteTest, JobsComeFirstAndAnotherPartysRowsDoNotBlock)
{
    insertReference(QStringLiteral("ARInv"), 0);
    insertReference(QStringLiteral("Job"), 0);
    EXPECT_EQ(core::deletePartyUnlessReferenced(*db(), customers, 0), "Job");
    // Customer 7 is named by nothing; customer 0's rows stay where they are.
    EXPECT_EQ(core::deletePartyUnlessReferenced(*db(), customers, 7), std::nullopt);
    // After customer 7 has gone, the rows left belong to 0, including its two contacts. The delete
    // is therefore limited by key in all three tables.
    EXPECT_EQ(rowsText(QStringLiteral("SELECT CustomerID FROM Customer ORDER BY 1")), "0");
    EXPECT_EQ(rowsText(QStringLiteral("SELECT CustomerID FROM CBalance ORDER BY 1")), "0");
    EXPECT_EQ(rowsText(QStringLiteral("SELECT ContactID FROM CContact ORDER BY 1")), "1 2");
}

// nullopt means that no table refused and the delete was carried out. One call removes the
// customer, its balance and its contacts.
TEST_F(PartyDeleteTest, PlainDeleteTakesBalanceAndContactsOfKeyZero)
{
    EXPECT_EQ(core::deletePartyUnlessReferenced(*db(), customers, 0), std::nullopt);
    EXPECT_EQ(rowsText(QStringLiteral("SELECT CustomerID FROM Customer")), "7");
    EXPECT_EQ(rowsText(QStringLiteral("SELECT CustomerID FROM CBalance")), "7");
    EXPECT_EQ(rowsText(QStringLiteral("SELECT CustomerID FROM CContact")), "7");
}

} // namespace
