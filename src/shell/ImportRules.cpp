/*
 * Holds the rules for converting an older company and the machinery that applies them. OldTable
 * reads the old file in one read transaction; Importer empties the company's tables and refills
 * them in one write transaction, choosing an ImportRule for each table from the old column names
 * and turning it into a list of slots that is run for each row. Refill order carries meaning,
 * because account and item numbers are turned into IDs by looking in tables refilled earlier. The
 * remaining functions back the company up beforehand and bring over the rights switch and logo,
 * which live in files and so lie outside the transaction.
 */
#include "shell/ImportRules.h"

#include "base/Money.h"
#include "shell/Backup.h"
#include "shell/IniFile.h"
#include "shell/Session.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "store/Snapshot.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace shell {

namespace {

    // The literals here hold Chinese text in UTF-8, which a Latin-1 conversion would garble.
    QString text(const char *utf8)
    {
        return QString::fromUtf8(utf8);
    }

    // Makes an SQL identifier, since names cannot be bound as parameters. Inner quotes are
    // doubled: a"b becomes "a""b".
    QString quote(const QString &name)
    {
        QString q = name;
        q.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }

    bool sameName(const QString &a, const char *b)
    {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    }

    // Compares whole entries of a semicolon list: "Job;JobCtl" holds "jobctl" but not "JobC". An
    // empty list holds nothing.
    bool listHas(const char *list, const QString &name)
    {
        const QStringList names = text(list).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        return names.contains(name, Qt::CaseInsensitive);
    }

    // "Ignore this message ..." lines of the tables an older version did not have yet.
    struct Warning
    {
        const char *tables;
        const char *what;
        const char *ignore;
    };

    // Searched by importWarning(), where the first entry naming the table wins; tables not listed
    // get a general sentence.
    const Warning warnings[] = {
        { "Employee", "员工数据不能导入...", "忽略这个信息如果从 Travenor 导入数据." },
        { "Job;JobCtl", "工作数据不能导入...", "忽略这个信息如果从 Travenor 导入数据." },
        { "TaskType;Task", "任务类型数据不能导入...", "忽略这个信息如果从 Travenor 导入数据." },
        { "TimeSht", "时间表数据不能导入...", "忽略这个信息如果从 from Travenor 导入数据." },
        { "Users", "Security data could not be imported...",
            "Ignore this message if importing from a version prior to v1.6g" },
        { "ItemType", "Item Type data could not be imported...",
            "Ignore this message if importing from a version prior to v1.7" },
        { "Warehse", "Warehouse data could not be imported...",
            "Ignore this message if importing from a version prior to v2.0" },
        { "IBalance", "Item Balance data could not be imported...",
            "Ignore this message if importing from a version prior to v2.0" },
        { "IHist", "Inventory History data could not be imported...",
            "Ignore this message if importing from a version prior to v2.0" },
        { "IReceipt", "Inventory Receipts data could not be imported...",
            "Ignore this message if importing from a version prior to v2.0" },
        { "IRecDet", "Inventory Receipt Detail data could not be imported...",
            "Ignore this message if importing from a version prior to v2.0" },
        { "IAdjust", "Inventory Adjustments data could not be imported...",
            "Ignore this message if importing from a version prior to v2.0" },
        { "IAdjDet", "Inventory Adjustment Detail data could not be imported...",
            "Ignore this message if importing from a version prior to v2.0" },
    };

    const store::TableDef &companyTable(const QString &name)
    {
        return store::Schema::company().tableOrThrow(name);
    }

    // Both names must be in the schema. An unknown table throws, while the field is covered by the
    // assertion alone.
    const store::FieldDef &companyField(const char *table, const char *field)
    {
        const store::FieldDef *def = companyTable(text(table)).field(text(field));
        Q_ASSERT(def);
        return *def;
    }

    // Writes a value read from an old table into a field of the new one. Stored forms go
    // through the field's own conversion, except an amount, whose stored count of
    // ten-thousandths would otherwise be read as whole units.
    void setStored(store::Field &field, const QVariant &stored)
    {
        // A stored 125000 stands for 12.5 and goes through Money::fromRaw; handed over as a plain
        // number it would become 125000 units.
        if (field.type() == store::FieldType::Currency
            && stored.metaType().id() == QMetaType::LongLong) {
            field.setValue(QVariant::fromValue(Money::fromRaw(stored.toLongLong())));
            return;
        }
        field.setValue(stored);
    }

    // A file of `dir` named `name` in any letter case (the old data may come from a system
    // whose file names ignore it); empty when none.
    QString fileIn(const QString &dir, const QString &name)
    {
        const QDir d(dir);
        // QDir takes an empty path as the current directory, so without this test the search would
        // run in whatever folder the program was started from.
        if (dir.isEmpty() || !d.exists())
            return {};
        for (const QString &f : d.entryList(QDir::Files | QDir::Hidden)) {
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return d.filePath(f);
        }
        return {};
    }

    // Deliberately not a store::Error: handlers that sort database errors by code let it pass.
    [[noreturn]] void copyFailed(const QString &what)
    {
        throw std::runtime_error(what.toUtf8().toStdString());
    }

    // Copies `source` to `target` through a hidden part file renamed into place, so a copy that
    // fails leaves the previous `target` whole.
    void replaceFile(const QString &source, const QString &target)
    {
        const QFileInfo info(target);
        // The part file lies beside the target, so the rename stays within one file system.
        const QString part
            = info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part"));
        // QFile::copy() refuses to overwrite, so a part file left by an interrupted run would
        // block each later copy.
        QFile::remove(part);
        // std::rename() is used because QFile::rename() refuses an existing target, whereas the
        // POSIX call replaces it in one step.
        if (!QFile::copy(source, part)
            || std::rename(
                   QFile::encodeName(part).constData(), QFile::encodeName(target).constData())
                != 0) {
            QFile::remove(part);
            copyFailed(QStringLiteral("无法复制文件 '%1' 到 '%2'").arg(source, target));
        }
    }

} // namespace

// --- Tables, texts, places

const QStringList &importClearOrder()
{
    // Holds the same 55 names as importRefillOrder(). The progress totals in Importer::run() are
    // built on that count, so a new table has to go into both lists and raise both totals.
    static const QStringList order = text(
        "JVDet JV JVCtl APInvChq APInvDet APInv APInvCtl APCheq APChqCtl ARInvPmt ARInvDet "
        "ARInv ARInvCtl ARPmt ARPmtCtl VBalance VContact Vendor VendCtl CBalance CContact "
        "Customer CustCtl Salesman CusType Bank Company Currency Item ItemCtl ItemType Tax "
        "GLActual GLBudget GLHist FStmtLAc FStmtLTo FStmtLin FStmt FStmtCtl TimeSht Employee "
        "Task TaskType GLAccnt Job JobCtl Users Warehse IBalance IHist IReceipt IRecDet "
        "IAdjust IAdjDet")
                                         .split(QLatin1Char(' '));
    return order;
}

const QStringList &importRefillOrder()
{
    // GLAccnt must stay ahead of the tables whose rules look up account numbers, such as GLHist,
    // Tax, Item and Bank, and Item ahead of ARInvDet, because those lookups read the rows already
    // refilled. Placed earlier, a table would find no IDs.
    static const QStringList order
        = text("FStmtCtl FStmt FStmtLin FStmtLTo FStmtLAc GLAccnt GLHist GLBudget GLActual Tax "
               "ItemCtl ItemType Item Currency Company Bank CusType Salesman CustCtl Customer "
               "CContact CBalance VendCtl Vendor VContact VBalance ARPmtCtl ARPmt ARInvCtl ARInv "
               "ARInvDet ARInvPmt APChqCtl APCheq APInvCtl APInv APInvDet APInvChq JVCtl JV JVDet "
               "Employee JobCtl Job TaskType Task TimeSht Users Warehse IBalance IHist IReceipt "
               "IRecDet IAdjust IAdjDet")
              .split(QLatin1Char(' '));
    return order;
}

QString importWarning(const QString &table)
{
    const QString base = store::Schema::baseName(table);
    // "JobCtl" finds the entry "Job;JobCtl" and gets its two lines; "Bank" has no entry and gets
    // "Bank.DAT data could not be imported."
    for (const Warning &w : warnings) {
        if (listHas(w.tables, base))
            return text(w.what) + QLatin1Char('\r') + text(w.ignore);
    }
    return base + QStringLiteral(".DAT data could not be imported.");
}

QString oldDataDirectory(const QString &programDir)
{
    return joinPath(programDir, QStringLiteral("DataOld"));
}

QString importHeading(const QString &oldDataDir)
{
    // The limits keep the heading within 32 characters: 12 for "Import from " plus 20, or 5 for
    // "From " plus 26, which makes 31. A path of 22 characters gets the short form, and one of 27
    // is not shown.
    if (oldDataDir.size() <= 20)
        return QStringLiteral("Import from ") + oldDataDir;
    if (oldDataDir.size() <= 26)
        return QStringLiteral("From ") + oldDataDir;
    return QStringLiteral("Import from DataOld");
}

// --- The conversions

bool ImportRule::fits(const QString &tableName, const QStringList &oldFields) const
{
    // An empty table name in a rule stands for any table.
    if (*table && !sameName(store::Schema::baseName(tableName), table))
        return false;
    if (!*testField)
        return true;
    // Rule 1 has `whenPresent` false, so it fits an APInvDet without GLAccountID. An APInvDet that
    // already has the column falls through to the plain copy.
    return oldFields.contains(text(testField), Qt::CaseInsensitive) == whenPresent;
}

const ImportAssignment *ImportRule::assignment(const QString &field) const
{
    // Searches by the new field's name. Null means the rule has nothing special for the field, and
    // plan() then looks for an old column of the same name.
    for (const ImportAssignment &a : set) {
        if (sameName(field, a.field))
            return &a;
    }
    return nullptr;
}

bool ImportRule::drops(const QString &oldField) const
{
    // Asked only for ByOldFields rules, where an old column without a counterpart would otherwise
    // count as missing.
    return listHas(dropped, oldField);
}

// The conversions in the order they are tried, the first fit winning. An ARInv with both BillToID
// and OriginalInvNo takes rule 2, which drops both columns; with OriginalInvNo alone it takes rule
// 3. The last rule fits everything and must stay last.
const std::vector<ImportRule> &importRules()
{
    using enum ImportCopy;
    using enum ImportSource;
    // Older layouts refer to an account by its number and the new one by its ID: an old
    // APGLAccount of 2000 becomes the GLAccountID of the refilled GLAccnt row numbered 2000.
    const auto account = [](const char *field, const char *oldNumber) {
        return ImportAssignment { field, AccountNumber, oldNumber };
    };
    // Covers a new field the old layout lacks. Without such an entry plan() would note the field
    // as missing and the first row would fail.
    const auto empty = [](const char *field) { return ImportAssignment { field, Value, "" }; };
    // The currency accounts of both older layouts; they differ only in the exchange account.
    const auto currency = [&](const char *exchange) {
        return std::vector<ImportAssignment> {
            account("APGLAccountID", "APGLAccount"),
            account("APDiscGLAccountID", "APDiscGLAccount"),
            account("ARGLAccountID", "ARGLAccount"),
            account("ARDiscGLAccountID", "ARDiscGLAccount"),
            account("DfltWriteOffGLAccountID", "DfltWriteOffGLAccount"),
            account("GainLossExchangeGLAccntID", exchange),
        };
    };
    // Built once and kept for the program's life, so references to single rules stay valid.
    static const std::vector<ImportRule> rules = {
        { 1, "APInvDet", "GLAccountID", false, ByNewFields,
            { account("GLAccountID", "GLAccount") } },
        { 2, "ARInv", "BillToID", true, ByOldFields, { { "CustomerID", OldField, "BillToID" } },
            "BillToID;OriginalInvNo" },
        { 3, "ARInv", "OriginalInvNo", true, ByOldFields, {}, "OriginalInvNo" },
        { 4, "ARInvDet", "ItemID", false, ByNewFields, { { "ItemID", ItemNumber, "ItemNo" } }, "",
            "", true },
        { 5, "ARInvPmt", "WriteOffGLAccountID", false, ByNewFields,
            { account("WriteOffGLAccountID", "WriteOffGLAccount") } },
        { 6, "ARPmt", "CustomerID", false, ByNewFields,
            { { "CustomerID", OldField, "BillToID" }, { "Reconciled", Value, "true" } } },
        { 7, "Bank", "BankGLAccountID", false, ByNewFields,
            { account("BankGLAccountID", "BankGLAccount") } },
        { 8, "Company", "DfltSalesGLAccountID", false, ByNewFields,
            { account("DfltSalesGLAccountID", "DfltSalesGLAccount"), empty("DfltCOGSGLAccountID"),
                empty("DfltInventoryGLAccountID"), empty("Phone"), empty("TaxNo"),
                empty("ARInvoiceMessage"), { "ARInvoiceStyle", Value, "0" },
                { "ARInvoiceAustralia", Value, "false" } } },
        { 9, "Currency", "APExchangeGLAccount", true, ByNewFields,
            currency("APExchangeGLAccount") },
        { 10, "Currency", "APGLAccountID", false, ByNewFields,
            currency("GainLossExchangeGLAccount") },
        { 11, "Customer", "BillToNo", true, ByOldFields, {}, "BillToNo;BillToOnly", "CurrencyID" },
        { 12, "GLAccnt", "GLAccountID", false, ByNewFields, { { "GLAccountID", Sequence, "" } } },
        { 13, "GLActual", "GLAccountID", false, ByNewFields,
            { account("GLAccountID", "GLAccount") } },
        { 14, "GLBudget", "GLAccountID", false, ByNewFields,
            { account("GLAccountID", "GLAccount") } },
        { 15, "GLHist", "GLAccountID", false, ByNewFields,
            { { "GLHistID", NotSet, "" }, account("GLAccountID", "GLAccount"), empty("JVID") } },
        { 16, "Item", "SalesGLAccountID", false, ByNewFields,
            { { "ItemID", Sequence, "" }, account("SalesGLAccountID", "SalesGLAccount"),
                empty("COGSGLAccountID"), empty("InventoryGLAccountID"), empty("WgtAvgCost"),
                empty("StandardCost"), { "ItemTypeID", OldFieldWhenPresent, "ItemTypeID" } } },
        { 17, "JVDet", "GLAccountID", false, ByNewFields, { account("GLAccountID", "GLAccount") } },
        { 18, "TaskType", "SalesGLAccountID", false, ByNewFields,
            { account("SalesGLAccountID", "SalesGLAccount") } },
        { 19, "Tax", "TaxGLAccountID", false, ByNewFields,
            { account("TaxGLAccountID", "TaxGLAccount") } },
        { 20, "", "", true, Plain, {} },
    };
    return rules;
}

const std::vector<ImportFixup> &importFixups()
{
    // Rule 6 already sets Reconciled for an ARPmt without CustomerID. This entry covers the layout
    // between: CustomerID is there, so the plain copy applies, but Reconciled is not.
    static const std::vector<ImportFixup> fixups = {
        { "ARPmt", "Reconciled", "Reconciled", "true" },
    };
    return fixups;
}

// Needs the column names of an opened old table, since the layout is recognised by them alone.
const ImportRule &importRuleFor(const QString &table, const QStringList &oldFields)
{
    for (const ImportRule &rule : importRules()) {
        if (rule.fits(table, oldFields))
            return rule;
    }
    // Not reached as long as the catch-all rule ends the list.
    return importRules().back();
}

// --- The old tables

OldTable::OldTable(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("TableOld"));
}

OldTable::~OldTable()
{
    // This is the class's own disconnect(), which hides QObject's function of that name and closes
    // the file.
    disconnect();
}

void OldTable::setDirectory(const QString &dir)
{
    // Keeping the connection for an unchanged directory also keeps its read transaction.
    if (dir == dir_)
        return;
    // connect() returns early on an open file, so without this the previous directory would go on
    // being read.
    disconnect();
    dir_ = dir;
}

void OldTable::setTableName(const QString &name)
{
    // Forgets the columns of the previous table; the file stays connected, so moving from table to
    // table costs no new connection.
    close();
    table_ = store::Schema::baseName(name);
}

// Called by open(), so the file is first touched when a table is needed. Later calls find it open
// and return.
void OldTable::connect()
{
    if (file_.isOpen())
        return;
    const QString file = store::Database::companyFile(dir_);
    if (file.isEmpty()) {
        throw store::Error(
            store::code::notFound, QStringLiteral("目录 '%1' 中没有帐套 (company.DAT)").arg(dir_));
    }
    try {
        file_.open(file);
    } catch (const store::Error &e) {
        // Reported as damaged whatever the cause, so that it is not mistaken for `notFound`, which
        // callers take as a table the old version lacks.
        throw store::Error(store::code::damagedTable,
            QStringLiteral("无法打开旧数据 '%1': %2").arg(file, e.text()));
    }
    // One read transaction for the whole import; its first read also tells a database from
    // any other file.
    try {
        file_.beginRead();
    } catch (const store::Error &e) {
        // Without closing here the next connect() would find the file open and go on without a
        // read transaction.
        disconnect();
        fail(e, file);
    }
}

void OldTable::disconnect()
{
    close();
    file_.close();
}

// Rewords the message with the name of the old data but keeps the error code, which callers decide
// by. It throws in every branch, so the lines after a call to it are not reached.
[[noreturn]] void OldTable::fail(const store::Error &e, const QString &what) const
{
    switch (e.code()) {
    case store::code::damagedTable:
        throw store::Error(store::code::damagedTable,
            QStringLiteral("旧数据 '%1' 已损坏: %2").arg(what, e.text()));
    case store::code::lockFailed:
        throw store::Error(store::code::lockFailed,
            QStringLiteral("旧数据 '%1' 正在被另一任务使用: %2").arg(what, e.text()));
    default:
        throw store::Error(e.code(), QStringLiteral("%1 (%2)").arg(e.text(), what));
    }
}

QString OldTable::quotedTable() const
{
    // Uses the spelling found in the old file, so it is valid only once open() has set
    // `actualName_`.
    return quote(actualName_);
}

void OldTable::open()
{
    // A change of table is not missed here, because setTableName() closes first.
    if (open_)
        return;
    connect();
    try {
        QString found;
        if (!table_.isEmpty()) {
            // The name is matched without regard to letter case, as old files may spell it
            // differently, and the first match is kept.
            file_.forEachRow(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name = ? COLLATE NOCASE"),
                { table_ }, [&found](const QVariantList &row) {
                    if (found.isEmpty())
                        found = row.value(0).toString();
                });
        }
        if (found.isEmpty()) {
            throw store::Error(
                store::code::notFound, QStringLiteral("表 '%1' 不存在").arg(table_ + ".DAT"));
        }
        actualName_ = found;
        // LIMIT 0 yields the column names without reading a row, so an empty table works as well.
        // Damage inside the rows does not show here; check() looks for that.
        fields_ = file_.columnNames(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quotedTable()));
    } catch (const store::Error &e) {
        // Passes unchanged because callers take this code to mean that the table is absent, and go
        // on.
        if (e.code() == store::code::notFound)
            throw;
        actualName_.clear();
        fields_.clear();
        fail(e, table_);
    }
    // Set last, so a failed open leaves the table closed.
    open_ = true;
}

void OldTable::close()
{
    // Drops what is known of the table only; the connection and its read transaction last until
    // disconnect().
    open_ = false;
    fields_.clear();
    actualName_.clear();
}

// The result also indexes the rows of forEachRow(), since the names and the rows both come from
// SELECT *. Gives -1 for a column the table lacks.
int OldTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void OldTable::forEachRow(
    const std::function<void(const QVariantList &)> &fn, const QString &notEmpty)
{
    if (!open_)
        throw store::Error(store::code::invalidUse, QStringLiteral("TableOld 没有打开"));
    QString sql = QStringLiteral("SELECT * FROM %1").arg(quotedTable());
    // Leaves out the rows that countEmpty() counts for the same field, so rows read and rows
    // reported as dropped add up to the table.
    if (!notEmpty.isEmpty())
        sql += QStringLiteral(" WHERE %1 IS NOT NULL").arg(quote(notEmpty));
    // The order the rows were written in, which is what renumbering follows.
    sql += QStringLiteral(" ORDER BY rowid");
    // What `fn` throws (a refused write into the company) passes on as it is; only the
    // reading is the old data's fault.
    bool inCaller = false;
    // The flag is still true when `fn` throws and false when reading the next row fails, which
    // tells the two sources of a store::Error apart.
    try {
        file_.forEachRow(sql, {}, [&](const QVariantList &row) {
            inCaller = true;
            fn(row);
            inCaller = false;
        });
    } catch (const store::Error &e) {
        if (inCaller)
            throw;
        fail(e, table_ + ".DAT");
    }
}

int OldTable::countEmpty(const QString &field)
{
    int count = 0;
    try {
        // Counts NULL, not empty text. With 50 rows of which 3 are NULL this gives 3, and
        // forEachRow() with the field as `notEmpty` hands on the other 47.
        file_.forEachRow(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NULL")
                             .arg(quotedTable(), quote(field)),
            {}, [&count](const QVariantList &row) { count = row.value(0).toInt(); });
    } catch (const store::Error &e) {
        fail(e, table_ + ".DAT");
    }
    return count;
}

void OldTable::check()
{
    // Fetches all columns of all rows and discards them, which brings damage to light that open()
    // cannot see.
    forEachRow([](const QVariantList &) {});
}

// Leaves the table closed but the file connected, so the import goes on in the read transaction
// that was checked.
void checkOldData(OldTable &old)
{
    try {
        // A directory without a company file and a file without the table both give `notFound`.
        // Opening Company outside the loop makes the first case fail; inside it each table would
        // simply be skipped.
        old.setTableName(QStringLiteral("Company.DAT"));
        old.open();
        old.close();
        for (const QString &table : importRefillOrder()) {
            old.setTableName(table);
            try {
                old.open();
            } catch (const store::Error &e) {
                // An older version simply lacks some tables: the import warns about them.
                if (e.code() == store::code::notFound)
                    continue;
                throw;
            }
            old.check();
            old.close();
        }
    } catch (...) {
        old.close();
        throw;
    }
}

// --- The importer

struct Importer::Slot
{
    store::Field *field;
    ImportSource source;
    int oldIndex; // OldField, AccountNumber, ItemNumber
    QString value; // Value
};

// Keeps references only: both tables must outlive the importer, and `table` needs its database set
// before run().
Importer::Importer(store::Table &table, OldTable &old, Listener listener)
    : table_(table)
    , old_(old)
    , listener_(std::move(listener))
{ }

void Importer::step() const
{
    if (listener_.step)
        listener_.step();
}

// Does the whole replacement inside one transaction: all tables are emptied first and then
// refilled, so no refilled row meets a row of the old company. An exception leaves before the
// commit, and nothing of the work is kept.
ImportSummary Importer::run()
{
    summary_ = {};
    store::Database &db = *table_.database();
    store::Transaction tx(db);
    // 56 steps: one right away and one for each of the 55 tables.
    if (listener_.phase)
        listener_.phase(QStringLiteral("Deleting data"), 56);
    step();
    for (const QString &table : importClearOrder())
        clearTable(table + QStringLiteral(".DAT"));
    // 57 steps: one here, one for each table, and the last left to the caller, who makes it after
    // the logo is copied.
    if (listener_.phase)
        listener_.phase(QStringLiteral("Importing data"), 57);
    step();
    for (const QString &table : importRefillOrder())
        importTable(table + QStringLiteral(".DAT"));
    {
        // Read inside the transaction, so it sees the imported rows. Old data without a Users
        // table gives false, as the table was emptied above. The inner block finishes the
        // statement before the commit.
        store::Statement users = db.prepare(QStringLiteral("SELECT 1 FROM \"Users\" LIMIT 1"));
        summary_.usersHaveRows = users.step();
    }
    tx.commit();
    return summary_;
}

void Importer::clearTable(const QString &fileName)
{
    const store::TableDef &def = companyTable(fileName);
    // The shared table object is closed and renamed before the rows go, so it does not stay open
    // on the table handled before. The delete itself is plain SQL.
    table_.close();
    table_.setTableName(def.name);
    table_.database()->exec(QStringLiteral("DELETE FROM %1").arg(quote(def.name)));
    step();
}

// Turns a rule into slots for the two open tables. Columns that cannot be found are collected in
// `missing` instead of thrown, because they matter only if the old table has a row.
std::vector<Importer::Slot> Importer::plan(const ImportRule &rule, QStringList &missing) const
{
    std::vector<Importer::Slot> copies;
    const auto fromRule = [&](store::Field *field, const ImportAssignment &a) {
        // For Value and Sequence `from` is no column name, and the index is then left unused.
        const int index = old_.fieldIndex(text(a.from));
        switch (a.source) {
        // Takes the field out of the copy without reporting it, as for GLHistID in rule 15.
        case ImportSource::NotSet:
            return;
        case ImportSource::Sequence:
        case ImportSource::Value:
            copies.push_back({ field, a.source, -1, text(a.from) });
            return;
        // The optional column, such as ItemTypeID in rule 16: copied when the old layout has it,
        // passed over in silence otherwise. It enters the plan as a plain OldField.
        case ImportSource::OldFieldWhenPresent:
            if (index >= 0)
                copies.push_back({ field, ImportSource::OldField, index, {} });
            return;
        default:
            // The slot is added even with index -1. It is never used, because importTable() throws
            // at the first row once `missing` holds anything.
            if (index < 0)
                missing << QStringLiteral("TableOld: 字段 '%1' 不存在").arg(text(a.from));
            copies.push_back({ field, a.source, index, {} });
        }
    };

    switch (rule.copy) {
    // Copies what both layouts have. Old columns unknown to the new table are skipped without
    // notice, and an AutoInc field does not take over its old number.
    case ImportCopy::Plain:
        for (int i = 0; i < old_.fieldNames().size(); ++i) {
            store::Field *field = table_.findField(old_.fieldNames()[i]);
            if (field && field->type() != store::FieldType::AutoInc)
                copies.push_back({ field, ImportSource::OldField, i, {} });
        }
        break;
    // Walks the new layout, so a new field needs an assignment or an old column of its name, while
    // surplus old columns are ignored. An assignment wins over an old column of the same name.
    case ImportCopy::ByNewFields:
        for (int f = 0; f < table_.definition()->fields.size(); ++f) {
            store::Field *field = table_.fields()[f];
            if (const ImportAssignment *a = rule.assignment(field->name())) {
                fromRule(field, *a);
                continue;
            }
            const int index = old_.fieldIndex(field->name());
            if (index >= 0)
                copies.push_back({ field, ImportSource::OldField, index, {} });
            else if (!rule.newFieldsWhenPresent)
                missing << QStringLiteral("TableOld: 字段 '%1' 不存在").arg(field->name());
        }
        break;
    // Walks the old layout, so here an old column without a counterpart is an error unless the
    // rule drops it; new fields the old table lacks are simply not set.
    case ImportCopy::ByOldFields:
        for (int i = 0; i < old_.fieldNames().size(); ++i) {
            const QString &name = old_.fieldNames()[i];
            // A column named like an assigned field is skipped so that the field is not set twice:
            // in rule 2 CustomerID is filled from BillToID, not from an old CustomerID.
            if (rule.drops(name) || rule.assignment(name))
                continue;
            if (store::Field *field = table_.findField(name))
                copies.push_back({ field, ImportSource::OldField, i, {} });
            else
                missing << QStringLiteral("%1: 字段 '%2' 不存在").arg(table_.objectName(), name);
        }
        // A dropped column can still serve as a source here, as BillToID does in rule 2.
        for (const ImportAssignment &a : rule.set) {
            if (store::Field *field = table_.findField(text(a.field)))
                fromRule(field, a);
            else
                missing << QStringLiteral("%1: 字段 '%2' 不存在")
                               .arg(table_.objectName(), text(a.field));
        }
        break;
    }
    if (*rule.onlyWhereSet && !old_.hasField(text(rule.onlyWhereSet)))
        missing << QStringLiteral("TableOld: 字段 '%1' 不存在").arg(text(rule.onlyWhereSet));
    return copies;
}

QVariant Importer::lookUp(
    const QString &sql, const QString &table, const QString &field, const QVariant &oldValue) const
{
    // The number is compared as the new table stores it (text cut to the field's width), so
    // a number the old layout kept as an integer still finds its row.
    const QVariant key = store::toStorage(
        companyField(table.toUtf8().constData(), field.toUtf8().constData()), oldValue);
    // A row without a number stays without an ID, and no query is made.
    if (key.isNull())
        return {};
    store::Statement st = table_.database()->prepare(sql);
    st.bind(1, key);
    // Gives an invalid QVariant when no row has the number, the same answer as for an empty
    // number.
    return st.step() ? st.column(0) : QVariant();
}

// Refills one table: both sides are opened, the rule is picked by the old columns, the plan is run
// for each old row and the fixups follow. Expects the table to have been emptied and those its
// lookups read to be refilled.
void Importer::importTable(const QString &fileName)
{
    const store::TableDef &def = companyTable(fileName);
    table_.close();
    table_.setTableName(def.name);
    table_.open();
    old_.setTableName(def.name);
    try {
        old_.open();
    } catch (const store::Error &e) {
        // Only an absent table is tolerated. The company's table then stays empty, since it was
        // cleared before, and the user is warned.
        if (e.code() != store::code::notFound)
            throw;
        table_.close();
        summary_.missing << def.name;
        if (listener_.warning)
            listener_.warning(importWarning(def.name));
        // Counts the skipped table as well, so the progress bar still reaches its total.
        step();
        return;
    }

    const ImportRule &rule = importRuleFor(def.name, old_.fieldNames());
    QStringList missing;
    const std::vector<Slot> copies = plan(rule, missing);
    const QString onlyWhereSet = text(rule.onlyWhereSet);
    // The count names the column in SQL, so it is left out when a column is missing; the import
    // then stops at the first row anyway.
    if (!onlyWhereSet.isEmpty() && missing.isEmpty()) {
        if (const int left = old_.countEmpty(onlyWhereSet)) {
            summary_.dropped[def.name] = left;
            summary_.droppedBecause[def.name] = old_.fieldNames()[old_.fieldIndex(onlyWhereSet)];
        }
    }

    // Where several accounts share a number the lowest ID wins, so repeated lookups give the same
    // answer.
    static const QString accountSql
        = QStringLiteral("SELECT \"GLAccountID\" FROM \"GLAccnt\" WHERE \"GLAccount\" = ? "
                         "ORDER BY \"GLAccountID\", rowid LIMIT 1");
    static const QString itemSql = QStringLiteral(
        "SELECT \"ItemID\" FROM \"Item\" WHERE \"ItemNo\" = ? ORDER BY \"ItemID\", rowid LIMIT 1");
    // Raised before use, so the first row copied gets 1. GLAccnt and Item are numbered this way,
    // in the order their old rows were written.
    int sequence = 0;
    // Switched on again on both ways out, after the rows and in the handler below.
    table_.disableControls();
    try {
        old_.forEachRow(
            [&](const QVariantList &row) {
                // Like a field looked up by name in the row copy: a layout that misses one
                // fails at the first row, and an empty old table is no failure.
                if (!missing.isEmpty())
                    throw store::Error(store::code::unknownName, missing.first());
                ++sequence;
                table_.append();
                for (const Slot &s : copies) {
                    switch (s.source) {
                    case ImportSource::OldField:
                        // The index is in range here, because an unresolved column has already
                        // thrown above.
                        setStored(*s.field, row[s.oldIndex]);
                        break;
                    case ImportSource::AccountNumber:
                        s.field->setValue(lookUp(accountSql, QStringLiteral("GLAccnt"),
                            QStringLiteral("GLAccount"), row[s.oldIndex]));
                        break;
                    case ImportSource::ItemNumber:
                        s.field->setValue(lookUp(itemSql, QStringLiteral("Item"),
                            QStringLiteral("ItemNo"), row[s.oldIndex]));
                        break;
                    case ImportSource::Sequence:
                        s.field->setAsInteger(sequence);
                        break;
                    case ImportSource::Value:
                        // The rule's text is converted by the field itself, for instance "false"
                        // for ARInvoiceAustralia.
                        s.field->setValue(s.value);
                        break;
                    // NotSet and OldFieldWhenPresent do not get this far: plan() leaves out the
                    // first and turns the second into OldField.
                    default:
                        break;
                    }
                }
                table_.post();
            },
            onlyWhereSet);
    } catch (...) {
        // A row that failed between append() and post() is still being edited and is given up
        // here; the rows posted before it go with the transaction.
        if (table_.state() == store::DatasetState::Insert)
            table_.cancel();
        table_.enableControls();
        throw;
    }
    table_.enableControls();

    for (const ImportFixup &fix : importFixups()) {
        // Asks the old table for its columns, so it has to run before `old_` is closed.
        if (!sameName(def.name, fix.table) || old_.hasField(text(fix.missingField)))
            continue;
        const store::FieldDef &field = companyField(fix.table, fix.field);
        // Needs no WHERE: the table was emptied before the refill, so all its rows come from the
        // old data.
        table_.database()->exec(
            QStringLiteral("UPDATE %1 SET %2 = ?").arg(quote(def.name), quote(field.name)),
            { store::toStorage(field, text(fix.value)) });
    }
    table_.close();
    old_.close();
    step();
}

// --- Around the import

namespace {

    // A consistent copy of a company file into `folder`, under a hidden name first.
    void backUpCompanyFile(store::Database &db, const QString &folder)
    {
        const QString name = QFileInfo(db.filePath()).fileName();
        const QString target = QDir(folder).filePath(name);
        // Written beside the earlier backup under another name, so that one stays whole until the
        // new copy is complete.
        const QString part
            = QDir(folder).filePath(QLatin1Char('.') + name + QStringLiteral(".part"));
        QString why;
        try {
            // The company's own connection is the source: it sees the committed state and no
            // other copy writes while the import holds the company.
            store::snapshotDatabase(db, part);
        } catch (const store::Error &e) {
            why = e.text();
        }
        if (why.isEmpty()) {
            // Log files left beside an earlier backup belong to that copy; SQLite could try to
            // apply them to the new one.
            QFile::remove(target + QStringLiteral("-wal"));
            QFile::remove(target + QStringLiteral("-shm"));
            if (std::rename(
                    QFile::encodeName(part).constData(), QFile::encodeName(target).constData())
                != 0)
                why = QStringLiteral("rename");
        }
        if (!why.isEmpty()) {
            // Reached by a failed snapshot and a failed rename alike; the half-made copy goes and
            // the import stops before any table is emptied.
            QFile::remove(part);
            copyFailed(QStringLiteral("无法备份当前帐套到 '%1': %2").arg(folder, why));
        }
    }

} // namespace

// Copies the company's rows and the two files the import replaces into the backup folder and
// returns its path. Any failure throws, which stops the caller before the importer starts.
QString backupBeforeImport(store::Database &db)
{
    const QString companyDir = db.directory();
    const QString filesDir = companyFilesFolder(companyDir);
    const QString folder = joinPath(filesDir, importBackupFolderName);
    // Without pg_dump there is no safety copy of a server company, so no import either.
    if (db.isServer() && pgDumpProgram().isEmpty())
        copyFailed(QStringLiteral("无法备份服务器上的帐套: 找不到 pg_dump"));
    // Also succeeds when the folder is there from an earlier import, whose copies are then
    // replaced.
    if (!QDir().mkpath(folder))
        copyFailed(QStringLiteral("无法建立备份目录 '%1'").arg(folder));

    if (db.isServer()) {
        // pg_dump reads the committed state through a connection of its own; no other copy
        // writes while the import holds the company.
        const QString target
            = QDir(folder).filePath(QFileInfo(serverBackupFile(companyDir)).fileName());
        const QString why = dumpServerDatabase(companyDir, target);
        if (!why.isEmpty())
            copyFailed(QStringLiteral("无法备份服务器上的帐套到 '%1': %2").arg(folder, why));
    } else {
        backUpCompanyFile(db, folder);
    }

    // The files beside the tables that the import replaces; one the company lacks now is
    // lacking from the backup too.
    for (const QString &file : { QStringLiteral("Users.ini"), QStringLiteral("invlogo.bmp") }) {
        const QString source = fileIn(filesDir, file);
        const QString copy = QDir(folder).filePath(file);
        // Removing the copy from an earlier import keeps the folder to a single state of the
        // company.
        if (source.isEmpty())
            QFile::remove(copy);
        else
            replaceFile(source, copy);
    }
    return folder;
}

namespace {

    // Shared by the reading and the writing below, so both use the same entry of Users.ini.
    const QString securitySection = QStringLiteral("General");
    const QString securityKey = QStringLiteral("Security");

} // namespace

bool importedSecurity(const QString &oldDataDir, bool usersHaveRows)
{
    const QString oldIni = fileIn(oldDataDir, QStringLiteral("Users.ini"));
    // Without an old Users.ini the switch counts as off, yet rows in Users still turn rights on:
    // no file and one user give true.
    const bool old
        = !oldIni.isEmpty() && IniFile(oldIni).readBool(securitySection, securityKey, false);
    return old || usersHaveRows;
}

void writeSecurity(const QString &folder, bool on)
{
    IniFile(joinPath(folder, QStringLiteral("Users.ini")))
        .writeBool(securitySection, securityKey, on);
}

// Without a logo in the old data the company keeps its present one.
void importLogo(const QString &oldDataDir, const QString &folder)
{
    const QString logo = QStringLiteral("invlogo.bmp");
    const QString source = fileIn(oldDataDir, logo);
    if (source.isEmpty())
        return;
    const QString target = joinPath(folder, logo);
    // One logo only, whatever letter case the company's present one has.
    const QString present = fileIn(folder, logo);
    // `present` was looked up before this copy because afterwards the search could return the new
    // file. A present "InvLogo.BMP" is removed once "invlogo.bmp" is in place, so a failed copy
    // leaves the old logo.
    replaceFile(source, target);
    if (!present.isEmpty() && QFileInfo(present).fileName() != logo)
        QFile::remove(present);
}

// Empty when no row was left out, which the caller takes as nothing to show. Otherwise one line
// per table, so three customers without a currency read "3 行 (CurrencyID 为空)" after the table's
// name.
QString droppedRowsText(const ImportSummary &summary)
{
    if (summary.dropped.isEmpty())
        return {};
    QString out = QStringLiteral("下列旧数据没有导入:");
    for (auto it = summary.dropped.cbegin(); it != summary.dropped.cend(); ++it) {
        out += QStringLiteral("\r%1: %2 行 (%3 为空)")
                   .arg(it.key())
                   .arg(it.value())
                   .arg(summary.droppedBecause.value(it.key()));
    }
    return out;
}

} // namespace shell
