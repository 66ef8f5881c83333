#pragma once
#include "store/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

// What keeps a party (customer, vendor, buyer) from being deleted: any row of another table that
// names its key. Postings join documents on the party table, so a document left behind by a
// delete could never post again. The tables are found by scanning the company schema for the
// party's key column, so a table added later guards the delete without anyone listing it.
namespace core {

struct PartyReferences
{
    QString partyTable; // "Customer"
    QString keyField; // "CustomerID"
    // Rows that belong to the party and go with it (its balance and contacts).
    QStringList ownedTables {};
    // Tables looked at before the others, in this order (a refusal of their own).
    QStringList firstTables {};
    // Tables that name the party without keeping it (documents whose posting copes with a party
    // that is gone).
    QStringList ignoredTables {};
};

// Every table of the company schema with the party's key column, except the party's own table,
// the tables it owns and the ignored ones: the first tables in their order, then the rest in schema
// order.
QStringList referencingTables(const PartyReferences &party);

// The first of `tables` with a row whose `keyField` is `key`; nothing when none has one. A table
// missing from an older company names nothing. Throws store::Error.
std::optional<QString> findReference(
    store::Database &db, const QStringList &tables, const QString &keyField, qint64 key);

// Deletes the party `key` with its owned rows in one transaction, unless a referencing table
// names it by then: that table is returned and nothing is written. Throws store::Error.
std::optional<QString> deletePartyUnlessReferenced(
    store::Database &db, const PartyReferences &party, qint64 key);

} // namespace core
