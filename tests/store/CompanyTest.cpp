/*
 * Checks that a company is created with exactly the tables, columns and indexes of the schema, and
 * that creating or opening refuses a directory in the wrong state without altering it. The first
 * two tests work on the fixture's ready company, the others build their own state in a temporary
 * directory. Refusals go through tableCode, which turns a thrown store::Error into a number to
 * compare, while companyTables reads back from SQLite's catalogue what the file really holds.
 */
#include "store/Company.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "support/CompanyFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using testsupport::CompanyFixture;

namespace {

// An underscore in LIKE matches any one character, so it is escaped here: unescaped, the second
// pattern would drop every table. Ordering by rowid gives the order in which the tables were made,
// which the first test compares with creationOrder().
QStringList companyTables(store::Database &db)
{
    QStringList names;
    store::Statement st = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' "
                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                     "AND name NOT LIKE '\\_%' ESCAPE '\\' ORDER BY rowid");
    while (st.step())
        names << st.column(0).toString();
    return names;
}

// A company file made by hand with only the given tables.
void makeFileWith(const QString &dir, const QStringList &tables)
{
    sqlite3 *raw = nullptr;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(
        sqlite3_open(QDir(dir).filePath("company.DAT").toUtf8().constData(), &raw), SQLITE_OK);
    for (const QString &t : tables) {
        // The result of table() is dereferenced unchecked, so each name must be one the schema
        // knows.
        const QString sql = store::sql::createTable(*store::Schema::company().table(t));
        ASSERT_EQ(
            sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(raw);
}

// Returns 0 when f throws nothing, and then leaves text untouched. Exceptions other than
// store::Error pass through and fail the test.
int tableCode(const std::function<void()> &f, QString *text = nullptr)
{
    try {
        f();
    } catch (const store::Error &e) {
        if (text)
            *text = e.text();
        return e.code();
    }
    return 0;
}

} // namespace

TEST_F(CompanyFixture, CreatesTheTablesEmptyInOrderWithTheirColumnsAndIndexes)
{
    SKIP_ON_SERVER("reads sqlite_master");
    EXPECT_EQ(companyTables(*db()), store::Schema::creationOrder());
    for (const QString &name : store::Schema::creationOrder()) {
        const store::TableDef &t = *store::Schema::company().table(name);
        EXPECT_EQ(rowCount(name), 0) << qPrintable(name);

        store::Statement cols
            = db()->prepare(QStringLiteral("PRAGMA table_info(%1)").arg(store::sql::quote(name)));
        int i = 0;
        while (cols.step()) {
            // Stops the test before a surplus column in the file would index past the end of
            // t.fields. The opposite case, a column too few, is caught by the count after the
            // loop.
            ASSERT_LT(i, t.fields.size());
            const store::FieldDef &f = t.fields[i++];
            EXPECT_EQ(cols.column(1).toString(), f.name);
            EXPECT_EQ(cols.column(2).toString(), store::sql::columnType(f.type));
            EXPECT_EQ(cols.column(3).toInt(), f.required ? 1 : 0)
                << qPrintable(name + "." + f.name);
        }
        EXPECT_EQ(i, t.fields.size());

        for (const store::IndexDef &ix : t.indexes) {
            const QString sqlName = store::sql::indexName(t, ix);
            // The name is bound as a value here, so mid() strips the quoting character at each
            // end: a 6-character result leaves the 4 in between.
            EXPECT_EQ(scalar("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?",
                          { name, sqlName.mid(1, sqlName.size() - 2) })
                          .toInt(),
                ix.primary ? 1 : 0)
                << qPrintable(sqlName);
            // index_xinfo also lists the rowid that SQLite appends to an index; key = 1 keeps only
            // the declared columns.
            store::Statement info = db()->prepare(
                QStringLiteral("SELECT name, desc, coll FROM pragma_index_xinfo(?) WHERE key = 1"));
            info.bind(1, sqlName.mid(1, sqlName.size() - 2));
            int k = 0;
            while (info.step()) {
                // ix.columns holds positions in t.fields, in the order of the index key.
                const store::FieldDef &f = t.fields[ix.columns[k++]];
                EXPECT_EQ(info.column(0).toString(), f.name);
                EXPECT_EQ(info.column(1).toInt(), ix.descending ? 1 : 0);
                // A case-insensitive index folds case on its text columns only; a number column in
                // the same index stays BINARY.
                const bool nocase = ix.caseInsensitive && f.type == store::FieldType::Text;
                EXPECT_EQ(info.column(2).toString(), nocase ? "NOCASE" : "BINARY");
            }
            // An index absent from the file yields no rows, so k stays 0 and the test fails here.
            EXPECT_EQ(k, ix.fields.size()) << qPrintable(sqlName);
        }
    }
}

TEST_F(CompanyFixture, RefusesToCreateOverAnExistingCompanyAndChangesNothing)
{
    SKIP_ON_SERVER("reads sqlite_master");
    // This row would be lost if creation dropped and remade the tables, so the count of 1 below
    // shows that they were left alone.
    db()->exec("INSERT INTO Bank (BankID, BankName) VALUES (1, 'x')");
    QString text;
    EXPECT_EQ(
        tableCode([&] { store::createCompanyTables(dir()); }, &text), store::code::tableExists);
    EXPECT_TRUE(text.contains("APCheq")) << qPrintable(text);
    EXPECT_EQ(companyTables(*db()).size(), 93);
    EXPECT_EQ(rowCount("Bank"), 1);
    EXPECT_EQ(db()->transactionDepth(), 0);
}

TEST(Company, CreationOverAPartialCompanyNamesTheTableAndCreatesNothing)
{
    testsupport::TempDir tmp;
    makeFileWith(tmp.path(), { "Item" });
    QString text;
    EXPECT_EQ(tableCode([&] { store::createCompanyTables(tmp.path()); }, &text),
        store::code::tableExists);
    EXPECT_TRUE(text.contains("'Item'")) << qPrintable(text);
    // Besides showing that nothing was added, this relies on open() accepting a file that holds
    // just one table of the schema.
    EXPECT_EQ(companyTables(*store::Database::open(tmp.path())), QStringList { "Item" });
}

TEST(Company, OpeningFindsTheCompanyFileAndSharesOneConnection)
{
    testsupport::TempDir tmp;
    EXPECT_FALSE(store::isCompanyDirectory(tmp.path()));
    EXPECT_EQ(tableCode([&] { store::Database::open(tmp.path()); }), store::code::notFound);
    EXPECT_EQ(tableCode([&] { store::createCompanyTables(tmp.path() + "/missing"); }),
        store::code::notFound);

    store::createCompanyTables(tmp.path());
    EXPECT_TRUE(store::isCompanyDirectory(tmp.path()));
    store::DatabasePtr a = store::Database::open(tmp.path());
    // Equal pointers mean the same connection object, so a trailing slash or a "/./" must not
    // count as another company.
    EXPECT_EQ(store::Database::open(tmp.path() + "/"), a);
    EXPECT_EQ(store::Database::open(tmp.path() + "/./"), a);
    EXPECT_EQ(a->directory(), QDir(tmp.path()).canonicalPath());
}

TEST(Company, CompanyFileNameComparesWithoutLetterCase)
{
    testsupport::TempDir tmp;
    store::createCompanyTables(tmp.path());
    ASSERT_TRUE(QFile::rename(tmp.file("company.DAT"), tmp.file("COMPANY.dat")));
    EXPECT_TRUE(store::isCompanyDirectory(tmp.path()));
    store::DatabasePtr db = store::Database::open(tmp.path());
    EXPECT_EQ(companyTables(*db).size(), 93);
    // Shows that open() used the renamed file and did not make a second one under the usual
    // spelling.
    EXPECT_FALSE(QFile::exists(tmp.file("company.DAT")));
}

TEST(Company, AFileThatIsNoDatabaseIsADamagedTable)
{
    testsupport::TempDir tmp;
    QFile f(tmp.file("company.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file must have content: SQLite takes a zero-length file for a valid empty database.
    f.write(QByteArray(8192, 'x'));
    f.close();
    EXPECT_EQ(tableCode([&] { store::Database::open(tmp.path()); }), store::code::damagedTable);
}

// A database of some other program named company.DAT: opening it and making a company in it
// both refuse, and the file is left exactly as it was (not switched to WAL, no table added).
TEST(Company, ADatabaseOfAnotherSchemaIsLeftAsItIs)
{
    testsupport::TempDir tmp;
    const QString file = tmp.file("company.DAT");
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_exec(
        raw, "CREATE TABLE Other (a); INSERT INTO Other VALUES (1)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    const auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Read after sqlite3_close, so the table and its row are already in the file. A switch to WAL
    // would show in the comparison, because SQLite records that mode in the file header.
    const QByteArray before = bytes();

    QString text;
    EXPECT_EQ(tableCode([&] { store::Database::open(tmp.path()); }, &text), store::code::notFound);
    EXPECT_TRUE(text.contains("不是帐套数据库")) << qPrintable(text);
    EXPECT_EQ(tableCode([&] { store::createCompanyTables(tmp.path()); }), store::code::notFound);
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(QFile::exists(file + "-wal"));
}

// Creation builds the file under a name of its own: what a killed creation leaves behind is no
// company, and the next creation starts afresh over it.
TEST(Company, CreationLeavesNoCompanyFileUntilItIsComplete)
{
    testsupport::TempDir tmp;
    QFile stale(tmp.file("company.DAT.creating"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(100, '\0'));
    stale.close();
    EXPECT_FALSE(store::isCompanyDirectory(tmp.path()));

    store::createCompanyTables(tmp.path());
    // The pattern also matches the ".creating" file and SQLite's "-wal", "-shm" and "-journal"
    // files, so a single entry proves that none of them stayed behind.
    EXPECT_EQ(QDir(tmp.path()).entryList({ "company.DAT*" }, QDir::Files),
        QStringList({ "company.DAT" }));
    EXPECT_EQ(companyTables(*store::Database::open(tmp.path())).size(), 93);
}
