#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct sqlite3;

namespace testsupport {

// An older version's company for the import tests: a "company.DAT" in the store's own format
// whose tables have whatever layout a test gives them. It is written with plain SQL (never
// through store::Database, so no lock or log file appears beside it) in rollback-journal mode,
// and is complete on disk once close() ran or the builder is gone.
//
//   OldCompanyBuilder old(programDir + "/DataOld");
//   old.allTables()                                   // the present layouts ...
//       .table("GLAccnt", {"GLAccountID"})            // ... but accounts without keys
//       .table("JVDet", {"GLAccountID"}, {"GLAccount TEXT"})
//       .row("GLAccnt", {{"GLAccount", "1000"}, {"AccountName", "现金"}, {"AccountType", 1}});
class OldCompanyBuilder
{
public:
    // Creates `dir` when missing and the company file in it.
    explicit OldCompanyBuilder(QString dir);
    ~OldCompanyBuilder();
    OldCompanyBuilder(const OldCompanyBuilder &) = delete;
    OldCompanyBuilder &operator=(const OldCompanyBuilder &) = delete;

    QString dir() const { return dir_; }
    QString file() const;

    // (Re)creates `table` in its present layout without the fields `without`, with the
    // columns `extra` ("GLAccount TEXT") added at the end.
    OldCompanyBuilder &table(
        const QString &name, const QStringList &without = {}, const QStringList &extra = {});
    // Every table the import refills, in its present layout.
    OldCompanyBuilder &allTables();
    OldCompanyBuilder &drop(const QString &table);
    // Any statement, for layouts written by hand.
    OldCompanyBuilder &sql(const QString &statement);
    // One row; values in stored form (amounts as ten-thousandths, dates as "YYYY-MM-DD").
    OldCompanyBuilder &row(const QString &table, const QVariantMap &values);

    // Closes the file and writes garbage over the first page of `table`, which the engine
    // then reports as damage when the table is read.
    void damage(const QString &table);
    void close();

private:
    sqlite3 *db();

    QString dir_;
    sqlite3 *db_ = nullptr;
};

} // namespace testsupport
