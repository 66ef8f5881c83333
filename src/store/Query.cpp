#include "store/Query.h"

#include "store/Error.h"
#include "store/Sql.h"
#include "store/Values.h"

#include <QSet>

namespace store {

namespace {

int nextSnapshot = 0;

} // namespace

Query::Query(QObject *parent) : Dataset(parent)
{
    snapshot_ = QStringLiteral("_q%1").arg(++nextSnapshot);
}

Query::Query(const DatabasePtr &db, QObject *parent) : Query(parent)
{
    setDatabase(db);
}

Query::~Query()
{
    try {
        dropSnapshot();
    } catch (const Error &) {
        // the connection is going away as well
    }
}

void Query::setSql(const QStringList &lines)
{
    close();
    sql_ = lines;
}

void Query::setSql(const QString &text)
{
    setSql(text.split(QLatin1Char('\n')));
}

void Query::setSqlLine(int index, const QString &line)
{
    close();
    while (sql_.size() <= index)
        sql_.append(QString());
    sql_[index] = line;
}

void Query::setParam(const QString &name, const QVariant &value)
{
    params_.insert(name.toLower(), value);
}

QVariant Query::param(const QString &name) const
{
    return params_.value(name.toLower());
}

void Query::clearParams()
{
    params_.clear();
}

void Query::setFieldType(const QString &column, FieldType type, int size)
{
    declared_.insert(column.toLower(), FieldDef{column, type, size, false});
}

QString Query::text() const
{
    QString t = sql_.join(QLatin1Char('\n')).trimmed();
    while (t.endsWith(QLatin1Char(';')))
        t.chop(1);
    return t;
}

void Query::openSource()
{
    materialize();
}

void Query::closeSource()
{
    dropSnapshot();
}

void Query::dropSnapshot()
{
    if (database() && database()->handle())
        database()
                ->prepare(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(sql::quote(snapshot_)))
                .run();
}

void Query::materialize()
{
    const QString select = text();
    if (select.isEmpty())
        throw Error(code::invalidUse, QStringLiteral("%1 没有 SQL 语句").arg(objectName()));
    Database &db = *database();

    // The result's columns and where they come from.
    QList<FieldDef> defs;
    {
        Statement probe = db.prepare(select);
        if (!probe.isReadOnly())
            throw Error(code::invalidUse, QStringLiteral("查询只能读取数据: %1").arg(select));
        QSet<QString> seen;
        for (int i = 0; i < probe.columnCount(); ++i) {
            QString name = probe.columnName(i);
            for (int n = 1; seen.contains(name.toLower()); ++n)
                name = probe.columnName(i) + QStringLiteral("_%1").arg(n);
            seen.insert(name.toLower());
            FieldDef d{name, FieldType::Text, 0, false};
            const auto declared = declared_.constFind(name.toLower());
            if (declared != declared_.constEnd()) {
                d = *declared;
            } else if (const TableDef *t = Schema::company().table(probe.columnTable(i))) {
                if (const FieldDef *f = t->field(probe.columnOrigin(i)))
                    d = *f;
            }
            d.name = name;
            d.required = false;
            defs.append(d);
        }
    }

    dropSnapshot();
    {
        Statement create = db.prepare(
                QStringLiteral("CREATE TEMP TABLE %1 AS %2").arg(sql::quote(snapshot_), select));
        for (int i = 1; i <= create.parameterCount(); ++i) {
            const QString name = create.parameterName(i);
            if (name.size() > 1)
                create.bind(i, storageOf(params_.value(name.mid(1).toLower())));
        }
        create.run();
    }
    epoch_ = db.epoch();

    source_ = Source{};
    source_.from = QStringLiteral("temp.") + sql::quote(snapshot_);
    {
        Statement cols =
                db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?, 'temp')"));
        cols.bind(1, snapshot_);
        while (cols.step())
            source_.columns.append(sql::quote(cols.column(0).toString()));
    }
    source_.order.append(OrderTerm{QStringLiteral("rowid"), -1, false, false});
    setDataFields(defs);
}

void Query::checkSource()
{
    // A rollback takes temporary tables made inside the transaction with it.
    Database &db = *database();
    if (db.epoch() == epoch_)
        return;
    epoch_ = db.epoch();
    Statement st = db.prepare(
            QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = ?"));
    st.bind(1, snapshot_);
    if (!st.step())
        materialize();
}

void Query::refresh()
{
    checkActive();
    checkBrowseMode();
    materialize();
    Dataset::refresh();
}

} // namespace store
