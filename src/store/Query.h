#pragma once
#include "store/Dataset.h"

#include <QHash>

namespace store {

// A read-only SQL query over the company's tables, with ":name" parameters.
// The SQL text is a list of lines so that a caller can replace one line (the
// selection or the ORDER BY), add to one, and reopen.
//
// The text is written as the program has always written it (TRUE/FALSE,
// '+' joining texts, amounts in decimals, ...); opening translates it to
// SQLite with the company schema (translateSql) and refuses anything but one
// SELECT, and a text the engine cannot read (no such table or column), with
// store::Error(code::invalidSql). Parameters are bound as values,
// never pasted into the text: a parameter compared with a column (":p" beside
// =, <>, <, >, <=, >=, BETWEEN) is stored the way that column is (a Money or
// decimal for a Currency column becomes ten-thousandths, a QDate for a Date
// column its text), and a value that column's type cannot take throws
// store::Error(code::invalidValue) naming the parameter. A parameter the text
// names but no setParam gave throws code::unknownName.
//
// Opening runs the query once and keeps its result as a snapshot in a
// temporary table of the connection, through which the dataset pages like a
// table (row order: the query's own); refresh() or reopening runs it again.
// Columns taken straight from a company table have that field's type; other
// columns are typed by what SQLite reports, and setFieldType() declares the
// type of a computed column (a SUM of a Currency column is Currency).
//
// A query given a row key (setPagedReading) copies nothing when it opens: it
// reads its result in blocks along its ORDER BY, each block continuing from
// the sort key of a row already read, as a table pages through an index, so
// opening costs the first block. Rows read later show the tables as they are
// then; refresh() reads again.
class Query : public Dataset
{
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    explicit Query(const DatabasePtr &db, QObject *parent = nullptr);
    ~Query() override;

    QStringList sql() const { return sql_; }
    // Setting the SQL closes the query.
    void setSql(const QStringList &lines);
    void setSql(const QString &text); // split into lines at '\n'
    // Replaces line `index` (0-based), adding empty lines up to it.
    void setSqlLine(int index, const QString &line);
    // Adds `text` at the end of line `index` (0-based), adding empty lines up
    // to it.
    void appendToSqlLine(int index, const QString &text);
    // Adds a line after the last.
    void addSqlLine(const QString &line);
    // The text SQLite runs: the lines translated (store::Error(code::invalidSql)
    // when they cannot be).
    QString translatedSql() const;

    // Parameter ":name" (give the name without the colon), in logical form.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    void setFieldType(const QString &column, FieldType type, int size = 0);

    // Paged reading: `rowKey` is an expression over the query's tables whose
    // value is unique in each row of the result ("D.rowid", the rowid of the
    // table each row comes from); the text must end in an ORDER BY of result
    // columns ("T.Col" or a column's own name, ASC or DESC) and hold no
    // parameters, or opening throws store::Error(code::invalidUse). An empty
    // key turns it off (the result is copied again). Closes the query.
    void setPagedReading(const QString &rowKey);
    QString pagedReading() const { return rowKey_; }

    // Runs the query again; stays at the same row number where it can.
    void refresh() override;

protected:
    void openSource() override;
    void closeSource() override;
    const Source &source() const override { return source_; }
    void checkSource() override;
    bool columnsKnown() const override { return !source_.columns.isEmpty(); }

private:
    void materialize();
    void openPaged(const QString &select);
    void dropSnapshot();
    QString snapshotTable() const;
    QString text() const;

    QStringList sql_;
    QHash<QString, QVariant> params_;
    QHash<QString, FieldDef> declared_;
    Source source_;
    QString snapshot_;
    QString rowKey_;
    quint64 epoch_ = 0;
};

} // namespace store
