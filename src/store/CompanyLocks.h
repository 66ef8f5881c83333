#pragma once
#include <QString>
#include <QStringView>
#include <chrono>
#include <cstdint>
#include <map>

namespace store {

enum class LockMode { Shared, Exclusive };

// Locks between copies of the program on one company: one lock for "the
// company is in use", held shared by every copy that has it open, so an
// exclusive probe succeeds only when nobody else has it open; and one lock
// per table, taken exclusively for an exclusive open or a whole-table lock,
// shared by whoever only must not run against such a lock.
//
// Two kinds keep them: a lock file beside a SQLite company (LockFile) and
// advisory locks on a database server (ServerLocks). Both are dropped when a
// copy dies, so a crash never leaves a company locked.
//
// Within one object the locks count: locking a table twice needs two unlocks
// (in the same modes) before others can have it, and an exclusive lock taken
// over a shared one goes back to shared when it is released. That lets the
// datasets of one connection nest their opens and locks freely. Two objects
// conflict with each other even inside one process.
//
// Not thread-safe; the program uses it from its one thread.
class CompanyLocks
{
public:
    static constexpr std::chrono::milliseconds defaultBusyTime { 2000 };

    virtual ~CompanyLocks() = default;

    // How long the waiting variants keep polling before they give up.
    std::chrono::milliseconds busyTime() const { return busyTime_; }
    void setBusyTime(std::chrono::milliseconds time) { busyTime_ = time; }

    // The company-in-use lock. Opening a company takes it shared (waiting,
    // in case a pack holds it exclusively for a moment).
    bool tryLockCompany(LockMode mode);
    void lockCompany(LockMode mode); // throws LockError after the busy time
    void unlockCompany(LockMode mode);
    // The probe of pack and import: true when no other open of the company
    // exists, and then this object holds the company exclusively (keeping
    // out copies that try to open it) until unlockCompany(Exclusive).
    bool tryExclusiveCompany() { return tryLockCompany(LockMode::Exclusive); }
    // True when some other open holds the company in a way that keeps
    // `mode` from being taken here; takes nothing.
    bool companyLockedElsewhere(LockMode mode = LockMode::Exclusive) const;

    // Table locks; `table` is the plain name or the file name with ".DAT",
    // in any letter case.
    bool tryLockTable(QStringView table, LockMode mode);
    void lockTable(QStringView table, LockMode mode); // throws LockError after the busy time
    void unlockTable(QStringView table, LockMode mode);
    bool tableLockedElsewhere(QStringView table, LockMode mode = LockMode::Exclusive) const;
    // True when this object holds `table` in `mode` or a stronger one.
    bool holdsTable(QStringView table, LockMode mode = LockMode::Shared) const;
    // True when this object holds any table lock at all.
    bool holdsAnyTable() const;

    // The number of a table's lock: stable across programs and versions,
    // since it is computed from the lower-cased name alone (a 64-bit FNV-1a
    // hash folded into [1, 2^40]), so tables no list knows get one too. The
    // 93 company tables get distinct numbers. Throws std::invalid_argument
    // when the name is empty.
    static std::int64_t tableByte(QStringView table);
    // "Customer.DAT" -> "Customer".
    static QString plainTableName(QStringView table);

protected:
    static constexpr std::int64_t companyByte = 0;

    CompanyLocks() = default;
    CompanyLocks(CompanyLocks &&) noexcept = default;
    CompanyLocks &operator=(CompanyLocks &&) noexcept = default;

    // The lock `byte` in `mode` without waiting: false when another holder
    // keeps it. Called only when the mode held here gets stronger (nothing
    // to shared or exclusive, shared to exclusive).
    virtual bool takeLock(std::int64_t byte, LockMode mode) = 0;
    // Gives up the exclusive hold of `byte`, keeping it shared when
    // `keepShared`, else letting it go entirely. Never throws: releases run
    // from destructors.
    virtual void weakenLock(std::int64_t byte, bool keepShared) noexcept = 0;
    // True when another holder keeps `mode` of `byte` from being taken here.
    virtual bool conflictElsewhere(std::int64_t byte, LockMode mode) const = 0;
    // Forgets every hold without releasing it (the holder's connection is
    // gone and took its locks with it).
    void forgetHolds() { holds_.clear(); }

private:
    struct Hold
    {
        int shared = 0;
        int exclusive = 0;
    };

    bool acquire(std::int64_t byte, LockMode mode);
    bool acquireWaiting(std::int64_t byte, LockMode mode);
    void release(std::int64_t byte, LockMode mode) noexcept;

    std::chrono::milliseconds busyTime_ = defaultBusyTime;
    std::map<std::int64_t, Hold> holds_;
};

} // namespace store
