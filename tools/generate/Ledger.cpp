// Chart of accounts and a few journal vouchers.
#include "generate/Generator.h"

#include "generate/JVGenerator.h"

#include "store/Counter.h"
#include "store/Transaction.h"

#include <QDate>

namespace {

struct Top
{
    int type;
    const char *number;
    const char *name;
};

// One top account per type; the year end wants exactly one of type 5.
constexpr Top tops[] = {
    { 1, "1000", "资产" },
    { 2, "2000", "负债" },
    { 5, "3000", "未分配利润" },
    { 3, "4000", "收入" },
    { 4, "5000", "费用" },
};

int generateAccounts(generate::Context &c)
{
    store::Transaction tx(c.db);
    generate::RowWriter t(*c.db, QStringLiteral("GLAccnt"),
        { "GLAccountID", "GLAccount", "AccountName", "AccountType", "Suspended", "GLA_parent" });
    auto add = [&](int id, const QString &number, const QString &name, int type, int parent) {
        t.add({ id, number, name, type, false, parent ? QVariant(parent) : QVariant() });
    };
    int id = 0;
    for (const Top &top : tops)
        add(++id, QString::fromLatin1(top.number), QString::fromUtf8(top.name), top.type, 0);
    // Children under the four types that carry detail accounts.
    const int parents[] = { 1, 2, 4, 5 };
    for (int i = 0; id < c.size; ++i) {
        const int parent = parents[i % 4];
        const Top &top = tops[parent - 1];
        const QString number = QString::fromLatin1(top.number).left(1)
            + QStringLiteral("%1").arg(i / 4 + 1, 3, 10, QLatin1Char('0'));
        add(++id, number, QStringLiteral("%1 %2").arg(QString::fromUtf8(top.name)).arg(i / 4 + 1),
            top.type, parent);
    }
    tx.commit();
    return id;
}

// Vouchers through the ledger's own generator, so a generated company is
// numbered and shaped like one the voucher editor writes.
int generateVouchers(generate::Context &c)
{
    ledger::VoucherGeneration options;
    options.year = QDate::currentDate().year();
    options.seed = 20240101;
    return int(ledger::generateVouchers(*c.db, std::max(3, c.size / 20), options).size());
}

const generate::Registration accounts(QStringLiteral("accounts"), 10, &generateAccounts);
const generate::Registration vouchers(QStringLiteral("vouchers"), 60, &generateVouchers);

} // namespace
