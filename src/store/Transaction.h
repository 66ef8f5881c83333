#pragma once
#include "store/Database.h"

namespace store {

// A write transaction on a company, as a scope guard:
//
//     store::Transaction tx(db);
//     ... writes through any dataset or SQL of that company ...
//     tx.commit();
//
// Leaving the scope without commit() (an exception, an early return) rolls
// everything back. The outermost guard takes the write lock at once (BEGIN
// IMMEDIATE; code::lockFailed when another connection keeps it past the busy
// timeout); a guard made while another is open becomes a savepoint, so a
// posting run can keep whole documents and drop a failed one.
class Transaction
{
public:
    explicit Transaction(Database &db);
    explicit Transaction(const DatabasePtr &db)
        : Transaction(*db)
    { }
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const { return !done_; }

private:
    Database &db_;
    int level_;
    bool done_ = false;
};

} // namespace store
