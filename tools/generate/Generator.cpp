#include "generate/Generator.h"

#include "store/Error.h"
#include "store/Values.h"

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

RowWriter::RowWriter(store::Database &db, const QString &table, const QStringList &fields)
    : db_(db)
{
    const store::TableDef &def = store::Schema::company().tableOrThrow(table);
    QStringList marks;
    for (const QString &name : fields) {
        const store::FieldDef *f = def.field(name);
        if (!f)
            throw store::Error(store::code::unknownName,
                QStringLiteral("表 '%1' 没有字段 '%2'").arg(def.name, name));
        fields_.push_back(f);
        marks.append(QStringLiteral("?"));
    }
    sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(def.name, fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void RowWriter::add(const QVariantList &values)
{
    store::Statement st = db_.prepare(sql_);
    for (size_t i = 0; i < fields_.size(); ++i)
        st.bind(int(i) + 1, store::toStorage(*fields_[i], values.value(qsizetype(i))));
    st.run();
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
