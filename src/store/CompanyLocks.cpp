/*
 * Maps the company and each table name to a lock number and counts the shared and exclusive holds
 * on it in `holds_`. The public methods pick the number and pass it to acquire, acquireWaiting or
 * release, which call the virtual takeLock and weakenLock of the derived class. The "elsewhere"
 * probes go straight to conflictElsewhere and leave the counts alone.
 */
#include "store/CompanyLocks.h"

#include "store/LockError.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace store {

bool CompanyLocks::tryLockCompany(LockMode mode)
{
    return acquire(companyByte, mode);
}

void CompanyLocks::lockCompany(LockMode mode)
{
    if (!acquireWaiting(companyByte, mode))
        throw LockError::forCompany();
}

void CompanyLocks::unlockCompany(LockMode mode)
{
    release(companyByte, mode);
}

bool CompanyLocks::companyLockedElsewhere(LockMode mode) const
{
    return conflictElsewhere(companyByte, mode);
}

bool CompanyLocks::tryLockTable(QStringView table, LockMode mode)
{
    return acquire(tableByte(table), mode);
}

void CompanyLocks::lockTable(QStringView table, LockMode mode)
{
    if (!acquireWaiting(tableByte(table), mode))
        throw LockError::forTable(plainTableName(table));
}

void CompanyLocks::unlockTable(QStringView table, LockMode mode)
{
    release(tableByte(table), mode);
}

bool CompanyLocks::tableLockedElsewhere(QStringView table, LockMode mode) const
{
    return conflictElsewhere(tableByte(table), mode);
}

bool CompanyLocks::holdsTable(QStringView table, LockMode mode) const
{
    const auto it = holds_.find(tableByte(table));
    if (it == holds_.end())
        return false;
    return it->second.exclusive > 0 || (mode == LockMode::Shared && it->second.shared > 0);
}

bool CompanyLocks::holdsAnyTable() const
{
    // An entry's presence is proof enough of a hold, because release erases it when both counts
    // reach zero.
    return std::any_of(
        holds_.begin(), holds_.end(), [](const auto &entry) { return entry.first != companyByte; });
}

QString CompanyLocks::plainTableName(QStringView table)
{
    const QStringView suffix = u".DAT";
    if (table.endsWith(suffix, Qt::CaseInsensitive))
        table.chop(suffix.size());
    return table.toString();
}

std::int64_t CompanyLocks::tableByte(QStringView table)
{
    const QString name = plainTableName(table).toLower();
    if (name.isEmpty())
        throw std::invalid_argument("empty table name");
    // Hashes whole UTF-16 units, not bytes. Copies exclude each other only if they compute the
    // same number, so a change here would split them.
    std::uint64_t hash = 14695981039346656037ull;
    for (const QChar unit : name) {
        hash ^= unit.unicode();
        hash *= 1099511628211ull;
    }
    constexpr std::uint64_t span = std::uint64_t { 1 } << 40;
    // The 1 added keeps number 0 free for `companyByte`: remainder 0 gives 1, remainder 2^40 - 1
    // gives 2^40.
    return 1 + static_cast<std::int64_t>(hash % span);
}

// The lock kept by the engine is the strongest mode any count asks for; only
// a change of that strongest mode goes to the engine.
bool CompanyLocks::acquire(std::int64_t byte, LockMode mode)
{
    const auto it = holds_.find(byte);
    // A copy, so that a refused takeLock leaves no empty entry behind for holdsAnyTable to count.
    const Hold hold = it == holds_.end() ? Hold {} : it->second;
    const bool stronger = mode == LockMode::Exclusive ? hold.exclusive == 0
                                                      : hold.shared == 0 && hold.exclusive == 0;
    if (stronger && !takeLock(byte, mode))
        return false;
    Hold &held = holds_[byte];
    ++(mode == LockMode::Exclusive ? held.exclusive : held.shared);
    return true;
}

bool CompanyLocks::acquireWaiting(std::int64_t byte, LockMode mode)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + busyTime_;
    milliseconds pause { 5 };
    for (;;) {
        if (acquire(byte, mode))
            return true;
        const auto now = steady_clock::now();
        if (now >= deadline)
            return false;
        // Pauses run 5, 10, 20, 40, then 50 ms. The last is cut to end at the deadline, and one
        // more try follows it. A busy time of zero still tries once.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, milliseconds { 50 });
    }
}

void CompanyLocks::release(std::int64_t byte, LockMode mode) noexcept
{
    const auto it = holds_.find(byte);
    if (it == holds_.end())
        return;
    Hold &hold = it->second;
    int &count = mode == LockMode::Exclusive ? hold.exclusive : hold.shared;
    // An unlock in a mode not held here is ignored, so counts never go negative.
    if (count == 0)
        return;
    --count;
    // With one hold of each kind, releasing the shared one first stops here; the later exclusive
    // release then drops the lock entirely.
    if (hold.exclusive > 0)
        return;
    if (hold.shared > 0) {
        // Back from exclusive to shared: converting our own lock can not
        // conflict with anybody.
        if (mode == LockMode::Exclusive)
            weakenLock(byte, true);
        return;
    }
    weakenLock(byte, false);
    holds_.erase(it);
}

} // namespace store
