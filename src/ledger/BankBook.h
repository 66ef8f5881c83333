#pragma once
#include "base/Money.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace store {
class Database;
}

// The movements of a bank's ledger account with their running balance, as the bank book shows
// them: the database sums the balance over every history row of the account in one pass (by date,
// then history id), and only the last rows come back.
namespace ledger {

struct BankBookRow
{
    QDate date;
    QString number; // a cheque's number, "存款" for receipts, else empty
    QString text; // the party "Name (No)" for cheques and receipts, else the description
    Money amount;
    Money balance; // after this row, every older movement of the account included
};

constexpr int bankBookRows = 300;

// The last `limit` movements of account `accountId`. Throws store::Error.
QVector<BankBookRow> readBankBook(store::Database &db, qint64 accountId, int limit = bankBookRows);
// The ledger account of bank `bankId`; nothing when it has none or there is no such bank.
std::optional<qint64> bankAccountOf(store::Database &db, qint64 bankId);
// A bank in the company's home currency; nothing when no home currency is set or no bank keeps
// it. Keys of 0 are keys like any other.
std::optional<qint64> defaultBankId(store::Database &db);
// "#,###,##0.00#;(#,###,##0.00#)": negative amounts in brackets.
QString bankBookAmount(Money amount);

} // namespace ledger
