#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct sqlite3;

namespace store {

// A database file in the store's format read through a connection of its own, not the company's:
// read-only, without the lock file beside it (only the engine's shared-memory file of a file in
// write-ahead mode may appear), and inside one read transaction from beginRead() to close(), so
// every read sees the file at one moment. The import reads an older version's data through it.
//
// Failures throw store::Error whose text() is the engine's own message: code::damagedTable for a
// file that is not a database or a damaged page, code::lockFailed while another writer holds the
// file past the busy timeout, code::engine for anything else.
class ReadOnlyFile
{
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // Connects to `path` (closing a previous file). Nothing is read yet.
    void open(const QString &path, int busyTimeoutMs = 5000);
    // Starts the read transaction and reads the file's catalogue once, so that a file that is
    // not a database fails here.
    void beginRead();
    void close() noexcept;
    bool isOpen() const { return db_ != nullptr; }

    // Runs the SELECT `sql` with `binds` ('?' parameters, bound as text) and hands each row to
    // `fn` as stored values (null, qint64, double, QString, QByteArray).
    void forEachRow(const QString &sql, const QStringList &binds,
        const std::function<void(const QVariantList &row)> &fn);
    // The result column names of `sql`, without running it.
    QStringList columnNames(const QString &sql);

private:
    [[noreturn]] void fail(int rc) const;

    sqlite3 *db_ = nullptr;
};

} // namespace store
