/*
 * Hands out voucher IDs and numbers from the single JVCtl row. Each allocation opens or requires a
 * transaction, loads the row into a VoucherCounter, takes what it needs in memory and calls
 * write() once before the commit; without write() the same keys would be handed out again.
 * allocateVoucherNumbers takes a run of keys, while allocateJVNumberWithin also skips numbers
 * already used in the given year and period.
 */
#include "ledger/JVNumbering.h"

#include "store/Counter.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/Transaction.h"

#include <algorithm>

namespace ledger {

namespace {

    // The JVCtl row inside the caller's transaction: read once, handed out, and
    // written back once.
    class VoucherCounter
    {
    public:
        explicit VoucherCounter(store::Database &db)
            : db_(db)
        {
            {
                store::Statement st = db_.prepare(
                    QStringLiteral("SELECT rowid, NextJVID, NextJVNumber FROM JVCtl LIMIT 1"));
                if (st.step()) {
                    rowid_ = st.columnInt64(0);
                    nextId_ = st.columnInt64(1); // null reads as 0
                    nextNumber_ = st.columnInt64(2);
                }
            }
            // rowid_ is still 0 when the table had no row; one is created so that the UPDATE in
            // write() has a row to hit.
            if (rowid_ == 0) {
                db_.prepare(QStringLiteral("INSERT INTO JVCtl DEFAULT VALUES")).run();
                rowid_ = db_.lastInsertRowid();
            }
            // An empty table leaves the counter as it is (the first voucher of a
            // new company is JVID 0); otherwise never below what the table holds.
            store::Statement max = db_.prepare(QStringLiteral("SELECT max(JVID) FROM JV"));
            if (max.step() && !max.columnIsNull(0))
                nextId_ = std::max(nextId_, max.columnInt64(0) + 1);
        }

        qint64 takeId() { return nextId_++; }

        // The editor's rule; the caller may move on past numbers in use before
        // taking it.
        qint64 &number()
        {
            // A counter outside the rule's range is corrected in place, so the restart is also
            // what gets stored. With a floor of 1, a ceiling of 999 and a restart of 1, for
            // example, 1000 becomes 1.
            const store::NumberRule &rule = store::documentNumbers;
            if (nextNumber_ < rule.floor || nextNumber_ > rule.ceiling)
                nextNumber_ = rule.restart;
            return nextNumber_;
        }
        qint64 takeNumber()
        {
            const qint64 n = number();
            ++nextNumber_;
            return n;
        }

        void write()
        {
            store::Statement up = db_.prepare(
                QStringLiteral("UPDATE JVCtl SET NextJVID = ?, NextJVNumber = ? WHERE rowid = ?"));
            up.bind(1, nextId_);
            up.bind(2, nextNumber_);
            up.bind(3, rowid_);
            up.run();
        }

    private:
        store::Database &db_;
        qint64 rowid_ = 0;
        qint64 nextId_ = 0;
        qint64 nextNumber_ = 0;
    };

} // namespace

std::vector<VoucherKey> allocateVoucherNumbers(store::Database &db, int count)
{
    store::Transaction tx(db);
    VoucherCounter counter(db);
    std::vector<VoucherKey> keys;
    // A negative count would be converted to a huge size, so it is raised to 0; the loop then does
    // nothing and the result is empty.
    keys.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        const qint64 id = counter.takeId();
        keys.push_back({ id, counter.takeNumber() });
    }
    counter.write();
    tx.commit();
    return keys;
}

VoucherKey allocateVoucherNumber(store::Database &db)
{
    return allocateVoucherNumbers(db, 1).front();
}

VoucherKey AllocateJVNumber(store::Database &db, int year, int period)
{
    store::Transaction tx(db);
    const VoucherKey key = allocateJVNumberWithin(db, year, period);
    tx.commit();
    return key;
}

VoucherKey allocateJVNumberWithin(store::Database &db, int year, int period)
{
    if (db.transactionDepth() == 0)
        throw store::Error(store::code::invalidUse, QStringLiteral("凭证编号须在事务中分配"));
    VoucherCounter counter(db);
    VoucherKey key;
    key.jvId = counter.takeId();
    // A reference into the counter, so the loop moves the counter itself. Within the rule's range,
    // starting at 7 with 7 and 8 in use, it stops at 9; takeNumber returns 9 and write() stores
    // 10.
    qint64 &number = counter.number();
    for (;; ++number) {
        store::Statement used = db.prepare(QStringLiteral(
            "SELECT 1 FROM JV WHERE GLYear = ? AND GLPeriod = ? AND JVNumber = ? LIMIT 1"));
        used.bindAll({ year, period, number });
        if (!used.step())
            break;
    }
    key.jvNumber = counter.takeNumber();
    counter.write();
    return key;
}

QString jvNumberExistsText()
{
    return QStringLiteral("该月份记帐凭证编号已经存在");
}

} // namespace ledger
