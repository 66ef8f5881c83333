/*
 * Draws a new item's number and key from the counter row in ItemCtl and commits both in one
 * transaction. takeItemNumbers draws the number once, then keys until the Item table holds none
 * like it. tryTakeItemNumbers repeats that call, turning store::Error into another try or an empty
 * result.
 */
#include "inventory/ItemNumbering.h"

#include "store/Counter.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/Transaction.h"

#include <QThread>

namespace inventory {

namespace {

    constexpr qint64 firstItemId = 10000;

    bool itemIdInUse(store::Database &db, qint64 id)
    {
        store::Statement st
            = db.prepare(QStringLiteral("SELECT 1 FROM Item WHERE ItemID = ? LIMIT 1"));
        st.bind(1, id);
        return st.step();
    }

} // namespace

ItemKey takeItemNumbers(store::Database &db)
{
    store::Transaction tx(db);
    ItemKey key;
    key.itemNo = QString::number(store::takeNumber(
        db, QStringLiteral("ItemCtl"), QStringLiteral("NextItemNo"), store::documentNumbers));
    for (;;) {
        key.itemId
            = store::takeCounter(db, QStringLiteral("ItemCtl"), QStringLiteral("NextItemID"));
        // A counter reading 0 gives key 10000 and is left at 10001, from which the next draw
        // continues.
        if (key.itemId == 0) {
            key.itemId = firstItemId;
            db.exec(QStringLiteral("UPDATE ItemCtl SET NextItemID = ?"), { firstItemId + 1 });
        }
        if (!itemIdInUse(db, key.itemId))
            break;
    }
    tx.commit();
    return key;
}

std::optional<ItemKey> tryTakeItemNumbers(store::Database &db, int attempts, int pauseMs)
{
    for (int i = 0; i < attempts; ++i) {
        // Two attempts at 50 ms wait 50 ms in all.
        if (i > 0 && pauseMs > 0)
            QThread::msleep(pauseMs);
        try {
            return takeItemNumbers(db);
        } catch (const store::Error &) {
            // Another copy holds the counter: try again after the pause.
        }
    }
    return std::nullopt;
}

} // namespace inventory
