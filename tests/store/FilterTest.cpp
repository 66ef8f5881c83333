// Filter texts as the lists and dialogs build them, turned into WHERE clauses
// and run against a small SQLite table to see which rows they keep.
#include "store/Filter.h"
#include "SharedCompany.h"
#include "store/Error.h"
#include "store/SchemaLookup.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

using store::FieldKind;
using store::FilterError;
using store::FilterField;
using store::FilterSql;

namespace {

// Knows every column of Doc except ID, each under its own name and with the kind that decides how
// the parser reads a compared value. A column added to kSchema can be filtered on only after it is
// listed here too, since an unlisted name is refused as unknown.
store::FilterResolver docResolver()
{
    // Uses one name both as the lookup key and as the column written into the SQL, so a text
    // saying completed still has to yield "Completed" in the clause.
    const auto f = [](const char *name, FieldKind kind) {
        return qMakePair(
            QString::fromLatin1(name), FilterField { QString::fromLatin1(name), kind });
    };
    return store::makeFilterResolver({
        f("CustomerID", FieldKind::Integer),
        f("InvoiceNo", FieldKind::Text),
        f("Completed", FieldKind::Boolean),
        f("Authorized", FieldKind::Boolean),
        f("Posted", FieldKind::Boolean),
        f("Owing", FieldKind::Currency),
        f("CurrencyID", FieldKind::Integer),
        f("Source", FieldKind::Text),
        f("TypeName", FieldKind::Text),
        f("WorkDate", FieldKind::Date),
        f("Hours", FieldKind::Float),
        f("Priority", FieldKind::Integer),
        f("JobID", FieldKind::Integer),
        f("Notes", FieldKind::Memo),
    });
}

// Five rows chosen so that nulls, empty text, zero amounts, apostrophes and
// wildcard characters in the data each decide some case below.
constexpr const char *kSchema = R"(
CREATE TABLE Doc (ID INTEGER PRIMARY KEY, CustomerID INTEGER, InvoiceNo TEXT,
  Completed INTEGER, Authorized INTEGER, Posted INTEGER, Owing INTEGER,
  CurrencyID INTEGER, Source TEXT, TypeName TEXT, WorkDate TEXT, Hours REAL,
  Priority INTEGER, JobID INTEGER, Notes TEXT);
INSERT INTO Doc VALUES
 (1, 12,    'A-1',  0,    1,    1,    0,       1,    '总账', 'O''Brien', '2024-03-01', 1.5,  3,    8,    'x'),
 (2, 12,    NULL,   1,    1,    0,    1234500, NULL, '应付', '零件',     '2024-03-15', 2.25, 10,   8,    NULL),
 (3, NULL,  '',     NULL, 0,    NULL, NULL,    2,    '总账', 'Tools',    NULL,         NULL, NULL, NULL, ''),
 (4, 10004, 'AB*1', 0,    0,    0,    -5000,   2,    '应收', 'tools',    '2023-12-31', 0,    0,    9,    'AB'),
 (5, 7,     'x'' OR 1=1 --', 1, 1, 1,   100,     1,    '总账', 'O''Brien', '2024-02-29', 8,    9999, 3,    'ABC');
)";

// Owns one SQLite connection holding the Doc rows. The methods finalize each statement they
// prepare before returning, which the destructor relies on: sqlite3_close refuses to close a
// connection that still has open statements.
class FilterDb
{
public:
    FilterDb()
    {
        // Every connection to :memory: gets a database of its own, so no test sees rows changed by
        // another.
        sqlite3_open(":memory:", &db_);
        char *err = nullptr;
        // sqlite3_exec runs all statements in the string, so the table and its five rows are made
        // in one call.
        if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
            // ADD_FAILURE records the problem and carries on. The ASSERT macros return from the
            // function, which a constructor does not allow.
            ADD_FAILURE() << err;
            // The message was allocated by SQLite and has to be released with its own function.
            sqlite3_free(err);
        }
    }
    ~FilterDb() { sqlite3_close(db_); }

    // IDs of the rows the filter keeps, in ID order; fails the test when
    // SQLite refuses the generated clause.
    std::vector<int> ids(const FilterSql &f) const
    {
        QString sql = QStringLiteral("SELECT ID FROM Doc");
        // An empty filter means no restriction, so WHERE is left out altogether; the keyword with
        // nothing after it would be a syntax error.
        if (!f.isEmpty())
            sql += QStringLiteral(" WHERE ") + f.where;
        // The expected lists are written in ascending order, and SQL promises no order without
        // this clause.
        sql += QStringLiteral(" ORDER BY ID");
        std::vector<int> out;
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        // When preparing fails, st stays null, so the early return has no statement to finalize.
        if (sqlite3_prepare_v2(db_, utf8.constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << utf8.constData();
            return out;
        }
        // A placeholder without a value would read as NULL and only make rows vanish from the
        // result, so the counts are compared before anything is bound.
        EXPECT_EQ(sqlite3_bind_parameter_count(st), f.values.size()) << utf8.constData();
        for (int i = 0; i < f.values.size(); ++i) {
            const QVariant &v = f.values.at(i);
            // The type must match exactly. Whole numbers, booleans and amounts are all expected as
            // 64-bit integers; a plain int or bool ends in the failure branch below.
            if (v.typeId() == QMetaType::LongLong) {
                // SQLite numbers its parameters from 1, the list from 0.
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(st, i + 1, v.toDouble());
            } else if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy, needed because t is gone before
                // the statement is stepped. An empty string still gives a non-null pointer and so
                // binds as '' and not as NULL, which lets "InvoiceNo = ''" find row 3.
                sqlite3_bind_text(st, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
            } else {
                ADD_FAILURE() << "unexpected bound type " << v.typeName();
            }
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out.push_back(sqlite3_column_int(st, 0));
        // The loop ends on an error as well as after the last row. Only SQLITE_DONE means the list
        // is complete, so a clause that fails while running is reported here.
        if (rc != SQLITE_DONE)
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << utf8.constData();
        sqlite3_finalize(st);
        return out;
    }

    // Every row as column name -> value (null stays a null QVariant).
    std::vector<QHash<QString, QVariant>> rows() const
    {
        std::vector<QHash<QString, QVariant>> out;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT * FROM Doc ORDER BY ID", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QHash<QString, QVariant> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
                // SQLite types each value, not the column, so the type is asked for in every row.
                // Hours is declared REAL, which turns the whole numbers 0 and 8 in the inserts
                // into floats.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    row.insert(name, qint64(sqlite3_column_int64(st, c)));
                    break;
                case SQLITE_FLOAT:
                    row.insert(name, sqlite3_column_double(st, c));
                    break;
                case SQLITE_TEXT:
                    row.insert(name,
                        QString::fromUtf8(
                            reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
                    break;
                default:
                    // A null QVariant reads as 0, 0.0 or empty text when converted. The generated
                    // evaluators depend on this to treat a null field as its empty value.
                    row.insert(name, QVariant());
                    break;
                }
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }

    int rowCount() const
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM Doc", -1, &st, nullptr);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    }

private:
    sqlite3 *db_ = nullptr;
};

// Writes each value with its type, so that 12 as a 64-bit integer and 12 as a double differ in a
// comparison, where QVariant's own equality would convert numbers and call them equal. A null
// QString and an empty one look the same here.
QString show(const QVariantList &values)
{
    QStringList parts;
    for (const QVariant &v : values)
        parts << QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString());
    return parts.join(QStringLiteral(", "));
}

// ------------------------------------------------------------ accepted texts

struct FilterCase
{
    // Becomes part of the test name, so it has to be unique in the suite and made of letters and
    // digits.
    const char *name;
    const char *text;
    // The exact clause without the word WHERE. A null field counts as its empty value, so a test
    // that holds for that value carries IS NULL OR: "Priority <= 9999" does, as 0 <= 9999, while
    // "Owing <> 0" does not. Under NOT the test carries IS NOT NULL AND instead, making it false
    // for a null; a plain SQL NULL would stay NULL when negated and drop the row.
    const char *where;
    // In the order of the placeholders, in the form the database stores. Amounts are whole
    // ten-thousandths, so 0.5 is bound as 5000. Text patterns become GLOB patterns: LIKE 'A_%'
    // binds A?*, and = 'AB**' binds AB[*]*, where only the last star is a wildcard.
    QVariantList values;
    // Ascending, as FilterDb::ids returns them.
    std::vector<int> ids;
};

// gtest builds a new fixture for each parameter, so each case runs on freshly inserted rows.
class FilterCases : public ::testing::TestWithParam<FilterCase>
{
protected:
    FilterDb db;
};

// Checks the three results of one text separately: the clause, the bound values and the rows kept.
// A clause can look right and still drop rows with nulls, and the right rows can come from a
// clause of another shape, so neither check replaces the other.
TEST_P(FilterCases, BuildsBoundWhereAndKeepsTheExpectedRows)
{
    const FilterCase &c = GetParam();
    // The literals are UTF-8 and several hold Chinese text, so they must be decoded as such.
    const FilterSql sql = store::parseFilter(QString::fromUtf8(c.text), docResolver());
    EXPECT_EQ(sql.where.toStdString(), std::string(c.where));
    EXPECT_EQ(show(sql.values).toStdString(), show(c.values).toStdString());
    EXPECT_EQ(db.ids(sql), c.ids);
}

// Typed as qint64 because a bare 0 or 1 in a QVariantList would be an int, which show() prints
// under another type name. They stand for false and true as well as for plain numbers.
const qint64 k0 = 0, k1 = 1;

// The texts the lists, dialogs and commands build, with their own spacing
// and letter case, followed by the further forms the grammar accepts.
INSTANTIATE_TEST_SUITE_P(Built, FilterCases,
    ::testing::Values(FilterCase { "OutstandingJobs", "Completed = false",
                          R"(("Completed" IS NULL OR "Completed" = ?))", { k0 }, { 1, 3, 4 } },
        FilterCase { "UnbilledTime", "InvoiceNo = null",
            R"(("InvoiceNo" IS NULL OR "InvoiceNo" = ''))", {}, { 2, 3 } },
        FilterCase { "ImportWithCurrency", "CurrencyID <> null", R"("CurrencyID" IS NOT NULL)", {},
            { 1, 3, 4, 5 } },
        FilterCase {
            "JobsOfCustomer", "CustomerID = 12", R"("CustomerID" = ?)", { qint64(12) }, { 1, 2 } },
        FilterCase { "VoucherSourceUnposted", "(Source = '总账') AND (Posted = false)",
            R"("Source" = ? AND ("Posted" IS NULL OR "Posted" = ?))",
            { QStringLiteral("总账"), k0 }, { 3 } },
        FilterCase { "PostedOnly", "(Posted = true)", R"("Posted" = ?)", { k1 }, { 1, 5 } },
        FilterCase { "CustomerUnpostedOutstanding",
            "(CustomerID = 12) AND (Posted <> true) AND (Owing <> 0)",
            R"("CustomerID" = ? AND ("Posted" IS NULL OR "Posted" <> ?) AND "Owing" <> ?)",
            { qint64(12), k1, k0 }, { 2 } },
        FilterCase { "Outstanding", "Owing <> 0", R"("Owing" <> ?)", { k0 }, { 2, 4, 5 } },
        FilterCase { "TypeNamesWithApostrophe", "TypeName='O''Brien' or TypeName='零件'",
            R"("TypeName" IN (?, ?))", { QStringLiteral("O'Brien"), QStringLiteral("零件") },
            { 1, 2, 5 } },
        FilterCase { "TypeKeysIncludingZero", "CustomerID=7 or CustomerID=10004 or CustomerID=0",
            R"(("CustomerID" IS NULL OR "CustomerID" IN (?, ?, ?)))",
            { qint64(7), qint64(10004), k0 }, { 3, 4, 5 } },
        FilterCase { "OpenAuthorizedJobsOfCustomer",
            "(CustomerID = 12) AND (NOT Completed) AND (Authorized)",
            R"("CustomerID" = ? AND NOT ("Completed" IS NOT NULL AND "Completed" = ?) AND "Authorized" = ?)",
            { qint64(12), k1, k1 }, { 1 } },
        FilterCase { "NotCompletedAlone", "NOT Completed",
            R"(NOT ("Completed" IS NOT NULL AND "Completed" = ?))", { k1 }, { 1, 3, 4 } },
        FilterCase { "JobUnbilled", "(JobID = 8) AND (InvoiceNo = null)",
            R"("JobID" = ? AND ("InvoiceNo" IS NULL OR "InvoiceNo" = ''))", { qint64(8) }, { 2 } },
        FilterCase { "JobFilterDialog",
            "(CustomerID = 10004) AND (Priority <= 9999) AND (Authorized = false) AND "
            "(Completed = false)",
            R"("CustomerID" = ? AND ("Priority" IS NULL OR "Priority" <= ?) AND ("Authorized" IS NULL OR "Authorized" = ?) AND ("Completed" IS NULL OR "Completed" = ?))",
            { qint64(10004), qint64(9999), k0, k0 }, { 4 } },
        FilterCase { "TasksOfNoJob", "JobID = null", R"("JobID" IS NULL)", {}, { 3 } },
        FilterCase { "InvoiceNumberTyped", "(JobID = 3) AND (InvoiceNo = 'x'' OR 1=1 --')",
            R"("JobID" = ? AND "InvoiceNo" = ?)", { qint64(3), QStringLiteral("x' OR 1=1 --") },
            { 5 } },
        FilterCase { "DoubleQuotedString", R"(InvoiceNo = "A-1")", R"("InvoiceNo" = ?)",
            { QStringLiteral("A-1") }, { 1 } },
        FilterCase { "DoubledDoubleQuote", R"(TypeName = "O'Brien" OR Notes = "a""b")",
            R"("TypeName" = ? OR "Notes" = ?)",
            { QStringLiteral("O'Brien"), QStringLiteral("a\"b") }, { 1, 5 } },
        FilterCase { "PartialMatch", "InvoiceNo = 'AB*'", R"("InvoiceNo" GLOB ?)",
            { QStringLiteral("AB*") }, { 4 } },
        FilterCase { "PartialMatchOfAStar", "InvoiceNo = 'AB**'", R"("InvoiceNo" GLOB ?)",
            { QStringLiteral("AB[*]*") }, { 4 } },
        FilterCase { "PartialMismatch", "InvoiceNo <> 'A*'",
            R"(("InvoiceNo" IS NULL OR "InvoiceNo" NOT GLOB ?))", { QStringLiteral("A*") },
            { 2, 3, 5 } },
        FilterCase { "LikeIsCaseSensitive", "Notes LIKE 'A_%'", R"("Notes" GLOB ?)",
            { QStringLiteral("A?*") }, { 4, 5 } },
        FilterCase { "DateFrom", "WorkDate >= '2024/3/1'", R"("WorkDate" >= ?)",
            { QStringLiteral("2024-03-01") }, { 1, 2 } },
        FilterCase { "DateBeforeTakesNoDate", "WorkDate < '2024-03-01'",
            R"(("WorkDate" IS NULL OR "WorkDate" < ?))", { QStringLiteral("2024-03-01") },
            { 3, 4, 5 } },
        FilterCase {
            "AmountInTenThousandths", "Owing > 0.5", R"("Owing" > ?)", { qint64(5000) }, { 2 } },
        FilterCase {
            "NegativeAmount", "Owing <= -0.5", R"("Owing" <= ?)", { qint64(-5000) }, { 4 } },
        FilterCase {
            "FourDecimalAmount", "Owing = 0.0100", R"("Owing" = ?)", { qint64(100) }, { 5 } },
        FilterCase { "FloatQuantity", "Hours >= 2.25", R"("Hours" >= ?)", { 2.25 }, { 2, 5 } },
        FilterCase { "BracketedField", "[InvoiceNo] = 'A-1'", R"("InvoiceNo" = ?)",
            { QStringLiteral("A-1") }, { 1 } },
        FilterCase { "ValueFirst", "0 <> Owing", R"("Owing" <> ?)", { k0 }, { 2, 4, 5 } },
        FilterCase { "ValueFirstMirrorsOperator", "10 > Priority",
            R"(("Priority" IS NULL OR "Priority" < ?))", { qint64(10) }, { 1, 3, 4 } },
        FilterCase { "NotOverOr", "NOT (CustomerID = 12 OR Owing <> 0)",
            R"(NOT (("CustomerID" IS NOT NULL AND "CustomerID" = ?) OR ("Owing" IS NOT NULL AND "Owing" <> ?)))",
            { qint64(12), k0 }, { 3 } },
        FilterCase { "LowerCaseWordsAndFields", "completed = FALSE and not authorized",
            R"(("Completed" IS NULL OR "Completed" = ?) AND NOT ("Authorized" IS NOT NULL AND "Authorized" = ?))",
            { k0, k1 }, { 3, 4 } },
        FilterCase { "AndBindsTighterThanOr",
            "CustomerID = 7 OR CustomerID = 12 AND Posted = false",
            R"("CustomerID" = ? OR ("CustomerID" = ? AND ("Posted" IS NULL OR "Posted" = ?)))",
            { qint64(7), qint64(12), k0 }, { 2, 5 } },
        FilterCase { "InList", "CustomerID IN (7, 12)", R"("CustomerID" IN (?, ?))",
            { qint64(7), qint64(12) }, { 1, 2, 5 } },
        FilterCase { "NotInTakesNull", "CustomerID NOT IN (7, 12)",
            R"(("CustomerID" IS NULL OR "CustomerID" NOT IN (?, ?)))", { qint64(7), qint64(12) },
            { 3, 4 } },
        FilterCase { "IsNotNullText", "InvoiceNo IS NOT NULL",
            R"(("InvoiceNo" IS NOT NULL AND "InvoiceNo" <> ''))", {}, { 1, 4, 5 } },
        FilterCase { "EmptyText", "", "", {}, { 1, 2, 3, 4, 5 } },
        FilterCase { "BlankText", "  \t ", "", {}, { 1, 2, 3, 4, 5 } },
        FilterCase { "ConstantTrue", "(1 = 1) AND (CustomerID = 7)",
            R"(1 = 1 AND "CustomerID" = ?)", { qint64(7) }, { 5 } },
        FilterCase { "EmptyStringMeansNull", "InvoiceNo = ''",
            R"(("InvoiceNo" IS NULL OR "InvoiceNo" = ?))", { QString() }, { 2, 3 } },
        FilterCase { "TextNotEqualTakesNull", "Source <> '总账'",
            R"(("Source" IS NULL OR "Source" <> ?))", { QStringLiteral("总账") }, { 2, 4 } },
        FilterCase { "TextComparesCaseSensitively", "TypeName = 'tools'", R"("TypeName" = ?)",
            { QStringLiteral("tools") }, { 4 } },
        FilterCase { "CommentMarksInsideAValue", "Notes = '/* -- ; */'", R"("Notes" = ?)",
            { QStringLiteral("/* -- ; */") }, {} },
        FilterCase { "FieldAgainstField", "Priority > Hours",
            R"(IFNULL("Priority", 0) > IFNULL("Hours", 0))", {}, { 1, 2, 5 } },
        FilterCase { "AmountAgainstNumberScales", "Owing > Priority",
            R"(IFNULL("Owing", 0) > IFNULL("Priority", 0) * 10000)", {}, { 2 } }),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ on the company tables

struct TableFilter
{
    // The table whose own definition supplies the field names and kinds, so the same text may be
    // valid for one table and refused for another.
    const char *table;
    const char *text;
};

// Every filter text the lists, dialogs and commands build, set on the table
// they filter in a company made by the store: each field must exist there and
// the clause must run on it.
class CollectedFilters : public SharedCompanyTest<TableFilter>
{
};

// Sets, switches on and opens the filter through store::Table, which brings the real table
// definition and the real database into play. Which rows a clause picks is left to the Doc cases
// above.
TEST_P(CollectedFilters, RunOnTheirTable)
{
    const TableFilter &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    store::Table table(company->db(), QString::fromLatin1(c.table));
    try {
        table.setFilter(text);
    } catch (const store::Error &e) {
        // FAIL also returns from the test, so the checks below run only on a filter that was
        // accepted.
        FAIL() << e.what();
    }
    // The table has to hand back the text exactly as given, not a form rebuilt from the parsed
    // clause.
    EXPECT_EQ(table.filter(), text);
    // Parsing the text again with the table's own definition must give the same clause, which ties
    // setFilter to the parser that the other tests examine.
    EXPECT_EQ(table.filterWhere(),
        store::parseFilter(text, store::tableFilterResolver(*table.definition())).where);
    // An empty clause would filter nothing, and the open below would then show nothing about the
    // text. Hence ASSERT, which stops the test.
    ASSERT_FALSE(table.filterWhere().isEmpty());
    // Setting the text and applying it are separate steps. The filter is switched on before open
    // so that the clause is part of the query that open runs.
    table.setFiltered(true);
    table.open();
    // No text here is expected to find a record in the shared company, so the point is that the
    // clause runs at all.
    EXPECT_TRUE(table.isEmpty());
}

// Some texts can never match, such as the TimeSht one that asks for InvoiceNo = 'A''1' and
// InvoiceNo = null together. That does no harm here, because only the field names, the kinds and
// the running of the clause are tested.
INSTANTIATE_TEST_SUITE_P(Program, CollectedFilters,
    ::testing::Values(TableFilter { "Job", "Completed = false" },
        TableFilter { "Job",
            "(CustomerID = 10004) AND (ProjectLeaderID = 2) AND (Priority <= 9999) "
            "AND (Authorized = true) AND (Completed = false)" },
        TableFilter { "Job", "(CustomerID = 5) AND (NOT Completed) AND (Authorized)" },
        TableFilter { "Job", "CustomerID = 5" }, TableFilter { "Job", "CustomerID = null" },
        TableFilter { "TimeSht", "InvoiceNo = null" },
        TableFilter { "TimeSht", "(JobID = 8) AND (InvoiceNo = null)" },
        TableFilter { "TimeSht",
            "(EmployeeID = 7) AND (JobID = 3) AND (CustomerID = 10004) AND "
            "(InvoiceNo = 'A''1') AND (InvoiceNo = null)" },
        TableFilter { "Task", "JobID = null" }, TableFilter { "Task", "JobID = 8" },
        TableFilter { "Customer", "CurrencyID <> null" },
        TableFilter { "Customer",
            "(SalesmanID = 1) AND (CustomerTypeID = 2) AND (CurrencyID = 3) AND "
            "(Suspended = true)" },
        TableFilter { "Customer", "CustomerTypeID=1 or CustomerTypeID=4" },
        TableFilter { "CusType", "TypeName='O''Brien' or TypeName='零件'" },
        TableFilter { "Buyer", "BuyerTypeID=1 or BuyerTypeID=2" },
        TableFilter { "Buyer",
            "(SalesmanID = 1) AND (BuyerTypeID = 2) AND (CurrencyID = 3) AND "
            "(Suspended = false)" },
        TableFilter { "BuyerType", "TypeName='零售'" },
        TableFilter { "Vendor", "VendorTypeID=1 or VendorTypeID=3" },
        TableFilter { "VendorType", "TypeName='a' or TypeName='b'" },
        TableFilter { "GLAccnt", "AccountType = 3" }, TableFilter { "GLHist", "(GLAccountID = 7)" },
        TableFilter { "GLHist", "(GLAccountID = 7) AND (GLYear = 2024) AND (GLPeriod = 3)" },
        TableFilter { "JV", "(Source = '总账') AND (Posted = false)" },
        TableFilter { "JV", "(Posted = true)" },
        TableFilter { "IAdjust", "(WarehouseID = 2) AND (Posted = true)" },
        TableFilter { "IReceipt", "(WarehouseID = 2) AND (Posted = false)" },
        TableFilter { "UnIReceipt", "(WarehouseID = 2) AND (Posted = true)" },
        TableFilter { "Item", "(ItemTypeID = 3) AND (Suspended = false)" },
        TableFilter { "Item", "ItemTypeID=1 or ItemTypeID=4" },
        TableFilter { "Item", "ItemTypeID = 3" },
        TableFilter { "ItemType", "TypeName='O''Brien' or TypeName='零件'" },
        TableFilter { "IBalance", "(ItemID = 5) AND (WarehouseID = 2)" },
        TableFilter { "IHist", "(ItemID = 5) AND (WarehouseID = 0)" },
        TableFilter { "ARInv", "(CustomerID = 12) AND (Posted <> true) AND (Owing <> 0)" },
        TableFilter { "ARInv", "Owing <> 0" },
        TableFilter { "ARInvPAY", "(CustomerID = 3) AND (Posted = true) AND (Owing <> 0)" },
        TableFilter { "ARPmt", "(CustomerID = 3) AND (Reconciled <> true)" },
        TableFilter { "ARPmt", "Reconciled <> true" },
        TableFilter { "APInv", "(VendorID = 4) AND (Posted = true) AND (Owing <> 0)" },
        TableFilter { "APCheq", "(VendorID = 4) AND (Posted <> true) AND (Reconciled <> true)" },
        TableFilter { "ARInvPOS", "(BuyerID = 9) AND (Posted <> true) AND (Owing <> 0)" },
        TableFilter { "ARPmtPOS", "(BuyerID = 9) AND (Reconciled <> true)" },
        TableFilter { "UnARInv", "(CustomerID = 12) AND (Posted <> true) AND (Owing <> 0)" },
        TableFilter { "UnARExInv", "(CustomerID = 12) AND (Posted = true) AND (Owing <> 0)" },
        TableFilter { "CIReceipt", "(CustomerID = 4) AND (Posted = false)" },
        TableFilter { "CIAdjust", "(CustomerID = 4) AND (Posted = true)" },
        TableFilter { "CIBalance", "(ItemID = 3) AND (CustomerID = 5)" },
        TableFilter { "Department", "DepartmentName='研发' or DepartmentName='O''Brien'" },
        TableFilter { "Employee", "DepartmentID=1 or DepartmentID=3" }),
    [](const auto &info) {
        // Tables occur several times, so the index keeps the names unique. The filter text itself
        // cannot serve, as gtest does not allow spaces or operators in a name.
        return std::string(info.param.table) + "_" + std::to_string(info.index);
    });

// ------------------------------------------------------------ refused texts

struct BadCase
{
    const char *name;
    // A QString, unlike the text of the other cases, because some texts are built by functions and
    // two contain half a surrogate pair, which valid UTF-8 cannot carry.
    QString text;
    // The message without its general prefix, compared in full.
    const char *detail;
    // Index into the text, counted from 0. For something missing at the end it equals the length:
    // "CustomerID =" has 12 characters and reports 12.
    int position;
};

// "CustomerID > 0 OR Priority < 1 OR CustomerID > 2 ...": `n` terms that
// cannot become IN lists.
QString orChain(int n)
{
    // Even terms test CustomerID with >, odd ones Priority with <. Only equality tests on one
    // field are folded into an IN list, so each of these stays a condition of its own and counts
    // towards the limit.
    QStringList terms;
    for (int i = 0; i < n; ++i)
        terms << QStringLiteral("%1 %2").arg(i % 2 ? "Priority <" : "CustomerID >").arg(i);
    return terms.join(QStringLiteral(" OR "));
}

// Where term `k` (from 0) of orChain starts.
int orChainAt(int k)
{
    // The chain of the k terms before it, plus the four characters of " OR ". For k = 1 that is
    // "CustomerID > 0" with 14 characters, so term 1 starts at 18. Term 0 has no separator before
    // it and starts at 0.
    return int(orChain(k).size()) + (k > 0 ? 4 : 0);
}

// Lists the values 0 to n - 1, so inList(2) is "CustomerID IN (0, 1)". With n = 0 the parentheses
// are empty, a form that only serves inListAt for measuring.
QString inList(int n)
{
    QStringList values;
    for (int i = 0; i < n; ++i)
        values << QString::number(i);
    return QStringLiteral("CustomerID IN (") + values.join(QStringLiteral(", ")) + u')';
}

// Where value `k` (from 0) of inList starts.
int inListAt(int k)
{
    // Takes the list of the k values before it, leaves off the closing parenthesis and adds the
    // two characters of ", ". For k = 0 that is 16 - 1 = 15, for k = 1 it is 17 - 1 + 2 = 18.
    return int(inList(k).size()) - 1 + (k > 0 ? 2 : 0);
}

// Needs no database, since these texts must be refused before any SQL exists.
class BadFilters : public ::testing::TestWithParam<BadCase>
{
};

// Only FilterError is caught. Any other exception leaves the test body and is reported by gtest as
// a failure, so the kind of error is checked along with its detail and position.
TEST_P(BadFilters, RaiseAClearErrorAtThePlaceOfTheFault)
{
    const BadCase &c = GetParam();
    try {
        const FilterSql sql = store::parseFilter(c.text, docResolver());
        // Shows the clause that was built, which tells how a text that should be refused was
        // understood.
        FAIL() << "accepted as " << sql.where.toStdString();
    } catch (const FilterError &e) {
        EXPECT_EQ(e.detail().toStdString(), std::string(c.detail));
        EXPECT_EQ(e.position(), c.position);
        // The full message is the fixed prefix for the user with the detail somewhere after it;
        // other text around the detail is allowed.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("筛选条件有误: ")));
        EXPECT_TRUE(e.message().contains(e.detail()));
    }
}

// Positions at the limits point to the first thing too many. With 20 levels allowed, the
// twenty-first parenthesis is at index 20. "NOT " takes four characters, so 84 is where the text
// after the twenty-first NOT begins. In the same way the chain fails at term 400 and the list at
// value 10000, both counted from 0.
INSTANTIATE_TEST_SUITE_P(Malformed, BadFilters,
    ::testing::Values(BadCase { "UnknownField", "Unknown = 1", "未知字段 'Unknown'", 0 },
        BadCase {
            "UnknownSecondField", "(CustomerID = 1) AND (Custmer = 2)", "未知字段 'Custmer'", 22 },
        BadCase { "SecondStatement", "CustomerID = 1; DROP TABLE Doc", "无法识别的字符 ';'", 14 },
        BadCase { "LineComment", "CustomerID = 1 -- rest", "意外的 '-'", 15 },
        BadCase { "BlockComment", "CustomerID = 1 /* x */", "无法识别的字符 '/'", 15 },
        BadCase { "QuoteBreakout", "InvoiceNo = 'x' OR '1'='1", "字符串缺少结束引号", 23 },
        BadCase { "UnterminatedString", "InvoiceNo = 'abc", "字符串缺少结束引号", 12 },
        BadCase { "OpenParenthesis", "(CustomerID = 1", "缺少右括号", 15 },
        BadCase { "StrayParenthesis", "CustomerID = 1)", "意外的 ')'", 14 },
        BadCase { "MissingValue", "CustomerID =", "缺少比较值", 12 },
        BadCase { "MissingField", "= 1", "意外的 '='", 0 },
        BadCase { "DanglingAnd", "CustomerID = 1 AND", "条件不完整", 18 },
        BadCase { "DoubledOperator", "CustomerID == 1", "意外的 '='", 12 },
        BadCase {
            "TwoTestsWithoutAnd", "CustomerID = 1 CustomerID = 2", "意外的 'CustomerID'", 15 },
        BadCase {
            "TextForBoolean", "Posted = 'yes'", "字段 Posted 是逻辑值, 不能与 'yes' 比较", 9 },
        BadCase {
            "TextForInteger", "CustomerID = '12'", "字段 CustomerID 是整数, 不能与 '12' 比较", 13 },
        BadCase { "NumberForText", "InvoiceNo = 12", "字段 InvoiceNo 是文本, 不能与 12 比较", 12 },
        BadCase { "BooleanForAmount", "Owing = true", "字段 Owing 是金额, 不能与 true 比较", 8 },
        BadCase { "FifthDecimalOfAmount", "Owing > 1.23456", "金额 '1.23456' 最多四位小数", 8 },
        BadCase { "OrderedNull", "Priority < null", "null 只能用 = 或 <> 比较", 11 },
        BadCase { "FieldWithoutTest", "CustomerID", "字段 CustomerID 后缺少比较运算符", 10 },
        BadCase { "ImpossibleDate", "WorkDate = '2023-02-29'",
            "字段 WorkDate 的日期 '2023-02-29' 无效 (应为 年-月-日)", 11 },
        BadCase { "DayFirstDate", "WorkDate = '31/12/2024'",
            "字段 WorkDate 的日期 '31/12/2024' 无效 (应为 年-月-日)", 11 },
        BadCase { "UnclosedBracket", "[InvoiceNo = 'x'", "字段名缺少 ']'", 0 },
        BadCase { "LikeNumber", "Notes LIKE 5", "LIKE 后须为字符串", 11 },
        BadCase {
            "LikeOnNumber", "CustomerID LIKE '1%'", "字段 CustomerID 不是文本, 不能用 LIKE", 0 },
        BadCase { "InfiniteNumber", "Hours = 1e999", "数字 '1e999' 无效", 8 },
        BadCase { "NumberRunsIntoName", "CustomerID = 12abc", "数字 '12' 后有多余字符", 13 },
        BadCase { "FieldsOfDifferentKinds", "InvoiceNo = CustomerID",
            "字段 InvoiceNo 与 CustomerID 类型不同, 不能比较", 0 },
        BadCase { "DeepParentheses", QString(5000, u'(') + "CustomerID = 1",
            "括号或 NOT 嵌套过深 (最多 20 层)", 20 },
        BadCase { "DeepNot", QStringLiteral("NOT ").repeated(5000) + "Completed",
            "括号或 NOT 嵌套过深 (最多 20 层)", 84 },
        // What the database itself would refuse is refused here first.
        BadCase { "FiftyNots", QStringLiteral("NOT ").repeated(50) + "Completed",
            "括号或 NOT 嵌套过深 (最多 20 层)", 84 },
        BadCase {
            "ThousandOrsOfTwoFields", orChain(1000), "条件过多 (最多 400 个)", orChainAt(400) },
        BadCase { "HugeInList", inList(10001), "取值过多 (最多 10000 个)", inListAt(10000) },
        BadCase { "TooLong", "InvoiceNo = '" + QString(100000, u'x') + "'",
            "筛选条件过长 (最多 100000 个字符)", 100000 },
        // Half a surrogate pair once made the tokenizer loop for ever.
        BadCase { "LoneSurrogate", QStringLiteral("1") + QChar(0xD800), "筛选条件含有无效字符", 1 },
        BadCase { "LoneLowSurrogate", QStringLiteral("InvoiceNo = '") + QChar(0xDC00) + "'",
            "筛选条件含有无效字符", 13 }),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ robustness

TEST(FilterSafety, ValuesNeverReachTheSqlText)
{
    FilterDb db;
    // Values holding quotes, comment marks, semicolons and a placeholder sign. None may end in a
    // star, because = would then become GLOB with a pattern and the clause expected below would no
    // longer fit; that is why the one with comment marks ends in x.
    const QStringList hostile {
        QStringLiteral("'; DROP TABLE Doc; --"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("\" OR 1=1 --"),
        QStringLiteral("?"),
        QStringLiteral("*/ DELETE FROM Doc; /*x"),
        QStringLiteral("零件'); DELETE FROM Doc; --"),
    };
    for (const QString &value : hostile) {
        // Built the way the dialogs build it: single quotes, each doubled.
        QString literal = value;
        // Doubling turns x' OR '1'='1 into x'' OR ''1''=''1, which the parser must read back as a
        // single string.
        literal.replace(u'\'', QStringLiteral("''"));
        const FilterSql sql
            = store::parseFilter(QStringLiteral("(InvoiceNo = '%1')").arg(literal), docResolver());
        // The clause is the same for each value, which shows that nothing of the value went into
        // it.
        EXPECT_EQ(sql.where, QStringLiteral(R"("InvoiceNo" = ?)"));
        ASSERT_EQ(sql.values.size(), 1);
        EXPECT_EQ(sql.values.front().toString(), value);
        // No row has one of these invoice numbers. If part of a value were read as a condition
        // such as OR 1=1, rows would turn up here.
        EXPECT_TRUE(db.ids(sql).empty());
    }
    EXPECT_EQ(db.rowCount(), 5);
}

TEST(FilterSafety, LongTypeListStaysOneInList)
{
    FilterDb db;
    QStringList terms;
    // 3000 equality tests on one field, far more than the 400 conditions a text may have. They are
    // accepted only because they are folded into one list of values, whose limit is 10000.
    for (int i = 0; i < 3000; ++i)
        terms << QStringLiteral("TypeName='类别%1'").arg(i);
    terms << QStringLiteral("TypeName='Tools'");
    const FilterSql sql = store::parseFilter(terms.join(QStringLiteral(" or ")), docResolver());
    EXPECT_TRUE(sql.where.startsWith(QStringLiteral(R"("TypeName" IN (?, ?, )")));
    EXPECT_EQ(sql.values.size(), 3001);
    // Only row 3 has 'Tools'. Row 4 has 'tools' and stays out, so the folded list compares case as
    // a single = does.
    EXPECT_EQ(db.ids(sql), std::vector<int> { 3 });
}

TEST(FilterSafety, LongInListsAndOrChainsWithinTheLimitsRun)
{
    FilterDb db;
    // The largest list and chain accepted still run in the database.
    const FilterSql list = store::parseFilter(
        inList(9999) + QStringLiteral(" AND NOT (CustomerID IN (7))"), docResolver());
    // 9999 values in the long list and one in the short list make exactly the 10000 allowed, so
    // the limit is reached across both lists together.
    EXPECT_EQ(list.values.size(), 10000);
    // Rows 1 and 2 have 12, which is in the list. Row 4 has 10004, above the last value 9998, and
    // row 5 has 7, which the NOT removes.
    EXPECT_EQ(db.ids(list), (std::vector<int> { 1, 2, 3 })); // 3: a null reads as 0
    // Every row meets one of the first two terms: rows 1, 2, 4 and 5 have CustomerID > 0, and row
    // 3 has a null Priority that reads as 0 and so is < 1.
    EXPECT_EQ(db.ids(store::parseFilter(orChain(400), docResolver())),
        (std::vector<int> { 1, 2, 3, 4, 5 }));
    // Twenty is the deepest nesting accepted. An even number of NOTs cancels out, leaving the rows
    // with Completed = 1; the null in row 3 has to read as false through all twenty.
    EXPECT_EQ(db.ids(store::parseFilter(
                  QStringLiteral("NOT ").repeated(20) + "Completed", docResolver())),
        (std::vector<int> { 2, 5 }));
}

TEST(FilterSafety, UnknownNamesFailWithoutAResolver)
{
    // With an empty resolver every field is unknown, and this has to surface as FilterError like
    // any other unknown name.
    EXPECT_THROW(store::parseFilter(QStringLiteral("CustomerID = 1"), {}), FilterError);
}

// ------------------------------------------------------------ random texts

using Row = QHash<QString, QVariant>;

// A filter text together with a function that gives its answer for one row. Both parts must be
// built from the same choices, or the comparison with SQLite means nothing.
struct Generated
{
    QString text;
    // Outlives the call that made it, so the lambdas capture by value.
    std::function<bool(const Row &)> eval;
};

// Builds random filters together with a plain C++ reading of them (a null
// field reads as its empty value) to check the SQL against, row by row.
class FilterGenerator
{
public:
    // The same seed gives the same run of filters, so a failing round can be repeated.
    explicit FilterGenerator(quint32 seed)
        : rng_(seed)
    { }

    // Draws one node of the expression and recurses for its operands. Text and evaluator grow side
    // by side, the operands being combined in C++ just as the text combines them.
    Generated expression(int depth)
    {
        // Below depth 3 only 0 or 1 can be drawn, which ends the recursion at depth 4. A filter
        // thus has at most 16 comparisons and 8 nested parentheses or NOTs, well within the limits
        // of 400 and 20, so no generated text is refused for its size.
        const int pick = int(rng_.bounded(depth > 3 ? 2 : 6));
        if (pick < 2)
            return comparison();
        if (pick == 2) {
            // The operand is wrapped so that NOT covers all of it, as the evaluator does, and not
            // just its first comparison.
            Generated inner = expression(depth + 1);
            return { QStringLiteral("NOT ") + wrap(inner.text),
                [e = inner.eval](const Row &r) { return !e(r); } };
        }
        if (pick == 3) {
            // Extra parentheses must not change the meaning, so the evaluator is passed on as it
            // is.
            Generated inner = expression(depth + 1);
            return { u'(' + inner.text + u')', inner.eval };
        }
        // Two separate statements fix the order in which a and b draw from the generator, and with
        // it the text belonging to a seed.
        Generated a = expression(depth + 1);
        Generated b = expression(depth + 1);
        if (pick == 4)
            return { wrap(a.text) + QStringLiteral(" AND ") + wrap(b.text),
                [x = a.eval, y = b.eval](const Row &r) { return x(r) && y(r); } };
        // Written in lower case while AND is in capitals, so both spellings are exercised. As both
        // sides are wrapped, precedence plays no part here; the case AndBindsTighterThanOr covers
        // it.
        return { wrap(a.text) + QStringLiteral(" or ") + wrap(b.text),
            [x = a.eval, y = b.eval](const Row &r) { return x(r) || y(r); } };
    }

    // Shares the generator with the test that damages texts, so its draws and those for the next
    // expression form one repeatable sequence.
    QRandomGenerator &rng() { return rng_; }

private:
    static QString wrap(const QString &t) { return u'(' + t + u')'; }

    template <typename T> const T &any(const std::vector<T> &v)
    {
        // The vector must not be empty.
        return v[size_t(rng_.bounded(quint32(v.size())))];
    }

    // Turns a three-way result (negative, zero, positive) into the answer of an operator. Whatever
    // is not matched before the last line counts as >=, so a new operator needs its own branch.
    static bool test(int cmp, const QString &op)
    {
        if (op == QStringLiteral("="))
            return cmp == 0;
        if (op == QStringLiteral("<>"))
            return cmp != 0;
        if (op == QStringLiteral("<"))
            return cmp < 0;
        if (op == QStringLiteral(">"))
            return cmp > 0;
        if (op == QStringLiteral("<="))
            return cmp <= 0;
        return cmp >= 0;
    }

    // Tries the special forms first: a null test one time in eight, then for booleans the bare
    // field name one time in three. Otherwise the kind of the field decides how the value is
    // written and compared.
    Generated comparison()
    {
        struct Field
        {
            const char *name;
            FieldKind kind;
        };
        // Must agree with docResolver in names and kinds, since the evaluators rely on the kind
        // given here. Each kind used there appears at least once.
        static const std::vector<Field> fields {
            { "CustomerID", FieldKind::Integer },
            { "InvoiceNo", FieldKind::Text },
            { "Completed", FieldKind::Boolean },
            { "Posted", FieldKind::Boolean },
            { "Owing", FieldKind::Currency },
            { "Source", FieldKind::Text },
            { "WorkDate", FieldKind::Date },
            { "Hours", FieldKind::Float },
            { "Priority", FieldKind::Integer },
            { "Notes", FieldKind::Memo },
        };
        static const std::vector<QString> ops { "=", "<>", "<", ">", "<=", ">=" };
        const Field f = any(fields);
        const QString name = QString::fromLatin1(f.name);
        // Dates count as text because they are stored as year-month-day with leading zeros, which
        // sorts in date order.
        const bool textual
            = f.kind == FieldKind::Text || f.kind == FieldKind::Memo || f.kind == FieldKind::Date;

        if (rng_.bounded(8) == 0) {
            const bool isNull = rng_.bounded(2) == 0;
            return { name + (isNull ? QStringLiteral(" = null") : QStringLiteral(" <> null")),
                [name, isNull, f](const Row &r) {
                    const QVariant v = r.value(name);
                    bool null = v.isNull();
                    // Empty text counts as null, as in the clause for "InvoiceNo = null", so both
                    // row 2 with a null and row 3 with '' match. A date is null only when it
                    // really is.
                    if (f.kind == FieldKind::Text || f.kind == FieldKind::Memo)
                        null = null || v.toString().isEmpty();
                    return null == isNull;
                } };
        }
        if (f.kind == FieldKind::Boolean && rng_.bounded(3) == 0) {
            // A bare boolean field means that it is true; a null converts to 0 and so reads as
            // false.
            return { name, [name](const Row &r) { return r.value(name).toLongLong() != 0; } };
        }
        const QString op = any(ops);
        if (textual) {
            static const std::vector<QString> texts { "", "A-1", "AB*", "O'Brien", "总账", "x",
                "AB", "2024-03-01", "2023-12-31" };
            QString value = any(texts);
            // The parser refuses text that is no valid date, so for a date field such values are
            // replaced. The empty string stays: it equals the null date of row 3, which reads as
            // empty.
            if (f.kind == FieldKind::Date && !value.isEmpty() && !value.startsWith(u'2'))
                value = QStringLiteral("2024-03-01");
            QString literal = value;
            literal.replace(u'\'', QStringLiteral("''"));
            // A trailing star is a wildcard only with = and <> and only on text fields. With < or
            // >= it is an ordinary character and takes part in the comparison.
            const bool partial = f.kind != FieldKind::Date && value.endsWith(u'*')
                && (op == QStringLiteral("=") || op == QStringLiteral("<>"));
            return { QStringLiteral("%1 %2 '%3'").arg(name, op, literal),
                [name, op, value, partial](const Row &r) {
                    const QString s = r.value(name).toString();
                    // Drops the star and compares the start, so 'AB*' finds 'AB*1' in row 4. A
                    // null reads as empty text, does not start with AB, and is therefore kept by
                    // <>.
                    if (partial)
                        return s.startsWith(value.chopped(1)) == (op == QStringLiteral("="));
                    // SQLite compares text byte by byte in UTF-8, so the same is done here.
                    // QString's own < works on UTF-16 units, which can order characters
                    // differently.
                    const QByteArray a = s.toUtf8(), b = value.toUtf8();
                    return test(a < b ? -1 : (b < a ? 1 : 0), op);
                } };
        }
        if (f.kind == FieldKind::Boolean) {
            const bool value = rng_.bounded(2) == 0;
            return { QStringLiteral("%1 %2 %3").arg(name, op, value ? "true" : "false"),
                [name, op, value](const Row &r) {
                    const int v = r.value(name).toLongLong() != 0 ? 1 : 0;
                    // Booleans are ordered as 0 and 1, so all six operators have a meaning:
                    // "Posted < true" gives 0 - 1 = -1 for an unposted row and holds.
                    return test(v - int(value), op);
                } };
        }
        static const std::vector<QString> numbers { "0", "3", "12", "-0.5", "0.01", "2.25", "10004",
            "123.45" };
        QString literal = any(numbers);
        // Only integer fields are affected here, as text and booleans have returned already. They
        // get 7 in place of a decimal number.
        if (f.kind != FieldKind::Currency && f.kind != FieldKind::Float && literal.contains(u'.'))
            literal = QStringLiteral("7");
        // Amounts compare in whole ten-thousandths, as they are stored.
        const double scale = f.kind == FieldKind::Currency ? 10000.0 : 1.0;
        // Rounding removes what floating point may leave after multiplying. 123.45 becomes exactly
        // 1234500, the amount stored in row 2, so even = can be tested.
        const double value = f.kind == FieldKind::Currency
            ? double(qRound64(literal.toDouble() * scale))
            : literal.toDouble();
        return { QStringLiteral("%1 %2 %3").arg(name, op, literal),
            [name, op, value](const Row &r) {
                // A null reads as 0, so "Priority < 3" holds for row 3.
                const double v = r.value(name).toDouble();
                return test(v < value ? -1 : (value < v ? 1 : 0), op);
            } };
    }

    QRandomGenerator rng_;
};

TEST(FilterSafety, RandomFiltersMatchTheirPlainReading)
{
    FilterDb db;
    // Read once for all rounds, which works because the filters only ever select.
    const std::vector<Row> rows = db.rows();
    FilterGenerator gen(20240301);
    for (int round = 0; round < 2000; ++round) {
        const Generated g = gen.expression(0);
        SCOPED_TRACE(g.text.toStdString());
        // Generated texts are all valid, so a refusal escapes as an exception and fails the test.
        const FilterSql sql = store::parseFilter(g.text, docResolver());
        std::vector<int> expected;
        for (const Row &r : rows)
            if (g.eval(r))
                expected.push_back(r.value(QStringLiteral("ID")).toInt());
        // Both lists are in ID order and can be compared directly. ASSERT ends the test at the
        // first mismatch, with the filter text from the trace and its clause in the output.
        ASSERT_EQ(db.ids(sql), expected) << sql.where.toStdString();
    }
}

// The same texts with a character dropped, doubled or replaced: each is
// either read, and then runs in SQLite with all its values bound, or refused
// with FilterError.
TEST(FilterSafety, DamagedTextsParseOrFailCleanly)
{
    FilterDb db;
    FilterGenerator gen(7);
    // Quotes, brackets, operators, comment marks, a digit, letters and a Chinese character: what
    // makes a token begin, end or break off.
    const QString noise = QStringLiteral("()'\";-*/[],=<>! aZ0.零");
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        // Only the text is taken. After the damage the evaluator no longer describes it, so the
        // rows cannot be predicted.
        QString text = gen.expression(0).text;
        // One to three changes, each applied to the result of the one before.
        for (int k = 1 + int(gen.rng().bounded(3)); k > 0; --k) {
            const int at = int(gen.rng().bounded(quint32(text.size())));
            const QChar c = noise.at(int(gen.rng().bounded(quint32(noise.size()))));
            switch (gen.rng().bounded(3)) {
            case 0:
                text.remove(at, 1);
                break;
            case 1:
                text.insert(at, c);
                break;
            default:
                text[at] = c;
                break;
            }
            // An empty text leaves no position to pick for another change. It is still parsed
            // below, where it counts as no filter.
            if (text.isEmpty())
                break;
        }
        try {
            const FilterSql sql = store::parseFilter(text, docResolver());
            SCOPED_TRACE(text.toStdString());
            // The returned rows are ignored; what matters are the checks inside ids() on the
            // number of values, their types and the running of the clause.
            db.ids(sql);
            ++accepted;
        } catch (const FilterError &) { }
    }
    RecordProperty("accepted", accepted);
    // Guards against a run in which nearly every text is refused, which would leave the accepted
    // path untested.
    EXPECT_GT(accepted, 100);
    // After all the accepted texts have run, the table must still hold its five rows.
    EXPECT_EQ(db.rowCount(), 5);
}

} // namespace
