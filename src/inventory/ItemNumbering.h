#pragma once

#include <QString>

#include <optional>

namespace store {
class Database;
}

namespace inventory {

struct ItemKey
{
    qint64 itemId = 0;
    QString itemNo;
    friend bool operator==(const ItemKey &, const ItemKey &) = default;
};

// The number and internal key of a new item, taken from the one row of ItemCtl in one write
// transaction (a savepoint inside an open one). The number comes from NextItemNo, restarting at
// 1001 when it is below 1001 or above 10000000; the key from NextItemID, which starts at 10000
// when it reads 0 (a negative value is used as it stands). A key the Item table already holds
// is passed over, so a counter that lags behind rows brought in from elsewhere never hands out a
// key that can only fail on save. An empty ItemCtl gets its row. Throws store::Error
// (code::lockFailed while another copy keeps the company's write lock).
ItemKey takeItemNumbers(store::Database &db);

// takeItemNumbers tried `attempts` times with `pauseMs` between the tries: nothing when every
// try failed (the editor then leaves the number empty and asks for one on save).
std::optional<ItemKey> tryTakeItemNumbers(store::Database &db, int attempts, int pauseMs);

} // namespace inventory
