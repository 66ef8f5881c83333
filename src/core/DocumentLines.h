#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace store {
class Database;
}

// The lines of one document in a line table keyed by (document key, Seq), as the document
// editors keep and put them back: a line is stored as the user leaves it, so the snapshot taken
// when editing begins is the only way back to the document as it was.
namespace core {

struct LineTable
{
    QString table; // "ARInvDet"
    QString keyField; // the document's key in the line table ("ARInvoiceID")
    QString seqField = QStringLiteral("Seq");
    // The line fields a snapshot keeps, in the order a restore writes them; they include the key
    // and Seq. Fields not named here come back empty after a restore.
    QStringList savedFields;
};

// One saved line: the values of LineTable::savedFields in stored form, in that order.
using SavedLine = QVariantList;
using SavedLines = std::vector<SavedLine>;

// Every stored line of the document `key`, in Seq order. Throws store::Error.
SavedLines saveLines(store::Database &db, const LineTable &lines, qint64 key);

// Puts the lines of `key` back as `saved` holds them, in one transaction (a savepoint inside the
// caller's): every line now stored is deleted and every saved line whose Seq is not 0 is
// written again. Throws store::Error with the lines left as they were.
void restoreLines(store::Database &db, const LineTable &lines, qint64 key, const SavedLines &saved);

// The Seq the next new line of `key` takes: one above the highest stored, 1 for a document
// without lines. A deleted line leaves its number unused.
qint64 nextLineNumber(store::Database &db, const LineTable &lines, qint64 key);

// The value of `field` in `line`; null when the snapshot does not keep that field.
QVariant savedValue(const LineTable &lines, const SavedLine &line, const QString &field);

} // namespace core
