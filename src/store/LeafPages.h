#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

// Reads an SQLite company file page by page, without the engine: for rows
// whose table can no longer be walked from its root (a destroyed interior
// page hides every leaf below it, though the leaves are whole). Only the file
// itself is read: the caller checkpoints the write-ahead log first.
namespace store {

// One row as a table leaf page holds it.
struct LeafRow
{
    qint64 rowid = 0;
    // Each column as stored: null, qint64, double, QString (UTF-8 text) or
    // QByteArray (blob).
    QVariantList values;
};

class LeafPages
{
public:
    explicit LeafPages(const QString &path);

    // False when the file could not be read or its header is not that of a
    // UTF-8 database with a page size the engine allows.
    bool isValid() const { return valid_; }
    quint32 pageCount() const { return pageCount_; }

    // Pages on the file's free list (trunks and leaves), as far as the list
    // can be followed; with the pointer-map pages of an auto-vacuum file.
    QSet<quint32> freePages();

    // The rows of page `page` when it is a table leaf page; empty for any
    // other page. A cell that does not decode whole (out of the page, a broken
    // overflow chain, a bad record header) is left out; the others are kept.
    QList<LeafRow> rows(quint32 page);

private:
    QByteArray page(quint32 number);
    bool payload(const QByteArray &leaf, int at, qint64 size, QByteArray &out);

    QFile file_;
    bool valid_ = false;
    int pageSize_ = 0;
    int usable_ = 0;
    quint32 pageCount_ = 0;
    quint32 firstTrunk_ = 0;
    bool autoVacuum_ = false;
};

// Decodes a record (header of serial types, then the values) into its
// columns; false when it is not a well-formed record.
bool decodeRecord(const QByteArray &record, QVariantList &values);

} // namespace store
