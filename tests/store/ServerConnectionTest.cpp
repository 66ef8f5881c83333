/*
 * Exercises the server side of the store: the translation of SQLite-style SQL, the connection, and
 * the locks between copies of the program. The translation tests are pure text comparisons and run
 * without a server. The others build on a fixture that gives each test its own temporary database
 * and a connection to it, and tests that need company tables create them first. The lock tests add
 * a second connection that plays another copy of the program. Several tests compare results with
 * SQLite's behaviour, because the same statements have to mean the same on both.
 */
#include "store/ServerConnection.h"
#include "store/Error.h"
#include "store/LockError.h"
#include "store/Schema.h"
#include "store/ServerCompany.h"
#include "store/ServerLocks.h"
#include "store/ServerSql.h"
#include "store/Sql.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using store::LockMode;
using store::ServerConnection;
using store::ServerLocks;
namespace code = store::code;

namespace {

struct SqlCase
{
    // Used as the suffix of the test's name, so only letters, digits and underscores fit, and no
    // two cases may share one.
    const char *name;
    const char *sql;
    const char *server;
    // One entry per server parameter number, empty for a positional or numbered one. Two "?"
    // therefore give ",", while a single "?" and no parameter at all both give "".
    const char *names; // parameter names joined by ','
};

class ServerSqlTest : public ::testing::TestWithParam<SqlCase>
{
};

TEST_P(ServerSqlTest, RewritesParametersAndQuotedNames)
{
    const store::ServerSqlText out = store::toServerSql(QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(out.text, QString::fromUtf8(GetParam().server));
    EXPECT_EQ(out.names.join(u','), QString::fromUtf8(GetParam().names));
}

// The cases pin down where the two dialects differ. PostgreSQL sorts nulls as the largest values
// and SQLite as the smallest, so each sort key without its own NULLS clause gets NULLS FIRST, or
// NULLS LAST after DESC. LIKE becomes ILIKE because SQLite's ignores letter case, and GLOB becomes
// a regular expression match. Quoted names are lowered to match the server's folding of unquoted
// ones. A repeated name normally shares one number, but in glob_parameters :p takes $2 as a
// pattern and $3 as a plain value, since the two need different values.
INSTANTIATE_TEST_SUITE_P(Forms, ServerSqlTest,
    ::testing::Values(SqlCase { "positional", "SELECT * FROM JVCtl WHERE a = ? AND b = ?",
                          "SELECT * FROM JVCtl WHERE a = $1 AND b = $2", "," },
        SqlCase { "numbered", "UPDATE \"_autoinc\" SET LastValue = ?2 WHERE TableName = ?1",
            "UPDATE \"_autoinc\" SET LastValue = $2 WHERE TableName = $1", "," },
        SqlCase { "named_repeat", "x BETWEEN :from AND :to OR y = :from",
            "x BETWEEN $1 AND $2 OR y = $1", ":from,:to" },
        SqlCase { "literal_and_quoted", "SELECT 'a:b ? c''d', \"GLAccount\" FROM \"GLAccnt\"",
            "SELECT 'a:b ? c''d', \"glaccount\" FROM \"glaccnt\"", "" },
        SqlCase { "cast_untouched", "SELECT x::bigint", "SELECT x::bigint", "" },
        SqlCase { "comments", "-- why? :not\nSELECT ? /* :no ? */",
            "-- why? :not\nSELECT $1 /* :no ? */", "" },
        SqlCase { "like_ignores_case", "a LIKE ? ESCAPE '\\' AND b not like 'x%'",
            "a ILIKE $1 ESCAPE '\\' AND b not ILIKE 'x%'", "" },
        SqlCase { "glob_parameters", "\"Name\" GLOB ? OR x NOT GLOB :p OR y = :p",
            "\"name\" ~ $1 OR x !~ $2 OR y = $3", ",:p,:p" },
        SqlCase { "order_nulls", "SELECT a FROM t ORDER BY a, b DESC, c desc nulls first LIMIT ?",
            "SELECT a FROM t ORDER BY a NULLS FIRST, b DESC NULLS LAST, c desc nulls first LIMIT "
            "$1",
            "" },
        SqlCase { "order_nested",
            "SELECT (SELECT x FROM u ORDER BY f(x, y) DESC), row_number() OVER (ORDER BY z ROWS "
            "UNBOUNDED PRECEDING) FROM t ORDER BY 1 COLLATE NOCASE;",
            "SELECT (SELECT x FROM u ORDER BY f(x, y) DESC NULLS LAST), row_number() OVER (ORDER "
            "BY z NULLS FIRST ROWS UNBOUNDED PRECEDING) FROM t ORDER BY 1 COLLATE NOCASE NULLS "
            "FIRST;",
            "" },
        SqlCase { "glob_literal", "Name GLOB 'O''B*' AND Glob_Field NOT  glob '[a-c]?'",
            "Name ~ '^O\\''B.*$' AND Glob_Field !~ '^[a-c].$'", "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ServerSql, MarksTheParametersThatHoldGlobPatterns)
{
    const store::ServerSqlText out
        = store::toServerSql(QStringLiteral("a GLOB ? AND b = ? AND c GLOB :p AND d = :p"));
    // One flag per server parameter. :p gets two entries, true for its use as a pattern and false
    // for the plain comparison, so only the first is to be converted to a regular expression.
    EXPECT_EQ(out.globs, QList<bool>({ true, false, true, false }));
}

// A fresh database on the test server per test; skipped without a server.
class ServerTest : public ::testing::Test
{
protected:
    // The skip returns from here at once and leaves both optionals empty; GoogleTest then does not
    // run the test body, which would dereference them.
    void SetUp() override
    {
        if (testsupport::testServer().isEmpty())
            GTEST_SKIP() << testsupport::noServerMessage;
        // The database has to exist before a connection to it can be opened.
        db.emplace();
        conn.emplace(db->connectionText());
    }

    // Gives the first column of the first row as an integer. -1 stands for no row at all, which
    // keeps it apart from a count of 0.
    qint64 scalar(const QString &sql, const QVariantList &binds = {})
    {
        const store::ServerResult r = conn->exec(sql, binds);
        return r.rowCount() > 0 ? r.value(0, 0).toLongLong() : -1;
    }

    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // connection closes before the temporary database object goes.
    std::optional<testsupport::TempServerDatabase> db;
    std::optional<ServerConnection> conn;
};

// Compares the server's own catalogue with the schema in both directions: every declared field
// must be there with its type and nullability, and the totals must agree so that nothing
// undeclared slips in.
TEST_F(ServerTest, CreatesTheCompanyTablesWithTheirStoredForms)
{
    EXPECT_FALSE(store::isServerCompany(*conn));
    store::createServerCompanyTables(*conn);
    EXPECT_TRUE(store::isServerCompany(*conn));

    const store::ServerResult columns = conn->exec(QStringLiteral(
        "SELECT table_name, column_name, data_type, is_nullable FROM information_schema.columns"
        " WHERE table_schema = current_schema() AND table_name <> '_autoinc'"));
    // Keyed by "table.column" in the server's lower case; the value holds the data type and then
    // "YES" or "NO" for nullable.
    QHash<QString, QStringList> actual;
    for (int i = 0; i < columns.rowCount(); ++i)
        actual[columns.value(i, 0).toString() + u'.' + columns.value(i, 1).toString()]
            = { columns.value(i, 2).toString(), columns.value(i, 3).toString() };
    // Counts the columns that ought to exist: the declared fields plus one rowid for each table.
    int expected = 0;
    for (const QString &name : store::Schema::creationOrder()) {
        const store::TableDef &t = *store::Schema::company().table(name);
        for (const store::FieldDef &f : t.fields) {
            // The server folds unquoted names to lower case, so the schema's mixed-case names are
            // lowered before the lookup.
            const QString key = t.name.toLower() + u'.' + f.name.toLower();
            ASSERT_TRUE(actual.contains(key)) << key.toStdString();
            EXPECT_EQ(actual[key][0], store::sql::columnType(f.type, store::Dialect::server))
                << key.toStdString();
            EXPECT_EQ(actual[key][1], f.required ? u"NO" : u"YES") << key.toStdString();
            ++expected;
        }
        // Reading through value() turns a missing rowid into an empty string, which fails the
        // comparison without ending the test.
        EXPECT_EQ(actual.value(t.name.toLower() + QStringLiteral(".rowid")).value(0), u"bigint");
        ++expected;
    }
    // Each expected key was found above, so equal totals rule out extra columns.
    EXPECT_EQ(actual.size(), expected); // nothing else
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = "
                                    "current_schema() AND tablename <> '_autoinc'")),
        93);
    // Each AutoInc table's counter starts at 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM _autoinc WHERE lastvalue = 0")), 7);
    // Case-insensitive indexes compare without letter case, as on SQLite.
    conn->exec(QStringLiteral("INSERT INTO FStmt (StmtID, StmtTitle, ColumnFormat) VALUES "
                              "(1, 'Balance', 'x'), (2, 'apple', 'x'), (3, 'Cherry', 'x')"));
    // Without regard to case the order is apple, Balance, Cherry, that is 2, 1, 3. A comparison by
    // bytes would put the capitals first and give 1, 3, 2, so the first and last rows tell the two
    // apart.
    const store::ServerResult sorted
        = conn->exec(QStringLiteral("SELECT StmtID FROM FStmt ORDER BY StmtTitle COLLATE NOCASE"));
    ASSERT_EQ(sorted.rowCount(), 3);
    EXPECT_EQ(sorted.value(0, 0), QVariant(qint64(2)));
    EXPECT_EQ(sorted.value(2, 0), QVariant(qint64(3)));
}

// PostgreSQL answers a script without a statement with an empty-query response, neither rows nor a
// finished command, and execScript has to accept that as success.
TEST_F(ServerTest, AScriptOfNoStatementDoesNothing)
{
    for (const char *script : { "", "   ", ";" })
        EXPECT_NO_THROW(conn->execScript(QString::fromLatin1(script))) << '"' << script << '"';
}

TEST_F(ServerTest, CreationOverAnExistingTableCreatesNothing)
{
    // Lower-case "item" is the name that Item folds to, so the two collide. Item stands at index
    // 72 in the creation order, which means that many tables must not be left behind when it
    // fails.
    conn->execScript(QStringLiteral("CREATE TABLE item (x integer)"));
    try {
        store::createServerCompanyTables(*conn);
        FAIL() << "created over an existing table";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), code::tableExists);
        EXPECT_TRUE(e.text().contains(u"Item")) << e.text().toStdString();
    }
    // The one table left is the "item" made above. This count does not exclude _autoinc, so the
    // counter table must be gone as well.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")),
        1);
    // An open transaction after the failure would make later work on this connection part of it.
    EXPECT_FALSE(conn->inTransaction());
}

TEST_F(ServerTest, ValuesComeBackInStoredForm)
{
    store::createServerCompanyTables(*conn);
    conn->exec(QStringLiteral("INSERT INTO JV (JVID, TransDate, TransDescription, JVAmount, "
                              "Posted) VALUES ($1, $2, $3, $4, $5)"),
        { qint64(7), QStringLiteral("2024-02-29"), QStringLiteral("演示凭证"),
            qint64(123456789012345), true });
    // The table has a single row, so the window sum equals the amount itself and the average is
    // 123456789012345 + 1.
    const store::ServerResult r = conn->exec(QStringLiteral(
        "SELECT JVID, TransDate, TransDescription, JVAmount, Posted, sum(JVAmount) OVER (),"
        " avg(JVAmount + 1) OVER (), VendorID FROM JV"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0), QVariant(qint64(7)));
    EXPECT_EQ(r.value(0, 1), QVariant(QStringLiteral("2024-02-29")));
    EXPECT_EQ(r.value(0, 2), QVariant(QStringLiteral("演示凭证")));
    EXPECT_EQ(r.value(0, 3), QVariant(qint64(123456789012345)));
    EXPECT_EQ(r.value(0, 4), QVariant(qint64(1)));
    EXPECT_EQ(r.value(0, 5), QVariant(qint64(123456789012345))); // numeric, whole
    EXPECT_EQ(
        r.value(0, 6), QVariant(123456789012346.0)); // fractional numeric: real, as avg() on SQLite
    // VendorID was not given a value; a null comes back as an invalid QVariant, not as 0 or empty
    // text.
    EXPECT_FALSE(r.value(0, 7).isValid());
    // Result columns carry the server's folded name, so code that looks a column up by name meets
    // "jvamount".
    EXPECT_EQ(r.columnName(3), u"jvamount");
}

// Reals that are not finite come back as they went, as SQLite gives them: the server's words
// "Infinity" and "NaN" were read as 0, so a count line of an infinite quantity posted nothing.
TEST_F(ServerTest, RealsThatAreNotFiniteComeBack)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The casts give the parameters a type, as nothing else in the statement does. 1e308 lies
    // close to the largest double and checks that a huge finite value is not taken for infinity;
    // the last column takes the same path through a 4-byte real.
    const store::ServerResult r = conn->exec(
        QStringLiteral("SELECT $1::float8, $2::float8, $3::float8, $4::float8, $5::float4"),
        { inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e308, -inf });
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toDouble(), inf);
    EXPECT_EQ(r.value(0, 1).toDouble(), -inf);
    // NaN is unequal even to itself, so an equality check would fail here.
    EXPECT_TRUE(std::isnan(r.value(0, 2).toDouble()));
    EXPECT_EQ(r.value(0, 3).toDouble(), 1e308);
    EXPECT_EQ(r.value(0, 4).toDouble(), -inf);
}

// Uses SQLite itself as the reference: each pattern is tried on each text in both engines, with no
// expected results written down by hand.
TEST_F(ServerTest, GlobPatternsMatchWhatSQLiteMatches)
{
    // Besides the ordinary wildcards there are characters that are special only in regular
    // expressions, such as "a.c" and "(a)", and odd character sets such as the unclosed "a[" and
    // the reversed "[z-a]*".
    const QStringList patterns { "abc", "a*", "*c", "a?c", "*", "", "a[bx]c", "a[^b]c", "[a-c]*",
        "[]]*", "[^]]*", "[a-]*", "[-a]*", "[!-/]*", "[z-a]*", "[a-c-e]*", "a[", "a[b", "*[*]",
        "*[?]*", "*[[]*", "a.c", "a+c", "(a)", "\\*", "$*", "a^c", "a|b", "%_", "中*", "[中文]*",
        "a\nb*", "{1}", "*.*" };
    const QStringList texts { "abc", "ABC", "a", "", "xbc", "a.c", "axc", "]", "-", "e", "d", "/x",
        "a*", "a?", "a[", "(a)", "\\x", "$", "a^c", "a|b", "%_", "中文", "文", "a\nbc", "{1}",
        "x.y" };
    sqlite3 *lite = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &lite), SQLITE_OK);
    sqlite3_stmt *glob = nullptr;
    // In SQL the text stands left of GLOB and the pattern right, so ?1 is the pattern and ?2 the
    // text.
    ASSERT_EQ(sqlite3_prepare_v2(lite, "SELECT ?2 GLOB ?1", -1, &glob, nullptr), SQLITE_OK);
    for (const QString &p : patterns) {
        const QString regex = store::globToRegex(p);
        for (const QString &t : texts) {
            const QByteArray pattern = p.toUtf8(), text = t.toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding does
            // not depend on the local arrays.
            sqlite3_bind_text(glob, 1, pattern.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(glob, 2, text.constData(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(glob), SQLITE_ROW);
            const qint64 expected = sqlite3_column_int64(glob, 0);
            // A statement that has been stepped must be reset before new values can be bound in
            // the next round.
            sqlite3_reset(glob);
            // Here $1 is the text and $2 the converted pattern, the reverse of the SQLite binding.
            // The cast to int turns the boolean into 1 or 0, the form SQLite returns.
            EXPECT_EQ(scalar(QStringLiteral("SELECT ($1::text ~ $2)::int"), { t, regex }), expected)
                << p.toStdString() << " on " << t.toStdString() << " as " << regex.toStdString();
        }
    }
    sqlite3_finalize(glob);
    sqlite3_close(lite);
}

struct ErrorCase
{
    const char *name;
    const char *sql;
    int code;
};

// Takes only the parameter interface, because ServerTest already derives from ::testing::Test and
// TestWithParam would bring in a second copy of that base.
class ServerErrorTest : public ServerTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(ServerErrorTest, MapsToTheStoreCode)
{
    store::createServerCompanyTables(*conn);
    // This row is what the duplicate-key case collides with, and it is the only one that may
    // remain at the end.
    conn->exec(QStringLiteral("INSERT INTO JVDet (JVID, Seq, GLAccountID) VALUES (1, 1, 10)"));
    try {
        conn->exec(QString::fromUtf8(GetParam().sql));
        FAIL() << "no error";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), GetParam().code) << e.text().toStdString();
    }
    // The connection goes on.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JVDet")), 1);
}

// 9223372036854775807 is the largest signed 64-bit value, so adding 1 makes the server raise an
// out-of-range error. That has no store code of its own and arrives as engine, as does the unknown
// column.
INSTANTIATE_TEST_SUITE_P(Codes, ServerErrorTest,
    ::testing::Values(ErrorCase { "duplicate_primary_key",
                          "INSERT INTO JVDet (JVID, Seq) VALUES (1, 1)", code::keyViolation },
        ErrorCase {
            "required_field", "INSERT INTO FStmt (StmtID) VALUES (1)", code::requiredField },
        ErrorCase { "table_exists", "CREATE TABLE JV (x integer)", code::tableExists },
        ErrorCase {
            "not_a_number", "INSERT INTO JVDet (JVID, Seq) VALUES ('x', 2)", code::invalidValue },
        ErrorCase { "unknown_column", "SELECT NoSuchField FROM JVDet", code::engine },
        ErrorCase {
            "sum_beyond_64_bits", "SELECT CAST(9223372036854775807 AS bigint) + 1", code::engine }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ServerTest, LostConnectionNamesTheServerAndWritesNothing)
{
    store::createServerCompanyTables(*conn);
    // The transaction stays open on purpose: the row below is never committed and must vanish with
    // the session.
    conn->execScript(QStringLiteral("BEGIN"));
    conn->exec(QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (1, 1)"));
    {
        // A second session is needed to end the first one from outside; it closes at the end of
        // this block.
        ServerConnection admin(db->connectionText());
        admin.exec(QStringLiteral("SELECT pg_terminate_backend($1)"), { conn->backendPid() });
    }
    try {
        conn->exec(QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (1, 2)"));
        FAIL() << "wrote on a dead connection";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), code::connectionLost);
        EXPECT_TRUE(e.text().contains(conn->serverName())) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(u"连接已断开")) << e.text().toStdString();
    }
    // No statement runs on its own until the caller connects again.
    EXPECT_THROW(conn->exec(QStringLiteral("SELECT 1")), store::Error);
    // Connecting again is an explicit step, so a caller cannot carry on unawares after losing its
    // open transaction.
    conn->reconnect();
    // The first row was rolled back with the lost session and the second was never written, hence
    // 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JVDet")), 0);
}

// A statement cut short by the server's statement_timeout came back in the server's English
// alone; it names the server in Chinese as the connection's other failures do, and the connection
// goes on.
TEST_F(ServerTest, StatementTimeoutNamesTheServer)
{
    // The limit is 50 milliseconds and holds for this session, so the five-second sleep below is
    // cut off early.
    conn->execScript(QStringLiteral("SET statement_timeout = 50"));
    try {
        conn->exec(QStringLiteral("SELECT pg_sleep(5)"));
        FAIL() << "not cut short";
    } catch (const store::Error &e) {
        // The code is engine and not connectionLost: only the statement was cancelled, and the
        // session can still be used.
        EXPECT_EQ(e.code(), code::engine);
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("数据库服务器 %1 取消了语句: ").arg(conn->serverName())))
            << e.text().toStdString();
        // The server's own words must follow the Chinese prefix, so the reason for the
        // cancellation is not lost.
        EXPECT_TRUE(e.text().contains(u"statement timeout")) << e.text().toStdString();
    }
    // 0 switches the limit off again before the connection is used further.
    conn->execScript(QStringLiteral("SET statement_timeout = 0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 1")), 1);
}

TEST_F(ServerTest, UnreachableServerIsNamed)
{
    try {
        // A host that begins with a slash is a directory for a Unix socket, so this fails locally
        // without any name lookup. The message is expected to join the parts as
        // host:port/database.
        ServerConnection none(QStringLiteral("host=/nonexistent/velmora port=5999 dbname=x"));
        FAIL() << "connected to nothing";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), code::notFound);
        EXPECT_TRUE(e.text().contains(u"/nonexistent/velmora:5999/x")) << e.text().toStdString();
    }
}

// The password question: asked when the server wants a password, once for all the program's
// connections with the same text, and again when the server no longer takes it.
TEST_F(ServerTest, PasswordIsAskedOnceAndAgainWhenRefused)
{
    const QString role = QStringLiteral("velmora_pw");
    // Roles belong to the whole cluster and outlive the temporary database, so the role may be
    // there from an earlier run. ALTER ROLE then sets the starting password in either case.
    conn->execScript(QStringLiteral("DO $$ BEGIN"
                                    " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                                    "'velmora_pw') THEN CREATE ROLE velmora_pw LOGIN; END IF;"
                                    " END $$; ALTER ROLE velmora_pw PASSWORD 'first'"));
    const QString text = db->connectionText() + QStringLiteral(" user=") + role;
    QStringList answers { QStringLiteral("first") };
    int asked = 0;
    // Each call uses up one answer; when none is left, the empty optional stands for a user who
    // gives up.
    ServerConnection::setPasswordPrompt([&](const QString &) -> std::optional<QString> {
        ++asked;
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    });
    // The prompt is shared by all connections and refers to local variables of this test. Clearing
    // it in a destructor covers every way out, including the early returns of GTEST_SKIP and FAIL.
    struct ResetPrompt
    {
        ~ResetPrompt() { ServerConnection::setPasswordPrompt({}); }
    } reset;
    try {
        ServerConnection probe(text);
    } catch (const store::Error &e) {
        // A cluster made before the password role existed trusts every local role.
        if (asked == 0)
            GTEST_SKIP() << "the test server takes velmora_pw without a password";
        FAIL() << e.text().toStdString();
    }
    // A server that lets the role in without a question leaves nothing to check here.
    if (asked == 0)
        GTEST_SKIP() << "the test server takes velmora_pw without a password";
    EXPECT_EQ(asked, 1);
    {
        // The same connection text finds the answer already given, so the count stays at 1.
        ServerConnection second(text);
        ServerConnection third(text);
        EXPECT_EQ(asked, 1);
    }
    // The remembered "first" is now refused, which must lead to a second question instead of a
    // failure.
    conn->execScript(QStringLiteral("ALTER ROLE velmora_pw PASSWORD 'second'"));
    answers = { QStringLiteral("second") };
    {
        ServerConnection again(text);
        EXPECT_EQ(asked, 2);
    }
    // Giving up the question is the connection's failure, naming the server.
    conn->execScript(QStringLiteral("ALTER ROLE velmora_pw PASSWORD 'third'"));
    // The remembered "second" is refused and the answer list is empty. The third question
    // therefore gets no answer, and the failure has the same code as an unreachable server.
    try {
        ServerConnection refused(text);
        FAIL() << "connected without the password";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), code::notFound);
        EXPECT_EQ(asked, 3);
    }
}

// Locks ------------------------------------------------------------------------

class ServerLocksTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // A skip in the base returns only from the base's SetUp. Without the check below, this
        // method would go on and dereference an empty connection.
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        other.emplace(db->connectionText());
        mine.emplace(*conn);
        theirs.emplace(*other);
        // A short busy time keeps the attempts that are meant to fail from slowing the tests down.
        mine->setBusyTime(std::chrono::milliseconds(100));
        theirs->setBusyTime(std::chrono::milliseconds(100));
    }

    void TearDown() override
    {
        // The lock objects go first, while the two connections they were built on still exist.
        theirs.reset();
        mine.reset();
    }

    std::optional<ServerConnection> other;
    std::optional<ServerLocks> mine;
    std::optional<ServerLocks> theirs;
};

TEST_F(ServerLocksTest, CompanyInUseKeepsOutTheExclusiveProbe)
{
    ASSERT_TRUE(mine->tryLockCompany(LockMode::Shared));
    ASSERT_TRUE(theirs->tryLockCompany(LockMode::Shared));
    // The other copy's shared lock is enough to refuse exclusive use, even though this copy holds
    // only a shared lock too.
    EXPECT_FALSE(mine->tryExclusiveCompany());
    EXPECT_TRUE(mine->companyLockedElsewhere());
    // With Shared the question is whether a shared lock would be kept out, and another shared lock
    // does not do that.
    EXPECT_FALSE(mine->companyLockedElsewhere(LockMode::Shared));
    theirs->unlockCompany(LockMode::Shared);
    // Success leaves the exclusive lock in place, as the refusal on the next line shows, so it has
    // to be released explicitly.
    EXPECT_TRUE(mine->tryExclusiveCompany());
    EXPECT_FALSE(theirs->tryLockCompany(LockMode::Shared));
    mine->unlockCompany(LockMode::Exclusive);
    EXPECT_TRUE(theirs->tryLockCompany(LockMode::Shared));
}

TEST_F(ServerLocksTest, TableLocksNestAndFallBackToShared)
{
    ASSERT_TRUE(mine->tryLockTable(u"JVCtl", LockMode::Shared));
    // The table name counts the same with or without ".DAT" and in any letter case, so these three
    // calls stack one shared and two exclusive locks on a single table.
    ASSERT_TRUE(mine->tryLockTable(u"JVCtl.DAT", LockMode::Exclusive));
    ASSERT_TRUE(mine->tryLockTable(u"jvctl", LockMode::Exclusive));
    EXPECT_FALSE(theirs->tryLockTable(u"JVCtl", LockMode::Shared));
    EXPECT_TRUE(theirs->tableLockedElsewhere(u"JVCtl", LockMode::Shared));
    // Two exclusive locks were taken, so the first release leaves one and the other copy is still
    // refused.
    mine->unlockTable(u"JVCtl", LockMode::Exclusive);
    EXPECT_FALSE(theirs->tryLockTable(u"JVCtl", LockMode::Shared)); // still once
    mine->unlockTable(u"JVCtl", LockMode::Exclusive);
    // Back to shared: others may share, not take it.
    EXPECT_TRUE(theirs->tryLockTable(u"JVCtl", LockMode::Shared));
    EXPECT_FALSE(theirs->tryLockTable(u"JVCtl", LockMode::Exclusive));
    EXPECT_TRUE(mine->holdsTable(u"JVCtl"));
    // Without a mode, holdsTable accepts any kind of lock; with Exclusive it must be false after
    // the fall back to shared.
    EXPECT_FALSE(mine->holdsTable(u"JVCtl", LockMode::Exclusive));
    mine->unlockTable(u"JVCtl", LockMode::Shared);
    EXPECT_FALSE(mine->holdsAnyTable());
    // The other copy gives up its own shared lock as well, then takes the table exclusively, which
    // shows that nothing of the first copy's stack is left.
    theirs->unlockTable(u"JVCtl", LockMode::Shared);
    EXPECT_TRUE(theirs->tryLockTable(u"JVCtl", LockMode::Exclusive));
}

TEST_F(ServerLocksTest, WaitEndsInTheLockErrorOfTheTable)
{
    ASSERT_TRUE(theirs->tryLockTable(u"Customer", LockMode::Exclusive));
    int asked = 0;
    try {
        // The callback decides after each failed attempt whether to try again. It returns true for
        // asked = 1 and false for asked = 2, so the lock is tried twice and then the error comes
        // out.
        store::retryLocked([&] { mine->lockTable(u"Customer.DAT", LockMode::Exclusive); },
            [&](const store::Error &) { return ++asked < 2; });
        FAIL() << "locked a table another copy holds";
    } catch (const store::LockError &e) {
        // The error names the table without the suffix the caller used, so its text matches the
        // one built from the plain name.
        EXPECT_EQ(e.table(), u"Customer");
        EXPECT_EQ(e.text(), store::LockError::forTable(QStringLiteral("Customer")).text());
    }
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(mine->holdsAnyTable());
    // A retry after the other copy let go succeeds.
    theirs->unlockTable(u"Customer", LockMode::Exclusive);
    // The callback refuses any retry, so the lock has to succeed at the first attempt.
    store::retryLocked([&] { mine->lockTable(u"Customer", LockMode::Exclusive); },
        [](const auto &) { return false; });
    EXPECT_TRUE(mine->holdsTable(u"Customer", LockMode::Exclusive));
}

TEST_F(ServerLocksTest, KilledCopyLeavesNoLock)
{
    // The pipe tells the parent when the child holds its locks, so the checks do not depend on
    // timing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const QString text = db->connectionText();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Stays 'n' when connecting or locking throws, so the parent gets an answer to read and
        // does not wait on a silent child.
        char answer = 'n';
        try {
            // The child opens a connection of its own; using the inherited one would mix two
            // processes on the same socket and session.
            ServerConnection c(text);
            ServerLocks locks(c);
            // After reporting, the child sleeps with both locks held until it is killed, so no
            // destructor gets to release them.
            answer = locks.tryLockTable(u"GLHist", LockMode::Exclusive)
                    && locks.tryLockCompany(LockMode::Shared)
                ? 'y'
                : 'n';
            (void)!::write(ready[1], &answer, 1);
            ::pause();
        } catch (...) { }
        (void)!::write(ready[1], &answer, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 'n';
    // Blocks until the child has answered, which guarantees that the locks are taken before the
    // parent tests them.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');
    EXPECT_FALSE(mine->tryLockTable(u"GLHist", LockMode::Exclusive));
    EXPECT_FALSE(mine->tryExclusiveCompany());
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The server ends the dead copy's session as soon as it sees the socket
    // close; a hang here is caught by the test's timeout.
    while (!mine->tryLockTable(u"GLHist", LockMode::Exclusive))
        ::usleep(10000);
    // The child held both locks over one connection, so once the table is free the company lock is
    // expected to be gone too, without another wait.
    EXPECT_TRUE(mine->tryExclusiveCompany());
}

} // namespace
