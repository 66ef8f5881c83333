#pragma once
#include <QString>
#include <QStringView>
#include <chrono>
#include <cstdint>
#include <map>

namespace store {

enum class LockMode { Shared, Exclusive };

// Locks between copies of the program on one company directory, kept as
// byte-range locks on the file "company.LCK" beside "company.DAT".
//
// The locks are open-file-description locks (Linux F_OFD_SETLK): they belong
// to this object's open of the file, not to the process. So
//  - two LockFile objects conflict with each other even inside one process,
//    which is how two connections of one process see each other;
//  - closing some other descriptor of the file (or of company.DAT, which
//    SQLite opens and closes as it likes) never drops them, as it would with
//    classic POSIX record locks;
//  - the kernel drops them when the last descriptor of the open goes away,
//    which includes the process dying by any signal: a crashed copy leaves no
//    stale lock behind and nothing has to clean up after it. The file itself
//    stays; it carries no data.
// The descriptor is close-on-exec, so programs this one starts do not keep
// the locks alive; a child made by a bare fork() shares them until it execs
// or exits.
//
// Bytes: offset 0 is "the company is in use", held shared by every open
// company, so an exclusive probe succeeds only when nobody else has it open.
// Each table has one byte of its own (see tableByte()), taken exclusively for
// an exclusive open or a whole-table lock, shared by whoever only must not
// run against such a lock.
//
// Within one object the locks count: locking a table twice needs two unlocks
// (in the same modes) before others can have it, and an exclusive lock taken
// over a shared one goes back to shared when it is released. That lets the
// datasets of one connection nest their opens and locks freely.
//
// Not thread-safe; the program uses it from its one thread.
class LockFile
{
public:
    static constexpr std::chrono::milliseconds defaultBusyTime { 2000 };

    // Opens (creating when missing) the lock file of the company in
    // `companyDir`. Takes no lock. Throws std::system_error when the file
    // cannot be opened for reading and writing.
    explicit LockFile(const QString &companyDir);
    ~LockFile();
    LockFile(LockFile &&other) noexcept;
    LockFile &operator=(LockFile &&other) noexcept;
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    static QString fileName() { return QStringLiteral("company.LCK"); }
    static QString pathFor(const QString &companyDir);
    QString path() const { return path_; }

    // How long the waiting variants keep polling before they give up.
    std::chrono::milliseconds busyTime() const { return busyTime_; }
    void setBusyTime(std::chrono::milliseconds time) { busyTime_ = time; }

    // The company-in-use byte. Opening a company takes it shared (waiting,
    // in case a pack holds it exclusively for a moment).
    bool tryLockCompany(LockMode mode);
    void lockCompany(LockMode mode); // throws LockError after the busy time
    void unlockCompany(LockMode mode);
    // The probe of pack and import: true when no other open of the company
    // exists, and then this object holds the company exclusively (keeping
    // out copies that try to open it) until unlockCompany(Exclusive).
    bool tryExclusiveCompany() { return tryLockCompany(LockMode::Exclusive); }
    // True when some other open holds the company in a way that keeps
    // `mode` from being taken here; takes nothing (F_OFD_GETLK).
    bool companyLockedElsewhere(LockMode mode = LockMode::Exclusive) const;

    // Table bytes; `table` is the plain name or the file name with ".DAT",
    // in any letter case.
    bool tryLockTable(QStringView table, LockMode mode);
    void lockTable(QStringView table, LockMode mode); // throws LockError after the busy time
    void unlockTable(QStringView table, LockMode mode);
    bool tableLockedElsewhere(QStringView table, LockMode mode = LockMode::Exclusive) const;
    // True when this object holds `table` in `mode` or a stronger one.
    bool holdsTable(QStringView table, LockMode mode = LockMode::Shared) const;
    // True when this object holds any table byte at all.
    bool holdsAnyTable() const;

    // The byte of a table: stable across programs and versions, since it is
    // computed from the lower-cased name alone (a 64-bit FNV-1a hash folded
    // into [1, 2^40]), so tables no list knows get a byte too. The 93 company
    // tables land on distinct bytes. Throws std::invalid_argument when the
    // name is empty.
    static std::int64_t tableByte(QStringView table);
    // "Customer.DAT" -> "Customer".
    static QString plainTableName(QStringView table);

private:
    struct Hold
    {
        int shared = 0;
        int exclusive = 0;
    };

    bool acquire(std::int64_t byte, LockMode mode);
    bool acquireWaiting(std::int64_t byte, LockMode mode);
    void release(std::int64_t byte, LockMode mode) noexcept;
    bool setKernelLock(std::int64_t byte, short type);
    void weakenKernelLock(std::int64_t byte, short type) noexcept;
    bool conflictElsewhere(std::int64_t byte, LockMode mode) const;

    QString path_;
    int fd_ = -1;
    std::chrono::milliseconds busyTime_ = defaultBusyTime;
    std::map<std::int64_t, Hold> holds_;
};

} // namespace store
