#include "ledger/FinancialStmtEditing.h"

#include "ledger/FinancialStmtFigures.h"
#include "store/Counter.h"
#include "store/Database.h"
#include "store/Transaction.h"

namespace ledger {

std::optional<QString> lineTypeRefusal(
    const QString &newType, const QString &previousType, bool hasDetailProperties)
{
    if (newType != stmtHeadingType() && newType != stmtDetailType() && newType != stmtTotalType())
        return QStringLiteral("从列表中选择一个项目");
    if (previousType == stmtDetailType() && newType != stmtDetailType() && hasDetailProperties) {
        return QStringLiteral("Cannot change from line type Detail...\rPlease undo Detail "
                              "Properties (accounts and totals) first");
    }
    return std::nullopt;
}

std::optional<QString> lineTypeOfKey(QChar key)
{
    switch (key.toUpper().unicode()) {
    case 'H':
        return stmtHeadingType();
    case 'D':
        return stmtDetailType();
    case 'T':
        return stmtTotalType();
    default:
        return std::nullopt;
    }
}

qint64 takeStmtId(store::Database &db)
{
    // A counter behind the statements (an empty FStmtCtl beside imported statements) would hand
    // out an identifier in use, and the new statement could never be stored: such values are
    // passed over, each taken like any other.
    store::Transaction tx(db);
    for (;;) {
        const qint64 id
            = store::takeCounter(db, QStringLiteral("FStmtCtl"), QStringLiteral("NextStmtID"));
        store::Statement used = db.prepare(QStringLiteral("SELECT 1 FROM FStmt WHERE StmtID = ?"));
        used.bind(1, id);
        if (!used.step()) {
            tx.commit();
            return id;
        }
    }
}

bool hasDetailProperties(store::Database &db, qint64 stmtId, qint64 seq)
{
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT (SELECT count(*) FROM FStmtLAc WHERE StmtID = ?1 AND Seq = ?2) + (SELECT "
        "count(*) FROM FStmtLTo WHERE StmtID = ?1 AND Seq = ?2)"));
    st.bindAll({ stmtId, seq });
    return st.step() && st.columnInt64(0) > 0;
}

void deleteStmtLine(store::Database &db, qint64 stmtId, qint64 seq)
{
    store::Transaction tx(db);
    const QVariantList key { stmtId, seq };
    db.exec(QStringLiteral("DELETE FROM FStmtLAc WHERE StmtID = ? AND Seq = ?"), key);
    db.exec(QStringLiteral("DELETE FROM FStmtLTo WHERE StmtID = ? AND Seq = ?"), key);
    // Links point at total lines only, but a line may have stopped being a total since it was
    // linked: any link into the line goes with it, or a later line taking its Seq would inherit
    // the dead links.
    db.exec(QStringLiteral("DELETE FROM FStmtLTo WHERE StmtID = ? AND TotalLineSeq = ?"), key);
    db.exec(QStringLiteral("DELETE FROM FStmtLin WHERE StmtID = ? AND Seq = ?"), key);
    tx.commit();
}

bool moveStmtLine(store::Database &db, qint64 stmtId, qint64 seq, bool up)
{
    store::Transaction tx(db);
    store::Statement own
        = db.prepare(QStringLiteral("SELECT LineNo FROM FStmtLin WHERE StmtID = ? AND Seq = ?"));
    own.bindAll({ stmtId, seq });
    if (!own.step() || own.columnIsNull(0))
        return false;
    const qint64 a = own.columnInt64(0);
    store::Statement other = db.prepare(up
            ? QStringLiteral("SELECT Seq, LineNo FROM FStmtLin WHERE StmtID = ? AND LineNo < ? "
                             "ORDER BY LineNo DESC, Seq DESC LIMIT 1")
            : QStringLiteral("SELECT Seq, LineNo FROM FStmtLin WHERE StmtID = ? AND LineNo > ? "
                             "ORDER BY LineNo, Seq LIMIT 1"));
    other.bindAll({ stmtId, a });
    if (!other.step())
        return false;
    const qint64 otherSeq = other.columnInt64(0);
    const qint64 b = other.columnInt64(1);
    const QString set
        = QStringLiteral("UPDATE FStmtLin SET LineNo = ? WHERE StmtID = ? AND Seq = ?");
    db.exec(set, { b, stmtId, seq });
    db.exec(set, { a, stmtId, otherSeq });
    tx.commit();
    return true;
}

void deleteStatement(store::Database &db, qint64 stmtId)
{
    store::Transaction tx(db);
    for (const char *table : { "FStmtLAc", "FStmtLTo", "FStmtLin", "FStmt" }) {
        db.exec(QStringLiteral("DELETE FROM %1 WHERE StmtID = ?").arg(QLatin1String(table)),
            { stmtId });
    }
    tx.commit();
}

} // namespace ledger
