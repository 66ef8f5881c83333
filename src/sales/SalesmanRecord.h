#pragma once
#include "store/Database.h"

#include <QString>

#include <optional>

namespace store {
class Dataset;
}

// The rules of a salesman record that every window over Salesman shares.
namespace sales {

// The English name, a blank and the name when both are given; otherwise whichever is given.
QString salesmanFullName(const QString &firstName, const QString &lastName);
// The same for the current row of a Salesman dataset.
QString salesmanFullName(const store::Dataset &salesman);

// The key a new salesman takes: the highest plus 1, 1 for an empty table. Read it inside the
// save's write transaction so that two copies never take the same one. Throws store::Error.
qint64 nextSalesmanId(store::Database &db);

// The table of the first customer or buyer naming salesman `key` ("Customer", "Buyer"); nothing
// when none does. Documents naming the salesman do not count: they keep their history.
// Throws store::Error.
std::optional<QString> findSalesmanUse(store::Database &db, qint64 key);

// "无法删除 '" name "'..." and, on a line of its own, "该销售员的客户已经存在".
QString salesmanRefusalText(const QString &fullName);

} // namespace sales
