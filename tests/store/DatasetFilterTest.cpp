// Filter texts set on tables and queries: which rows they keep, how they
// combine with ranges and master links, and what a text that cannot be read
// does to the filter in force.
#include "store/Error.h"
#include "store/Query.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"

#include <algorithm>
#include <vector>

using store::Table;
using testsupport::CompanyFixture;

namespace {

// Five invoices chosen so that nulls, quotes in the data, negative and tiny
// amounts each decide some case.
class InvoiceFixture : public CompanyFixture
{
protected:
    void SetUp() override
    {
        db()->exec("INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, InvoiceDate, Owing, "
                   "Posted) VALUES "
                   "(1, 12, 'A-1', '2024-03-01', 0, 1),"
                   "(2, 12, NULL, '2024-03-15', 1234500, 0),"
                   "(3, NULL, 'O''Brien', NULL, NULL, NULL),"
                   "(4, 10004, 'AB*1', '2023-12-31', -5000, 0),"
                   "(5, 7, 'x'' OR 1=1', '2024-02-29', 100, 1)");
    }
};

// The ids are sorted, so the comparisons do not depend on the dataset's order. The walk leaves the
// cursor at the end. Datasets without an ARInvoiceID column pass another key.
std::vector<int> ids(store::Dataset &d, const char *key = "ARInvoiceID")
{
    std::vector<int> out;
    for (d.first(); !d.eof(); d.next())
        out.push_back(d.fieldByName(key)->asInteger());
    std::sort(out.begin(), out.end());
    return out;
}

struct KeptCase
{
    const char *name;
    const char *text;
    std::vector<int> kept;
};

class FilterTexts : public InvoiceFixture, public ::testing::WithParamInterface<KeptCase>
{
};

} // namespace

TEST_P(FilterTexts, KeepTheRowsTheyDescribe)
{
    const KeptCase &c = GetParam();
    Table invoices(db(), "ARInv");
    invoices.open();
    invoices.setFilter(QString::fromUtf8(c.text));
    EXPECT_EQ(ids(invoices).size(), 5u) << "a filter applies only once switched on";
    invoices.setFiltered(true);
    EXPECT_EQ(ids(invoices), c.kept);
    // recordCount() has to agree with the walk: it counts the rows kept by the filter, not those
    // in the table.
    EXPECT_EQ(invoices.recordCount(), int(c.kept.size()));
    invoices.setFiltered(false);
    EXPECT_EQ(invoices.recordCount(), 5);
}

// Row 3 decides the null cases: its null Posted counts as false, both in a comparison and under
// NOT, while its null Owing is neither above nor below an amount. Comparing with null finds the
// rows without a value. A star at the end of a text matches by prefix, so 'AB*' finds AB*1. A
// doubled quote stands for one quote inside the value.
INSTANTIATE_TEST_SUITE_P(Invoices, FilterTexts,
    ::testing::Values(KeptCase { "Posted", "Posted = true", { 1, 5 } },
        KeptCase { "NullReadsAsFalse", "Posted = false", { 2, 3, 4 } },
        KeptCase { "BooleanAlone", "NOT Posted", { 2, 3, 4 } },
        KeptCase { "Combined", "(CustomerID = 12) AND (Posted <> true)", { 2 } },
        KeptCase { "AmountScaled", "Owing > 0", { 2, 5 } },
        KeptCase { "NegativeAmount", "Owing < -0.1", { 4 } },
        KeptCase { "QuoteIsData", "InvoiceNo = 'O''Brien'", { 3 } },
        KeptCase { "SqlInValueIsData", "InvoiceNo = 'x'' OR 1=1'", { 5 } },
        KeptCase { "DateFrom", "InvoiceDate >= '2024-03-01'", { 1, 2 } },
        KeptCase { "NullText", "InvoiceNo = null", { 2 } },
        KeptCase { "Prefix", "InvoiceNo = 'AB*'", { 4 } },
        KeptCase { "Everything", "", { 1, 2, 3, 4, 5 } }),
    [](const auto &info) { return std::string(info.param.name); });

// An OR at the top of a filter must not escape the range or the master link
// it is combined with.
TEST_F(InvoiceFixture, FilterStaysInsideRangeAndMasterLink)
{
    Table invoices(db(), "ARInv");
    invoices.setIndexName("CustomerID");
    invoices.open();
    // The range covers the fields of the index chosen above and keeps invoices 1 and 2.
    invoices.setRange({ 12 }, { 12 });
    invoices.setFilter("CustomerID = 7 OR Posted = true");
    invoices.setFiltered(true);
    // The filter alone keeps 1 and 5, the range 1 and 2, so only 1 passes both. AND binds tighter
    // than OR, so joined without brackets, "Posted = true" would let in invoice 5 of customer 7.
    EXPECT_EQ(ids(invoices), std::vector<int> { 1 });

    db()->exec("INSERT INTO Customer (CustomerID, CustomerName) VALUES (12, 'A'), (7, 'B')");
    Table customers(db(), "Customer");
    customers.open();
    ASSERT_TRUE(customers.locate("CustomerID", { 12 }));
    Table lines(db(), "ARInv");
    lines.setMasterSource(&customers, "CustomerID", "CustomerID");
    lines.setFilter("InvoiceNo = 'A-1' OR Owing > 100");
    lines.setFiltered(true);
    lines.open();
    // Invoice 1 passes by its number and invoice 2 by its amount.
    EXPECT_EQ(ids(lines), (std::vector<int> { 1, 2 }));
    ASSERT_TRUE(customers.locate("CustomerID", { 7 }));
    // Customer 7 has only invoice 5, which meets neither condition. Invoices 1 and 2 do, but
    // belong to customer 12 and must stay out.
    EXPECT_TRUE(ids(lines).empty());
}

namespace {

struct BadFilter
{
    const char *name;
    const char *text;
};

class BadFilterTexts : public InvoiceFixture, public ::testing::WithParamInterface<BadFilter>
{
};

} // namespace

TEST_P(BadFilterTexts, FailClearlyAndKeepTheFilterInForce)
{
    Table invoices(db(), "ARInv");
    // Gives the "Total > 1" case a field that the dataset knows but the table has no column for.
    invoices.addCalcField("Total", store::FieldType::Currency);
    invoices.open();
    invoices.setFilter("Posted = true");
    invoices.setFiltered(true);
    const QString where = invoices.filterWhere();

    try {
        invoices.setFilter(QString::fromUtf8(GetParam().text));
        ADD_FAILURE() << "accepted";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::invalidFilter);
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("筛选条件有误: "))) << e.what();
    }
    // A refused text changes nothing: the old text, the condition made from it and the rows shown
    // all stay as they were.
    EXPECT_EQ(invoices.filter(), "Posted = true");
    EXPECT_EQ(invoices.filterWhere(), where);
    EXPECT_EQ(ids(invoices), (std::vector<int> { 1, 5 }));
    // Counts the table itself, to show that the DELETE behind the semicolon was not run.
    EXPECT_EQ(rowCount("ARInv"), 5);
}

// In the last case the doubled quote belongs to the value, so the text ends before its closing
// quote.
INSTANTIATE_TEST_SUITE_P(Invoices, BadFilterTexts,
    ::testing::Values(BadFilter { "MissingValue", "Posted = " },
        BadFilter { "OpenBracket", "(CustomerID = 12" },
        BadFilter { "UnknownField", "NoSuchField = 1" },
        BadFilter { "CalculatedField", "Total > 1" },
        BadFilter { "TextForNumber", "CustomerID = 'abc'" },
        BadFilter { "ImpossibleDate", "InvoiceDate = '2024-13-45'" },
        BadFilter { "FifthDecimal", "Owing > 1.23456" },
        BadFilter { "Statement", "Posted = true; DELETE FROM ARInv" },
        BadFilter { "UnclosedQuote", "InvoiceNo = 'O''Brien" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InvoiceFixture, QueryReadsItsFilterOverItsOwnColumnsWhenItOpens)
{
    store::Query totals(db());
    // Gives three groups: customer 12 with the sum of invoices 1 and 2, customer 7 with a tiny
    // amount and customer 10004 with a negative one. Invoice 3 has no customer and is left out.
    totals.setSql("SELECT CustomerID, SUM(Owing) AS Total FROM ARInv\n"
                  "WHERE CustomerID IS NOT NULL GROUP BY CustomerID");
    // A computed column has no declared type in the database, so the query is told to treat the
    // sum as an amount.
    totals.setFieldType("Total", store::FieldType::Currency);
    // The columns are not known yet: the text waits for open().
    totals.setFilter("Total > 100");
    totals.setFiltered(true);
    totals.open();
    EXPECT_EQ(ids(totals, "CustomerID"), std::vector<int> { 12 });
    // The query is open and its columns are known, so this text is read and applied at once.
    totals.setFilter("Total < 0 OR CustomerID = 7");
    EXPECT_EQ(ids(totals, "CustomerID"), (std::vector<int> { 7, 10004 }));

    totals.close();
    // While the query is closed an unknown column goes unnoticed. open() then throws and leaves
    // the query closed.
    totals.setFilter("Nobody = 1");
    EXPECT_THROW(totals.open(), store::Error);
    EXPECT_FALSE(totals.isOpen());
    // An empty text removes the waiting filter. Filtering is still switched on, yet all three
    // groups are shown.
    totals.setFilter(QString());
    totals.open();
    EXPECT_EQ(totals.recordCount(), 3);
}
