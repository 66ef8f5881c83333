/*
 * Recovers table rows from an SQLite file by parsing its bytes. The constructor checks the file
 * header and sets the page geometry that the other methods rely on; until it succeeds, pageCount_
 * stays 0 and page() returns nothing. rows() walks the cells of a leaf, payload() joins a record
 * that spills onto overflow pages, and decodeRecord() turns it into values. rows() does not
 * consult freePages(), so a caller that wants to tell leftover rows from live ones has to compare
 * the two itself. All reads share one file position, which page() sets anew.
 */
#include "store/LeafPages.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace store {

namespace {

    constexpr int fileHeaderSize = 100;
    constexpr char tableLeaf = 0x0d;
    // The page holding the byte-range locks of the engine; never a data page.
    constexpr qint64 lockBytesOffset = 0x40000000;

    // Read through unsigned char: a plain char of 0x80 or more could be sign-extended and spoil
    // the higher bytes. The caller makes sure that four bytes are there.
    quint32 big32(const char *p)
    {
        const auto *u = reinterpret_cast<const unsigned char *>(p);
        return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3];
    }

    quint32 big16(const char *p)
    {
        const auto *u = reinterpret_cast<const unsigned char *>(p);
        return (quint32(u[0]) << 8) | u[1];
    }

    // A variable-length integer at `at` of `bytes`; advances `at`, false when
    // it runs past `end`.
    bool varint(const QByteArray &bytes, int &at, int end, quint64 &value)
    {
        value = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= end)
                return false;
            const auto b = quint8(bytes[at++]);
            // The ninth byte gives all its 8 bits, so 8 * 7 + 8 makes 64. Earlier bytes give 7 and
            // use the top bit for "more follows": 0x81 0x00 reads as 128.
            if (i == 8) {
                value = (value << 8) | b;
                return true;
            }
            value = (value << 7) | (b & 0x7f);
            if (!(b & 0x80))
                return true;
        }
        return true;
    }

    // Bytes a column of serial type `type` takes in the record body; -1 for a
    // type no record holds.
    qint64 columnSize(quint64 type)
    {
        static constexpr int fixed[] = { 0, 1, 2, 3, 4, 6, 8, 8, 0, 0 };
        if (type < 10)
            return fixed[type];
        if (type < 12)
            return -1;
        // From 12 on, even types are blobs and odd ones text, with the length in the type: 19 is a
        // text of (19 - 12) / 2 = 3 bytes.
        return qint64((type - 12) / 2);
    }

    // Expects `size` bytes at `p`, which decodeRecord() has checked. Types 8 and 9 are the
    // integers 0 and 1 themselves and read nothing from the body.
    QVariant column(quint64 type, const char *p, qint64 size)
    {
        switch (type) {
        case 0:
            return {};
        case 8:
            return QVariant(qint64(0));
        case 9:
            return QVariant(qint64(1));
        case 7: {
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | quint8(p[i]);
            double d;
            static_assert(sizeof d == sizeof bits);
            std::memcpy(&d, &bits, sizeof d);
            return QVariant(d);
        }
        default:
            break;
        }
        if (type <= 6) {
            // Big-endian two's complement of 1 to 8 bytes.
            qint64 n = qint8(p[0]);
            // The first byte carries the sign and the rest are shifted in: FF FE starts as -1 and
            // becomes -2. The shift is done unsigned because shifting a negative number left is
            // not defined in older C++.
            for (qint64 i = 1; i < size; ++i)
                n = qint64(quint64(n) << 8) | quint8(p[i]);
            return QVariant(n);
        }
        if (type % 2 == 0)
            return QVariant(QByteArray(p, int(size)));
        return QVariant(QString::fromUtf8(p, int(size)));
    }

} // namespace

// Checks the whole header before it reads a value, so `values` is empty on failure. Example: 03 01
// 13 05 61 62 63 has a 3-byte header with types 1 and 19, which ask for 1 + 3 body bytes; 7 - 3 =
// 4 agrees, giving 5 and "abc".
bool decodeRecord(const QByteArray &record, QVariantList &values)
{
    values.clear();
    const int end = int(record.size());
    int at = 0;
    quint64 headerSize = 0;
    // The header size counts its own varint, so it can't be less than the bytes already read.
    if (!varint(record, at, end, headerSize) || headerSize < quint64(at)
        || headerSize > quint64(end))
        return false;
    QList<quint64> types;
    qint64 bodySize = 0;
    while (at < int(headerSize)) {
        quint64 type = 0;
        if (!varint(record, at, int(headerSize), type))
            return false;
        const qint64 size = columnSize(type);
        // Bounding a column by the record length also keeps the sum in bodySize from overflowing
        // and lets column() narrow the size to int.
        if (size < 0 || size > end)
            return false;
        bodySize += size;
        types.append(type);
    }
    // A whole record has exactly the body its header announces.
    if (at != int(headerSize) || bodySize != end - qint64(headerSize))
        return false;
    qint64 body = qint64(headerSize);
    for (const quint64 type : std::as_const(types)) {
        const qint64 size = columnSize(type);
        values.append(column(type, record.constData() + body, size));
        body += size;
    }
    return true;
}

LeafPages::LeafPages(const QString &path)
    : file_(path)
{
    if (!file_.open(QIODevice::ReadOnly))
        return;
    const QByteArray header = file_.read(fileHeaderSize);
    if (header.size() < fileHeaderSize || !header.startsWith("SQLite format 3"))
        return;
    const quint32 size = big16(header.constData() + 16);
    // 65536 does not fit in the two bytes of the header, so the format writes it as 1.
    pageSize_ = size == 1 ? 65536 : int(size);
    if (pageSize_ < 512 || pageSize_ > 65536 || (pageSize_ & (pageSize_ - 1)))
        return;
    // Byte 20 is the space reserved at the end of each page; cells and overflow data stop before
    // it.
    usable_ = pageSize_ - quint8(header[20]);
    if (usable_ < 480)
        return;
    // Text encoding 1 is UTF-8, the only one a company file has.
    if (big32(header.constData() + 56) != 1)
        return;
    // Counted from the file's length, not from the header; an incomplete page at the end is left
    // out.
    pageCount_ = quint32(file_.size() / pageSize_);
    firstTrunk_ = big32(header.constData() + 32);
    autoVacuum_ = big32(header.constData() + 52) != 0;
    valid_ = true;
}

QByteArray LeafPages::page(quint32 number)
{
    if (number < 1 || number > pageCount_ || !file_.seek(qint64(number - 1) * pageSize_))
        return {};
    QByteArray bytes = file_.read(pageSize_);
    return bytes.size() == pageSize_ ? bytes : QByteArray();
}

QSet<quint32> LeafPages::freePages()
{
    QSet<quint32> free;
    if (!valid_)
        return free;
    // A trunk holds the number of the next trunk, a count and that many leaves;
    // a list that loops or points outside the file is followed no further.
    for (quint32 trunk = firstTrunk_; trunk != 0 && !free.contains(trunk);) {
        const QByteArray bytes = page(trunk);
        if (bytes.isEmpty())
            break;
        free.insert(trunk);
        const quint32 leaves = big32(bytes.constData() + 4);
        // Two numbers of 4 bytes come before the leaf list, so 4096 usable bytes have room for
        // 1022 leaves. A larger count ends the walk, with the pages found so far kept.
        if (leaves > quint32(usable_ / 4 - 2))
            break;
        for (quint32 i = 0; i < leaves; ++i) {
            const quint32 leaf = big32(bytes.constData() + 8 + 4 * i);
            if (leaf >= 1 && leaf <= pageCount_)
                free.insert(leaf);
        }
        trunk = big32(bytes.constData());
    }
    if (autoVacuum_) {
        // A pointer-map entry takes 5 bytes, and a map page comes before the pages it describes:
        // with 4096 usable bytes it has 819 entries, so the maps are pages 2, 822, 1642 and so on.
        const quint32 entries = quint32(usable_ / 5);
        for (quint32 map = 2; map <= pageCount_; map += entries + 1)
            free.insert(map);
    }
    return free;
}

bool LeafPages::payload(const QByteArray &leaf, int at, qint64 size, QByteArray &out)
{
    // What a cell keeps on its own page; the rest is on a chain of overflow
    // pages, each starting with the number of the next.
    const qint64 most = usable_ - 35;
    qint64 local = size;
    if (size > most) {
        const qint64 least = qint64(usable_ - 12) * 32 / 255 - 23;
        // k leaves a remainder that fills whole overflow pages. With 4096 usable bytes, most is
        // 4061 and least 489: a size of 5000 keeps 489 + 4511 % 4092 = 908 here and 4092 on one
        // overflow page. For 4100, k is 4100, more than most, so 489 stay.
        const qint64 k = least + (size - least) % (usable_ - 4);
        local = k <= most ? k : least;
    }
    // A size beyond what the file could hold is refused before any data is gathered. A spilled
    // cell needs 4 more bytes for its first overflow page number.
    if (size > qint64(pageCount_) * usable_ || at + local + (local < size ? 4 : 0) > usable_)
        return false;
    out = leaf.mid(at, int(local));
    if (local == size)
        return true;
    quint32 next = big32(leaf.constData() + at + local);
    QSet<quint32> seen;
    while (out.size() < size) {
        if (next == 0 || seen.contains(next))
            return false;
        seen.insert(next);
        const QByteArray overflow = page(next);
        if (overflow.isEmpty())
            return false;
        const qint64 take = std::min<qint64>(size - out.size(), usable_ - 4);
        out.append(overflow.constData() + 4, int(take));
        next = big32(overflow.constData());
    }
    return true;
}

QList<LeafRow> LeafPages::rows(quint32 number)
{
    QList<LeafRow> found;
    if (!valid_ || (qint64(number - 1) * pageSize_ == lockBytesOffset))
        return found;
    const QByteArray leaf = page(number);
    // On page 1 the b-tree header follows the file header, yet cell offsets still count from the
    // start of the page.
    const int start = number == 1 ? fileHeaderSize : 0;
    if (leaf.isEmpty() || leaf[start] != tableLeaf)
        return found;
    const quint32 cells = big16(leaf.constData() + start + 3);
    const int pointers = start + 8;
    if (pointers + 2 * qint64(cells) > usable_)
        return found;
    for (quint32 i = 0; i < cells; ++i) {
        int at = int(big16(leaf.constData() + pointers + 2 * i));
        // A cell can't begin inside the page header or the pointer array.
        if (at < pointers + 2 * int(cells) || at >= usable_)
            continue;
        quint64 size = 0;
        quint64 rowid = 0;
        // A cell is payload size, rowid, then record; both reads move `at` on, so their order
        // matters. An INTEGER PRIMARY KEY column is stored as null in the record, its number being
        // the rowid.
        if (!varint(leaf, at, usable_, size) || !varint(leaf, at, usable_, rowid))
            continue;
        QByteArray record;
        LeafRow row;
        row.rowid = qint64(rowid);
        if (size > quint64(std::numeric_limits<int>::max())
            || !payload(leaf, at, qint64(size), record) || !decodeRecord(record, row.values))
            continue;
        found.append(std::move(row));
    }
    return found;
}

} // namespace store
