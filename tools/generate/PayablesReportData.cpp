// A third currency whose rate was never entered (rate 0) and one vendor in it, so the open payables
// report of a generated company shows a vendor footer without a home-currency total beside those
// with one. Its accounts are those of the foreign currency.
#include "generate/Generator.h"

#include "core/PartyNumbers.h"
#include "payables/Vendor.h"
#include "store/Transaction.h"

namespace {

int generateUnratedCurrencyVendor(generate::Context &c)
{
    store::Database &db = *c.db;
    if (generate::firstValue(
            db, QStringLiteral("SELECT CurrencyID FROM Currency WHERE CurrencyID = 2"))
            .isNull()
        || !generate::firstValue(
            db, QStringLiteral("SELECT CurrencyID FROM Currency WHERE CurrencyID = 3"))
                .isNull())
        return 0;
    store::Transaction tx(c.db);
    db.exec(QStringLiteral(
        "INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, GainLossExchangeGLAccntID,"
        " APGLAccountID, APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID,"
        " DfltWriteOffGLAccountID) SELECT 3, '日元', 0, GainLossExchangeGLAccntID, APGLAccountID,"
        " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID, DfltWriteOffGLAccountID"
        " FROM Currency WHERE CurrencyID = 2"));
    const core::PartyNo taken = core::AllocatePartyNo(db, payables::vendorFamily());
    db.exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo, VendorName, City, CurrencyID,"
                           " NetDays, DefaultInvDescription, Suspended)"
                           " VALUES (?, ?, '日本精工株式会社', '大阪', 3, 30, '采购货款', 0)"),
        { taken.id, taken.number });
    tx.commit();
    return 2;
}

const generate::Registration unratedCurrency(
    QStringLiteral("unrated currency"), 33, &generateUnratedCurrencyVendor);

} // namespace
