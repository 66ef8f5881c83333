#include "ledger/BankBook.h"

#include "base/NumberFormat.h"
#include "store/Database.h"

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
    // Amounts are whole ten-thousandths, so the database's sum is exact.
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT h.TransDate, h.Source, h.Amount, h.TransDescription, h.Balance,"
        " v.VendorName, v.VendorNo, c.CustomerName, c.CustomerNo FROM ("
        "SELECT GLHistID, TransDate, Source, Amount, TransDescription, VendorID, CustomerID,"
        " SUM(Amount) OVER (ORDER BY TransDate, GLHistID ROWS UNBOUNDED PRECEDING) AS Balance,"
        " ROW_NUMBER() OVER (ORDER BY TransDate DESC, GLHistID DESC) AS FromEnd"
        " FROM GLHist WHERE GLAccountID = ?) h"
        " LEFT JOIN Vendor v ON v.VendorID = h.VendorID"
        " LEFT JOIN Customer c ON c.CustomerID = h.CustomerID"
        " WHERE h.FromEnd <= ? ORDER BY h.TransDate, h.GLHistID"));
    st.bind(1, accountId);
    st.bind(2, limit);
    QVector<BankBookRow> rows;
    while (st.step()) {
        BankBookRow row;
        row.date = QDate::fromString(st.column(0).toString(), Qt::ISODate);
        const QString source = st.column(1).toString();
        row.amount = Money::fromRaw(st.columnInt64(2));
        row.balance = Money::fromRaw(st.columnInt64(4));
        if (source == QStringLiteral("应付")) {
            row.number = chequeNumber(st.column(3).toString());
            row.text = party(st.column(5), st.column(6));
        } else if (source == QStringLiteral("销售")) {
            row.number = QStringLiteral("存款");
            row.text = party(st.column(7), st.column(8));
        } else {
            row.text = st.column(3).toString();
        }
        rows.append(row);
    }
    return rows;
}

qint64 bankAccountOf(store::Database &db, qint64 bankId)
{
    store::Statement st
        = db.prepare(QStringLiteral("SELECT BankGLAccountID FROM Bank WHERE BankID = ?"));
    st.bind(1, bankId);
    return st.step() ? st.columnInt64(0) : 0;
}

qint64 defaultBankId(store::Database &db)
{
    store::Statement home = db.prepare(QStringLiteral("SELECT DefaultCurrencyID FROM Company"));
    if (!home.step() || home.columnInt64(0) < 1)
        return 0;
    store::Statement st = db.prepare(
        QStringLiteral("SELECT BankID FROM Bank WHERE CurrencyID = ? ORDER BY BankID LIMIT 1"));
    st.bind(1, home.columnInt64(0));
    return st.step() ? st.columnInt64(0) : 0;
}

QString bankBookAmount(Money amount)
{
    return base::formatNumber(QStringLiteral("#,###,##0.00#;(#,###,##0.00#)"), amount);
}

} // namespace ledger
