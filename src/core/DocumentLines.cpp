/*
 * Copies the lines of one document out of its line table and writes them back, with SQL built from
 * the names in a LineTable. The order of savedFields ties the functions together: saveLines()
 * selects in it, restoreLines() inserts in it, and savedValue() turns a field name into a position
 * in it. A snapshot therefore has to be read with the same savedFields it was taken with.
 */
#include "core/DocumentLines.h"

#include "store/Database.h"
#include "store/Transaction.h"

namespace core {

namespace {

    // Compares without regard to case and takes the first match; -1 means the snapshot does not
    // keep the field.
    int column(const LineTable &lines, const QString &field)
    {
        for (qsizetype i = 0; i < lines.savedFields.size(); ++i) {
            if (lines.savedFields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

} // namespace

SavedLines saveLines(store::Database &db, const LineTable &lines, qint64 key)
{
    store::Statement st = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                         .arg(lines.savedFields.join(QStringLiteral(", ")),
                                             lines.table, lines.keyField, lines.seqField));
    st.bind(1, key);
    SavedLines saved;
    const int columns = int(lines.savedFields.size());
    while (st.step()) {
        SavedLine line;
        line.reserve(columns);
        for (int i = 0; i < columns; ++i)
            line.append(st.column(i));
        saved.push_back(std::move(line));
    }
    return saved;
}

void restoreLines(store::Database &db, const LineTable &lines, qint64 key, const SavedLines &saved)
{
    store::Transaction tx(db);
    {
        store::Statement del = db.prepare(
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(lines.table, lines.keyField));
        del.bind(1, key);
        del.run();
    }
    const int seq = column(lines, lines.seqField);
    QStringList marks;
    for (qsizetype i = 0; i < lines.savedFields.size(); ++i)
        marks.append(QStringLiteral("?"));
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(lines.table, lines.savedFields.join(QStringLiteral(", ")),
                                   marks.join(QStringLiteral(", ")));
    for (const SavedLine &line : saved) {
        // A null Seq converts to 0 and is skipped as well. When Seq is not among the saved fields,
        // seq is -1 and no line is skipped.
        if (seq >= 0 && line.value(seq).toLongLong() == 0)
            continue;
        store::Statement ins = db.prepare(insert);
        ins.bindAll(line);
        ins.run();
    }
    tx.commit();
}

qint64 nextLineNumber(store::Database &db, const LineTable &lines, qint64 key)
{
    store::Statement st = db.prepare(QStringLiteral("SELECT max(%1) FROM %2 WHERE %3 = ?")
                                         .arg(lines.seqField, lines.table, lines.keyField));
    st.bind(1, key);
    st.step();
    return st.columnIsNull(0) ? 1 : st.columnInt64(0) + 1;
}

QVariant savedValue(const LineTable &lines, const SavedLine &line, const QString &field)
{
    const int at = column(lines, field);
    return at < 0 ? QVariant() : line.value(at);
}

} // namespace core
