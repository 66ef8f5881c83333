#include "generate/Generator.h"

#include <algorithm>

namespace generate {

namespace {

    QList<Generator> &registry()
    {
        static QList<Generator> list;
        return list;
    }

} // namespace

Registration::Registration(const QString &name, int order, std::function<int(Context &)> run)
{
    registry().append(Generator { name, order, std::move(run) });
}

QList<Generator> generators()
{
    QList<Generator> list = registry();
    std::stable_sort(list.begin(), list.end(),
        [](const Generator &a, const Generator &b) { return a.order < b.order; });
    return list;
}

QVariant firstValue(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    return st.step() ? st.column(0) : QVariant();
}

QList<int> integers(store::Database &db, const QString &sql)
{
    QList<int> out;
    store::Statement st = db.prepare(sql);
    while (st.step())
        out.append(int(st.columnInt64(0)));
    return out;
}

} // namespace generate
