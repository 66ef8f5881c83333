#pragma once
#include "store/CompanyLocks.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace store {

class Database;

// Whole-table locks held for a scope: taken in the order the caller gives
// (every posting uses the same order, so two postings can not hold each
// other up crosswise) and released in the reverse order when the guard goes
// out of scope, normally or by an exception.
//
// A posting run takes its tables on the company's connection, then writes in
// one transaction with a savepoint per document:
//     TableLockGuard locks(*db);
//     for (table : {"JVCtl", "ARInv", "CBalance", "IBalance"})
//         retryLocked([&] { locks.lock(table); }, askCancelOrRetry);
//     Transaction run(*db);
//     for (document : documents) { Transaction one(*db); ...; one.commit(); }
//     run.commit();
// and a Cancel at the third table releases the first two on the way out.
class TableLockGuard
{
public:
    explicit TableLockGuard(CompanyLocks &locks);
    // Locks `tables` in this order, each waiting up to the busy time. When
    // one fails the tables already taken are released and LockError thrown.
    TableLockGuard(
        CompanyLocks &locks, const QStringList &tables, LockMode mode = LockMode::Exclusive);
    // The same on the lock file of the company's connection
    // (Database::lockFile()), as postings use them. On a server company they
    // are advisory locks of its connection.
    explicit TableLockGuard(Database &db);
    TableLockGuard(Database &db, const QStringList &tables, LockMode mode = LockMode::Exclusive);
    ~TableLockGuard();
    TableLockGuard(const TableLockGuard &) = delete;
    TableLockGuard &operator=(const TableLockGuard &) = delete;

    // Adds one table after those held. lock() waits up to the busy time and
    // throws LockError; tryLock() answers at once. Either way a failure
    // leaves the locks already held as they were.
    void lock(QStringView table, LockMode mode = LockMode::Exclusive);
    bool tryLock(QStringView table, LockMode mode = LockMode::Exclusive);

    // Releases everything held, last taken first. The guard can be used again.
    void release() noexcept;

    // The tables held, in the order they were taken.
    QStringList tables() const;

private:
    struct Held
    {
        QString table;
        LockMode mode;
    };

    CompanyLocks &locks_;
    std::vector<Held> held_;
};

} // namespace store
