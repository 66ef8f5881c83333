// Chart of accounts and a few journal vouchers.
#include "generate/Generator.h"

#include "store/Counter.h"
#include "store/Table.h"
#include "store/Transaction.h"

namespace {

struct Top
{
    int type;
    const char *number;
    const char *name;
};

// One top account per type; the year end wants exactly one of type 5.
constexpr Top tops[] = {
        {1, "1000", "资产"}, {2, "2000", "负债"}, {5, "3000", "未分配利润"},
        {3, "4000", "收入"}, {4, "5000", "费用"},
};

int generateAccounts(generate::Context &c)
{
    store::Transaction tx(c.db);
    store::Table t(c.db, "GLAccnt");
    t.open();
    auto add = [&](int id, const QString &number, const QString &name, int type, int parent) {
        t.append();
        t.fieldByName("GLAccountID")->setAsInteger(id);
        t.fieldByName("GLAccount")->setAsString(number);
        t.fieldByName("AccountName")->setAsString(name);
        t.fieldByName("AccountType")->setAsInteger(type);
        t.fieldByName("Suspended")->setAsBool(false);
        if (parent)
            t.fieldByName("GLA_parent")->setAsInteger(parent);
        t.post();
    };
    int id = 0;
    for (const Top &top : tops)
        add(++id, QString::fromLatin1(top.number), QString::fromUtf8(top.name), top.type, 0);
    // Children under the four types that carry detail accounts.
    const int parents[] = {1, 2, 4, 5};
    for (int i = 0; id < c.size; ++i) {
        const int parent = parents[i % 4];
        const Top &top = tops[parent - 1];
        const QString number = QString::fromLatin1(top.number).left(1) +
                QStringLiteral("%1").arg(i / 4 + 1, 3, 10, QLatin1Char('0'));
        add(++id, number, QStringLiteral("%1 %2").arg(QString::fromUtf8(top.name)).arg(i / 4 + 1),
            top.type, parent);
    }
    tx.commit();
    return id;
}

int generateVouchers(generate::Context &c)
{
    const QList<int> accounts = generate::integers(
            *c.db, QStringLiteral("SELECT GLAccountID FROM GLAccnt WHERE GLA_parent IS NOT NULL"));
    if (accounts.size() < 2)
        return 0;
    store::Transaction tx(c.db);
    store::Table jv(c.db, "JV");
    store::Table lines(c.db, "JVDet");
    jv.open();
    lines.open();
    const int count = std::max(3, c.size / 20);
    const int year = QDate::currentDate().year();
    for (int v = 0; v < count; ++v) {
        const Money amount = Money::fromRaw(qint64(c.random.bounded(1, 1000000)) * 100);
        jv.append();
        jv.fieldByName("JVID")->setAsInteger(store::takeCounter(*c.db, "JVCtl", "NextJVID"));
        jv.fieldByName("JVNumber")
                ->setAsInteger(
                        store::takeNumber(*c.db, "JVCtl", "NextJVNumber", store::documentNumbers));
        jv.fieldByName("GLYear")->setAsInteger(year);
        jv.fieldByName("GLPeriod")->setAsInteger(v % 12 + 1);
        jv.fieldByName("Source")->setAsString(QStringLiteral("总账"));
        jv.fieldByName("TransType")->setAsString(QStringLiteral("凭证"));
        jv.fieldByName("TransDate")->setAsDate(QDate(year, v % 12 + 1, 1 + v % 28));
        jv.fieldByName("TransDescription")->setAsString(QStringLiteral("生成凭证 %1").arg(v + 1));
        jv.fieldByName("JVAmount")->setAsMoney(amount);
        jv.fieldByName("Posted")->setAsBool(false);
        jv.fieldByName("AutoReverse")->setAsBool(false);
        jv.post();
        const int jvid = jv.fieldByName("JVID")->asInteger();
        for (int s = 0; s < 2; ++s) {
            lines.append();
            lines.fieldByName("JVID")->setAsInteger(jvid);
            lines.fieldByName("Seq")->setAsInteger(s + 1);
            lines.fieldByName("GLAccountID")
                    ->setAsInteger(accounts[int(c.random.bounded(qsizetype(accounts.size())))]);
            lines.fieldByName("GLAmount")->setAsMoney(s == 0 ? amount : -amount);
            lines.post();
        }
    }
    tx.commit();
    return count;
}

const generate::Registration accounts(QStringLiteral("accounts"), 10, &generateAccounts);
const generate::Registration vouchers(QStringLiteral("vouchers"), 60, &generateVouchers);

} // namespace
