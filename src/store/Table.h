#pragma once
#include "store/Dataset.h"

namespace store {

// A dataset over one company table, opened by its name (or name + ".DAT", any
// letter case), in the order of one of its indexes (the primary index when
// none is named; row order when the table has no index).
//
// Writes go straight to the company database: inside a Transaction they
// belong to it, otherwise each post or delete commits on its own.
class Table : public Dataset
{
    Q_OBJECT
public:
    explicit Table(QObject *parent = nullptr);
    Table(const DatabasePtr &db, const QString &tableName, QObject *parent = nullptr);

    // Names the table; its fields exist from here on (before open). Throws
    // store::Error(code::notFound) for a name the company schema lacks.
    void setTableName(const QString &name);
    QString tableName() const;
    const TableDef *definition() const { return def_; }

    // The index that orders the rows, by name (any letter case); empty for the
    // primary index. Keeps the current row. Throws code::unknownName.
    void setIndexName(const QString &name);
    QString indexName() const { return indexName_; }
    const IndexDef *currentIndex() const { return index_; }

    // Limits the rows to those whose keys in the current index lie from `low`
    // to `high` in the index's order; fewer values than index fields bound only
    // the leading fields. Moves to the first row.
    void setRange(const QVariantList &low, const QVariantList &high);
    void cancelRange();
    bool hasRange() const { return ranged_; }

    // Moves to the row whose leading fields of the current index equal
    // `values` (in the index's letter-case rule); false leaves the row.
    bool findKey(const QVariantList &values);
    // Moves to the first row at or after `values` in the current index, or to
    // the last row when none is.
    void findNearest(const QVariantList &values);

    void setReadOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }

    // Exclusive use: while open, the table is locked against other copies
    // of the program (Database::lockTable), so open() waits up to the busy
    // timeout and then throws LockError (code::lockFailed) when another copy
    // holds it. Set while closed (code::invalidUse otherwise).
    void setExclusive(bool on);
    bool exclusive() const { return exclusive_; }

    // Whole-table lock between copies of the program (Database::lockTable):
    // while held, other copies can neither lock the table nor write it.
    void lockTable();
    void unlockTable();

    // Makes the company's committed writes durable (Database::flush).
    void flush();

protected:
    void openSource() override;
    void closeSource() override;
    const Source &source() const override { return source_; }
    QString sourceName() const override { return tableName(); }
    void addConditions(QStringList &where, QVariantList &binds) const override;
    bool isReadOnly() const override { return readOnly_; }
    void writeInsert(Row &row) override;
    void writeUpdate(Row &row, const QBitArray &changed) override;
    void writeDelete(const Row &row) override;
    const quint64 *versionSlot() const override { return version_; }

private:
    void buildOrder();
    QVariantList keyValues(const QVariantList &values) const;
    [[noreturn]] void rethrowWrite(const class Error &e) const;

    const TableDef *def_ = nullptr;
    QString indexName_;
    const IndexDef *index_ = nullptr;
    Source source_;
    const quint64 *version_ = nullptr;
    bool readOnly_ = false;
    bool exclusive_ = false;
    bool holdsExclusive_ = false;
    bool ranged_ = false;
    QVariantList low_;
    QVariantList high_;
    QString insertSql_;
};

} // namespace store
