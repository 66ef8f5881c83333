#pragma once
#include <QString>

#include <functional>

namespace store {
class Database;
class Dataset;
class Error;
} // namespace store

namespace core {

// What numbers the parties of one family (customers, vendors, buyers): the counter table with
// its next-number and next-key fields, the party table with its number and key fields, and the
// defaults a new party of the family starts with.
struct PartyFamily
{
    QString counterTable; // "CustCtl"
    QString nextNoField; // "NextCustomerNo"
    QString nextIdField; // "NextCustomerID"
    QString partyTable; // "Customer"
    QString noField; // "CustomerNo"
    QString idField; // "CustomerID"
    // Sets the family's own defaults on a new row that already has its number and key. May read
    // the company (its default currency); nothing is written.
    std::function<void(store::Database &db, store::Dataset &row)> newRowDefaults;
};

struct PartyNo
{
    QString number;
    qint64 id = 0;
    friend bool operator==(const PartyNo &, const PartyNo &) = default;
};

// The first key of a family whose counter holds 0.
inline constexpr qint64 firstPartyId = 10000;

// Takes the number and key of a new party of `family` in one write transaction (a savepoint
// inside an open one): the number from the next-number field, restarting at 1001 when it reads
// below 1001 or above 10000000; the key from the next-key field, 10000 when it reads 0 (a
// negative value is used as it stands); both fields are left one above what was taken. A key the
// party table already holds is passed over, so a counter that lags behind rows brought in from
// elsewhere never hands out a key that can only fail on save. An empty counter table gets its
// row. Nothing is given twice, between copies of the program too.
// Throws store::Error (code::lockFailed when another copy keeps the counter past the busy
// wait); the counter is then untouched.
PartyNo AllocatePartyNo(store::Database &db, const PartyFamily &family);

// Fills a new row of the family's table (in insert state) with `numbers` and then the family's
// defaults: what a new-row handler does once AllocatePartyNo committed.
void fillNewParty(
    store::Database &db, const PartyFamily &family, const PartyNo &numbers, store::Dataset &row);

// The message shown when a new party gets no number because the counter is held: the store's
// own lock text naming the family's counter table.
QString partyCounterLockedText(const PartyFamily &family);

} // namespace core
