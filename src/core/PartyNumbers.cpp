/*
 * Hands out the number and key of a new party from its family's counter table, then writes them
 * into a new row. AllocatePartyNo commits its own transaction before fillNewParty is used, so
 * dropping the unsaved row afterwards does not give them back.
 */
#include "core/PartyNumbers.h"

#include "store/Counter.h"
#include "store/Database.h"
#include "store/Dataset.h"
#include "store/LockError.h"
#include "store/Transaction.h"

namespace core {

namespace {

    bool partyIdInUse(store::Database &db, const PartyFamily &family, qint64 id)
    {
        store::Statement st = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                             .arg(family.partyTable, family.idField));
        st.bind(1, id);
        return st.step();
    }

} // namespace

PartyNo AllocatePartyNo(store::Database &db, const PartyFamily &family)
{
    store::Transaction tx(db);
    PartyNo taken;
    taken.number = QString::number(
        store::takeNumber(db, family.counterTable, family.nextNoField, store::documentNumbers));
    // Each pass moves the key counter on: with 10000 and 10001 already in the party table and the
    // counter at 10000, the third pass takes 10002 and leaves 10003.
    for (;;) {
        taken.id = store::takeCounter(db, family.counterTable, family.nextIdField);
        // Taking a 0 has left the counter at 1, so it is set again to 10001; otherwise the next
        // party would get key 1.
        if (taken.id == 0) {
            taken.id = firstPartyId;
            db.exec(
                QStringLiteral("UPDATE %1 SET %2 = ?").arg(family.counterTable, family.nextIdField),
                { firstPartyId + 1 });
        }
        if (!partyIdInUse(db, family, taken.id))
            break;
    }
    tx.commit();
    return taken;
}

void fillNewParty(
    store::Database &db, const PartyFamily &family, const PartyNo &numbers, store::Dataset &row)
{
    row.fieldByName(family.noField)->setAsString(numbers.number);
    row.fieldByName(family.idField)->setAsInteger(numbers.id);
    if (family.newRowDefaults)
        family.newRowDefaults(db, row);
}

QString partyCounterLockedText(const PartyFamily &family)
{
    return store::LockError::forTable(family.counterTable).text();
}

} // namespace core
