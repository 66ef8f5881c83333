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
    return store::takeCounter(db, QStringLiteral("FStmtCtl"), QStringLiteral("NextStmtID"));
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
    db.exec(QStringLiteral("DELETE FROM FStmtLTo WHERE StmtID = ?1 AND TotalLineSeq = ?2 AND "
                           "EXISTS (SELECT 1 FROM FStmtLin WHERE StmtID = ?1 AND Seq = ?2 AND "
                           "LineType = ?3)"),
        { stmtId, seq, stmtTotalType() });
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
