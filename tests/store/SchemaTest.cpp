/*
 * Checks the built-in company schema against literal expectations, and the schema parser against
 * small texts. Two helpers flatten a table definition into one line of text, so a layout test
 * compares whole tables in declared order and a failure prints both versions in full. The
 * remaining tests look at the shared company instance as a whole: table and field counts, rules
 * for keys and counters, and lookup of names in any letter case. The parser test builds its own
 * Schema objects and leaves the shared one alone.
 */
#include "store/Schema.h"
#include "store/Error.h"

#include <QSet>
#include <gtest/gtest.h>

using store::FieldType;
using store::Schema;

namespace {

// "Name Type[(n)][ required]" per field, joined by ", ".
QString fieldsOf(const store::TableDef &t)
{
    QStringList out;
    for (const store::FieldDef &f : t.fields) {
        QString s = f.name + QLatin1Char(' ') + store::fieldTypeName(f.type);
        // The width is written for Text alone, so "GLAccount Text(10) required" carries one and
        // "JVID Integer" does not; a size on another type would go unnoticed here.
        if (f.type == FieldType::Text)
            s += QStringLiteral("(%1)").arg(f.size);
        if (f.required)
            s += QStringLiteral(" required");
        out.append(s);
    }
    return out.join(QLatin1String(", "));
}

// "name:F1;F2[:options]" per index ("-" for the primary), joined by ", ".
QString indexesOf(const store::TableDef &t)
{
    QStringList out;
    for (const store::IndexDef &ix : t.indexes) {
        // Options are gathered in this fixed order, whatever order the schema text gives them in.
        // Expected strings must follow it, as in "primary unique" or "descending
        // case-insensitive".
        QStringList opts;
        if (ix.primary)
            opts << "primary";
        if (ix.unique)
            opts << "unique";
        if (ix.descending)
            opts << "descending";
        if (ix.caseInsensitive)
            opts << "case-insensitive";
        QString s = (ix.name.isEmpty() ? QStringLiteral("-") : ix.name) + QLatin1Char(':')
            + ix.fields.join(QLatin1Char(';'));
        // An index without options ends after its fields with no trailing colon, as in
        // "GLAccount:GLAccount".
        if (!opts.isEmpty())
            s += QLatin1Char(':') + opts.join(QLatin1Char(' '));
        out.append(s);
    }
    return out.join(QLatin1String(", "));
}

struct Layout
{
    // Also becomes the suffix of the test's name, so it has to be unique in the array and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char *table;
    const char *fields;
    // An empty string means that the table has no index, since joining an empty list gives "".
    const char *indexes;
};

// Written from the tables' descriptions, independently of the schema files.
const Layout layouts[] = {
    { "GLAccnt",
        "GLAccountID Integer, GLAccount Text(10) required, AccountName Text(50) required, Notes "
        "Memo, "
        "AccountType SmallInt required, Suspended Boolean, GLA_parent Integer",
        "-:GLAccountID:primary unique, AccountName1:AccountName:case-insensitive, "
        "GLAccount:GLAccount, GLAccountID:GLAccountID" },
    { "JVDet", "JVID Integer, Seq Integer, GLAccountID Integer, GLAmount Currency",
        "-:JVID;Seq:primary unique, GLAccountID:GLAccountID" },
    { "JV",
        "JVID Integer, GLYear SmallInt, GLPeriod SmallInt, JVNumber Integer, Source Text(8), "
        "TransType Text(8), TransDate Date, TransDescription Text(60), VendorID Integer, "
        "APInvoiceID Integer, ChequeID Integer, CustomerID Integer, ARInvoiceID Integer, "
        "PaymentID Integer, JVAmount Currency, Posted Boolean, AutoReverse Boolean, BuyerID "
        "Integer, "
        "ARInvoicePOSID Integer, UNARInvoiceID Integer, ARInvoicePOSPAYID Integer, "
        "ARInvoicePAYID Integer",
        "-:JVID:primary unique, Source:Source, JVNumber:JVNumber, Posted:Posted, "
        "PeriodJVNumber:GLYear;GLPeriod;JVNumber, "
        "PeriodJVNumberDESC:GLYear;GLPeriod;JVNumber:descending" },
    { "ARInv",
        "ARInvoiceID Integer, CustomerID Integer, InvoiceNo Text(10), WarehouseID Integer, "
        "Description Text(60), InvoiceDate Date, InvoiceAmount Currency, PaidAmount Currency, "
        "DiscTakenAmount Currency, WriteOffAmount Currency, Owing Currency, DiscPC Float, "
        "DiscDays SmallInt, NetDays SmallInt, COD Boolean, PurchaseOrderNo Text(10), "
        "GLPeriod SmallInt, GLYear SmallInt, Printed Boolean, Posted Boolean, Tax1ID Integer, "
        "Tax2ID Integer, Tax1Code Text(1), Tax2Code Text(1), Tax1Rate Float, Tax2Rate Float, "
        "TaxableAmount1 Currency, TaxableAmount2 Currency, TaxableAmount3 Currency, "
        "TaxableAmtCode1 Text(1), TaxableAmtCode2 Text(1), TaxableAmtCode3 Text(1), "
        "TimeInvoice Boolean, ExchangeRate Float, SalesmanID Integer",
        "-:ARInvoiceID:primary unique, CustomerIDInvoiceNo:CustomerID;InvoiceNo, "
        "InvoiceNo:InvoiceNo, CustomerID:CustomerID, GLYear:GLYear, GLPeriod:GLPeriod, "
        "Posted:Posted, Printed:Printed, "
        "InvoiceDateInvoiceNoDESC:InvoiceDate;InvoiceNo:descending, Owing:Owing" },
    { "ARInvDetPOS",
        "ARInvoicePOSID Integer, Seq Integer, Quantity Float, ItemID Integer, UnitPrice Currency, "
        "TaxCodes Text(3), ItemOvDesc Text(40), JobID Integer, TaskID Integer",
        "-:ARInvoicePOSID;Seq:primary unique, ItemID:ItemID" },
    { "ARInvCtl", "NextInvoiceID Integer, NextInvoiceNo Integer", "" },
};

class TableLayout : public ::testing::TestWithParam<Layout>
{
};

} // namespace

TEST_P(TableLayout, MatchesItsDescription)
{
    const Layout &l = GetParam();
    // The lookup gives null for an unknown name, so the assertion has to stop the test before the
    // pointer is dereferenced.
    const store::TableDef *t = Schema::company().table(QLatin1String(l.table));
    ASSERT_NE(t, nullptr) << l.table;
    EXPECT_EQ(fieldsOf(*t), QLatin1String(l.fields));
    EXPECT_EQ(indexesOf(*t), QLatin1String(l.indexes));
}

// Naming each instance after its table lets a failure, or a test filter, point at one table
// instead of a running number.
INSTANTIATE_TEST_SUITE_P(Representative, TableLayout, ::testing::ValuesIn(layouts),
    [](const auto &info) { return std::string(info.param.table); });

TEST(Schema, FamiliesFollowTheirSharedLayouts)
{
    const Schema &s = Schema::company();
    // CARInv drops WarehouseID; the cash families add five fields.
    EXPECT_EQ(s.table("CARInv")->fields.size(), 34);
    // An absent field is reported as -1. The 34 fields above are the 35 of ARInv less this one,
    // and the 40 below are those 35 plus five.
    EXPECT_EQ(s.table("CARInv")->fieldIndex("WarehouseID"), -1);
    EXPECT_EQ(s.table("ARInvPAY")->fields.size(), 40);
    EXPECT_EQ(s.table("ARInvPOSPAY")->fields.last().name, "BankID");
    EXPECT_EQ(s.table("GLActual")->fields.size(), 16);
    // Comparing the flattened text covers names, types, text widths, required flags and field
    // order at once; the indexes are not compared.
    EXPECT_EQ(fieldsOf(*s.table("GLActual")), fieldsOf(*s.table("GLBudget")));
    EXPECT_EQ(s.table("Users")->fields.size(), 57);
}

TEST(Schema, CompanyHoldsTheTablesOfTheCreationOrder)
{
    const Schema &s = Schema::company();
    const QStringList &order = Schema::creationOrder();
    EXPECT_EQ(order.size(), 93);
    // A set drops repeated names, so an equal size shows that no table is listed twice.
    EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), 93);
    EXPECT_EQ(s.tables().size(), 93);
    EXPECT_EQ(order.indexOf("Company"), 39); // the 40th
    EXPECT_EQ(order.indexOf("Item"), 72); // 72 tables come before it

    int required = 0;
    QStringList autoIncs;
    QStringList counters;
    for (const store::TableDef &t : s.tables()) {
        for (const store::FieldDef &f : t.fields) {
            // The flag counts as 0 or 1, which makes this a total of the required fields over the
            // whole schema.
            required += f.required;
            if (f.type == FieldType::AutoInc)
                autoIncs << t.name + "." + f.name;
        }
        // Matches "Ctl" anywhere in the name and in this exact case. Such tables must have no
        // index and only Integer fields, so a new table with "Ctl" in its name falls under both
        // rules and changes the count of 18.
        if (t.name.contains("Ctl")) {
            counters << t.name;
            EXPECT_TRUE(t.indexes.isEmpty()) << qPrintable(t.name);
            for (const store::FieldDef &f : t.fields)
                EXPECT_EQ(f.type, FieldType::Integer) << qPrintable(t.name + "." + f.name);
        }
        // At most one primary index, always first; only it is unique.
        for (int i = 0; i < t.indexes.size(); ++i) {
            // At i = 0 both sides are the same value, so a first index may be primary or not. From
            // i = 1 on the right side is false, so a primary index in a later place fails.
            EXPECT_EQ(t.indexes[i].primary, i == 0 && t.indexes[0].primary);
            EXPECT_EQ(t.indexes[i].unique, t.indexes[i].primary) << qPrintable(t.name);
        }
    }
    EXPECT_EQ(required, 39);
    EXPECT_EQ(counters.size(), 18);
    // Sorting makes the comparison independent of the order in which the schema holds its tables.
    autoIncs.sort();
    EXPECT_EQ(autoIncs.join(", "),
        "BContact.ContactID, CContact.ContactID, FStmtLTo.SeqEntered, GLHist.GLHistID, "
        "IHist.IHistID, TimeSht.TimeSheetID, VContact.ContactID");
}

TEST(Schema, NamesResolveInAnyLetterCase)
{
    const Schema &s = Schema::company();
    const store::TableDef *customer = s.table("Customer");
    ASSERT_NE(customer, nullptr);
    // These compare pointers, so the suffixed and recased names must lead to the very same
    // definition, not merely an equal one.
    EXPECT_EQ(s.table("customer.dat"), customer);
    EXPECT_EQ(s.table("CUSTOMER.DAT"), customer);
    // The suffix is dropped only when it is exactly ".DAT" in some letter case; with more text
    // behind it the name stays unknown.
    EXPECT_EQ(s.table("Customer.DATX"), nullptr);
    EXPECT_EQ(s.table("Customers"), nullptr);
    EXPECT_THROW(s.tableOrThrow("Nothing"), store::Error);

    const store::TableDef *ihist = s.table("IHist");
    // Equality alone would also hold if both lookups gave -1, so the next line makes sure that the
    // field exists.
    EXPECT_EQ(ihist->fieldIndex("UnARExInvoiceID"), ihist->fieldIndex("UNARExInvoiceID"));
    EXPECT_GE(ihist->fieldIndex("unarexinvoiceid"), 0);
    const store::TableDef *accounts = s.table("glaccnt");
    // The lookup ignores letter case, but the definition found keeps the spelling it was declared
    // with.
    EXPECT_EQ(accounts->index("accountname1")->name, "AccountName1");
    // The primary index has no name, so the empty string finds it; the schema text writes it as
    // "-".
    EXPECT_TRUE(accounts->index("")->primary);
    EXPECT_EQ(accounts->index("nope"), nullptr);
}

TEST(Schema, RefusesMalformedText)
{
    const char *bad[] = {
        "field A Integer", // field before any table
        "table T\nfield A Text", // text without width
        "table T\nfield A Text(0)", // zero width
        "table T\nfield A Number", // unknown type
        "table T\nfield A Integer mandatory", // unknown flag
        "table T\nfield A Integer\nfield a Integer", // same name in another case
        "table T\nfield A Integer\nindex - B primary", // index on a missing field
        "table T\nfield A Integer\nindex X A primary", // named primary
        "table T\nfield A Integer\nindex - A", // unnamed secondary
        "table T\nfield A Integer\nindex X A\nindex - A primary", // primary not first
        "table T\nfield A Integer\nindex X A sorted", // unknown option
        "table T\ntable t", // table twice
        "tables T", // unknown line
    };
    for (const char *text : bad) {
        // A new Schema for each text keeps the tables of earlier texts out. Otherwise the repeated
        // "table T" alone would raise the error and hide whether the intended mistake is caught.
        Schema s;
        EXPECT_THROW(s.parse(QString::fromUtf8(text), "test"), store::Error) << text;
    }
    // The accepted counterpart: comment and blank lines are passed over, and BA keeps its field
    // order B;A although A is declared first.
    Schema good;
    good.parse("# comment\n\ntable T\nfield A Integer required\nfield B Text(3)\n"
               "index - A primary unique\nindex BA B;A descending case-insensitive\n",
        "test");
    ASSERT_NE(good.table("t.DAT"), nullptr);
    EXPECT_EQ(
        indexesOf(*good.table("T")), "-:A:primary unique, BA:B;A:descending case-insensitive");
}
