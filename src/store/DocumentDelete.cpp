/*
 * Checks write access first, then reads the posted flag and deletes the lines and the header
 * inside one transaction, so the flag tested and the rows removed belong together.
 */
#include "store/DocumentDelete.h"

#include "store/Transaction.h"

namespace store {

DeleteOutcome deleteUnpostedDocument(Database &db, const DocumentTables &tables, qint64 key)
{
    db.checkWritable(tables.header);
    for (const QString &lines : tables.lineTables)
        db.checkWritable(lines);

    Transaction tx(db);
    {
        // The block ends the SELECT statement before the deletes run; either early return leaves
        // without reaching commit().
        Statement st = db.prepare(QStringLiteral("SELECT Posted FROM %1 WHERE %2 = ?")
                                      .arg(tables.header, tables.keyField));
        st.bind(1, key);
        if (!st.step())
            return DeleteOutcome::missing;
        if (st.columnInt64(0) != 0)
            return DeleteOutcome::posted;
    }
    for (const QString &lines : tables.lineTables)
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(lines, tables.keyField), { key });
    db.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tables.header, tables.keyField), { key });
    tx.commit();
    return DeleteOutcome::deleted;
}

} // namespace store
