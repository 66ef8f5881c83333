#pragma once
#include <QString>

namespace store {
class Database;
}

namespace inventory {

struct ReceiptKey
{
    qint64 receiptId = 0;
    QString receiptNo;
    friend bool operator==(const ReceiptKey &, const ReceiptKey &) = default;
};

// The key and number of a new purchase receipt, purchase return or distributor purchase record:
// the three families share one series of each in the one row of ItemCtl, so their keys never
// repeat across the three tables and their numbers run on from one another. Taken in one write
// transaction (a savepoint inside an open one); an empty ItemCtl gets its row.
//
// The key is NextInvReceiptID as it stands (the first of a new company is 0); a key one of the
// three tables already holds is passed over, so a counter that lags behind rows brought in from
// elsewhere never hands out a key that can only fail on save. The number is NextInvReceiptNo,
// restarting at 1001 when it is 1000 or below or above 10000000. A key or number taken stays
// used, whatever becomes of the document. Throws store::Error (code::lockFailed while another
// copy keeps the company's write lock).
ReceiptKey AllocateReceiptNo(store::Database &db);

} // namespace inventory
