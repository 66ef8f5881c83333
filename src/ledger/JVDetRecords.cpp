/*
 * Copies a voucher's JVDet rows into memory and can later write them back. saveDetailLines takes
 * the copy, restoreDetailLines swaps the stored rows for it inside one transaction, and
 * nextLineNumber numbers a new row from the highest stored Seq.
 */
#include "ledger/JVDetRecords.h"

#include "store/Database.h"
#include "store/Transaction.h"

namespace ledger {

TJVDetRecords saveDetailLines(store::Database &db, qint64 jvId)
{
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT JVID, Seq, GLAccountID, GLAmount FROM JVDet WHERE JVID = ? ORDER BY Seq"));
    st.bind(1, jvId);
    TJVDetRecords lines;
    while (st.step()) {
        // A null account becomes an empty optional, which keeps it apart from account 0.
        lines.push_back({ st.columnInt64(0), st.columnInt64(1),
            st.columnIsNull(2) ? std::nullopt : std::optional<qint64>(st.columnInt64(2)),
            Money::fromRaw(st.columnInt64(3)) });
    }
    return lines;
}

void restoreDetailLines(store::Database &db, qint64 jvId, const TJVDetRecords &saved)
{
    store::Transaction tx(db);
    {
        store::Statement del = db.prepare(QStringLiteral("DELETE FROM JVDet WHERE JVID = ?"));
        del.bind(1, jvId);
        del.run();
    }
    for (const JVDetRecord &line : saved) {
        if (line.seq == 0)
            continue;
        store::Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (?, ?, ?, ?)"));
        ins.bindAll(
            { line.jvId, line.seq, line.glAccountId ? QVariant(*line.glAccountId) : QVariant(),
                qint64(line.glAmount.raw()) });
        ins.run();
    }
    tx.commit();
}

qint64 nextLineNumber(store::Database &db, qint64 jvId)
{
    store::Statement st = db.prepare(QStringLiteral("SELECT max(Seq) FROM JVDet WHERE JVID = ?"));
    st.bind(1, jvId);
    // max() without grouping yields one row even when no line matches, so a null, not a missing
    // row, means no lines; with Seq 1, 2 and 5 stored the result is 6.
    st.step();
    return st.columnIsNull(0) ? 1 : st.columnInt64(0) + 1;
}

} // namespace ledger
