#pragma once
#include "store/Database.h"

#include <QString>

// AutoInc values. A table's AutoInc field takes one above the highest value ever assigned in
// that table, not one above what the table holds now: the number of a deleted row is never given
// again. The company keeps one counter per table for that; these functions are the only code
// that reads or writes it, so every writer of an AutoInc field (Table's append, a posting that
// writes history rows with SQL of its own, an import) counts the same way.
//
// A table without a counter (a company file made by other means) starts above the highest value
// it holds. All of them throw store::Error: code::notFound for a table the schema lacks,
// code::invalidUse for one without an AutoInc field, what the engine reports otherwise.
namespace store {

// Reserves `count` (at least 1) consecutive values of `table`'s AutoInc field and returns the
// first. Call it inside the transaction that writes the rows, so that a rollback gives the values
// back with them; outside one it is a transaction of its own.
qint64 reserveAutoInc(Database &db, const QString &table, int count = 1);

// The highest value assigned in `table` so far (0 for none); the next reservation is one above.
qint64 lastAutoInc(Database &db, const QString &table);

// Sets `table`'s counter to `value`: to count a value a writer gave its row itself (only ever
// upwards, see Table's append), or to give back a reservation whose row was refused.
void setLastAutoInc(Database &db, const QString &table, qint64 value);

// Values of one table's AutoInc field for a run of documents inside one transaction: the first
// reserve() reads the counter as reserveAutoInc() does, each later one counts on from what it
// reserved last and only writes the counter back (a write that QueuedWrites can carry), so a run
// reads it once. The values and the counter come out as with reserveAutoInc() for each document.
// Valid while the transaction it first reserved in is open and nothing else moves the counter in
// it: a run that commits or rolls back makes a new one (or forget()s) for its next transaction.
// Outside a transaction each reserve() is reserveAutoInc() in a transaction of its own.
class AutoIncRun
{
public:
    AutoIncRun(Database &db, QString table);
    qint64 reserve(int count = 1);
    // The next reserve() reads the counter again.
    void forget() { last_ = 0; }

private:
    Database &db_;
    QString table_;
    qint64 last_ = 0; // the last value reserved; 0 before the first reserve()
};

} // namespace store
