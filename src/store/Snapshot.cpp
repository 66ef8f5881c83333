/*
 * Copies a SQLite company file with the online backup interface, either through a new connection
 * to the source or through the one an open Database already has. Both ways meet in copy(), which
 * clears the target, runs the backup and reports failure as a text, empty meaning success.
 * snapshotFile reduces that text to a bool, and snapshotDatabase throws it as an Error.
 */
#include "store/Snapshot.h"

#include "store/Database.h"
#include "store/Error.h"

#include <QFile>
#include <QThread>

#include <sqlite3.h>

namespace store {

namespace {

    class Connection
    {
    public:
        Connection(const QString &path, int flags)
        {
            if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr)
                != SQLITE_OK) {
                // SQLite can hand back a handle even when opening fails. The message is read from
                // it before it is closed, and get() then returns null.
                why_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("open");
                sqlite3_close(db_);
                db_ = nullptr;
            } else {
                sqlite3_busy_timeout(db_, 10000);
            }
        }
        ~Connection() { sqlite3_close(db_); }
        Connection(const Connection &) = delete;
        Connection &operator=(const Connection &) = delete;
        sqlite3 *get() const { return db_; }
        const QString &why() const { return why_; }

    private:
        sqlite3 *db_ = nullptr;
        QString why_;
    };

    // A journal left beside the file must go as well, since SQLite could take it for an unfinished
    // transaction and roll it back into the new copy.
    void removeCopy(const QString &target)
    {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
    }

    // Copies `from` into a new file at `target`; returns the engine's reason when it fails, empty
    // on success. Busy steps are retried `attempts` times, 100 ms apart.
    QString copy(sqlite3 *from, const QString &target, int attempts)
    {
        removeCopy(target);
        QString why;
        {
            Connection to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            if (!to.get())
                return to.why();
            // Errors of the start are stored in the destination connection, so the message is read
            // from there.
            sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from, "main");
            if (!backup)
                return QString::fromUtf8(sqlite3_errmsg(to.get()));
            int rc = SQLITE_OK;
            for (int attempt = 0; attempt < attempts; ++attempt) {
                // -1 asks for all remaining pages in one step. SQLITE_DONE leaves the loop below,
                // as does an error that waiting cannot cure.
                rc = sqlite3_backup_step(backup, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED && rc != SQLITE_OK)
                    break;
                if (attempt + 1 < attempts)
                    QThread::msleep(100);
            }
            // Must run on success and failure alike, and before the connection closes. It does not
            // report a mere busy state, so rc is judged first.
            const int finished = sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                why = QString::fromUtf8(sqlite3_errstr(rc));
            else if (finished != SQLITE_OK)
                why = QString::fromUtf8(sqlite3_errstr(finished));
            else if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr)
                != SQLITE_OK)
                why = QString::fromUtf8(sqlite3_errmsg(to.get()));
        }
        // Runs after the inner block has closed the connection, because Windows does not delete a
        // file that is still open.
        if (!why.isEmpty())
            removeCopy(target);
        return why;
    }

} // namespace

bool snapshotFile(const QString &source, const QString &target, int patienceMs)
{
    const Connection from(source, SQLITE_OPEN_READWRITE);
    if (!from.get()) {
        removeCopy(target);
        return false;
    }
    // 60000 ms gives 600 attempts. Under 100 ms the division gives 0, and qMax still leaves one.
    return copy(from.get(), target, qMax(1, patienceMs / 100)).isEmpty();
}

void snapshotDatabase(Database &db, const QString &target)
{
    // Preparing a statement connects a closed Database again.
    db.prepare(QStringLiteral("SELECT 1"));
    db.endSharedReads(); // the copy shows what is committed now
    // One attempt only, with no pause for a retry. The handle is fetched after prepare() has made
    // sure there is a connection.
    const QString why = copy(db.handle(), target, 1);
    if (!why.isEmpty())
        throw Error(code::engine, why);
}

} // namespace store
