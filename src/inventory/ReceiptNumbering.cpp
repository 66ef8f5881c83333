/*
 * Hands out document keys and numbers by advancing the counters in ItemCtl, and probes the stored
 * documents so that a key already in use is skipped.
 */
#include "inventory/ReceiptNumbering.h"

#include "store/Counter.h"
#include "store/Database.h"
#include "store/Transaction.h"

namespace inventory {

namespace {

    bool receiptIdInUse(store::Database &db, qint64 id)
    {
        store::Statement st
            = db.prepare(QStringLiteral("SELECT 1 FROM IReceipt WHERE ReceiptID = ?1"
                                        " UNION ALL SELECT 1 FROM UnIReceipt WHERE UnReceiptID = ?1"
                                        " UNION ALL SELECT 1 FROM CIReceipt WHERE ReceiptID = ?1"));
        st.bind(1, id);
        return st.step();
    }

} // namespace

ReceiptKey AllocateReceiptNo(store::Database &db)
{
    store::Transaction tx(db);
    ReceiptKey key;
    // With the counter at 7 and documents 7 and 8 stored, the loop draws 7, 8 and 9 and keeps 9.
    // The number is drawn after the loop, so skipped keys use up no numbers.
    do {
        key.receiptId
            = store::takeCounter(db, QStringLiteral("ItemCtl"), QStringLiteral("NextInvReceiptID"));
    } while (receiptIdInUse(db, key.receiptId));
    key.receiptNo = QString::number(store::takeNumber(
        db, QStringLiteral("ItemCtl"), QStringLiteral("NextInvReceiptNo"), store::documentNumbers));
    tx.commit();
    return key;
}

} // namespace inventory
