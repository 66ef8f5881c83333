/*
 * Keeps a stack of table locks in held_: lock() and tryLock() push one entry per lock obtained,
 * and release() pops them from the back. The list constructor and the destructor both clean up
 * through release(). The CompanyLocks object is held by reference, so it must outlive the guard.
 */
#include "store/LockGuard.h"

#include "store/Database.h"
#include "store/LockFile.h"

#include <utility>

namespace store {

TableLockGuard::TableLockGuard(CompanyLocks &locks)
    : locks_(locks)
{ }

TableLockGuard::TableLockGuard(Database &db)
    : TableLockGuard(db.lockFile())
{ }

TableLockGuard::TableLockGuard(Database &db, const QStringList &tables, LockMode mode)
    : TableLockGuard(db.lockFile(), tables, mode)
{ }

TableLockGuard::TableLockGuard(CompanyLocks &locks, const QStringList &tables, LockMode mode)
    : locks_(locks)
{
    // The destructor does not run for a constructor that throws.
    try {
        for (const QString &table : tables)
            lock(table, mode);
    } catch (...) {
        release();
        throw;
    }
}

TableLockGuard::~TableLockGuard()
{
    release();
}

void TableLockGuard::lock(QStringView table, LockMode mode)
{
    // Everything that can throw comes before the lock, so a lock taken is
    // always recorded.
    QString name = table.toString();
    // With this slot reserved, the push_back below needs no allocation that could fail while the
    // lock is held.
    held_.reserve(held_.size() + 1);
    locks_.lockTable(name, mode);
    held_.push_back({ std::move(name), mode });
}

bool TableLockGuard::tryLock(QStringView table, LockMode mode)
{
    QString name = table.toString();
    held_.reserve(held_.size() + 1);
    if (!locks_.tryLockTable(name, mode))
        return false;
    held_.push_back({ std::move(name), mode });
    return true;
}

void TableLockGuard::release() noexcept
{
    while (!held_.empty()) {
        // Unlocks before popping, because the arguments come from the entry itself. A table locked
        // twice has two entries and is unlocked twice, each time with its own mode.
        locks_.unlockTable(held_.back().table, held_.back().mode);
        held_.pop_back();
    }
}

QStringList TableLockGuard::tables() const
{
    QStringList names;
    for (const Held &held : held_)
        names.append(held.table);
    return names;
}

} // namespace store
