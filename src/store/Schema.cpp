/*
 * Turns schema text into table, field and index definitions and answers lookups on them by name.
 * parse() reads line by line: a table line opens a table, and the field and index lines after it
 * add to that table until the next one. Names are hashed in lower case to list positions, which
 * both the lookups and the duplicate checks use. company() feeds the embedded files through
 * parse() once, checks the result against creationOrder() and keeps it for the life of the
 * program.
 */
#include "store/Schema.h"

#include "store/Error.h"

#include <QDir>
#include <QFile>

// The schema files live in a resource of this static library; without an
// explicit init the linker may drop the resource's registration.
static void initSchemaResource()
{
    // The macro declares a function of the global namespace, so this wrapper has to stay outside
    // namespace store.
    Q_INIT_RESOURCE(schema);
}

namespace store {

namespace {

    struct TypeWord
    {
        const char *word;
        FieldType type;
    };

    constexpr TypeWord typeWords[] = {
        { "Text", FieldType::Text },
        { "SmallInt", FieldType::SmallInt },
        { "Integer", FieldType::Integer },
        { "AutoInc", FieldType::AutoInc },
        { "Boolean", FieldType::Boolean },
        { "Float", FieldType::Float },
        { "Currency", FieldType::Currency },
        { "Date", FieldType::Date },
        { "Memo", FieldType::Memo },
    };

    // Ends parsing at the first bad line. `line` counts from 1, so callers pass their 0-based
    // counter plus one.
    [[noreturn]] void malformed(const QString &source, int line, const QString &why)
    {
        throw Error(code::invalidUse,
            QStringLiteral("schema %1 line %2: %3").arg(source).arg(line).arg(why));
    }

} // namespace

QString fieldTypeName(FieldType type)
{
    for (const TypeWord &w : typeWords) {
        if (w.type == type)
            return QString::fromLatin1(w.word);
    }
    return {};
}

int TableDef::fieldIndex(const QString &name) const
{
    // The keys were lowered when parse() stored them, so the name must be lowered the same way
    // here.
    return byName_.value(name.toLower(), -1);
}

const FieldDef *TableDef::field(const QString &name) const
{
    const int i = fieldIndex(name);
    // The pointer leads into the `fields` list and holds only while that list is unchanged.
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef *TableDef::index(const QString &name) const
{
    if (name.isEmpty())
        return primaryIndex();
    for (const IndexDef &ix : indexes) {
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ix;
    }
    return nullptr;
}

const IndexDef *TableDef::primaryIndex() const
{
    for (const IndexDef &ix : indexes) {
        if (ix.primary)
            return &ix;
    }
    return nullptr;
}

// Adds to what the schema already holds, so several sources can be parsed in turn and a table name
// may occur once across them all. `current` starts null in each call, so a source must open with
// its own table line before fields or indexes. After a throw, the lines before the bad one remain
// in the schema.
void Schema::parse(const QString &text, const QString &sourceName)
{
    TableDef *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        // Trimming also removes the '\r' of files with Windows line ends. A '#' starts a comment
        // only as the first character of the trimmed line.
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString &kind = words[0];
        if (kind == QLatin1String("table")) {
            if (words.size() != 2)
                malformed(sourceName, n + 1, QStringLiteral("table takes one name"));
            if (table(words[1]))
                malformed(sourceName, n + 1, QStringLiteral("table %1 twice").arg(words[1]));
            // The size before the append is the position the new table will get, so this must come
            // before tables_ grows.
            byName_.insert(words[1].toLower(), int(tables_.size()));
            tables_.append(TableDef {});
            // Appending may move the list's elements, so the pointer is taken anew after each
            // append and stays good until the next table line.
            current = &tables_.last();
            current->name = words[1];
        } else if (kind == QLatin1String("field")) {
            if (!current || words.size() < 3 || words.size() > 4)
                malformed(sourceName, n + 1, QStringLiteral("field NAME TYPE [required]"));
            FieldDef f;
            f.name = words[1];
            QString type = words[2];
            if (type.startsWith(QLatin1String("Text(")) && type.endsWith(QLatin1Char(')'))) {
                bool ok = false;
                // For "Text(40)", 8 characters long, mid(5, 2) leaves "40". An empty, non-numeric,
                // zero or negative width is refused.
                f.size = type.mid(5, type.size() - 6).toInt(&ok);
                if (!ok || f.size <= 0)
                    malformed(sourceName, n + 1, QStringLiteral("bad width in %1").arg(type));
                type = QStringLiteral("Text");
            }
            bool known = false;
            for (const TypeWord &w : typeWords) {
                if (type == QLatin1String(w.word)) {
                    f.type = w.type;
                    known = true;
                }
            }
            // A bare "Text" matches a known word but leaves the size 0, so it is refused here:
            // text fields must state a width.
            if (!known || (f.type == FieldType::Text && f.size == 0))
                malformed(sourceName, n + 1, QStringLiteral("unknown type %1").arg(words[2]));
            if (words.size() == 4) {
                if (words[3] != QLatin1String("required"))
                    malformed(sourceName, n + 1, QStringLiteral("unknown flag %1").arg(words[3]));
                f.required = true;
            }
            if (current->fieldIndex(f.name) >= 0)
                malformed(sourceName, n + 1, QStringLiteral("field %1 twice").arg(f.name));
            // Taken before the append, while the field count still equals the new field's
            // position.
            if (f.type == FieldType::AutoInc)
                current->autoInc_ = int(current->fields.size());
            current->byName_.insert(f.name.toLower(), int(current->fields.size()));
            current->fields.append(f);
        } else if (kind == QLatin1String("index")) {
            if (!current || words.size() < 3)
                malformed(sourceName, n + 1, QStringLiteral("index NAME FIELDS [options]"));
            IndexDef ix;
            ix.name = words[1] == QLatin1String("-") ? QString() : words[1];
            ix.fields = words[2].split(QLatin1Char(';'));
            // Fields are resolved to positions at once, so an index line must follow the field
            // lines it names. "A;B" gives two columns in that order, which is the order of the
            // key.
            for (const QString &f : ix.fields) {
                const int col = current->fieldIndex(f);
                if (col < 0)
                    malformed(sourceName, n + 1, QStringLiteral("no field %1").arg(f));
                ix.columns.append(col);
            }
            for (int w = 3; w < words.size(); ++w) {
                if (words[w] == QLatin1String("primary"))
                    ix.primary = true;
                else if (words[w] == QLatin1String("unique"))
                    ix.unique = true;
                else if (words[w] == QLatin1String("descending"))
                    ix.descending = true;
                else if (words[w] == QLatin1String("case-insensitive"))
                    ix.caseInsensitive = true;
                else
                    malformed(sourceName, n + 1, QStringLiteral("unknown option %1").arg(words[w]));
            }
            // Checks both directions: an unnamed index must be primary and a primary one must be
            // unnamed. It has to wait until the options have been read.
            if (ix.name.isEmpty() != ix.primary)
                malformed(sourceName, n + 1, QStringLiteral("only the primary index is unnamed"));
            // This also limits a table to one primary index, since a second would find the list no
            // longer empty.
            if (ix.primary && (!current->indexes.isEmpty()))
                malformed(sourceName, n + 1, QStringLiteral("the primary index comes first"));
            // The empty name is left out because index() answers it with the primary index.
            if (!ix.name.isEmpty() && current->index(ix.name))
                malformed(sourceName, n + 1, QStringLiteral("index %1 twice").arg(ix.name));
            current->indexes.append(ix);
        } else {
            malformed(sourceName, n + 1, QStringLiteral("unknown line"));
        }
    }
}

const TableDef *Schema::table(const QString &name) const
{
    // "Customer.DAT", "customer" and "CUSTOMER" all lead to the key "customer".
    const int i = byName_.value(baseName(name).toLower(), -1);
    return i < 0 ? nullptr : &tables_[i];
}

const TableDef &Schema::tableOrThrow(const QString &name) const
{
    if (const TableDef *t = table(name))
        return *t;
    throw Error(code::notFound, QStringLiteral("表 '%1' 不存在").arg(name));
}

QString Schema::baseName(const QString &name)
{
    if (name.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

const Schema &Schema::company()
{
    // The static is initialized once, even when threads arrive together. If the lambda throws,
    // nothing is kept and the next call starts over with a new Schema.
    static const Schema schema = [] {
        initSchemaResource();
        Schema s;
        const QDir dir(QStringLiteral(":/store/schema"));
        // Sorting by file name makes the order of tables() the same on every run.
        const QStringList files
            = dir.entryList({ QStringLiteral("*.schema") }, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                throw Error(code::notFound, QStringLiteral("schema %1 missing").arg(name));
            s.parse(QString::fromUtf8(f.readAll()), name);
        }
        // The creation order names every table exactly once.
        if (s.tables_.size() != creationOrder().size())
            throw Error(code::invalidUse,
                QStringLiteral("schema holds %1 tables, expected %2")
                    .arg(s.tables_.size())
                    .arg(creationOrder().size()));
        // With the counts equal and parse() refusing duplicates, finding each listed name also
        // proves that the files hold no table outside the list.
        for (const QString &t : creationOrder()) {
            if (!s.table(t))
                throw Error(code::invalidUse, QStringLiteral("schema lacks table %1").arg(t));
        }
        return s;
    }();
    return schema;
}

const QStringList &Schema::creationOrder()
{
    // A table added to or removed from the schema files must be changed here too, or company()
    // throws on its first use. Names must be distinct for that check to hold; their letter case
    // does not affect the lookup.
    static const QStringList order = {
        "APCheq",
        "APChqCtl",
        "APInv",
        "APInvChq",
        "APInvCtl",
        "APInvDet",
        "ARInv",
        "ARInvCtl",
        "ARInvDet",
        "ARInvPmt",
        "ARPmt",
        "ARPmtCtl",
        "UnARInv",
        "UnARInvCtl",
        "UnARInvDet",
        "CUnBalance",
        "UnARExInv",
        "UnARExInvCtl",
        "UnARExInvDet",
        "CARInv",
        "CARInvCtl",
        "CARInvDet",
        "ARInvPOS",
        "ARInvCtlPOS",
        "ARInvDetPOS",
        "ARInvPmtPOS",
        "ARPmtPOS",
        "ARPmtCtlPOS",
        "ARInvPOSPAY",
        "ARInvCtlPOSPAY",
        "ARInvDetPOSPAY",
        "ARInvPAY",
        "ARInvCtlPAY",
        "ARInvDetPAY",
        "Bank",
        "CBalance",
        "CContact",
        "BBalance",
        "BContact",
        "Company",
        "Currency",
        "CustCtl",
        "Customer",
        "CusType",
        "BuyerCtl",
        "Buyer",
        "BuyerType",
        "Department",
        "Employee",
        "FStmt",
        "FStmtCtl",
        "FStmtLAc",
        "FStmtLin",
        "FStmtLTo",
        "GLAccnt",
        "GLActual",
        "GLBudget",
        "GLHist",
        "IAdjDet",
        "IAdjust",
        "IAdjustType",
        "IBalance",
        "IHist",
        "CIAdjDet",
        "CIAdjust",
        "CIBalance",
        "IRecDet",
        "IReceipt",
        "UnIRecDet",
        "UnIReceipt",
        "CIRecDet",
        "CIReceipt",
        "Item",
        "ItemCtl",
        "ItemType",
        "ItemCarNameCode",
        "Job",
        "JobCtl",
        "JV",
        "JVCtl",
        "JVDet",
        "Salesman",
        "Task",
        "TaskType",
        "Tax",
        "TimeSht",
        "Users",
        "VBalance",
        "VContact",
        "VendCtl",
        "VendorType",
        "Vendor",
        "Warehse",
    };
    return order;
}

} // namespace store
