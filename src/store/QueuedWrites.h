#pragma once
#include "store/Database.h"

namespace store {

// Writes that travel together: inside a transaction on a server company,
// the writes run while a QueuedWrites is alive (Statement::run(),
// Database::exec() of INSERT, UPDATE, DELETE without RETURNING) wait in the
// connection instead of costing a round trip each, and go to the server
// together when flush() is called, when any other statement, savepoint or
// the commit needs the connection, or when the queue is full.
//
//     store::QueuedWrites writes(db);
//     ... writes of one document ...
//     writes.flush(); // a failure of any of them is thrown here
//
// A failure among queued writes is thrown by the call that sent them, not
// by the write itself, and none of the writes sent with it stands: the
// transaction goes on as it was before them. A rollback drops writes not
// yet sent. changedRows() and lastInsertRowid() send the queue first, so
// they answer as without it. Leaving the scope ends the queueing; writes
// still queued then go with the next statement.
//
// On SQLite every write runs at once and flush() has nothing to do.
class QueuedWrites
{
public:
    explicit QueuedWrites(Database &db);
    ~QueuedWrites();
    QueuedWrites(const QueuedWrites &) = delete;
    QueuedWrites &operator=(const QueuedWrites &) = delete;

    // Sends the queued writes and waits for them. Throws store::Error.
    void flush();

private:
    Database &db_;
};

} // namespace store
