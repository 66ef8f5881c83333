// Vendor types and vendors, numbered through VendCtl as the vendor editor numbers them, with
// terms, a default invoice description, contacts, a few suspended and one in five in the foreign
// currency.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "core/PartyNumbers.h"
#include "payables/Vendor.h"
#include "store/AutoInc.h"
#include "store/Transaction.h"

namespace {

// Vendor types as a tree of three levels (kinds, their trades, and groups within each trade),
// keyed from 0 in the order they are made, as the type tree keys them; top-level types have no
// parent. Returns the number of types.
int generateVendorTypes(store::Database &db)
{
    const char *kinds[] = { "原材料", "服务", "运输" };
    const char *trades[] = { "本地", "外地" };
    const char *groups[] = { "甲组", "乙组" };
    generate::RowWriter rows(
        db, QStringLiteral("VendorType"), { "VendorTypeID", "TypeName", "VT_parent" });
    int next = 0;
    for (const char *kind : kinds) {
        const int kindKey = next++;
        rows.add({ kindKey, QString::fromUtf8(kind), QVariant() });
        for (const char *trade : trades) {
            const int tradeKey = next++;
            const QString tradeName = QString::fromUtf8(kind) + QString::fromUtf8(trade);
            rows.add({ tradeKey, tradeName, kindKey });
            for (const char *group : groups)
                rows.add({ next++, tradeName + QString::fromUtf8(group), tradeKey });
        }
    }
    return next;
}

// A vendor's contacts: none, one or two, keyed from `contactId` on.
void addVendorContacts(generate::RowWriter &contacts, qint64 vendorId, int i, qint64 &contactId)
{
    const int count = i % 3;
    static const char *const family[] = { "赵", "钱", "孙", "李", "周", "吴" };
    static const char *const given[] = { "国强", "美玲", "建华", "红", "立新", "军" };
    for (int k = 0; k < count; ++k) {
        contacts.add({ vendorId, contactId++, QString::fromUtf8(family[(i + k) % 6]),
            QString::fromUtf8(given[(i * 5 + k) % 6]),
            k == 0 ? QStringLiteral("销售经理") : QStringLiteral("会计"),
            QStringLiteral("021-%1").arg(50000000 + i * 2 + k) });
    }
}

int generateVendors(generate::Context &c)
{
    store::Transaction tx(c.db);
    const int types = generateVendorTypes(*c.db);
    generate::RowWriter t(*c.db, QStringLiteral("Vendor"),
        { "VendorID", "VendorNo", "VendorName", "City", "Phone", "Contact", "CurrencyID", "NetDays",
            "DiscPC", "DiscDays", "DelayDays", "DefaultInvDescription", "Suspended",
            "VendorTypeID" });
    generate::RowWriter contacts(*c.db, QStringLiteral("VContact"),
        { "VendorID", "ContactID", "FirstName", "LastName", "JobTitle", "BusinessPhone" });
    static const char *const descriptions[] = { "采购货款", "运输费", "服务费", "房租" };
    generate::PartyNumbers numbers(*c.db, payables::vendorFamily());
    const int count = std::max(3, c.size / 10);
    // The contacts' keys in one reservation, as many as the vendors' reservations one by one
    // would take: vendor i has i % 3 contacts.
    qint64 contactCount = 0;
    for (int i = 0; i < count; ++i)
        contactCount += i % 3;
    qint64 contactId = store::reserveAutoInc(*c.db, QStringLiteral("VContact"), int(contactCount));
    for (int i = 0; i < count; ++i) {
        const core::PartyNo taken = numbers.next();
        // Three vendors in four have terms; the rest leave them empty, as a vendor entered in the
        // editor does. No draw from the shared random source, so the later generators keep their
        // rows.
        const bool terms = i % 4 != 3;
        const QVariant type = i % 10 == 9 ? QVariant() : QVariant(i * 5 % types);
        t.add({ taken.id, taken.number, QStringLiteral("供应商%1有限公司").arg(i + 1),
            QStringLiteral("城市%1").arg(i % 13), QStringLiteral("021-%1").arg(40000000 + i),
            QStringLiteral("联系人%1").arg(i + 1), i % 5 == 4 ? 2 : 1, 30,
            terms ? QVariant(double(1 + i % 3)) : QVariant(), terms ? QVariant(10) : QVariant(),
            terms ? QVariant(30) : QVariant(), QString::fromUtf8(descriptions[i % 4]), i % 20 == 19,
            type });
        addVendorContacts(contacts, taken.id, i, contactId);
    }
    numbers.write();
    tx.commit();
    return count;
}

const generate::Registration vendors(QStringLiteral("vendors"), 32, &generateVendors);

} // namespace
