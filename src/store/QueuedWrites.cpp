/*
 * Ties the write queue of a database to a scope, construction to destruction.
 */
#include "store/QueuedWrites.h"

namespace store {

QueuedWrites::QueuedWrites(Database &db)
    : db_(db)
{
    db_.queueWrites(true);
}

QueuedWrites::~QueuedWrites()
{
    db_.queueWrites(false);
}

void QueuedWrites::flush()
{
    db_.flushQueuedWrites();
}

} // namespace store
