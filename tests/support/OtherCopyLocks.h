#pragma once
#include "store/CompanyLocks.h"

#include <QString>
#include <memory>

namespace testsupport {

// The locks of "another copy of the program" on a company: a lock file of its
// own beside a SQLite company, a server connection of its own (with its
// advisory locks) for a server company. Either conflicts with the program's
// connection just as another process's would, and lets go when it goes.
class OtherCopyLocks
{
public:
    explicit OtherCopyLocks(const QString &companyDir);
    ~OtherCopyLocks();
    OtherCopyLocks(const OtherCopyLocks &) = delete;
    OtherCopyLocks &operator=(const OtherCopyLocks &) = delete;

    store::CompanyLocks &locks() { return *locks_; }
    bool tryLockTable(QStringView table, store::LockMode mode)
    {
        return locks_->tryLockTable(table, mode);
    }

private:
    struct Server;
    std::unique_ptr<Server> server_;
    std::unique_ptr<store::CompanyLocks> locks_;
};

} // namespace testsupport
