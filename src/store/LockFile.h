#pragma once
#include "store/CompanyLocks.h"

#include <QString>

namespace store {

// Locks between copies of the program on a SQLite company directory, kept as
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
// Bytes: offset 0 is the company-in-use lock; each table has the byte
// tableByte() gives. See CompanyLocks for the counting.
class LockFile : public CompanyLocks
{
public:
    // Opens (creating when missing) the lock file of the company in
    // `companyDir`. Takes no lock. Throws std::system_error when the file
    // cannot be opened for reading and writing.
    explicit LockFile(const QString &companyDir);
    ~LockFile() override;
    LockFile(LockFile &&other) noexcept;
    LockFile &operator=(LockFile &&other) noexcept;
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    static QString fileName() { return QStringLiteral("company.LCK"); }
    static QString pathFor(const QString &companyDir);
    QString path() const { return path_; }

protected:
    bool takeLock(std::int64_t byte, LockMode mode) override;
    void weakenLock(std::int64_t byte, bool keepShared) noexcept override;
    // F_OFD_GETLK ignores the locks of this open, so this asks about others only.
    bool conflictElsewhere(std::int64_t byte, LockMode mode) const override;

private:
    QString path_;
    int fd_ = -1;
};

} // namespace store
