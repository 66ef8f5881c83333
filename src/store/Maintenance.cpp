#include "store/Maintenance.h"

#include "store/Database.h"
#include "store/Error.h"
#include "store/LockError.h"
#include "store/LockFile.h"
#include "store/Schema.h"
#include "store/ServerConnection.h"
#include "store/ServerMaintenance.h"
#include "store/Sql.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <system_error>

namespace store {

namespace {

    // A connection of its own to a company nobody else has open, with the
    // company byte held exclusively for as long as it lives.
    class Session
    {
    public:
        explicit Session(const QString &dir)
        {
            if (const DatabasePtr open = Database::find(dir); open && open->isOpen())
                throw Error(code::invalidUse,
                    QStringLiteral("帐套 '%1' 仍在使用中: 修复或整理前必须关闭它的所有表")
                        .arg(QDir::toNativeSeparators(dir)));
            path_ = Database::companyFile(dir);
            if (path_.isEmpty())
                throw Error(code::notFound,
                    QStringLiteral("目录 '%1' 中没有帐套 (company.DAT)")
                        .arg(QDir::toNativeSeparators(dir)));
            Database::checkCompanyFile(path_);
            try {
                lock_ = std::make_unique<LockFile>(dir);
            } catch (const std::system_error &e) {
                throw Error(code::engine,
                    QStringLiteral("无法打开锁文件: %1").arg(QString::fromLocal8Bit(e.what())));
            }
            if (!lock_->tryExclusiveCompany())
                throw LockError::forCompany();
            connect();
        }

        ~Session() { disconnect(); }
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;

        // Drops the connection's idea of the schema after it was edited by hand.
        void reconnect()
        {
            disconnect();
            connect();
        }

        void exec(const QString &sql)
        {
            char *message = nullptr;
            const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
            if (message)
                sqlite3_free(message);
            if (rc != SQLITE_OK)
                fail(sql);
        }

        // The first column of every row.
        QStringList column(const QString &sql)
        {
            QStringList out;
            sqlite3_stmt *st = prepare(sql);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                out.append(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                fail(sql);
            return out;
        }

        qint64 integer(const QString &sql)
        {
            const QStringList values = column(sql);
            return values.isEmpty() ? 0 : values.first().toLongLong();
        }

        sqlite3_stmt *prepare(const QString &sql)
        {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
                fail(sql);
            return st;
        }

        // The check's findings for one table and its indexes (or the whole file
        // when `table` is empty); empty when intact. A check that cannot even run
        // is a finding as well.
        QStringList check(const QString &table)
        {
            const QString sql = table.isEmpty()
                ? QStringLiteral("PRAGMA integrity_check(100)")
                : QStringLiteral("PRAGMA integrity_check(%1)").arg(sql::quote(table));
            QStringList found;
            try {
                found = column(sql);
            } catch (const Error &e) {
                return { e.text() };
            }
            if (found == QStringList { QStringLiteral("ok") })
                return {};
            return found;
        }

        [[noreturn]] void fail(const QString &context) const
        {
            const int rc = sqlite3_extended_errcode(db_);
            const QString text = QString::fromUtf8(sqlite3_errmsg(db_));
            switch (rc & 0xff) {
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB:
                throw Error(code::damagedTable,
                    QStringLiteral("帐套文件 '%1' 已损坏: %2")
                        .arg(QDir::toNativeSeparators(path_), text));
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                throw Error(code::lockFailed, QStringLiteral("无法锁定帐套数据库: %1").arg(text));
            case SQLITE_FULL:
                throw Error(code::engine, diskFullText());
            default:
                throw Error(code::engine,
                    QStringLiteral("整理数据库失败: %1 (%2)").arg(text, context.left(200)));
            }
        }

        sqlite3 *handle() const { return db_; }
        QString path() const { return path_; }

    private:
        void connect()
        {
            const int rc = sqlite3_open_v2(QFile::encodeName(path_).constData(), &db_,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc != SQLITE_OK) {
                const QString text = QString::fromUtf8(sqlite3_errstr(rc));
                disconnect();
                throw Error(code::engine,
                    QStringLiteral("无法打开帐套文件 '%1': %2")
                        .arg(QDir::toNativeSeparators(path_), text));
            }
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, Database::defaultBusyTimeout);
            // Repair edits the schema table by hand when a damaged table cannot
            // be dropped the ordinary way.
            sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
            exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        }

        void disconnect() noexcept
        {
            if (db_)
                sqlite3_close_v2(db_);
            db_ = nullptr;
        }

        QString path_;
        std::unique_ptr<LockFile> lock_;
        sqlite3 *db_ = nullptr;
    };

    const TableDef &definition(const QString &table)
    {
        return Schema::company().tableOrThrow(table);
    }

    void requireTable(Session &s, const TableDef &def)
    {
        sqlite3_stmt *st = s.prepare(QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        const QByteArray name = def.name.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc == SQLITE_ROW)
            return;
        if (rc != SQLITE_DONE)
            s.fail(def.name);
        throw Error(code::notFound, QStringLiteral("表 '%1' 不存在").arg(def.name));
    }

    QString columnList(const TableDef &def)
    {
        QStringList cols;
        for (const FieldDef &f : def.fields)
            cols.append(sql::quote(f.name));
        return cols.join(QLatin1String(", "));
    }

    // A read-only connection of its own to the company file: a read that
    // meets damage can leave its connection unable to write anything more.
    class Reader
    {
    public:
        explicit Reader(Session &s)
        {
            if (sqlite3_open_v2(QFile::encodeName(s.path()).constData(), &db_,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
                != SQLITE_OK) {
                sqlite3_close(db_);
                db_ = nullptr;
            }
        }
        ~Reader() { sqlite3_close(db_); }
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;
        sqlite3 *handle() const { return db_; }

        // The number of rows the table had, as its intact indexes still know
        // them (each index has its own pages); -1 when none can be counted.
        qint64 rowsOnRecord(const QString &table)
        {
            QStringList ways { QString() };
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db_,
                    "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                    "COLLATE NOCASE",
                    -1, &st, nullptr)
                == SQLITE_OK) {
                const QByteArray name = table.toUtf8();
                sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW)
                    ways.append(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
            }
            sqlite3_finalize(st);
            qint64 most = -1;
            for (const QString &index : std::as_const(ways)) {
                const QString sql
                    = QStringLiteral("SELECT count(*) FROM %1%2")
                          .arg(sql::quote(table),
                              index.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" INDEXED BY %1").arg(sql::quote(index)));
                st = nullptr;
                if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
                    && sqlite3_step(st) == SQLITE_ROW)
                    most = std::max(most, qint64(sqlite3_column_int64(st, 0)));
                sqlite3_finalize(st);
            }
            return most;
        }

    private:
        sqlite3 *db_ = nullptr;
    };

    // Copies every row of `def` that can still be read into `to`, keeping
    // row identities. A scan in rowid order stops at a damaged page; the
    // next readable row is then found by seeking past it (a seek by rowid
    // goes down the tree to one leaf, so it fails only inside the damaged
    // part): forward in growing steps until a seek succeeds, then back by
    // halving to the first rowid that does. Returns the rows copied.
    qint64 salvageRows(Session &s, Reader &reader, const TableDef &def, const QString &to)
    {
        if (!reader.handle())
            s.fail(def.name);
        const QString cols = columnList(def);
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(reader.handle(),
            QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ?1 ORDER BY rowid")
                .arg(cols, sql::quote(def.name))
                .toUtf8()
                .constData(),
            -1, &read, nullptr);
        QStringList marks(def.fields.size() + 1, QStringLiteral("?"));
        sqlite3_stmt *write
            = s.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                            .arg(sql::quote(to), cols, marks.join(QLatin1String(", "))));
        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        constexpr qint64 highest = std::numeric_limits<qint64>::max();
        // Whether a scan from `from` gets past its first step.
        const auto readableFrom = [&](qint64 from) {
            sqlite3_reset(read);
            sqlite3_bind_int64(read, 1, from);
            const int rc = sqlite3_step(read);
            return rc == SQLITE_ROW || rc == SQLITE_DONE;
        };
        qint64 copied = 0;
        qint64 from = lowest;
        int rc = SQLITE_DONE;
        while (read) {
            sqlite3_reset(read);
            sqlite3_bind_int64(read, 1, from);
            qint64 last = 0; // read only once a row was copied (`from - 1` overflows at the lowest)
            bool any = false;
            int step;
            while ((step = sqlite3_step(read)) == SQLITE_ROW) {
                last = sqlite3_column_int64(read, 0);
                any = true;
                for (int c = 0; c <= def.fields.size(); ++c)
                    sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
                rc = sqlite3_step(write);
                sqlite3_reset(write);
                if (rc != SQLITE_DONE)
                    break;
                ++copied;
            }
            if (rc != SQLITE_DONE || step == SQLITE_DONE)
                break;
            // Damage after `last`: find the first rowid beyond it that reads.
            // Distances are unsigned, so the search spans every rowid.
            const qint64 bad = any ? last + 1 : from;
            if (any && last == highest)
                break;
            const auto ahead = [&](qint64 base, quint64 distance) {
                const quint64 room = quint64(highest) - quint64(base);
                return distance >= room ? highest : qint64(quint64(base) + distance);
            };
            quint64 gap = 1;
            qint64 good = bad;
            bool found = false;
            for (;;) {
                good = ahead(bad, gap);
                found = readableFrom(good);
                if (found || good == highest)
                    break;
                gap = gap > (quint64(1) << 62) ? ~quint64(0) : gap * 2;
            }
            if (!found)
                break;
            qint64 failing = bad;
            while (quint64(good) - quint64(failing) > 1) {
                const qint64 mid = ahead(failing, (quint64(good) - quint64(failing)) / 2);
                (readableFrom(mid) ? good : failing) = mid;
            }
            from = good;
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        if (rc != SQLITE_DONE)
            s.fail(def.name);
        return copied;
    }

    // Keeps the damaged company file, untouched, beside the company:
    // "company.DAT.damaged" (or ".damaged2", ... when an older one is still
    // there), with its write-ahead log when it has one, so that what repair
    // could not read is not gone for good. Returns the copy's path.
    QString keepDamagedFile(Session &s)
    {
        const QString file = s.path();
        QString copy = file + QStringLiteral(".damaged");
        for (int n = 2; QFile::exists(copy); ++n)
            copy = file + QStringLiteral(".damaged%1").arg(n);
        const QString wal = file + QStringLiteral("-wal");
        if (!QFile::copy(file, copy) || (QFile::exists(wal) && !QFile::copy(wal, copy + "-wal"))) {
            QFile::remove(copy);
            throw Error(code::engine,
                QStringLiteral("无法保留损坏的帐套文件 '%1', 未作修复")
                    .arg(QDir::toNativeSeparators(copy)));
        }
        return copy;
    }

    // Runs `work` as one write transaction of the session.
    template <typename Work> void inTransaction(Session &s, Work work)
    {
        s.exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            work();
            s.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            sqlite3_exec(s.handle(), "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
            if (!sqlite3_get_autocommit(s.handle()))
                sqlite3_exec(s.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void bindText(sqlite3_stmt *st, int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    void run(Session &s, const QString &sql, const QStringList &texts)
    {
        sqlite3_stmt *st = s.prepare(sql);
        for (int i = 0; i < texts.size(); ++i)
            bindText(st, i + 1, texts[i]);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            s.fail(sql);
    }

    // Makes `def` anew from its rows: copied whole (optimise) or salvaged
    // (repair), then put in place of the old table with its indexes.
    void rebuild(Session &s, const TableDef &def, bool salvage, TableLoss *loss = nullptr)
    {
        const QString table = sql::quote(def.name);
        TableDef copy = def;
        copy.name = QStringLiteral("_rebuild_") + def.name;
        const QString fresh = sql::quote(copy.name);

        // A rebuild cut short earlier may have left its copy behind.
        s.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(fresh));
        inTransaction(s, [&] {
            s.exec(sql::createTable(copy));
            if (!salvage) {
                s.exec(QStringLiteral(
                    "INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3 ORDER BY rowid")
                           .arg(fresh, columnList(def), table));
                return;
            }
            Reader reader(s);
            const qint64 onRecord = reader.rowsOnRecord(def.name);
            const qint64 copied = salvageRows(s, reader, def, copy.name);
            if (loss)
                *loss = { def.name, copied,
                    onRecord < 0 ? -1 : std::max<qint64>(0, onRecord - copied) };
            // A damaged key index may have let a key in twice.
            if (const IndexDef *pk = def.primaryIndex()) {
                QStringList key;
                for (int col : pk->columns) {
                    const FieldDef &f = def.fields[col];
                    key.append(sql::quote(f.name)
                        + (pk->caseInsensitive && f.type == FieldType::Text
                                ? QStringLiteral(" COLLATE NOCASE")
                                : QString()));
                }
                s.exec(QStringLiteral("DELETE FROM %1 WHERE rowid NOT IN "
                                      "(SELECT min(rowid) FROM %1 GROUP BY %2)")
                           .arg(fresh, key.join(QLatin1String(", "))));
            }
        });

        try {
            inTransaction(s, [&] {
                s.exec(QStringLiteral("DROP TABLE %1").arg(table));
                s.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fresh, table));
                for (const QString &ix : sql::createIndexes(def))
                    s.exec(ix);
            });
            return;
        } catch (const Error &e) {
            if (e.code() != code::damagedTable || !salvage) {
                // The table stays as it was; its copy must not stay beside it.
                sqlite3_exec(s.handle(),
                    QStringLiteral("DROP TABLE IF EXISTS %1").arg(fresh).toUtf8().constData(),
                    nullptr, nullptr, nullptr);
                throw;
            }
        }

        // The damaged table cannot even give its pages back: take it out of the
        // schema by hand, and let the rewrite of the file drop its pages.
        inTransaction(s, [&] {
            s.exec(QStringLiteral("PRAGMA writable_schema=ON"));
            run(s, QStringLiteral("DELETE FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE"),
                { def.name });
            run(s,
                QStringLiteral(
                    "UPDATE sqlite_master SET name = ?1, tbl_name = ?1, sql = ?2 WHERE name = ?3"),
                { def.name, sql::createTable(def), copy.name });
            s.exec(QStringLiteral("PRAGMA writable_schema=OFF"));
        });
        s.reconnect();
        inTransaction(s, [&] {
            for (const QString &ix : sql::createIndexes(def))
                s.exec(ix);
        });
        s.exec(QStringLiteral("VACUUM"));
    }

    [[noreturn]] void beyondRepair(const TableDef &def, const QStringList &findings)
    {
        throw Error(code::damagedTable,
            QStringLiteral("表 '%1' 已损坏, 无法修复: %2").arg(def.name, findings.value(0)));
    }

    bool repair(Session &s, const TableDef &def, RepairReport &report)
    {
        requireTable(s, def);
        if (s.check(def.name).isEmpty())
            return false;
        try {
            s.exec(QStringLiteral("REINDEX %1").arg(sql::quote(def.name)));
            if (s.check(def.name).isEmpty())
                return true;
        } catch (const Error &e) {
            // Unique keys broken or rows unreadable: the rows must be rebuilt.
            if (e.code() != code::damagedTable && e.code() != code::engine)
                throw;
        }
        // Rows may be lost from here on: the file as it was stays beside
        // the company.
        if (report.damagedCopy.isEmpty())
            report.damagedCopy = keepDamagedFile(s);
        TableLoss loss;
        try {
            rebuild(s, def, true, &loss);
        } catch (const Error &e) {
            beyondRepair(def, { e.text() });
        }
        report.losses.append(loss);
        const QStringList left = s.check(def.name);
        if (!left.isEmpty())
            beyondRepair(def, left);
        return true;
    }

    // Every table of the file, store's own included, in creation order.
    QStringList tablesIn(Session &s)
    {
        return s.column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
            "ORDER BY rowid"));
    }

} // namespace

bool repairTable(const QString &dir, const QString &table, RepairReport *report)
{
    if (isConnectionText(dir))
        return server::repairTable(dir, table, report);
    const TableDef &def = definition(table);
    Session s(dir);
    RepairReport found;
    const bool repaired = repair(s, def, found);
    if (repaired)
        found.repaired.append(def.name);
    if (report)
        *report = found;
    return repaired;
}

QStringList repairCompany(const QString &dir, RepairReport *report)
{
    if (isConnectionText(dir))
        return server::repairCompany(dir, report);
    Session s(dir);
    RepairReport found;
    if (report)
        *report = found;
    if (s.check({}).isEmpty())
        return {};
    // The whole-file check names pages, not tables; the check of each table
    // tells which ones hold the damage.
    QStringList repaired;
    for (const QString &table : tablesIn(s)) {
        if (const TableDef *def = Schema::company().table(table)) {
            if (repair(s, *def, found))
                repaired.append(def->name);
        } else if (!s.check(table).isEmpty()) {
            // The store's own tables hold nothing a rebuild of their indexes
            // cannot mend.
            s.exec(QStringLiteral("REINDEX %1").arg(sql::quote(table)));
            repaired.append(table);
        }
    }
    found.repaired = repaired;
    if (report)
        *report = found;
    QStringList left = s.check({});
    if (!left.isEmpty()) {
        // Damage outside every table (lost or doubly used free pages): the
        // rewrite of the file leaves it behind.
        try {
            s.exec(QStringLiteral("VACUUM"));
        } catch (const Error &) { }
        left = s.check({});
    }
    if (!left.isEmpty())
        throw Error(
            code::damagedTable, QStringLiteral("帐套文件已损坏, 无法修复: %1").arg(left.value(0)));
    return repaired;
}

void optimiseTable(const QString &dir, const QString &table)
{
    if (isConnectionText(dir))
        return server::optimiseTable(dir, table);
    const TableDef &def = definition(table);
    Session s(dir);
    requireTable(s, def);
    rebuild(s, def, false);
    const qint64 free = s.integer(QStringLiteral("PRAGMA freelist_count"));
    const qint64 pages = s.integer(QStringLiteral("PRAGMA page_count"));
    if (free * 4 >= pages)
        s.exec(QStringLiteral("VACUUM"));
}

void optimiseCompany(const QString &dir)
{
    if (isConnectionText(dir))
        return server::optimiseCompany(dir);
    Session s(dir);
    s.exec(QStringLiteral("VACUUM"));
    s.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace store
