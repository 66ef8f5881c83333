// The lookups module: its tables open on first use in the current company and close on a
// company switch; the composed fields; the job filter of the filter dialogs.
#include "core/LookUpsData.h"

#include "base/Gbk.h"
#include "store/Company.h"
#include "store/Error.h"
#include "store/Field.h"
#include "store/Schema.h"
#include "support/TempDir.h"

#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// A company of empty tables, made through the store; rows go in with plain SQL, the way older
// data or another copy of the program would have written them.
class Company
{
public:
    Company()
    {
        // The tables must exist on disk before the database is opened for the inserts.
        store::createCompanyTables(tmp_.path());
        db_ = store::Database::open(tmp_.path());
    }
    QString dir() const { return tmp_.path(); }
    const store::DatabasePtr &db() const { return db_; }

    // Required fields the row leaves out get 0 or "x".
    void insert(const QString &table, QVariantMap row) const
    {
        // Walks the schema rather than the row, so a test names just the columns it is about. A
        // required column the test did set, even to 0, is kept as given.
        for (const store::FieldDef &f : store::Schema::company().tableOrThrow(table).fields) {
            if (f.required && !row.contains(f.name))
                row.insert(f.name, f.type == store::FieldType::Text ? QVariant("x") : QVariant(0));
        }
        QStringList columns;
        QStringList marks;
        QVariantList values;
        // Columns, marks and values grow in the same pass, so the nth mark stands for the nth
        // value whatever order the map yields its keys in.
        for (auto it = row.begin(); it != row.end(); ++it) {
            columns.append(QLatin1Char('"') + it.key() + QLatin1Char('"'));
            marks.append(QStringLiteral("?"));
            values.append(it.value());
        }
        // Only names and marks go into the SQL text. The values are bound, so quotes in a text
        // need no escaping.
        db_->exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                      .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
    }

private:
    // Declared before db_, so on destruction this object's hold on the database is dropped before
    // the directory object goes.
    testsupport::TempDir tmp_;
    store::DatabasePtr db_;
};

// Reads through the table's own cursor, so the list reflects its current index order and filter.
// It leaves the table at its end; a caller that needs a certain row must move there again.
QStringList namesOf(store::Table *table, const QString &field)
{
    QStringList names;
    for (table->first(); !table->eof(); table->next())
        names.append(table->fieldByName(field)->asString());
    return names;
}

QString repeat(const QString &text, int times)
{
    return text.repeated(times);
}

// --- The module's parts -----------------------------------------------------------

TEST(LookUpsModule, TablesAndSourcesStartClosedAndReadOnly)
{
    core::TdmLookUps dm;
    EXPECT_EQ(dm.objectName(), QStringLiteral("dmLookUps"));
    const QList<store::Table *> tables = dm.tables();
    // Fixes the number of tables: adding one to the module or removing one means changing this
    // number too.
    ASSERT_EQ(tables.size(), 21);
    for (store::Table *t : tables) {
        SCOPED_TRACE(qPrintable(t->objectName()));
        EXPECT_EQ(dm.findChild<store::Table *>(t->objectName()), t);
        // The component name follows from the table name: Currency gives tblCurrency.
        EXPECT_EQ(t->objectName(), QStringLiteral("tbl") + t->tableName());
        EXPECT_FALSE(t->isOpen());
        // Two of the tables are open to editing; the other nineteen must be read-only.
        const bool writable = t == dm.tblVendorType || t == dm.tblDepartment;
        EXPECT_EQ(t->readOnly(), !writable);
    }
    const QList<ui::DataSource *> sources = dm.dataSources();
    // Two fewer than the tables, because tblTaskType and tblTimeSht have no source, as the loop
    // further down checks.
    ASSERT_EQ(sources.size(), 19);
    for (ui::DataSource *ds : sources) {
        // Fatal when null, because the name check below goes through the dataset.
        ASSERT_NE(ds->dataset(), nullptr);
        EXPECT_EQ(dm.findChild<ui::DataSource *>(ds->objectName()), ds);
        // mid(3) drops the "tbl" of the table's name, so tblCurrency pairs with dsCurrency.
        EXPECT_EQ(ds->objectName(), QStringLiteral("ds") + ds->dataset()->objectName().mid(3));
    }
    for (store::Table *t : { dm.tblTaskType, dm.tblTimeSht }) {
        for (ui::DataSource *ds : sources)
            EXPECT_NE(ds->dataset(), t);
    }
    // The fields the forms address by component name.
    EXPECT_NE(dm.findChild<store::Field *>(QStringLiteral("tblCustomerSuspended")), nullptr);
    // Found while every table is still closed: these field objects exist from construction, named
    // by table component plus field name.
    EXPECT_NE(dm.findChild<store::Field *>(QStringLiteral("tblVendorTerms")), nullptr);
    EXPECT_FALSE(dm.tblCustomer->fieldByName(QStringLiteral("Fax"))->visible);
}

TEST(LookUpsModule, OrdersByTheNamedIndexes)
{
    Company co;
    // The rows are laid out so that other orders would show: by key the list would begin with "b
    // wang", by first name with "A Wang". Only last name first, then first name, gives "z Li", "A
    // Wang", "b wang".
    co.insert(QStringLiteral("Salesman"),
        { { "SalesmanID", 1 }, { "LastName", "wang" }, { "FirstName", "b" } });
    co.insert(QStringLiteral("Salesman"),
        { { "SalesmanID", 2 }, { "LastName", "Li" }, { "FirstName", "z" } });
    co.insert(QStringLiteral("Salesman"),
        { { "SalesmanID", 3 }, { "LastName", "Wang" }, { "FirstName", "A" } });
    // By key this would list "b" before "A", so the expected list proves the name index is in use.
    co.insert(QStringLiteral("Warehse"), { { "WarehouseID", 1 }, { "WarehouseName", "b" } });
    co.insert(QStringLiteral("Warehse"), { { "WarehouseID", 2 }, { "WarehouseName", "A" } });
    core::TdmLookUps dm;
    dm.setCompanyDir(co.dir());
    dm.openTables({ dm.tblSalesman, dm.tblWarehse });
    EXPECT_EQ(namesOf(dm.tblSalesman, QStringLiteral("FullName")),
        QStringList({ "z Li", "A Wang", "b wang" }));
    EXPECT_EQ(namesOf(dm.tblWarehse, QStringLiteral("WarehouseName")), QStringList({ "A", "b" }));
    // The lookup table is read-only, so even starting a new row is refused with the store's error.
    EXPECT_THROW(dm.tblWarehse->append(), store::Error);
}

// --- Opened on first use, closed by a company switch -------------------------------

TEST(LookUpsModule, OpensOnFirstUseInTheCurrentCompanyAndClosesOnSwitch)
{
    // The two companies share no currency name, so the list read back tells which one the table
    // was opened in.
    Company first;
    first.insert(QStringLiteral("Currency"), { { "CurrencyID", 1 }, { "CurrencyName", "人民币" } });
    first.insert(QStringLiteral("Currency"), { { "CurrencyID", 2 }, { "CurrencyName", "美元" } });
    Company second;
    second.insert(QStringLiteral("Currency"), { { "CurrencyID", 7 }, { "CurrencyName", "欧元" } });

    core::TdmLookUps dm;
    EXPECT_THROW(dm.openTable(dm.tblCurrency), store::Error); // no company yet
    // Naming the company opens nothing by itself; the loop below checks that every table is still
    // closed.
    dm.setCompanyDir(first.dir());
    for (store::Table *t : dm.tables())
        EXPECT_FALSE(t->isOpen()) << qPrintable(t->objectName());

    // openTable hands back the table it was given, so callers can use the result directly. Fatal
    // here, since the reads below need an open table.
    ASSERT_EQ(dm.openTable(dm.tblCurrency), dm.tblCurrency);
    EXPECT_EQ(
        namesOf(dm.tblCurrency, QStringLiteral("CurrencyName")), QStringList({ "人民币", "美元" }));
    // Opening one table leaves the others closed.
    EXPECT_FALSE(dm.tblCustomer->isOpen());
    // A second user finds it open and leaves its row alone.
    dm.tblCurrency->last();
    // The cursor stands on the last row, CurrencyID 2. Had the second openTable reopened the table
    // or gone to the first row, the check below would read 1.
    dm.openTable(dm.tblCurrency);
    EXPECT_EQ(dm.tblCurrency->fieldByName(QStringLiteral("CurrencyID"))->asInteger(), 2);

    // Closes what was open in the first company but reopens nothing; each user has to call
    // openTable again to see the new rows.
    dm.setCompanyDir(second.dir());
    EXPECT_FALSE(dm.tblCurrency->isOpen());
    dm.openTable(dm.tblCurrency);
    EXPECT_EQ(namesOf(dm.tblCurrency, QStringLiteral("CurrencyName")), QStringList({ "欧元" }));

    // The switch may also close every dataset of the company at once.
    second.db()->closeDatasets();
    EXPECT_FALSE(dm.tblCurrency->isOpen());
    // openTable has to go by the table's actual state: a module that merely remembered having
    // opened it would return it closed here.
    dm.openTable(dm.tblCurrency);
    EXPECT_TRUE(dm.tblCurrency->isOpen());

    dm.closeAll();
    EXPECT_FALSE(dm.tblCurrency->isOpen());
}

TEST(LookUpsModule, MissingCompanyFailsInTheOpener)
{
    // A directory that exists but has no company tables in it.
    testsupport::TempDir empty;
    core::TdmLookUps dm;
    // Accepts the directory unchecked; the failure comes from openTable, where the caller can
    // handle it.
    dm.setCompanyDir(empty.path());
    try {
        dm.openTable(dm.tblItem);
        // Reached only if openTable did not throw. The handler checks the code as well, so another
        // store error does not pass for a missing company.
        FAIL() << "opened a table of no company";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::notFound);
    }
    // A failed open must leave the table closed, so that a later attempt starts from a clean
    // state.
    EXPECT_FALSE(dm.tblItem->isOpen());
}

TEST(LookUpsModule, TheProgramsOneInstance)
{
    core::TdmLookUps mine;
    core::setDmLookUps(&mine);
    EXPECT_EQ(&core::dmLookUps(), &mine);
    // The pointer is shared by the whole program, so it is cleared before the local module goes
    // out of scope. After a null, the next dmLookUps() call makes an instance of its own.
    core::setDmLookUps(nullptr);
    core::TdmLookUps &made = core::dmLookUps();
    // mine is still alive here, so the new instance cannot happen to have the same address.
    EXPECT_NE(&made, &mine);
    // The instance is made once; later calls return the same one.
    EXPECT_EQ(&core::dmLookUps(), &made);
}

// --- Calculated fields ------------------------------------------------------------

using Component = store::Table *core::TdmLookUps::*;

// One row put into one table and the text a composed field must then show.
struct CalcCase
{
    const char *name;
    const char *table; // the company table the row goes into
    // A pointer to member, because the cases are built before any module exists; the test applies
    // it to its own instance.
    Component component;
    // Columns left out here are null, or 0 or "x" where the schema requires a value.
    QVariantMap row;
    const char *field;
    QString expected;
};

void PrintTo(const CalcCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalculatedField : public ::testing::TestWithParam<CalcCase>
{
};

TEST_P(CalculatedField, ComposesAndCutsOnACharacterBoundary)
{
    const CalcCase &c = GetParam();
    Company co;
    // The row is in place before the table is opened, so the field is computed for the first row
    // the table lands on.
    co.insert(QLatin1StringView(c.table), c.row);
    core::TdmLookUps dm;
    dm.setCompanyDir(co.dir());
    // The dot binds tighter than .*, so this reads as dm.*(c.component).
    store::Table *table = dm.openTable(dm.*c.component);
    // Without a row there would be nothing to compose, and a case expecting an empty text would
    // pass for the wrong reason.
    ASSERT_FALSE(table->isEmpty());
    store::Field *field = table->fieldByName(QLatin1StringView(c.field));
    EXPECT_EQ(field->asString(), c.expected);
    // The limit counts GBK bytes, not QString characters: a Chinese character takes two, so a text
    // of 50 of them already fills 100 bytes.
    EXPECT_LE(gbk::byteLength(field->asString()), field->size());
}

// Blocks of even byte length. Putting one ASCII character in front gives 35 bytes, which moves the
// cut from between two characters to the middle of one.
const QString jia17 = repeat(QStringLiteral("甲"), 17); // 34 bytes
const QString yi17 = repeat(QStringLiteral("乙"), 17); // 34 bytes
const QString bing17 = repeat(QStringLiteral("丙"), 17); // 34 bytes
// Seven pairs and one more character: 15 characters. Two such names with a space between need 61
// bytes, one more than the full name holds.
const QString name15 = repeat(QStringLiteral("欧阳"), 7) + QStringLiteral("某"); // 30 bytes

// Empty parts are left out, and each later part brings its own ", ", so an address with just a
// city starts with a comma. A discount of zero drops both the percentage and its days, while day
// counts left out print as 0. Cuts fall on whole characters: "x" plus 17 characters is 35 bytes,
// seven more make 49, and an eighth would need 51 of the 50. In plain ASCII the limit is used up
// exactly: 30 + 1 + 29 = 60.
INSTANTIATE_TEST_SUITE_P(Cases, CalculatedField,
    ::testing::Values(CalcCase { "FullNameBoth", "Salesman", &core::TdmLookUps::tblSalesman,
                          { { "SalesmanID", 1 }, { "FirstName", "Wei" }, { "LastName", "Zhang" } },
                          "FullName", QStringLiteral("Wei Zhang") },
        CalcCase { "FullNameLastOnly", "Salesman", &core::TdmLookUps::tblSalesman,
            { { "SalesmanID", 1 }, { "LastName", QStringLiteral("张") } }, "FullName",
            QStringLiteral("张") },
        CalcCase { "FullNameFirstOnly", "Salesman", &core::TdmLookUps::tblSalesman,
            { { "SalesmanID", 1 }, { "FirstName", QStringLiteral("伟") } }, "FullName",
            QStringLiteral("伟") },
        CalcCase { "FullNameNeither", "Salesman", &core::TdmLookUps::tblSalesman,
            { { "SalesmanID", 1 } }, "FullName", QString() },
        CalcCase { "FullNameAsciiCutAt60", "Salesman", &core::TdmLookUps::tblSalesman,
            { { "SalesmanID", 1 }, { "FirstName", repeat("A", 30) },
                { "LastName", repeat("B", 30) } },
            "FullName", repeat("A", 30) + " " + repeat("B", 29) },
        // 30 + 1 + 30 bytes; the 60th byte is half a character, so 59 remain.
        CalcCase { "FullNameChineseCutBefore60", "Salesman", &core::TdmLookUps::tblSalesman,
            { { "SalesmanID", 1 }, { "FirstName", name15 }, { "LastName", name15 } }, "FullName",
            name15 + " " + name15.left(14) },
        CalcCase { "AddressFirstLineAndCountry", "Customer", &core::TdmLookUps::tblCustomer,
            { { "CustomerID", 1 }, { "AddressLine1", QStringLiteral("中山路1号") },
                { "Country", QStringLiteral("中国") } },
            "Address", QStringLiteral("中山路1号, 中国") },
        CalcCase { "AddressEmptyFirstLine", "Customer", &core::TdmLookUps::tblCustomer,
            { { "CustomerID", 1 }, { "City", QStringLiteral("北京") } }, "Address",
            QStringLiteral(", 北京") },
        CalcCase { "AddressEveryPart", "Vendor", &core::TdmLookUps::tblVendor,
            { { "VendorID", 1 }, { "AddressLine1", "1 Main St" }, { "AddressLine2", "Unit 2" },
                { "City", "Springfield" }, { "StateProv", "IL" }, { "ZipCode", "62701" },
                { "Country", "USA" } },
            "Address", QStringLiteral("1 Main St, Unit 2, Springfield, IL, 62701, USA") },
        CalcCase { "AddressEmpty", "Buyer", &core::TdmLookUps::tblBuyer, { { "BuyerID", 1 } },
            "Address", QString() },
        // 34 + 2 + 35 + 2 = 73 bytes, then room for 13 of the city's characters (99).
        CalcCase { "AddressChineseCutBefore100", "Buyer", &core::TdmLookUps::tblBuyer,
            { { "BuyerID", 1 }, { "AddressLine1", jia17 }, { "AddressLine2", "2" + yi17 },
                { "City", bing17 } },
            "Address", jia17 + ", 2" + yi17 + ", " + bing17.left(13) },
        // 35 + 2 + 35 + 2 + 26 bytes: exactly 100.
        CalcCase { "ShipToChineseExactly100", "Customer", &core::TdmLookUps::tblCustomer,
            { { "CustomerID", 1 }, { "ShipToAddressLine1", "1" + jia17 },
                { "ShipToAddressLine2", "2" + yi17 }, { "ShipToCity", bing17 },
                { "AddressLine1", "other" } },
            "ShipToAddress", "1" + jia17 + ", 2" + yi17 + ", " + bing17.left(13) },
        CalcCase { "ShipToSkipsEmptyParts", "Buyer", &core::TdmLookUps::tblBuyer,
            { { "BuyerID", 1 }, { "ShipToAddressLine1", QStringLiteral("仓库") },
                { "ShipToZipCode", "100080" }, { "ShipToCountry", QStringLiteral("中国") } },
            "ShipToAddress", QStringLiteral("仓库, 100080, 中国") },
        CalcCase { "TermsWithDiscount", "Vendor", &core::TdmLookUps::tblVendor,
            { { "VendorID", 1 }, { "DiscPC", 2.0 }, { "DiscDays", 10 }, { "NetDays", 30 },
                { "DelayDays", 5 } },
            "Terms", QStringLiteral("Terms: 2% 10   Net 30   Delay 5") },
        CalcCase { "TermsNothingFilled", "Vendor", &core::TdmLookUps::tblVendor,
            { { "VendorID", 1 } }, "Terms", QStringLiteral("Terms: Net 0   Delay 0") },
        CalcCase { "TermsZeroDiscountHidesDiscDays", "Vendor", &core::TdmLookUps::tblVendor,
            { { "VendorID", 1 }, { "DiscPC", 0.0 }, { "DiscDays", 10 }, { "NetDays", 30 } },
            "Terms", QStringLiteral("Terms: Net 30   Delay 0") },
        CalcCase { "TermsFractionAndNullDays", "Vendor", &core::TdmLookUps::tblVendor,
            { { "VendorID", 1 }, { "DiscPC", 2.5 } }, "Terms",
            QStringLiteral("Terms: 2.5% 0   Net 0   Delay 0") },
        CalcCase { "AccountName30Copies", "GLAccnt", &core::TdmLookUps::tblGLAccnt,
            { { "GLAccountID", 1 }, { "AccountName", QStringLiteral("应收帐款") } },
            "AccountName30", QStringLiteral("应收帐款") },
        // A name longer than its column (older data) still fits the 50 bytes.
        CalcCase { "AccountName30CutAt50", "GLAccnt", &core::TdmLookUps::tblGLAccnt,
            { { "GLAccountID", 1 }, { "AccountName", "x" + jia17 + yi17 } }, "AccountName30",
            "x" + jia17 + yi17.left(7) }),
    [](const auto &info) { return std::string(info.param.name); });

// --- The job filter of the filter dialogs ------------------------------------------

TEST(LookUpsJobFilter, NarrowsToOneCustomerAndClearsForEveryone)
{
    // Customer 5 has two jobs with another customer's job between them, and job 4 names no
    // customer, so it must be missing from each filtered list.
    Company co;
    co.insert(QStringLiteral("Job"), { { "JobID", 1 }, { "JobName", "a" }, { "CustomerID", 5 } });
    co.insert(QStringLiteral("Job"), { { "JobID", 2 }, { "JobName", "b" }, { "CustomerID", 6 } });
    co.insert(QStringLiteral("Job"), { { "JobID", 3 }, { "JobName", "c" }, { "CustomerID", 5 } });
    co.insert(QStringLiteral("Job"), { { "JobID", 4 }, { "JobName", "d" } });
    core::TdmLookUps dm;
    dm.setCompanyDir(co.dir());
    dm.openTable(dm.tblJob);

    dm.filterJobsByCustomer(5);
    EXPECT_EQ(namesOf(dm.tblJob, QStringLiteral("JobName")), QStringList({ "a", "c" }));
    // Replaces the filter for customer 5. Were the two conditions combined, no job could match and
    // the list would be empty.
    dm.filterJobsByCustomer(6);
    EXPECT_EQ(namesOf(dm.tblJob, QStringLiteral("JobName")), QStringList({ "b" }));
    // A customer without jobs gives an empty list, not an unfiltered one.
    dm.filterJobsByCustomer(9);
    EXPECT_TRUE(dm.tblJob->isEmpty());

    dm.clearJobFilter();
    // Both the switch and the condition are reset, so turning filtering on again later cannot
    // bring back the old customer.
    EXPECT_FALSE(dm.tblJob->filtered());
    EXPECT_TRUE(dm.tblJob->filterWhere().isEmpty());
    // Job 4 returns only here: clearing is the way to see jobs without a customer.
    EXPECT_EQ(namesOf(dm.tblJob, QStringLiteral("JobName")), QStringList({ "a", "b", "c", "d" }));
}

} // namespace
