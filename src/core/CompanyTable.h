#pragma once
#include "store/Database.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace core {

// The main window's company settings table `tblCompany`: the one row of "Company" of the open
// company, which every module reads for the accounting year, periods, default accounts and
// address lines. A thin reader over the company's shared connection until the store's datasets
// take its place; it re-reads the row whenever this program writes to the company.
class CompanyTable : public QObject
{
    Q_OBJECT
public:
    explicit CompanyTable(QObject *parent = nullptr);

    // Opens on the company in `dir` and reads its row. Throws store::Error (code 8961 when the
    // file or the table is damaged); the table is then left pointing at `dir`, closed unless the
    // connection itself opened (so that repair() can work on it).
    void open(const QString &dir);
    // Lets go of the row and of this table's hold on the connection.
    void close();
    bool isOpen() const { return open_; }
    // The directory the table points at (kept after close()).
    QString directory() const { return dir_; }
    const store::DatabasePtr &database() const { return db_; }

    // Re-reads the row. Throws store::Error.
    void refresh();
    // Rebuilds the damaged table (see repairTable) and opens it again. Throws store::Error when
    // the company file itself cannot be opened or the repair fails.
    void repair();

    // True when the table holds no row (a company the wizard has not filled yet).
    bool isEmpty() const { return row_.isEmpty(); }
    // A field of the row in stored form (null when empty); `field` in any letter case.
    QVariant value(const QString &field) const;
    QString companyName() const;

signals:
    // The row was read again (opened, refreshed, closed).
    void changed();

private:
    void readRow();

    QString dir_;
    store::DatabasePtr db_;
    QMetaObject::Connection watch_;
    QHash<QString, QVariant> row_; // lower-case field name -> value
    bool open_ = false;
};

// Rebuilds `table` of `db` after the engine reported it damaged or missing: the rows that can
// still be read are kept, the table and its indexes are made anew from the schema in one
// transaction (a kill leaves the old table or the new one, never none), and the database is
// compacted so that the pages of the damaged copy are dropped. Throws store::Error when the
// table is unknown or the rebuild fails.
void repairTable(store::Database &db, const QString &table);

// For tests: called between the steps of repairTable ("read", "filled", "removed", "renamed",
// "committed"), so that a fault can be injected there. An empty function removes it.
void setRepairStepHook(std::function<void(const QString &step)> hook);

} // namespace core
