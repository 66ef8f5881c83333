/*
 * Creates and drops throw-away databases through short-lived connections to the server named in
 * the environment. The constructor makes the database first and then derives its connection text
 * by swapping the dbname in the server's own. The destructor connects anew to drop it, so the
 * server text must still be set by then.
 */
#include "support/TestServer.h"

#include "store/ServerConnection.h"

#include <QAtomicInt>
#include <libpq-fe.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace testsupport {

namespace {

    QString quoteValue(QString value)
    {
        // Backslashes go first, or those added before quotes would be doubled: a'b becomes 'a\'b'.
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        value.replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    }

    // The server's connection text with another database name, in keyword form.
    QString withDatabase(const QString &text, const QString &dbname)
    {
        char *error = nullptr;
        PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &error);
        if (!options) {
            PQfreemem(error);
            throw std::runtime_error("cannot read VELMORA_TEST_SERVER");
        }
        QStringList parts;
        for (PQconninfoOption *o = options; o->keyword; ++o) {
            // Options without a value are left out, and the old dbname too, so the one appended
            // below is the only one.
            if (o->val && qstrcmp(o->keyword, "dbname") != 0)
                parts.append(QString::fromUtf8(o->keyword) + QLatin1Char('=')
                    + quoteValue(QString::fromUtf8(o->val)));
        }
        PQconninfoFree(options);
        parts.append(QStringLiteral("dbname=") + quoteValue(dbname));
        return parts.join(QLatin1Char(' '));
    }

} // namespace

QString testServer()
{
    return qEnvironmentVariable("VELMORA_TEST_SERVER");
}

TempServerDatabase::TempServerDatabase(const QString &copyOf)
{
    static QAtomicInt serial;
    // The process id keeps parallel test programs apart, the serial the databases within one:
    // velmora_t4711_0, then velmora_t4711_1.
    name_ = QStringLiteral("velmora_t%1_%2").arg(::getpid()).arg(serial.fetchAndAddRelaxed(1));
    store::ServerConnection server(testServer());
    server.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    // PostgreSQL refuses to copy a template database while other sessions are connected to it.
    server.execScript(copyOf.isEmpty()
            ? QStringLiteral("CREATE DATABASE %1").arg(name_)
            : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, copyOf));
    text_ = withDatabase(testServer(), name_);
}

TempServerDatabase::TempServerDatabase(TempServerDatabase &&other) noexcept
    : name_(std::exchange(other.name_, QString()))
    , text_(std::exchange(other.text_, QString()))
{ }

TempServerDatabase::~TempServerDatabase()
{
    // A moved-from object has no name and drops nothing.
    if (name_.isEmpty())
        return;
    // An exception leaving a destructor would end the test program.
    try {
        store::ServerConnection server(testServer());
        server.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (...) {
        // A database left behind goes with the throw-away server.
    }
}

} // namespace testsupport
