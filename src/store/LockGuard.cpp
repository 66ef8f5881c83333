#include "store/LockGuard.h"

#include "store/Database.h"

#include <utility>

namespace store {

TableLockGuard::TableLockGuard(LockFile &file)
    : file_(file)
{ }

TableLockGuard::TableLockGuard(Database &db)
    : TableLockGuard(db.lockFile())
{ }

TableLockGuard::TableLockGuard(Database &db, const QStringList &tables, LockMode mode)
    : TableLockGuard(db.lockFile(), tables, mode)
{ }

TableLockGuard::TableLockGuard(LockFile &file, const QStringList &tables, LockMode mode)
    : file_(file)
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
    held_.reserve(held_.size() + 1);
    file_.lockTable(name, mode);
    held_.push_back({ std::move(name), mode });
}

bool TableLockGuard::tryLock(QStringView table, LockMode mode)
{
    QString name = table.toString();
    held_.reserve(held_.size() + 1);
    if (!file_.tryLockTable(name, mode))
        return false;
    held_.push_back({ std::move(name), mode });
    return true;
}

void TableLockGuard::release() noexcept
{
    while (!held_.empty()) {
        file_.unlockTable(held_.back().table, held_.back().mode);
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
