#include "ledger/BankBook.h"

#include "base/NumberFormat.h"
#include "store/Database.h"

#include <algorithm>

namespace ledger {

namespace {

    // The cheque postings describe their bank line as "付款单 " and the cheque number; the number
    // is whatever follows the prefix, whatever its width in bytes.
    QString chequeNumber(const QString &description)
    {
        const int blank = description.indexOf(QLatin1Char(' '));
        return blank < 0 ? QString() : description.mid(blank + 1).trimmed();
    }

    QString party(const QVariant &name, const QVariant &number)
    {
        if (name.isNull() && number.isNull())
            return {};
        return name.toString() + QStringLiteral(" (") + number.toString() + QLatin1Char(')');
    }

} // namespace

QVector<BankBookRow> readBankBook(store::Database &db, qint64 accountId, int limit)
{
    // The balance after a shown row is the account's total less the shown rows after it: the
    // database sums the whole history in one pass and sorts only for the last rows, and the
    // amounts are whole ten-thousandths, so the sums are exact.
    store::Statement total
        = db.prepare(QStringLiteral("SELECT SUM(Amount) FROM GLHist WHERE GLAccountID = ?"));
    total.bind(1, accountId);
    const Money sum = total.step() ? Money::fromRaw(total.columnInt64(0)) : Money();

    store::Statement st = db.prepare(QStringLiteral(
        "SELECT h.TransDate, h.Source, h.Amount, h.TransDescription,"
        " v.VendorName, v.VendorNo, c.CustomerName, c.CustomerNo FROM ("
        "SELECT GLHistID, TransDate, Source, Amount, TransDescription, VendorID, CustomerID"
        " FROM GLHist WHERE GLAccountID = ? ORDER BY TransDate DESC, GLHistID DESC LIMIT ?) h"
        " LEFT JOIN Vendor v ON v.VendorID = h.VendorID"
        " LEFT JOIN Customer c ON c.CustomerID = h.CustomerID"
        " ORDER BY h.TransDate DESC, h.GLHistID DESC"));
    st.bind(1, accountId);
    st.bind(2, limit);
    QVector<BankBookRow> rows;
    Money balance = sum;
    while (st.step()) {
        BankBookRow row;
        row.date = QDate::fromString(st.column(0).toString(), Qt::ISODate);
        const QString source = st.column(1).toString();
        row.amount = Money::fromRaw(st.columnInt64(2));
        row.balance = balance;
        balance = balance - row.amount;
        if (source == QStringLiteral("应付")) {
            row.number = chequeNumber(st.column(3).toString());
            row.text = party(st.column(4), st.column(5));
        } else if (source == QStringLiteral("销售")) {
            row.number = QStringLiteral("存款");
            row.text = party(st.column(6), st.column(7));
        } else {
            row.text = st.column(3).toString();
        }
        rows.append(row);
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::optional<qint64> bankAccountOf(store::Database &db, qint64 bankId)
{
    store::Statement st
        = db.prepare(QStringLiteral("SELECT BankGLAccountID FROM Bank WHERE BankID = ?"));
    st.bind(1, bankId);
    if (!st.step() || st.columnIsNull(0))
        return std::nullopt;
    return st.columnInt64(0);
}

std::optional<qint64> defaultBankId(store::Database &db)
{
    store::Statement home = db.prepare(QStringLiteral("SELECT DefaultCurrencyID FROM Company"));
    if (!home.step() || home.columnIsNull(0))
        return std::nullopt;
    store::Statement st = db.prepare(
        QStringLiteral("SELECT BankID FROM Bank WHERE CurrencyID = ? ORDER BY BankID LIMIT 1"));
    st.bind(1, home.columnInt64(0));
    if (!st.step())
        return std::nullopt;
    return st.columnInt64(0);
}

QString bankBookAmount(Money amount)
{
    return base::formatNumber(QStringLiteral("#,###,##0.00#;(#,###,##0.00#)"), amount);
}

} // namespace ledger
