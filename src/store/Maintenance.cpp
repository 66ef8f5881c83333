#include "store/Maintenance.h"

#include "store/Database.h"
#include "store/Error.h"
#include "store/LeafPages.h"
#include "store/LockError.h"
#include "store/LockFile.h"
#include "store/Schema.h"
#include "store/ServerConnection.h"
#include "store/ServerMaintenance.h"
#include "store/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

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
    // halving to the first rowid that does. Returns the rows copied; `damaged`
    // says whether the walk met damage at all.
    qint64 salvageRows(
        Session &s, Reader &reader, const TableDef &def, const QString &to, bool &damaged)
    {
        damaged = false;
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
            damaged = true;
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

    // Whether `values` can be a row of `def` as the store writes it: a column
    // for each field, each of the field's storage class, and no null in a
    // required field. Leaves of other tables and junk fail it.
    bool fitsTable(const TableDef &def, const QVariantList &values)
    {
        if (values.size() != def.fields.size())
            return false;
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            const FieldDef &f = def.fields[i];
            if (v.isNull()) {
                if (f.required)
                    return false;
                continue;
            }
            const int type = v.metaType().id();
            switch (f.type) {
            case FieldType::Text:
            case FieldType::Memo:
            case FieldType::Date:
                if (type != QMetaType::QString)
                    return false;
                break;
            default:
                if (type != QMetaType::LongLong && type != QMetaType::Double)
                    return false;
                break;
            }
        }
        return true;
    }

    void bindStored(sqlite3_stmt *st, int index, const QVariant &value)
    {
        switch (value.metaType().id()) {
        case QMetaType::LongLong:
            sqlite3_bind_int64(st, index, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(st, index, value.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray utf8 = value.toString().toUtf8();
            sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob(st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            sqlite3_bind_null(st, index);
            break;
        }
    }

    // The pages the trees of every table but `def` reach, as far as each can
    // be walked: their leaves are not `def`'s, whatever they look like.
    QSet<quint32> pagesOfOtherTables(Reader &reader, const TableDef &def)
    {
        QSet<quint32> pages;
        sqlite3 *db = reader.handle();
        QStringList names;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db,
                "SELECT name FROM sqlite_master WHERE type = 'table' AND rootpage > 0 "
                "AND name <> ?1 COLLATE NOCASE",
                -1, &st, nullptr)
            == SQLITE_OK) {
            const QByteArray name = def.name.toUtf8();
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                names.append(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
        }
        sqlite3_finalize(st);
        st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1", -1, &st, nullptr)
            != SQLITE_OK)
            return pages;
        for (const QString &table : std::as_const(names)) {
            const QByteArray name = table.toUtf8();
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                pages.insert(quint32(sqlite3_column_int64(st, 0)));
        }
        sqlite3_finalize(st);
        return pages;
    }

    // Copies into `to` the rows of `def` that its tree no longer leads to:
    // every table leaf page of the file that is neither free nor another
    // table's is read directly, and each cell that decodes as a row of `def`
    // is kept unless a row with its rowid was copied already. The file must
    // hold every committed page (the log checkpointed). Returns the rows added.
    qint64 salvageLeaves(Session &s, Reader &reader, const TableDef &def, const QString &to)
    {
        LeafPages file(s.path());
        if (!file.isValid())
            return 0;
        QSet<quint32> skip = file.freePages();
        skip.unite(pagesOfOtherTables(reader, def));
        QStringList marks(def.fields.size() + 1, QStringLiteral("?"));
        sqlite3_stmt *write
            = s.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                            .arg(sql::quote(to), columnList(def), marks.join(QLatin1String(", "))));
        qint64 added = 0;
        int rc = SQLITE_DONE;
        for (quint32 page = 1; page <= file.pageCount() && rc == SQLITE_DONE; ++page) {
            if (skip.contains(page))
                continue;
            for (const LeafRow &row : file.rows(page)) {
                if (!fitsTable(def, row.values))
                    continue;
                sqlite3_bind_int64(write, 1, row.rowid);
                for (int c = 0; c < row.values.size(); ++c)
                    bindStored(write, c + 2, row.values[c]);
                rc = sqlite3_step(write);
                sqlite3_reset(write);
                if (rc != SQLITE_DONE)
                    break;
                added += sqlite3_changes(s.handle());
            }
        }
        sqlite3_finalize(write);
        if (rc != SQLITE_DONE)
            s.fail(def.name);
        return added;
    }

    // Keeps the damaged company file, untouched, beside the company:
    // "company.DAT.damaged" (or ".damaged2", ... when an older one is still
    // there), with its write-ahead log when that holds anything, so that what
    // repair could not read is not gone for good. (The log of the session's
    // own connection exists from the first read on, empty: a copy of it would
    // be a file of no use beside the copy.) Returns the copy's path.
    QString keepDamagedFile(Session &s)
    {
        const QString file = s.path();
        QString copy = file + QStringLiteral(".damaged");
        for (int n = 2; QFile::exists(copy) || QFile::exists(copy + QStringLiteral("-wal")); ++n)
            copy = file + QStringLiteral(".damaged%1").arg(n);
        const QString wal = file + QStringLiteral("-wal");
        const bool logged = QFileInfo(wal).size() > 0;
        if (!QFile::copy(file, copy) || (logged && !QFile::copy(wal, copy + "-wal"))) {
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

    // Runs VACUUM, the rewrite that gives free and unused pages back. A rewrite
    // reads every table, so damage in any table stops it: then the file keeps
    // its space (and the pages of a table taken out of the schema) until a
    // later rewrite, once that table is repaired, and false is returned.
    bool rewriteFile(Session &s)
    {
        try {
            s.exec(QStringLiteral("VACUUM"));
            return true;
        } catch (const Error &e) {
            if (e.code() != code::damagedTable)
                throw;
            return false;
        }
    }

    // Makes `def` anew from its rows: copied whole (optimise) or salvaged
    // (repair), then put in place of the old table with its indexes. A salvage
    // appends to `losses` what was kept and lost as soon as the rebuilt table
    // has taken the old one's place, so the loss is said even when a later
    // step fails.
    void rebuild(Session &s, const TableDef &def, bool salvage, QList<TableLoss> *losses = nullptr)
    {
        const QString table = sql::quote(def.name);
        TableDef copy = def;
        copy.name = QStringLiteral("_rebuild_") + def.name;
        const QString fresh = sql::quote(copy.name);

        // A rebuild cut short earlier may have left its copy behind.
        s.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(fresh));
        // The scan of leaf pages reads the file itself, which must then hold
        // every committed page; a log that cannot be emptied leaves it out.
        bool fileWhole = false;
        if (salvage) {
            try {
                fileWhole = s.column(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).value(0)
                    == QLatin1String("0");
            } catch (const Error &) {
                // The rows the tree still leads to are saved all the same.
            }
        }
        TableLoss loss { def.name };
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
            bool damaged = false;
            salvageRows(s, reader, def, copy.name, damaged);
            // Rows below a destroyed interior page are on whole leaves the
            // tree no longer leads to.
            if (damaged && fileWhole)
                salvageLeaves(s, reader, def, copy.name);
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
            loss.kept = s.integer(QStringLiteral("SELECT count(*) FROM %1").arg(fresh));
            loss.lost = onRecord < 0 ? -1 : std::max<qint64>(0, onRecord - loss.kept);
        });
        const auto replaced = [&] {
            if (salvage && losses)
                losses->append(loss);
        };

        try {
            inTransaction(s, [&] {
                s.exec(QStringLiteral("DROP TABLE %1").arg(table));
                s.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fresh, table));
                for (const QString &ix : sql::createIndexes(def))
                    s.exec(ix);
            });
            replaced();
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
        replaced();
        s.reconnect();
        inTransaction(s, [&] {
            for (const QString &ix : sql::createIndexes(def))
                s.exec(ix);
        });
        // Damage in another table stops the rewrite; the repair of that table
        // rewrites the file again.
        rewriteFile(s);
    }

    [[noreturn]] void beyondRepair(const TableDef &def, const QString &finding)
    {
        throw Error(code::damagedTable,
            QStringLiteral("表 '%1' 已损坏, 无法修复: %2").arg(def.name, finding));
    }

    // The statements that make the indexes of `def` the file lacks (a repair
    // cut short after the table's rows were replaced leaves them out).
    QStringList missingIndexes(Session &s, const TableDef &def)
    {
        QStringList have;
        sqlite3_stmt *st = s.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                           "COLLATE NOCASE"));
        bindText(st, 1, def.name);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            have.append(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            s.fail(def.name);
        const QStringList make = sql::createIndexes(def);
        QStringList missing;
        for (int i = 0; i < def.indexes.size() && i < make.size(); ++i) {
            if (!have.contains(
                    def.name + QLatin1Char('$') + def.indexes[i].name, Qt::CaseInsensitive))
                missing.append(make[i]);
        }
        return missing;
    }

    // Repairs `def` when its check finds damage; what was done goes into
    // `report` as it happens, so that it is complete also when this throws.
    bool repair(Session &s, const TableDef &def, RepairReport &report)
    {
        requireTable(s, def);
        if (s.check(def.name).isEmpty()) {
            const QStringList missing = missingIndexes(s, def);
            if (missing.isEmpty())
                return false;
            inTransaction(s, [&] {
                for (const QString &ix : missing)
                    s.exec(ix);
            });
            report.repaired.append(def.name);
            return true;
        }
        try {
            s.exec(QStringLiteral("REINDEX %1").arg(sql::quote(def.name)));
            if (s.check(def.name).isEmpty()) {
                report.repaired.append(def.name);
                return true;
            }
        } catch (const Error &e) {
            // Unique keys broken or rows unreadable: the rows must be rebuilt.
            if (e.code() != code::damagedTable && e.code() != code::engine)
                throw;
        }
        // Rows may be lost from here on: the file as it was stays beside
        // the company.
        if (report.damagedCopy.isEmpty())
            report.damagedCopy = keepDamagedFile(s);
        const qint64 lossesBefore = report.losses.size();
        try {
            rebuild(s, def, true, &report.losses);
        } catch (const Error &e) {
            if (report.losses.size() > lossesBefore)
                report.repaired.append(def.name);
            // Only damage makes the table beyond repair; a full disk or a
            // lock is said as it is.
            if (e.code() != code::damagedTable)
                throw;
            beyondRepair(def, e.text());
        }
        report.repaired.append(def.name);
        const QStringList left = s.check(def.name);
        if (!left.isEmpty())
            beyondRepair(def, left.value(0));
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
    // What was done is handed back also when a step fails.
    const auto handBack = qScopeGuard([&] {
        if (report)
            *report = found;
    });
    return repair(s, def, found);
}

QStringList repairCompany(const QString &dir, RepairReport *report)
{
    if (isConnectionText(dir))
        return server::repairCompany(dir, report);
    Session s(dir);
    RepairReport found;
    const auto handBack = qScopeGuard([&] {
        if (report)
            *report = found;
    });
    if (s.check({}).isEmpty())
        return {};
    // The whole-file check names pages, not tables; the check of each table
    // tells which ones hold the damage.
    for (const QString &table : tablesIn(s)) {
        if (const TableDef *def = Schema::company().table(table)) {
            repair(s, *def, found);
        } else if (!s.check(table).isEmpty()) {
            // The store's own tables hold nothing a rebuild of their indexes
            // cannot mend.
            s.exec(QStringLiteral("REINDEX %1").arg(sql::quote(table)));
            found.repaired.append(table);
        }
    }
    QStringList left = s.check({});
    if (!left.isEmpty()) {
        // Damage outside every table (lost or doubly used free pages, pages
        // of a table taken out of the schema): the rewrite of the file leaves
        // it behind.
        rewriteFile(s);
        left = s.check({});
    }
    if (!left.isEmpty())
        throw Error(
            code::damagedTable, QStringLiteral("帐套文件已损坏, 无法修复: %1").arg(left.value(0)));
    return found.repaired;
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
    // Damage in a table not yet repaired keeps the space for a later pack.
    if (free * 4 >= pages)
        rewriteFile(s);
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
