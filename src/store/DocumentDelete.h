#pragma once
#include "store/Database.h"

#include <QString>
#include <QStringList>

namespace store {

// A document kept in a header table and line tables, all keyed by the same field.
struct DocumentTables
{
    QString header; // "IReceipt"
    QString keyField; // "ReceiptID"
    QStringList lineTables; // "IRecDet"
};

enum class DeleteOutcome {
    deleted,
    posted, // refused: the document is posted as stored now; nothing written
    missing, // no such document (another copy deleted it); nothing written
};

// Deletes the document `key` with every line of it in one transaction, unless it is posted as
// stored at the moment of the delete (another copy may have posted it since a list read it). The
// tables are checked writable before the transaction begins (waiting while another copy holds one
// locked), so the delete never keeps the company's write lock while it waits on a table lock: a
// posting run that holds its table locks and waits for the write lock would wait on it in turn.
// A caller that takes a posting family's table locks first (core::DocumentListWindow) keeps the
// postings' lock order. Throws store::Error (LockError when a table stays locked); nothing is
// written then.
DeleteOutcome deleteUnpostedDocument(Database &db, const DocumentTables &tables, qint64 key);

} // namespace store
