// Translation of the program's read-only queries into SQLite, checked on
// single features and by running every stored statement of the program
// through store::Query on a company made by the store.
#include "store/SqlTranslate.h"
#include "SharedCompany.h"
#include "SqlCorpus.h"
#include "store/Error.h"
#include "store/Query.h"
#include "store/Schema.h"
#include "store/SchemaLookup.h"
#include "support/CompanyFixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

using store::FieldKind;
using store::SqlError;

namespace {

// Pins down the SQLite text that store::translateSql makes and the rows that text returns. The
// feature cases go through translated(), which hands the translator either the company's column
// lookup or a default-constructed one, so a case can show what happens when no column kinds are
// known. EmptyCompany then runs translated text straight through the SQLite API on rows the test
// inserts. The stored statements instead go through store::Query on a shared company, once as
// stored and once for each variant of line edits, and damaged copies of them go to the translator
// alone. The last test keeps the list that drives those runs equal to the files on disk.
QString translated(const char *sql, bool withSchema = true)
{
    return store::translateSql(QString::fromUtf8(sql),
        withSchema ? store::companyColumnLookup() : store::SqlColumnLookup());
}

// An empty company made by the store, plus whatever a test inserts.
class EmptyCompany
{
public:
    // Accepts several statements separated by semicolons, because sqlite3_exec runs them one after
    // another and stops at the first that fails. A failure is recorded but does not end the test,
    // so later expectations still run.
    void exec(const QString &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(db(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << err << " in " << sql.toStdString();
            // SQLite allocated the message, so it has to go back through sqlite3_free, and only
            // after it has been written to the failure.
            sqlite3_free(err);
        }
    }

    // Runs a translated statement with its parameters; returns the rows as
    // text ("" for null) and fails the test on any SQLite error or on a
    // parameter the statement names but `params` lacks.
    std::vector<QStringList> run(const QString &sql, const QList<sqlcorpus::Param> &params = {})
    {
        std::vector<QStringList> rows;
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db(), utf8.constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db()) << "\n" << utf8.constData();
            // A failed prepare leaves the statement null, so there is nothing to finalize on this
            // early return.
            return rows;
        }
        // The translated queries must only read; a statement that would write to the database is
        // reported here before it is stepped.
        EXPECT_TRUE(sqlite3_stmt_readonly(st));
        // SQLite numbers parameters from 1, and a name used twice with the same spelling shares
        // one number. A count of zero skips the loop, which is why `params` may be left empty.
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
            // SQLite reports the name with its leading marker, so ":GLYear" becomes "GLYear"
            // before it is compared with the names in `params`.
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(st, i)).mid(1);
            bool bound = false;
            for (const auto &p : params) {
                // SQLite treats :GLYear and :glyear as two parameters; ignoring case here lets one
                // entry in `params` fill both.
                if (p.name.compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                bound = true;
                // Values are bound as 64-bit integers, so this helper suits integer parameters
                // only; a text value such as a date would not arrive as text.
                sqlite3_bind_int64(st, i, p.value.toLongLong());
            }
            EXPECT_TRUE(bound) << "parameter :" << name.toStdString() << " has no value";
        }
        int rc;
        // The last result is kept after the loop because anything but SQLITE_ROW ends it, and only
        // SQLITE_DONE means that the rows are complete.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            // The text pointer is valid only until the next step, so each value is copied into a
            // QString at once. Numbers come out as their decimal text, which is why expected rows
            // are written as strings.
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            rows.push_back(row);
        }
        // The error text is read before the statement is finalized, while the connection still
        // reports the failed step. Rows collected up to then are still returned.
        if (rc != SQLITE_DONE)
            ADD_FAILURE() << sqlite3_errmsg(db()) << "\n" << utf8.constData();
        sqlite3_finalize(st);
        return rows;
    }

private:
    // The handle is borrowed from company_ and is never closed here; it must not be used after
    // this object is gone.
    sqlite3 *db() const { return company_.db()->handle(); }
    testsupport::TempCompany company_;
};

TEST(CompanySchemaForQueries, KnowsEveryColumnOfEveryTable)
{
    const store::SqlColumnLookup lookup = store::companyColumnLookup();
    int columns = 0;
    for (const QString &table : store::Schema::creationOrder()) {
        const store::TableDef &def = store::Schema::company().tableOrThrow(table);
        for (const store::FieldDef &f : def.fields) {
            ++columns;
            // The table is asked for in upper case and the column in lower case, so the lookup has
            // to ignore case in both, as SQL names do.
            const auto kind = lookup(table.toUpper(), f.name.toLower());
            ASSERT_TRUE(kind.has_value()) << table.toStdString() << "." << f.name.toStdString();
            EXPECT_EQ(*kind, store::fieldKind(f.type));
        }
        // An unknown column of a known table must give no value, not some default kind, so that
        // the translator can tell it from a real column.
        EXPECT_FALSE(lookup(table, QStringLiteral("NoSuchColumn")).has_value());
    }
    // Guards against an empty or shortened table list, with which the loop above would pass
    // without checking much.
    EXPECT_GT(columns, 93);
    EXPECT_FALSE(lookup(QStringLiteral("NoSuchTable"), QStringLiteral("Seq")).has_value());
}

// ------------------------------------------------------------ features

struct TranslateCase
{
    // Becomes part of the gtest name, so it must be unique within the list and use only letters,
    // digits and underscores.
    const char *name;
    const char *input;
    // Compared character for character, so line breaks, spacing and the case of keywords that are
    // not rewritten count too.
    const char *expected;
    // False leaves the translator without column kinds. "a + b" then stays an addition, while 'No.
    // ' + Code still becomes a text join, because the literal alone proves that the operands are
    // text.
    bool withSchema;
};

class Translations : public ::testing::TestWithParam<TranslateCase>
{
};

TEST_P(Translations, RewriteOnlyWhatSQLiteReadsDifferently)
{
    const TranslateCase &c = GetParam();
    // Both sides are made std::string so that gtest prints readable text when they differ.
    EXPECT_EQ(translated(c.input, c.withSchema).toStdString(), std::string(c.expected));
}

// A bare column that several joined tables have is given one table, in an order the cases fix. A
// column shown in the select list wins: CustomerID becomes I.CustomerID where I.CustomerID is
// selected. Next comes the table selected with a star, as with I.*, and otherwise the first table,
// as J in the COUNT(*) case. Amounts are scaled by 10000 only when compared directly with an
// amount column: 100.5 becomes 1005000 and -0.5 becomes -5000, but Owing * 2 > 1 keeps its 1.
INSTANTIATE_TEST_SUITE_P(Dialect, Translations,
    ::testing::Values(
        TranslateCase { "BooleanWordsReadNullAsFalse", "SELECT * FROM JV\nWHERE Posted = false",
            "SELECT * FROM JV\nWHERE IFNULL(Posted, 0) = 0", false },
        TranslateCase { "BooleanWordsAnyCase",
            "SELECT COUNT(*) FROM JV\nWHERE Posted = False AND GLYear=:GLYear",
            "SELECT COUNT(*) FROM JV\nWHERE IFNULL(Posted, 0) = 0 AND GLYear=:GLYear", false },
        TranslateCase { "QualifiedBooleans",
            "SELECT I.*, C.CurrencyID FROM ARInv I INNER JOIN Customer C ON "
            "I.CustomerID = C.CustomerID\nWHERE (I.Posted = false) and (I.Printed = "
            "true)",
            "SELECT I.*, C.CurrencyID FROM ARInv I INNER JOIN Customer C ON "
            "I.CustomerID = C.CustomerID\nWHERE (IFNULL(I.Posted, 0) = 0) and "
            "(IFNULL(I.Printed, 0) = 1)",
            true },
        TranslateCase { "NotEqualTrue", "SELECT * FROM Job J WHERE J.Completed <> true",
            "SELECT * FROM Job J WHERE IFNULL(J.Completed, 0) <> 1", true },
        TranslateCase { "BooleanWordFirst", "SELECT * FROM JV WHERE FALSE = Posted",
            "SELECT * FROM JV WHERE 0 = IFNULL(Posted, 0)", false },
        TranslateCase {
            "BooleanValueAlone", "SELECT TRUE, FALSE FROM JV", "SELECT 1, 0 FROM JV", false },
        TranslateCase { "TextColumnsJoinedWithPlus",
            "SELECT S.*, UPPER(LastName + FirstName) UpperFullName FROM Salesman S",
            "SELECT S.*, UPPER(IFNULL(LastName, '') || IFNULL(FirstName, '')) "
            "UpperFullName FROM Salesman S",
            true },
        TranslateCase { "QualifiedTextColumnsJoinedWithPlus",
            "SELECT UPPER(S.FirstName + S.LastName) UpperFullName FROM Salesman S",
            "SELECT UPPER(IFNULL(S.FirstName, '') || IFNULL(S.LastName, '')) "
            "UpperFullName FROM Salesman S",
            true },
        TranslateCase { "TextChainOfThree", "SELECT LastName + ', ' + FirstName FROM Salesman",
            "SELECT IFNULL(LastName, '') || IFNULL(', ', '') || IFNULL(FirstName, "
            "'') FROM Salesman",
            true },
        TranslateCase { "NumbersStillAdd",
            "SELECT Quantity + 1, GLYear + GLPeriod FROM ARInvDet D, ARInv I",
            "SELECT Quantity + 1, GLYear + GLPeriod FROM ARInvDet D, ARInv I", true },
        TranslateCase { "LiteralMakesTextWithoutSchema", "SELECT 'No. ' + Code FROM X",
            "SELECT IFNULL('No. ', '') || IFNULL(Code, '') FROM X", false },
        TranslateCase { "TextFunctionMakesText", "SELECT UPPER(a) + b FROM X",
            "SELECT IFNULL(UPPER(a), '') || IFNULL(b, '') FROM X", false },
        TranslateCase {
            "UnknownColumnsStayNumeric", "SELECT a + b FROM X", "SELECT a + b FROM X", false },
        TranslateCase { "AppendedClausesOnAJoin",
            "SELECT I.*, C.CustomerNo, C.CurrencyID, C.PrintStatement FROM ARInv I "
            "INNER JOIN Customer C ON I.CustomerID = C.CustomerID WHERE I.Owing <> 0 "
            "AND (PrintStatement = True) AND (CurrencyID = 1) AND (CustomerID = 2)",
            "SELECT I.*, C.CustomerNo, C.CurrencyID, C.PrintStatement FROM ARInv I "
            "INNER JOIN Customer C ON I.CustomerID = C.CustomerID WHERE I.Owing <> 0 "
            "AND (IFNULL(PrintStatement, 0) = 1) AND (CurrencyID = 1) AND "
            "(I.CustomerID = 2)",
            true },
        TranslateCase { "SelectionFollowsTheShownColumns",
            "SELECT D.ItemID, I.CustomerID, It.ItemTypeID, C.SalesmanID FROM ARInvDet "
            "D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID LEFT OUTER "
            "JOIN Item It on D.ItemID = It.ItemID LEFT OUTER JOIN Customer C on "
            "I.CustomerID = C.CustomerID WHERE (I.GLPeriod <= 3)AND (SalesmanID = "
            "1)AND (CustomerID = 2)AND (ItemTypeID = 3)AND (ItemID = 4)",
            "SELECT D.ItemID, I.CustomerID, It.ItemTypeID, C.SalesmanID FROM ARInvDet "
            "D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID LEFT OUTER "
            "JOIN Item It on D.ItemID = It.ItemID LEFT OUTER JOIN Customer C on "
            "I.CustomerID = C.CustomerID WHERE (I.GLPeriod <= 3)AND (C.SalesmanID = "
            "1)AND (I.CustomerID = 2)AND (It.ItemTypeID = 3)AND (D.ItemID = 4)",
            true },
        TranslateCase { "StarTableWins",
            "SELECT I.*, V.VendorNo, C.ExchangeRate FROM APInv I INNER JOIN Vendor V "
            "ON I.VendorID = V.VendorID INNER JOIN Currency C ON V.CurrencyID = "
            "C.CurrencyID WHERE I.Owing <> 0 AND (VendorID = 2)",
            "SELECT I.*, V.VendorNo, C.ExchangeRate FROM APInv I INNER JOIN Vendor V "
            "ON I.VendorID = V.VendorID INNER JOIN Currency C ON V.CurrencyID = "
            "C.CurrencyID WHERE I.Owing <> 0 AND (I.VendorID = 2)",
            true },
        TranslateCase { "FirstTableOtherwise",
            "SELECT COUNT(*) FROM Job J LEFT OUTER JOIN Customer C ON J.CustomerID = "
            "C.CustomerID WHERE (CustomerID = 10004)",
            "SELECT COUNT(*) FROM Job J LEFT OUTER JOIN Customer C ON J.CustomerID = "
            "C.CustomerID WHERE (J.CustomerID = 10004)",
            true },
        TranslateCase { "SingleTableNamesStay",
            "SELECT * FROM Customer WHERE (1 = 1) AND (SalesmanID = 1)",
            "SELECT * FROM Customer WHERE (1 = 1) AND (SalesmanID = 1)", true },
        TranslateCase { "AliasesAreNotColumns",
            "SELECT T.DueDate TaskDueDate, T.JobID AS JobID FROM Task T ORDER BY "
            "TaskDueDate",
            "SELECT T.DueDate TaskDueDate, T.JobID AS JobID FROM Task T ORDER BY "
            "TaskDueDate",
            true },
        TranslateCase { "SubqueryHasItsOwnTables",
            "SELECT * FROM ARInv I, Customer C WHERE I.CustomerID IN (SELECT "
            "CustomerID FROM Customer WHERE Suspended = false)",
            "SELECT * FROM ARInv I, Customer C WHERE I.CustomerID IN (SELECT "
            "CustomerID FROM Customer WHERE IFNULL(Suspended, 0) = 0)",
            true },
        TranslateCase { "AmountsInTenThousandths",
            "SELECT * FROM ARInv WHERE (Owing > 100.5) AND (0.25 <= InvoiceAmount)",
            "SELECT * FROM ARInv WHERE (Owing > 1005000) AND (2500 <= "
            "InvoiceAmount)",
            true },
        TranslateCase { "NegativeAmountFirst", "SELECT * FROM ARInv I WHERE -0.5 < I.Owing",
            "SELECT * FROM ARInv I WHERE -5000 < I.Owing", true },
        TranslateCase { "AmountRangesAndLists",
            "SELECT * FROM ARInv WHERE Owing BETWEEN -1 AND 2.5 OR Owing NOT IN (0, "
            "0.01)",
            "SELECT * FROM ARInv WHERE Owing BETWEEN -10000 AND 25000 OR Owing NOT "
            "IN (0, 100)",
            true },
        TranslateCase { "ComputedAmountsUntouched",
            "SELECT * FROM ARInv WHERE Owing * 2 > 1 AND GLYear > 1",
            "SELECT * FROM ARInv WHERE Owing * 2 > 1 AND GLYear > 1", true },
        TranslateCase { "SubstringFromFor", "SELECT SUBSTRING(Name FROM 2 FOR 3) FROM X",
            "SELECT substr(Name, 2, 3) FROM X", false },
        TranslateCase { "SubstringFrom", "SELECT SUBSTRING(Name FROM 2) FROM X",
            "SELECT substr(Name, 2) FROM X", false },
        TranslateCase { "TrimLeading", "SELECT TRIM(LEADING '0' FROM Code) FROM X",
            "SELECT ltrim(Code, '0') FROM X", false },
        TranslateCase { "TrimTrailing", "SELECT TRIM(TRAILING FROM Code) FROM X",
            "SELECT rtrim(Code) FROM X", false },
        TranslateCase { "TrimBoth", "SELECT TRIM(BOTH ' ' FROM Code), TRIM(Code) FROM X",
            "SELECT trim(Code, ' '), TRIM(Code) FROM X", false },
        TranslateCase { "ExtractYear",
            "SELECT * FROM ARInv WHERE EXTRACT(YEAR FROM InvoiceDate) = 2024",
            "SELECT * FROM ARInv WHERE CAST(strftime('%Y', InvoiceDate) AS INTEGER) "
            "= 2024",
            false },
        TranslateCase { "ExtractMonth", "SELECT EXTRACT(MONTH FROM I.InvoiceDate) FROM ARInv I",
            "SELECT CAST(strftime('%m', I.InvoiceDate) AS INTEGER) FROM ARInv I", false },
        TranslateCase { "CastTypes",
            "SELECT CAST(Qty AS VARCHAR(10)), CAST(Code AS SMALLINT), CAST(x AS "
            "FLOAT) FROM X",
            "SELECT CAST(Qty AS TEXT), CAST(Code AS INTEGER), CAST(x AS REAL) FROM X", false },
        TranslateCase { "CaseFunctions", "SELECT UCASE(a), LCASE(b), UPPER(c) FROM X",
            "SELECT UPPER(a), LOWER(b), UPPER(c) FROM X", false },
        TranslateCase { "Position", "SELECT POSITION('-' IN Code) FROM X",
            "SELECT instr(Code, '-') FROM X", false },
        TranslateCase { "TopBecomesLimit", "SELECT TOP 5 * FROM Item ORDER BY ItemNo",
            "SELECT * FROM Item ORDER BY ItemNo LIMIT 5", false },
        TranslateCase { "IgnoreCase",
            "SELECT * FROM X WHERE Name = 'abc' IGNORE CASE ORDER BY Name "
            "NOCASE",
            "SELECT * FROM X WHERE Name = 'abc' COLLATE NOCASE ORDER BY Name COLLATE "
            "NOCASE",
            false },
        TranslateCase { "DateLiteral", "SELECT * FROM X WHERE d >= DATE '2024-01-01'",
            "SELECT * FROM X WHERE d >= '2024-01-01'", false },
        TranslateCase { "BracketedNames", "SELECT [Item No] FROM [My Table]",
            "SELECT \"Item No\" FROM \"My Table\"", false },
        TranslateCase { "LiteralsAndCommentsAsWritten",
            "SELECT 'TRUE + x -- y', \"a\"\"b\" FROM JV /* Posted = false */ WHERE "
            "InvoiceNo = 'O''Brien; --' -- Posted = true",
            "SELECT 'TRUE + x -- y', \"a\"\"b\" FROM JV /* Posted = false */ WHERE "
            "InvoiceNo = 'O''Brien; --' -- Posted = true",
            false },
        TranslateCase { "ParametersAsWritten",
            "SELECT * FROM TimeSht T WHERE (T.WorkDate BETWEEN :DateFrom AND "
            ":DateTo)",
            "SELECT * FROM TimeSht T WHERE (T.WorkDate BETWEEN :DateFrom AND "
            ":DateTo)",
            true },
        TranslateCase { "TrailingSemicolon", "SELECT * FROM JV;  ", "SELECT * FROM JV  ", false }),
    [](const auto &info) { return std::string(info.param.name); });

struct BadSql
{
    const char *name;
    // A QString and not a plain literal, because the case with deep brackets builds its text from
    // repeated characters.
    QString sql;
    // The reason without the common prefix that message() puts in front of it.
    const char *detail;
    // Zero-based character index into the input where the error is reported. In "SELECT * FROM JV
    // WHERE (Posted = false" it is 23, the bracket that is never closed, and not the end of the
    // text.
    int position;
};

class BadStatements : public ::testing::TestWithParam<BadSql>
{
};

TEST_P(BadStatements, RaiseAClearError)
{
    const BadSql &c = GetParam();
    try {
        // The schema is needed here: 1.23456 is refused only because the lookup shows that Owing
        // is an amount, which holds four decimals.
        const QString out = store::translateSql(c.sql, store::companyColumnLookup());
        // Reached only when nothing was thrown; showing the text that came out tells how the bad
        // statement was understood. An exception of another type is not caught below and fails the
        // test as well.
        FAIL() << "translated to " << out.toStdString();
    } catch (const SqlError &e) {
        EXPECT_EQ(e.detail().toStdString(), std::string(c.detail));
        EXPECT_EQ(e.position(), c.position);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQL 语句有误: ")));
    }
}

// The position depends on the kind of error. After "SELECT * FROM JV;" a second statement is
// reported at 18, where its first word starts, but a semicolon inside brackets is reported at the
// semicolon itself. For the 500 nested brackets it is 207: the first bracket stands at 7, so 200
// are accepted and the next one is refused, which bounds how deep nesting may go.
INSTANTIATE_TEST_SUITE_P(Refused, BadStatements,
    ::testing::Values(BadSql { "Empty", " \n ", "SQL 语句为空", 0 },
        BadSql { "NotASelect", "DELETE FROM JV", "只能执行 SELECT 查询", 0 },
        BadSql { "NoColumns", "SELECT FROM JV", "SELECT 后缺少要查询的列", 7 },
        BadSql { "NoColumnsAfterDistinct", "SELECT DISTINCT TOP 5 WHERE 1 = 1",
            "SELECT 后缺少要查询的列", 22 },
        BadSql { "SelectAlone", "SELECT ;", "SELECT 后缺少要查询的列", 7 },
        BadSql { "SecondStatement", "SELECT * FROM JV; DELETE FROM JV", "只能执行一条语句", 18 },
        BadSql { "StatementInBrackets", "SELECT (SELECT 1; ) FROM JV", "只能执行一条语句", 16 },
        BadSql { "OpenBracket", "SELECT * FROM JV WHERE (Posted = false", "括号不配对", 23 },
        BadSql { "CloseBracket", "SELECT * FROM JV WHERE Posted = false)", "括号不配对", 37 },
        BadSql { "OpenString", "SELECT 'abc FROM JV", "字符串缺少结束引号", 7 },
        BadSql { "OpenName", "SELECT \"abc FROM JV", "名称缺少结束引号", 7 },
        BadSql { "OpenBracketName", "SELECT [abc FROM JV", "名称缺少 ']'", 7 },
        BadSql { "OpenComment", "SELECT * FROM JV /* x", "注释缺少结束标记", 17 },
        BadSql { "StrangeCharacter", "SELECT # FROM JV", "无法识别的字符 '#'", 7 },
        BadSql { "FifthDecimalOfAmount", "SELECT * FROM ARInv WHERE Owing > 1.23456",
            "金额 '1.23456' 最多四位小数", 34 },
        BadSql { "UnknownDatePart", "SELECT EXTRACT(WEEK FROM InvoiceDate) FROM ARInv",
            "EXTRACT 不支持 'WEEK'", 14 },
        BadSql { "DeepBrackets", "SELECT " + QString(500, u'(') + "1" + QString(500, u')'),
            "括号嵌套过深", 207 }),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ results

// Rows that only come out right when the translation reads the data the way
// the forms do.
TEST(TranslatedQueries, GiveTheRowsTheFormsExpect)
{
    SKIP_ON_SERVER("runs the texts on a SQLite company of its own");
    EmptyCompany company;
    // Amounts are inserted in their stored form, in ten-thousandths: 1005000 is 100.5 and -5000 is
    // -0.5. The nulls in Posted, FirstName, LastName and PrintStatement are there on purpose,
    // since plain SQLite comparisons and joins would give null for them.
    company.exec(
        QStringLiteral("INSERT INTO JV (JVID, GLYear, Posted) VALUES (1, 2024, 1), (2, 2024, "
                       "0), (3, 2024, NULL);"
                       "INSERT INTO Salesman (SalesmanID, FirstName, LastName) VALUES"
                       " (1, 'li', 'Zhang'), (2, NULL, 'Wang'), (3, 'an', NULL);"
                       "INSERT INTO ARInv (ARInvoiceID, CustomerID, Owing, Posted) VALUES"
                       " (1, 1, 1005000, 1), (2, 2, 5000, 1), (3, 2, -5000, 0);"
                       "INSERT INTO Customer (CustomerID, CustomerName, PrintStatement) VALUES"
                       " (1, 'A', 1), (2, 'B', NULL);"));

    // Translates with the schema, runs the result and flattens each row to one string, such as
    // "3|AN", so that a whole result can be compared with a short list. A null shows as an empty
    // piece.
    const auto run = [&](const char *sql, const QList<sqlcorpus::Param> &params = {}) {
        const QString t = translated(sql);
        std::vector<QString> flat;
        for (const QStringList &row : company.run(t, params))
            flat.push_back(row.join(u'|'));
        return flat;
    };
    using V = std::vector<QString>;

    // Entry 2 holds 0 and entry 3 holds null, and both count as not posted. Without IFNULL the
    // comparison with null would not be true and entry 3 would be lost.
    EXPECT_EQ(run("SELECT JVID FROM JV WHERE Posted = False AND GLYear=:GLYear ORDER BY JVID",
                  { { QStringLiteral("GLYear"), qint64(2024) } }),
        (V { "2", "3" }));
    // Salesmen 2 and 3 each lack one name; a plain || would make their whole result null. With the
    // empty text in its place they give WANG and AN, and the order by the alias puts AN first.
    EXPECT_EQ(run("SELECT S.SalesmanID, UPPER(LastName + FirstName) UpperFullName FROM Salesman S "
                  "ORDER BY UpperFullName"),
        (V { "3|AN", "2|WANG", "1|ZHANGLI" }));
    // 0.5 is compared as 5000, so invoice 2, which owes exactly that, stays out. Unscaled, 5000 >
    // 0.5 would let it in.
    EXPECT_EQ(
        run("SELECT ARInvoiceID FROM ARInv WHERE Owing > 0.5 ORDER BY ARInvoiceID"), (V { "1" }));
    // BETWEEN includes both ends, so the limits -5000 and 5000 take in invoices 3 and 2 exactly at
    // the edge.
    EXPECT_EQ(run("SELECT ARInvoiceID FROM ARInv WHERE Owing BETWEEN -0.5 AND 0.5 ORDER BY 1"),
        (V { "2", "3" }));
    // Both tables have CustomerID, and SQLite refuses the bare name as ambiguous; the query runs
    // only because the translator adds the table.
    EXPECT_EQ(run("SELECT I.ARInvoiceID, C.CustomerName FROM ARInv I INNER JOIN Customer C ON "
                  "I.CustomerID = C.CustomerID WHERE I.Owing <> 0 AND (PrintStatement = True) AND "
                  "(CustomerID = 1)"),
        (V { "1|A" }));
    // Invoices 1 and 2 are posted, but customer 1 has PrintStatement set. Customer 2 has null
    // there, which reads as false and leaves invoice 2.
    EXPECT_EQ(run("SELECT I.ARInvoiceID FROM ARInv I INNER JOIN Customer C ON I.CustomerID = "
                  "C.CustomerID WHERE (I.Posted = true) AND (PrintStatement = False) ORDER BY 1"),
        (V { "2" }));
}

// ------------------------------------------------------------ stored statements

struct CorpusRun
{
    sqlcorpus::Entry entry;
    // Otherwise an index into entry.variants, whose edits are made on the stored text before it
    // runs.
    int variant; // -1: as stored
    // Serves both as the gtest name and as the printed form of the parameter.
    std::string label;
};

// Gives one run for the stored text of each entry and one more per variant, so an entry with two
// variants yields three. It is called while gtest registers its tests, before any test body runs,
// and so must not depend on a company.
std::vector<CorpusRun> corpusRuns()
{
    std::vector<CorpusRun> runs;
    for (const sqlcorpus::Entry &e : sqlcorpus::sqlCorpus()) {
        runs.push_back({ e, -1, e.file.toStdString() });
        for (int v = 0; v < e.variants.size(); ++v) {
            QString label = e.file + u'_' + e.variants[v].name;
            // Variant names may hold characters that gtest does not accept in a test name, so each
            // of them becomes an underscore. The label of the unedited run is the file name as it
            // is, which therefore has to be a valid test name already.
            label.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
            runs.push_back({ e, v, label.toStdString() });
        }
    }
    return runs;
}

// gtest finds this by the type of its argument, so it has to stay in the same namespace as
// CorpusRun. Without it a failure would print the raw bytes of the struct.
void PrintTo(const CorpusRun &r, std::ostream *os)
{
    *os << r.label;
}

// One company for the whole corpus: every statement only reads.
class StoredStatements : public SharedCompanyTest<CorpusRun>
{
};

// Every statement, with its users' line edits made on the query's lines and
// its parameters set, opens as a store::Query on an empty company; the
// translation keeps every literal and parameter as written.
TEST_P(StoredStatements, RunThroughTheQueryOnAnEmptyCompany)
{
    const CorpusRun &r = GetParam();
    const QString stored = sqlcorpus::corpusText(r.entry.file);
    // Stops here, since an empty text would otherwise fail further down with a less helpful error.
    ASSERT_FALSE(stored.isEmpty()) << "missing " << r.entry.file.toStdString() << ".sql";

    store::Query q(company->db());
    q.setObjectName(r.entry.file);
    q.setSql(stored);
    if (r.variant >= 0) {
        // Edits count lines from 1 and the query counts them from 0, hence the minus one. They are
        // applied in list order, so a later edit sees what an earlier one left on the same line.
        for (const sqlcorpus::Edit &e : r.entry.variants[r.variant].edits) {
            if (e.kind == sqlcorpus::Edit::Replace)
                q.setSqlLine(e.line - 1, e.text);
            else
                q.appendToSqlLine(e.line - 1, e.text);
        }
    }
    // The same edits made on the plain text give the expected statement; comparing it with the
    // query's lines checks setSqlLine and appendToSqlLine before any translation is involved.
    const QString sql
        = r.variant < 0 ? stored : sqlcorpus::applyEdits(stored, r.entry.variants[r.variant].edits);
    EXPECT_EQ(q.sql().join(u'\n'), sql);
    for (const sqlcorpus::Param &p : r.entry.params)
        q.setParam(p.name, p.value);

    // Taken before opening, so that the trace below shows the translated text with any later
    // failure, including an error from SQLite.
    const QString out = q.translatedSql();
    SCOPED_TRACE(out.toStdString());
    // Matches a whole quoted text, with doubled quotes inside it, or a parameter name. 'O''Brien'
    // is thus one piece, and a colon inside quotes is not taken for a parameter.
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'|:[A-Za-z_]\\w*"));
    const auto pieces = [](const QString &text) {
        QStringList found;
        for (auto it = literal.globalMatch(text); it.hasNext();) {
            const QString p = it.next().captured(0);
            // Empty texts are left out on both sides, because the translator adds them itself and
            // the stored text may have some of its own.
            if (p != QLatin1String("''")) // IFNULL(x, '') of joined texts
                found << p;
        }
        return found;
    };
    // Order counts as well as content. A rewrite that adds another literal, such as the '%Y' that
    // EXTRACT(YEAR ...) becomes, would make the lists differ, so a stored statement that uses it
    // would need this check changed.
    EXPECT_EQ(pieces(out), pieces(sql));

    try {
        q.open();
    } catch (const store::Error &e) {
        FAIL() << e.what();
    }
    // No rows, or the one row of an aggregate over no rows.
    EXPECT_LE(q.recordCount(), 1);
    // The columns must be known even when no row came back.
    EXPECT_FALSE(q.fields().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Corpus, StoredStatements, ::testing::ValuesIn(corpusRuns()),
    [](const auto &info) { return info.param.label; });

// Stored statements with pieces dropped, doubled or spliced in: each is
// either translated, keeping its literals and parameters, or refused with
// SqlError; nothing else may happen.
TEST(DamagedStatements, TranslateOrFailCleanly)
{
    QStringList texts;
    for (const sqlcorpus::Entry &e : sqlcorpus::sqlCorpus())
        texts << sqlcorpus::corpusText(e.file);
    // Mostly pieces that open something without closing it, or words that start a rewrite of their
    // own, so that the damage lands in the translator's special cases and not just in plain names.
    const QStringList noise { "(", ")", "'", "\"", ",", ".", ";", "+", "-", "*", "=", "<>", "[",
        "]", " ", ":", "\n", " SELECT ", " FROM ", " TRUE", " AND ", " TOP 3 ", " IGNORE CASE",
        "SUBSTRING(", "TRIM(", "EXTRACT(", "CAST(", " AS ", " IN ", " BETWEEN ", " FOR ", " Owing ",
        " 1.5", "'a''b'", " + ", " -- ", "/*", "*/" };
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    // Changing the corpus, the noise list or the order of the draws changes every round after it.
    QRandomGenerator rng(1997);
    int translatedCount = 0;
    for (int round = 0; round < 4000; ++round) {
        QString text = texts.at(int(rng.bounded(quint32(texts.size()))));
        // Makes one to four changes. The check for an empty text is needed because removals can
        // use up a short text, and there is then no position left to draw.
        for (int k = 1 + int(rng.bounded(4)); k > 0 && !text.isEmpty(); --k) {
            const int at = int(rng.bounded(quint32(text.size())));
            switch (rng.bounded(3)) {
            case 0:
                // Takes out one to six characters; near the end of the text remove() takes only
                // what is left.
                text.remove(at, 1 + int(rng.bounded(6)));
                break;
            case 1:
                text.insert(at, noise.at(int(rng.bounded(quint32(noise.size())))));
                break;
            default:
                // Copies up to eight characters from a random place to another, which doubles
                // brackets, quotes or parts of words. mid() returns its own string, so inserting
                // into the text it came from does no harm.
                text.insert(at, text.mid(int(rng.bounded(quint32(text.size()))), 8));
                break;
            }
        }
        try {
            // Only the way it ends matters here, not the text returned. SqlError is the one
            // exception let through; another type leaves the loop and fails the test.
            store::translateSql(text, store::companyColumnLookup());
            ++translatedCount;
        } catch (const SqlError &) { }
    }
    RecordProperty("translated", translatedCount);
    // At least one round in eight must still translate. Otherwise a translator that refused
    // everything would pass this test.
    EXPECT_GT(translatedCount, 500);
}

TEST(StoredStatementFiles, AreAllListed)
{
    QStringList listed;
    for (const sqlcorpus::Entry &e : sqlcorpus::sqlCorpus())
        listed << e.file + QStringLiteral(".sql");
    // Reads the directory itself, so a statement file added without an entry in the corpus list is
    // noticed instead of never being run.
    QStringList onDisk = QDir(sqlcorpus::corpusDir()).entryList({ QStringLiteral("*.sql") });
    listed.sort();
    onDisk.sort();
    // Both lists are sorted first because the corpus order and the directory order need not agree.
    // Joined into one string each, they show the odd name in the failure message.
    EXPECT_EQ(listed.join(u' ').toStdString(), onDisk.join(u' ').toStdString());
    // removeDuplicates() returns how many entries it took out, so zero means that no file is
    // listed twice. It changes the list and therefore comes after the comparison.
    EXPECT_EQ(listed.removeDuplicates(), 0);
}

} // namespace
