#pragma once
#include "store/Counter.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace core {
struct PartyFamily;
struct PartyNo;
struct InvoiceKey;
} // namespace core

namespace inventory {
struct ItemKey;
struct ReceiptKey;
} // namespace inventory

// Numbers for a generator's run of documents, taken in blocks. The editors take a document's
// key and number one document at a time, each take a transaction (a savepoint in the
// generator's) that reads and writes the counter row. A generator taking thousands inside its
// own transaction reads the row once, hands the values out in memory and writes the row back
// once before it commits: the values handed out and the row left behind are the same.
namespace generate {

// The fields of one counter row (*Ctl), read at the first take and written back by write().
// take() gives what store::takeCounter gives field by field (null reads as 0; an empty table
// gets its row, every other field null), take(field, rule) what store::takeNumber gives. Nothing
// else may write the row between the first take and write().
class CounterRow
{
public:
    CounterRow(store::Database &db, const QString &table, const QStringList &fields);
    // Field `field` (its place in `fields`): the value it holds; it then holds one more.
    qint64 take(int field);
    // As take(), with the value replaced by rule.restart first when it lies outside the rule.
    qint64 take(int field, const store::NumberRule &rule);
    // Leaves `next` in the field, as an UPDATE of it does.
    void set(int field, qint64 next);
    // Writes the fields taken or set back to the row.
    void write();

private:
    void read();

    store::Database &db_;
    QString table_;
    QStringList fields_;
    std::vector<qint64> next_;
    std::vector<bool> changed_;
    qint64 rowid_ = 0;
    bool read_ = false;
};

// Parties of one family numbered as core::AllocatePartyNo numbers them.
class PartyNumbers
{
public:
    PartyNumbers(store::Database &db, const core::PartyFamily &family);
    core::PartyNo next();
    void write() { row_.write(); }

private:
    store::Database &db_;
    QString inUse_;
    CounterRow row_;
};

// Items numbered as inventory::takeItemNumbers numbers them.
class ItemNumbers
{
public:
    explicit ItemNumbers(store::Database &db);
    inventory::ItemKey next();
    void write() { row_.write(); }

private:
    store::Database &db_;
    CounterRow row_;
};

// Purchase receipts and returns numbered as inventory::AllocateReceiptNo numbers them.
class ReceiptNumbers
{
public:
    explicit ReceiptNumbers(store::Database &db);
    inventory::ReceiptKey next();
    void write() { row_.write(); }

private:
    store::Database &db_;
    CounterRow row_;
};

// Invoice-like documents of one counter table numbered as core::AllocateInvoiceNo numbers them.
class InvoiceNumbers
{
public:
    InvoiceNumbers(store::Database &db, const QString &counterTable);
    core::InvoiceKey next();
    void write() { row_.write(); }

private:
    CounterRow row_;
};

} // namespace generate
