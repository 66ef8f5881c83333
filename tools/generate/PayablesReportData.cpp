// A third currency whose rate was never entered (rate 0), and the first vendor of the home
// currency moved into it before any invoice names it, so the open payables report of a generated
// company shows a vendor footer without a home-currency total beside those with one. The payable
// invoices are shared out over the vendors in key order, so the first one always has some. Its
// accounts are those of the foreign currency; it has no bank, so no cheque pays its invoices.
#include "generate/Generator.h"

#include "store/Transaction.h"

namespace {

int generateUnratedCurrency(generate::Context &c)
{
    store::Database &db = *c.db;
    const auto exists = [&db](const char *sql) {
        return !generate::firstValue(db, QString::fromLatin1(sql)).isNull();
    };
    if (!exists("SELECT CurrencyID FROM Currency WHERE CurrencyID = 2")
        || exists("SELECT CurrencyID FROM Currency WHERE CurrencyID = 3"))
        return 0;
    store::Transaction tx(c.db);
    db.exec(QStringLiteral(
        "INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, GainLossExchangeGLAccntID,"
        " APGLAccountID, APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID,"
        " DfltWriteOffGLAccountID) SELECT 3, '日元', 0, GainLossExchangeGLAccntID, APGLAccountID,"
        " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID, DfltWriteOffGLAccountID"
        " FROM Currency WHERE CurrencyID = 2"));
    const int moved = db.exec(QStringLiteral(
        "UPDATE Vendor SET CurrencyID = 3 WHERE VendorID = (SELECT min(VendorID) FROM Vendor"
        " WHERE CurrencyID = 1 AND (Suspended IS NULL OR Suspended = 0))"));
    tx.commit();
    return 1 + moved;
}

const generate::Registration unratedCurrency(
    QStringLiteral("unrated currency"), 33, &generateUnratedCurrency);

} // namespace
