/*
 * Deletes a party only when no other table still names its key. referencingTables picks the tables
 * from the schema, findReference looks in them one by one and stops at the first hit, and
 * deletePartyUnlessReferenced runs both in one transaction before it deletes the owned rows and
 * the party.
 */
#include "core/PartyReferences.h"

#include "store/Schema.h"
#include "store/Transaction.h"

namespace core {

namespace {

    bool listed(const QStringList &tables, const QString &table)
    {
        return tables.contains(table, Qt::CaseInsensitive);
    }

} // namespace

QStringList referencingTables(const PartyReferences &party)
{
    QStringList tables;
    const store::Schema &schema = store::Schema::company();
    // These tables skip the owned and ignored checks below, so a table named here is looked at
    // even if it is on one of those lists. A name without the key field in the schema is dropped.
    for (const QString &first : party.firstTables) {
        if (const store::TableDef *def = schema.table(first); def && def->field(party.keyField))
            tables << def->name;
    }
    for (const store::TableDef &def : schema.tables()) {
        if (!def.field(party.keyField) || listed(tables, def.name)
            || def.name.compare(party.partyTable, Qt::CaseInsensitive) == 0
            || listed(party.ownedTables, def.name) || listed(party.ignoredTables, def.name))
            continue;
        tables << def.name;
    }
    return tables;
}

std::optional<QString> findReference(
    store::Database &db, const QStringList &tables, const QString &keyField, qint64 key)
{
    for (const QString &table : tables) {
        if (!db.tableExists(table))
            continue;
        // Table and field names cannot be bound as SQL parameters, so they are put into the text;
        // the key is bound.
        store::Statement st = db.prepare(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, keyField));
        st.bind(1, key);
        if (st.step())
            return table;
    }
    return std::nullopt;
}

std::optional<QString> deletePartyUnlessReferenced(
    store::Database &db, const PartyReferences &party, qint64 key)
{
    // The check runs inside the write transaction, so no document can name the party between
    // the look and the delete.
    store::Transaction transaction(db);
    // Nothing has been written yet at this return.
    if (std::optional<QString> table
        = findReference(db, referencingTables(party), party.keyField, key))
        return table;
    for (const QString &owned : party.ownedTables) {
        if (db.tableExists(owned))
            db.exec(
                QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(owned, party.keyField), { key });
    }
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(party.partyTable, party.keyField),
        { key });
    transaction.commit();
    return std::nullopt;
}

} // namespace core
