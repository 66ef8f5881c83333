#pragma once
#include "store/Database.h"
#include "store/ReadOnlyFile.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace store {
class Error;
class Table;
}

// The import of an older version's data into the open company, without its window: the tables
// and their orders, the conversions of the older layouts as data, the reader of the old tables
// and the importer that empties and refills the company's tables. TfrmImport (ImportForm.h)
// adds the questions, the checks and the progress around it.
namespace shell {

// --- Tables, texts, places

// The 55 tables the import replaces, in the order they are emptied (details before their
// documents) and in the order they are refilled (accounts before every table that names
// accounts by number, items before the invoice lines). The company's other 38 tables keep
// their rows.
const QStringList &importClearOrder();
const QStringList &importRefillOrder();

// What is shown when the old table `table` (with or without ".DAT") cannot be opened; lines
// are broken with "\r".
QString importWarning(const QString &table);

// "DataOld" beside the program: `programDir` with one trailing separator, then "DataOld".
QString oldDataDirectory(const QString &programDir);

// The dialog's heading for `oldDataDir`: the whole path when it fits the heading (20
// characters at most), "From " and the path up to 26, else the folder's name alone.
QString importHeading(const QString &oldDataDir);

// The folder in the company's files folder (companyFilesFolder(): the company directory, or a
// server company's folder beside the program) that receives a copy of the company before an
// import.
inline const QString importBackupFolderName = QStringLiteral("导入前备份");

// --- The conversions

enum class ImportCopy {
    // Every old field the new table also has, by name; old auto-increment fields are left to
    // the new table, which numbers the rows itself.
    Plain,
    // Every field of the new table: set by the rule, or else taken from the old field of the
    // same name, which must exist (unless the rule says `newFieldsWhenPresent`).
    ByNewFields,
    // Every old field not dropped nor replaced by the rule, into the new field of the same
    // name, which must exist; then what the rule sets.
    ByOldFields,
};

enum class ImportSource {
    OldField, // the old field named `from`
    OldFieldWhenPresent, // the old field named `from` when the old table has it, else nothing
    AccountNumber, // the key of the refilled account whose number is the old field `from`
    ItemNumber, // the key of the refilled item whose number is the old field `from`
    Sequence, // 1, 2, 3 ... in the order the old rows are read
    Value, // the text `from` read as the field's type; "" is empty
    NotSet, // nothing: the table numbers an auto-increment field, others stay empty
};

// One field the rule sets itself.
struct ImportAssignment
{
    const char *field;
    ImportSource source;
    const char *from;
};

// How an old table is copied: the first rule whose table and test fit the old table applies.
struct ImportRule
{
    int number;
    const char *table; // empty: any table
    const char *testField; // the old field whose presence the rule tests; empty: no test
    bool whenPresent; // the rule applies when the old table has testField (else when it lacks it)
    ImportCopy copy;
    std::vector<ImportAssignment> set;
    const char *dropped = ""; // old fields left out, ';'-separated (ByOldFields)
    const char *onlyWhereSet = ""; // only old rows in which this field is not empty
    bool newFieldsWhenPresent = false; // ByNewFields: a new field the old table lacks stays empty

    bool fits(const QString &table, const QStringList &oldFields) const;
    const ImportAssignment *assignment(const QString &field) const;
    bool drops(const QString &oldField) const;
};

// A change made after a table is copied: when the old table lacks `missingField`, `field` of
// every imported row is set to `value`.
struct ImportFixup
{
    const char *table;
    const char *missingField;
    const char *field;
    const char *value;
};

// Every rule in the order they are tried; the last is the plain copy of any table.
const std::vector<ImportRule> &importRules();
const std::vector<ImportFixup> &importFixups();
// The rule for the old table `table` (with or without ".DAT") with the fields `oldFields`
// (any letter case); never null.
const ImportRule &importRuleFor(const QString &table, const QStringList &oldFields);

// --- The old tables

// An older version's tables: a company file in the store's own format ("company.DAT" in any
// letter case) whose tables have older layouts. They are read through a read-only connection of
// their own, held in one read transaction so every table comes from the same moment. Nothing
// is written to the tables, and the store's lock file is not made there (only the engine's
// shared-memory file of a file in write-ahead mode may appear). Aimed at one table at a time,
// like the program's table components.
class OldTable : public QObject
{
    Q_OBJECT
public:
    explicit OldTable(QObject *parent = nullptr);
    ~OldTable() override;

    // The folder of the old company; closes the connection to a previous one.
    void setDirectory(const QString &dir);
    QString directory() const { return dir_; }
    // The table, by its name with or without ".DAT", any letter case. Closes the table.
    void setTableName(const QString &name);
    QString tableName() const { return table_; }

    // Opens the table: connects to the company file on first use and reads the table's fields.
    // Throws store::Error: code::notFound when the folder holds no company file or the file no
    // such table, code::damagedTable when the file is not a database.
    void open();
    void close();
    bool isOpen() const { return open_; }
    // Lets go of the connection (close() keeps it for the next table).
    void disconnect();

    // The fields of the open table in their order, as the old layout spells them.
    const QStringList &fieldNames() const { return fields_; }
    // Position of the field `name` (any letter case) in fieldNames(), -1 when none.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Every row of the open table in the order they were written, as stored (null, qint64,
    // double, text); with `notEmpty`, only those in which that field is not empty. Throws
    // store::Error (code::damagedTable naming the table when a page cannot be read).
    void forEachRow(
        const std::function<void(const QVariantList &row)> &fn, const QString &notEmpty = {});
    // Rows of the open table in which `field` is empty.
    int countEmpty(const QString &field);
    // Reads every row of the open table once, so that a damaged one shows before anything
    // depends on it. Throws like forEachRow.
    void check();

private:
    void connect();
    [[noreturn]] void fail(const store::Error &e, const QString &what) const;
    QString quotedTable() const;

    QString dir_;
    QString table_;
    QString actualName_; // the table's name as the file spells it
    QStringList fields_;
    store::ReadOnlyFile file_;
    bool open_ = false;
};

// The check before an import: the old company file can be read, holds "Company", and every
// table of the refill order that it holds can be read to the end (a table it lacks is only
// warned about while importing). Throws store::Error naming what failed; `old` is left closed.
void checkOldData(OldTable &old);

// --- The importer

// What an import did besides refilling the tables.
struct ImportSummary
{
    // Old rows left out by a conversion, per table (tables with none are not listed), with the
    // field whose emptiness left them out.
    QMap<QString, int> dropped;
    QMap<QString, QString> droppedBecause;
    // Old tables that could not be opened; their tables stay empty.
    QStringList missing;
    // Whether the refilled Users table holds a row.
    bool usersHaveRows = false;
};

// Empties and refills the company's tables from the old ones through `table`, a store::Table of
// the company (the dialog's Table1), and `old` (its TableOld), aimed at each table in turn.
// Rows are written through the store's field types, so every value keeps the stored form of
// its new field: amounts stay ten-thousandths, dates text, empty text empty.
class Importer
{
public:
    struct Listener
    {
        // A phase begins: its heading and the number of progress steps.
        std::function<void(const QString &heading, int maximum)> phase;
        // One progress step.
        std::function<void()> step;
        // An old table could not be opened: its warning.
        std::function<void(const QString &text)> warning;
    };

    Importer(store::Table &table, OldTable &old, Listener listener = {});

    // The whole import as one transaction of the company: the delete phase ("Deleting data",
    // 56 steps: one at once, one per table) and the import phase ("Importing data", 57 steps:
    // one at once, one per table; the caller takes the last after the settings). Any failure
    // rolls everything back and the company keeps its data; the exception passes on.
    ImportSummary run();

    // One table emptied (ClearTable) or refilled from its old table (ImportTable); each
    // advances the progress by one. Outside run() each is a write of its own.
    void clearTable(const QString &fileName);
    void importTable(const QString &fileName);

    const ImportSummary &summary() const { return summary_; }

private:
    struct Slot;
    std::vector<Slot> plan(const ImportRule &rule, QStringList &missing) const;
    QVariant lookUp(const QString &sql, const QString &table, const QString &field,
        const QVariant &oldValue) const;
    void step() const;

    store::Table &table_;
    OldTable &old_;
    Listener listener_;
    ImportSummary summary_;
};

// Copies the company aside before an import, into the folder "导入前备份" of its files folder
// (companyFilesFolder()): a consistent copy of a company file (through the engine's online
// backup, committed data only), or a pg_dump archive (custom format) of a server company, and
// the "Users.ini" and "invlogo.bmp" the import replaces. A copy made before is replaced only
// once the new one is whole. Returns the folder; throws std::runtime_error (UTF-8 text) when
// the copy cannot be made, before anything is written for a server company without pg_dump.
QString backupBeforeImport(store::Database &db);

// The rights switch after an import: the Boolean "Security" of section "General" of the old
// "Users.ini" (false when there is none), kept on when the refilled Users table holds a row
// (else anyone could use every command of a company that has users).
bool importedSecurity(const QString &oldDataDir, bool usersHaveRows);
// Writes the switch under the same section and key into "Users.ini" of `folder` (the company's
// files folder). Throws shell::IniWriteError.
void writeSecurity(const QString &folder, bool on);

// Copies "invlogo.bmp" of the old folder into `folder` (the company's files folder), replacing
// one there; nothing when the old folder has none. Throws std::runtime_error (UTF-8 text) when
// the copy fails.
void importLogo(const QString &oldDataDir, const QString &folder);

// The text that tells which old rows an import left out; empty when none was.
QString droppedRowsText(const ImportSummary &summary);

} // namespace shell
