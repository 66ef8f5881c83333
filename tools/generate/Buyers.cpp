// Buyer types and buyers of the retail side, numbered through BuyerCtl as the buyer editor
// numbers them.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "core/PartyNumbers.h"
#include "retail/Buyer.h"
#include "store/AutoInc.h"
#include "store/Transaction.h"

namespace {

// Buyer types in three levels (districts, kinds of shopper, grades), keyed from 0 in the order
// they are made; top-level types have no parent. Returns the number of types.
int generateBuyerTypes(store::Database &db)
{
    const char *districts[] = { "城东", "城西", "城南" };
    const char *kinds[] = { "散客", "会员" };
    const char *grades[] = { "普通", "银卡", "金卡" };
    generate::RowWriter rows(
        db, QStringLiteral("BuyerType"), { "BuyerTypeID", "TypeName", "BT_parent" });
    int next = 0;
    for (const char *district : districts) {
        const int districtKey = next++;
        rows.add({ districtKey, QString::fromUtf8(district), QVariant() });
        for (const char *kind : kinds) {
            const int kindKey = next++;
            const QString kindName = QString::fromUtf8(district) + QString::fromUtf8(kind);
            rows.add({ kindKey, kindName, districtKey });
            for (const char *grade : grades)
                rows.add({ next++, kindName + QString::fromUtf8(grade), kindKey });
        }
    }
    return next;
}

// Buyers as the editor makes them (AllocatePartyNo over BuyerCtl), with the generated taxes
// (some exempt), terms (a few C.O.D.), contacts, a ship-to address for some, some suspended and
// one in five in the foreign currency.
int generateBuyers(generate::Context &c)
{
    store::Transaction tx(c.db);
    const int types = generateBuyerTypes(*c.db);
    const QVariant home
        = generate::firstValue(*c.db, QStringLiteral("SELECT DefaultCurrencyID FROM Company"));
    const qint64 homeCurrency = home.isNull() || home.toLongLong() <= 0 ? 1 : home.toLongLong();
    const bool foreign = generate::firstValue(
        *c.db, QStringLiteral("SELECT CurrencyID FROM Currency WHERE CurrencyID = 2"))
                             .isValid();
    const QList<int> taxes
        = generate::integers(*c.db, QStringLiteral("SELECT TaxID FROM Tax ORDER BY TaxID"));
    const QVariant tax1 = taxes.size() > 0 ? QVariant(taxes[0]) : QVariant();
    const QVariant tax2 = taxes.size() > 1 ? QVariant(taxes[1]) : QVariant();
    generate::RowWriter t(*c.db, QStringLiteral("Buyer"),
        { "BuyerNo", "BuyerID", "BuyerName", "City", "Phone", "CurrencyID", "CreditLimit", "DiscPC",
            "DiscDays", "NetDays", "COD", "Suspended", "PrintStatement", "AllowBackorders",
            "BuyerTypeID", "Contact", "Tax1ID", "Tax2ID", "Tax1ExemptionNo", "Tax2ExemptionNo",
            "ShipToName", "ShipToAddressLine1", "ShipToCity" });
    generate::RowWriter contacts(*c.db, QStringLiteral("BContact"),
        { "BuyerID", "ContactID", "FirstName", "LastName", "BusinessPhone" });
    static const char *const family[] = { "赵", "钱", "孙", "李", "周", "吴" };
    static const char *const given[] = { "明", "华", "军", "燕", "强", "梅" };
    generate::PartyNumbers numbering(*c.db, retail::buyerFamily());
    const int count = c.size;
    // The contacts' keys in one reservation, as many as the buyers' reservations one by one would
    // take: one for each buyer i with i % 3 == 1.
    const int contactCount = (count + 1) / 3;
    qint64 contactId = contactCount > 0
        ? store::reserveAutoInc(*c.db, QStringLiteral("BContact"), contactCount)
        : 0;
    for (int i = 0; i < count; ++i) {
        const core::PartyNo taken = numbering.next();
        const QVariant type = i % 20 == 19 ? QVariant() : QVariant(i * 5 % types);
        const qint64 currency = foreign && i % 5 == 4 ? 2 : homeCurrency;
        const QString name
            = QString::fromUtf8(family[i % 6]) + QString::fromUtf8(given[(i / 6) % 6]);
        const bool shipTo = i % 4 == 1;
        t.add({ taken.number, taken.id, name + QString::number(i + 1),
            QStringLiteral("城市%1").arg(i % 13), QStringLiteral("021-%1").arg(50000000 + i),
            currency, QVariant::fromValue(Money::fromInt(2000 * (1 + i % 3))),
            i % 3 == 0 ? 2.0 : 0.0, i % 3 == 0 ? 10 : 0, i % 3 == 0 ? 30 : 15, i % 10 == 3,
            i % 30 == 29, true, true, type,
            i % 2 == 0 ? QVariant() : QVariant(QStringLiteral("联系人%1").arg(i + 1)), tax1, tax2,
            i % 9 == 8 ? QVariant(QStringLiteral("MS%1").arg(i)) : QVariant(),
            i % 17 == 16 ? QVariant(QStringLiteral("XS%1").arg(i)) : QVariant(),
            shipTo ? QVariant(name) : QVariant(),
            shipTo ? QVariant(QStringLiteral("幸福路%1号").arg(i % 200 + 1)) : QVariant(),
            shipTo ? QVariant(QStringLiteral("城市%1").arg(i % 13)) : QVariant() });
        if (i % 3 == 1) {
            contacts.add({ taken.id, contactId++, QString::fromUtf8(given[i % 6]),
                QString::fromUtf8(family[(i + 1) % 6]),
                QStringLiteral("139%1").arg(10000000 + i) });
        }
    }
    numbering.write();
    tx.commit();
    return count;
}

const generate::Registration buyers(QStringLiteral("buyers"), 31, &generateBuyers);

} // namespace
