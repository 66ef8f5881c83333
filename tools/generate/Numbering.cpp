/*
 * Hands out numbers and keys for generated documents from a counter row that is read once,
 * advanced in memory and written back once. CounterRow does the reading, counting and writing; the
 * party, item, receipt and invoice classes name its table and fields and decide which values to
 * pass over. After the calls of next(), write() has to follow inside the same transaction, or the
 * stored counter stays behind the rows made.
 */
#include "generate/Numbering.h"

#include "core/AllocateInvoiceNo.h"
#include "core/PartyNumbers.h"
#include "inventory/ItemNumbering.h"
#include "inventory/ReceiptNumbering.h"
#include "store/Error.h"
#include "store/Schema.h"

#include <stdexcept>

namespace generate {

namespace {

    // The key an empty item counter starts from, as takeItemNumbers has it.
    constexpr qint64 firstItemId = 10000;

    bool found(store::Database &db, const QString &sql, qint64 id)
    {
        store::Statement st = db.prepare(sql);
        st.bind(1, id);
        return st.step();
    }

} // namespace

CounterRow::CounterRow(store::Database &db, const QString &table, const QStringList &fields)
    : db_(db)
    , next_(size_t(fields.size()), 0)
    , changed_(size_t(fields.size()), false)
{
    // The names end up inside SQL text, where they cannot be bound, so they are looked up in the
    // schema first and kept as the schema spells them. An unknown field throws here, before the
    // counter row is touched.
    const store::TableDef &t = store::Schema::company().tableOrThrow(table);
    table_ = t.name;
    for (const QString &name : fields) {
        const store::FieldDef *f = t.field(name);
        if (!f)
            throw store::Error(store::code::unknownName,
                QStringLiteral("表 '%1' 没有字段 '%2'").arg(t.name, name));
        fields_.append(f->name);
    }
}

void CounterRow::read()
{
    // A posting run of another copy that holds the counter keeps the take waiting, as
    // store::takeCounter does.
    db_.checkWritable(table_);
    {
        store::Statement st = db_.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 LIMIT 1")
                                              .arg(fields_.join(QStringLiteral(", ")), table_));
        if (st.step()) {
            rowid_ = st.columnInt64(0);
            for (size_t i = 0; i < next_.size(); ++i)
                next_[i] = st.columnInt64(int(i) + 1); // null reads as 0
        }
    }
    if (rowid_ == 0) {
        db_.prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_)).run();
        rowid_ = db_.lastInsertRowid();
    }
    read_ = true;
}

qint64 CounterRow::take(int field)
{
    if (!read_)
        read();
    changed_[size_t(field)] = true;
    return next_[size_t(field)]++;
}

qint64 CounterRow::take(int field, const store::NumberRule &rule)
{
    if (!read_)
        read();
    qint64 &next = next_[size_t(field)];
    // The range is tested before a value is handed out, not after: taking the ceiling leaves
    // ceiling + 1 in the field, and the next take replaces that with rule.restart. An empty
    // counter, read as 0, restarts the same way when the floor is above 0.
    if (next < rule.floor || next > rule.ceiling)
        next = rule.restart;
    changed_[size_t(field)] = true;
    return next++;
}

void CounterRow::set(int field, qint64 next)
{
    // Read first even though the value is replaced: a later first read would overwrite what was
    // set here.
    if (!read_)
        read();
    changed_[size_t(field)] = true;
    next_[size_t(field)] = next;
}

void CounterRow::write()
{
    if (!read_)
        return;
    QStringList sets;
    QVariantList values;
    for (size_t i = 0; i < next_.size(); ++i) {
        // Untouched fields stay out of the UPDATE, so item and receipt numbering, which share the
        // ItemCtl row, do not put back each other's fields.
        if (!changed_[i])
            continue;
        sets.append(fields_[qsizetype(i)] + QStringLiteral(" = ?"));
        values.append(next_[i]);
    }
    if (sets.isEmpty())
        return;
    values.append(rowid_);
    store::Statement up = db_.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                          .arg(table_, sets.join(QStringLiteral(", "))));
    up.bindAll(values);
    up.run();
}

PartyNumbers::PartyNumbers(store::Database &db, const core::PartyFamily &family)
    : db_(db)
    , inUse_(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                 .arg(family.partyTable, family.idField))
    , row_(db, family.counterTable, { family.nextNoField, family.nextIdField })
{ }

core::PartyNo PartyNumbers::next()
{
    core::PartyNo taken;
    taken.number = QString::number(row_.take(0, store::documentNumbers));
    for (;;) {
        taken.id = row_.take(1);
        // An id of 0 is not handed out: the ids start at firstPartyId, and the counter is moved
        // past it before the check below.
        if (taken.id == 0) {
            taken.id = core::firstPartyId;
            row_.set(1, core::firstPartyId + 1);
        }
        if (!found(db_, inUse_, taken.id))
            return taken;
    }
}

ItemNumbers::ItemNumbers(store::Database &db)
    : db_(db)
    , row_(db, QStringLiteral("ItemCtl"), { "NextItemNo", "NextItemID" })
{ }

inventory::ItemKey ItemNumbers::next()
{
    static const QString inUse = QStringLiteral("SELECT 1 FROM Item WHERE ItemID = ? LIMIT 1");
    inventory::ItemKey key;
    key.itemNo = QString::number(row_.take(0, store::documentNumbers));
    for (;;) {
        key.itemId = row_.take(1);
        // From a counter at 0 with item 10000 already present: 10000 is tried, the field is set to
        // 10001, the check finds the item, and the next pass returns 10001 and leaves 10002.
        if (key.itemId == 0) {
            key.itemId = firstItemId;
            row_.set(1, firstItemId + 1);
        }
        if (!found(db_, inUse, key.itemId))
            return key;
    }
}

ReceiptNumbers::ReceiptNumbers(store::Database &db)
    : db_(db)
    , row_(db, QStringLiteral("ItemCtl"), { "NextInvReceiptID", "NextInvReceiptNo" })
{ }

inventory::ReceiptKey ReceiptNumbers::next()
{
    // A receipt's key is not to be that of any receipt or return.
    static const QString inUse = QStringLiteral(
        "SELECT 1 FROM IReceipt WHERE ReceiptID = ?1 UNION ALL SELECT 1 FROM UnIReceipt"
        " WHERE UnReceiptID = ?1 UNION ALL SELECT 1 FROM CIReceipt WHERE ReceiptID = ?1");
    inventory::ReceiptKey key;
    // Ids in use are skipped, with no restart at 0 as for parties and items. The number is taken
    // after the loop, so skipped ids use up no numbers.
    do {
        key.receiptId = row_.take(0);
    } while (found(db_, inUse, key.receiptId));
    key.receiptNo = QString::number(row_.take(1, store::documentNumbers));
    return key;
}

InvoiceNumbers::InvoiceNumbers(store::Database &db, const QString &counterTable)
    : row_(db, counterTable, { "NextInvoiceID", "NextInvoiceNo" })
{
    if (!core::invoiceCounterTables().contains(counterTable))
        throw std::invalid_argument(
            "InvoiceNumbers: not an invoice counter: " + counterTable.toStdString());
}

core::InvoiceKey InvoiceNumbers::next()
{
    core::InvoiceKey key;
    key.id = row_.take(0);
    key.number = QString::number(row_.take(1, store::invoiceNumbers));
    return key;
}

} // namespace generate
