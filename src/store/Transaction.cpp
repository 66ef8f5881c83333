/*
 * Keeps the level that begin() returned and hands it back to the database to commit or roll back.
 */
#include "store/Transaction.h"

#include "store/Error.h"

namespace store {

Transaction::Transaction(Database &db)
    : db_(db)
    , level_(db.begin())
{ }

Transaction::~Transaction()
{
    if (!done_)
        db_.rollback(level_);
}

void Transaction::commit()
{
    if (done_)
        throw Error(code::invalidUse, QStringLiteral("事务已经结束"));
    // A commit that throws leaves done_ false, so the destructor still rolls the level back.
    db_.commit(level_);
    done_ = true;
}

void Transaction::rollback()
{
    if (done_)
        return;
    // Set first, so a rollback that throws is not tried again by the destructor.
    done_ = true;
    db_.rollback(level_);
}

} // namespace store
