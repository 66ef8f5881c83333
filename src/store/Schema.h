#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The layout of the 93 company tables as data: every field in order with its
// type, width and required flag, every index in order with its options. It is
// read once from the schema files embedded in the program (src/store/schema);
// creation, field access and checks are all driven from it.
namespace store {

enum class FieldType { Text, SmallInt, Integer, AutoInc, Boolean, Float, Currency, Date, Memo };

// "Text", "SmallInt", ... as the schema files spell them.
QString fieldTypeName(FieldType type);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // Text: width in GBK bytes; 0 otherwise
    bool required = false;
};

struct IndexDef
{
    QString name; // empty for the primary index
    QStringList fields;
    QList<int> columns; // positions of `fields` in the table's field list
    bool primary = false;
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
};

struct TableDef
{
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;

    // Position of the field named `name` (any letter case), -1 when none.
    int fieldIndex(const QString &name) const;
    const FieldDef *field(const QString &name) const;
    // The index named `name` (any letter case); an empty name is the primary
    // index. Null when there is none.
    const IndexDef *index(const QString &name) const;
    const IndexDef *primaryIndex() const;
    // Position of the AutoInc field, -1 when the table has none.
    int autoIncField() const { return autoInc_; }

private:
    friend class Schema;
    QHash<QString, int> byName_;
    int autoInc_ = -1;
};

class Schema
{
public:
    // The company schema, parsed on first use. Throws store::Error when an
    // embedded schema file is malformed (a build fault, caught by the tests).
    static const Schema &company();

    // Parses schema text (the format of src/store/schema/*.schema). Throws
    // store::Error naming the line on a malformed one.
    void parse(const QString &text, const QString &sourceName);

    // The table named `name` or `name` followed by ".DAT", in any letter case;
    // null when there is none.
    const TableDef *table(const QString &name) const;
    // Like table(), but throws store::Error(code::notFound) naming the table.
    const TableDef &tableOrThrow(const QString &name) const;

    // Every table, in the order the files gave them.
    const QList<TableDef> &tables() const { return tables_; }

    // The 93 company tables in the order a company is created; binding, since
    // a creation that stops part way is told by the first table that failed.
    static const QStringList &creationOrder();

    // `name` without a trailing ".DAT" (any letter case).
    static QString baseName(const QString &name);

private:
    QList<TableDef> tables_;
    QHash<QString, int> byName_;
};

} // namespace store
