// The importer without its window: an older company made by hand replaces the company's 55
// tables through the conversions, in one transaction; on a server company it gives the rows it
// gives in a company directory.
#include "OldCompanyBuilder.h"
#include "shell/ImportRules.h"
#include "store/Company.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/TempDir.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Row = QVariantMap;

// An older company: accounts without keys, and the tables that named them by number.
void buildOlderCompany(testsupport::OldCompanyBuilder &old)
{
    // In each table() call the first list names the fields the old layout lacks, the second the
    // columns it had in their place: JVDet has GLAccount and no GLAccountID. GLActual keeps the
    // number as an integer and the others as text, so the lookup meets both types.
    old.allTables()
        .table("GLAccnt", { "GLAccountID" })
        .table("JVDet", { "GLAccountID" }, { "GLAccount TEXT" })
        .table("GLActual", { "GLAccountID" }, { "GLAccount INTEGER" })
        .table("GLHist", { "GLAccountID" }, { "GLAccount TEXT" })
        .table("Currency",
            { "GainLossExchangeGLAccntID", "APGLAccountID", "APDiscGLAccountID", "ARGLAccountID",
                "ARDiscGLAccountID", "DfltWriteOffGLAccountID" },
            { "GainLossExchangeGLAccount TEXT", "APGLAccount TEXT", "APDiscGLAccount TEXT",
                "ARGLAccount TEXT", "ARDiscGLAccount TEXT", "DfltWriteOffGLAccount TEXT" })
        .table("Customer", {}, { "BillToNo TEXT", "BillToOnly INTEGER" })
        .table("ARPmt", { "CustomerID", "Reconciled" }, { "BillToID INTEGER" })
        .table("Item",
            { "SalesGLAccountID", "COGSGLAccountID", "InventoryGLAccountID", "WgtAvgCost",
                "StandardCost", "ItemTypeID" },
            { "SalesGLAccount TEXT" })
        .table("ARInvDet", { "ItemID", "ItemTypeID", "JobID" }, { "ItemNo TEXT" })
        .table("ARInv", {}, { "BillToID INTEGER", "OriginalInvNo TEXT" })
        .table("Company",
            { "DfltSalesGLAccountID", "DfltCOGSGLAccountID", "DfltInventoryGLAccountID", "Phone",
                "TaxNo", "ARInvoiceMessage", "ARInvoiceStyle", "ARInvoiceAustralia" },
            { "DfltSalesGLAccount TEXT" })
        .table("Tax", { "TaxGLAccountID" }, { "TaxGLAccount TEXT" })
        .drop("Employee")
        .drop("Warehse");
    // The accounts are deliberately not in the order of their numbers. Numbered as read they get
    // the keys 1, 2 and 3 for 1000, 4000 and 2100; sorting by number would give 2100 the key 2 and
    // break the expected values.
    old.row("GLAccnt", { { "GLAccount", "1000" }, { "AccountName", "现金" }, { "AccountType", 1 } })
        .row("GLAccnt",
            { { "GLAccount", "4000" }, { "AccountName", "销售收入" }, { "AccountType", 3 } })
        .row("GLAccnt",
            { { "GLAccount", "2100" }, { "AccountName", "应付帐款" }, { "AccountType", 2 } });
    // 9999 is no account of this company. The second line must still be imported, with an empty
    // account key.
    old.row("JVDet",
           { { "JVID", 7 }, { "Seq", 1 }, { "GLAccount", "4000" }, { "GLAmount", -12345 } })
        .row("JVDet",
            { { "JVID", 7 }, { "Seq", 2 }, { "GLAccount", "9999" }, { "GLAmount", 12345 } });
    old.row("GLActual",
        { { "GLAccount", 1000 }, { "GLYear", 2004 }, { "ActualBudget", "A" },
            { "Amount3", 12345 } });
    // GLHistID 77 and JVID 9 are there to be lost: the import gives the row a new key and leaves
    // JVID empty.
    old.row("GLHist",
        { { "GLHistID", 77 }, { "GLAccount", "1000" }, { "GLYear", 2004 }, { "GLPeriod", 3 },
            { "JVNumber", 5 }, { "TransDate", "2004-03-05" }, { "Amount", 12345 }, { "JVID", 9 } });
    // The write-off account is not set, so its key must come out empty while the other five are
    // looked up.
    old.row("Currency",
        { { "CurrencyID", 1 }, { "CurrencyName", "人民币" }, { "ExchangeRate", 1.0 },
            { "APGLAccount", "2100" }, { "APDiscGLAccount", "4000" }, { "ARGLAccount", "1000" },
            { "ARDiscGLAccount", "4000" }, { "GainLossExchangeGLAccount", "4000" } });
    // The second customer has no CurrencyID and is the one row the import leaves out and reports.
    old.row("Customer",
           { { "CustomerID", 1 }, { "CustomerNo", "C1" }, { "CustomerName", "甲公司" },
               { "CurrencyID", 1 }, { "BillToNo", "C9" }, { "BillToOnly", 0 } })
        .row("Customer",
            { { "CustomerID", 2 }, { "CustomerNo", "C2" }, { "CustomerName", "没有货币" },
                { "BillToOnly", 0 } })
        .row("Customer",
            { { "CustomerID", 3 }, { "CustomerNo", "C3" }, { "CustomerName", "丙公司" },
                { "CurrencyID", 1 }, { "CreditLimit", 50000 } });
    // The old receipt knows only BillToID. The import makes 3 the customer and sets Reconciled to
    // 1, a field this layout does not have.
    old.row("ARPmt",
        { { "PaymentID", 1 }, { "BillToID", 3 }, { "PaymentDate", "2004-03-05" },
            { "ChequeAmount", 1000000 }, { "Posted", 1 } });
    // The old keys 50 and 60 become 1 and 2, so an invoice line that names B-2 must end with
    // ItemID 2.
    old.row("Item",
           { { "ItemID", 50 }, { "ItemNo", "A-1" }, { "ItemDescription", "螺丝" },
               { "SalesGLAccount", "4000" }, { "UnitPrice", 15000 } })
        .row("Item",
            { { "ItemID", 60 }, { "ItemNo", "B-2" }, { "ItemDescription", "螺母" },
                { "SalesGLAccount", "4000" } });
    old.row("ARInvDet",
           { { "ARInvoiceID", 1 }, { "Seq", 1 }, { "ItemNo", "B-2" }, { "Quantity", 2.5 },
               { "UnitPrice", 15000 } })
        .row("ARInvDet", { { "ARInvoiceID", 1 }, { "Seq", 2 }, { "ItemNo", "ZZZ" } });
    old.row("CContact", { { "CustomerID", 1 }, { "ContactID", 40 }, { "LastName", "王" } });
    // CustomerID and BillToID differ on purpose: a result of 3 proves that the bill-to customer
    // was taken, 8 would mean a plain copy.
    old.row("ARInv",
        { { "ARInvoiceID", 1 }, { "CustomerID", 8 }, { "BillToID", 3 }, { "InvoiceNo", "INV1" },
            { "InvoiceAmount", 250000 }, { "OriginalInvNo", "X" } });
    old.row("Company",
        { { "CompanyNo", 1 }, { "CompanyName", "旧公司" }, { "FiscalYear", 2004 },
            { "DfltSalesGLAccount", "4000" } });
    old.row("Tax",
        { { "TaxID", 1 }, { "TaxName", "增值税" }, { "Rate", 17.0 }, { "TaxCode", "V" },
            { "TaxDescription", "增值税" }, { "TaxGLAccount", "2100" } });
    // This single user is what makes usersHaveRows true in the summary.
    old.row("Users", { { "UserName", "张三" }, { "Password", "abc" }, { "Security", 1 } });
    // Callers may go on with the builder after this: the failure cases add rows, replace a table
    // or damage one.
    old.close();
}

// Adds to the company fixture some earlier contents and a program folder for the old data. A test
// first builds the old company in oldDir(), then calls runImport(); expectUntouched() holds only
// if the import was rolled back.
class ImportTest : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        // What the company held before: replaced in a refilled table, kept in the others.
        db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
                   "VALUES (99, '9000', '旧科目', 1)");
        // This line points at account 99, so a half-done import would show here as well as in
        // GLAccnt.
        db()->exec("INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (1, 1, 99, 5)");
        db()->exec("INSERT INTO ARInvPOS (ARInvoicePOSID, InvoiceNo) VALUES (5, 'P5')");
        db()->exec("INSERT INTO Department (DepartmentID) VALUES (3)");
    }

    QString oldDir() const { return program_.file("DataOld"); }

    // Without a listener the importer runs with empty callbacks. Errors pass through to the test,
    // and the table, the old reader and the importer are destroyed on the way, before the test
    // looks at the company.
    shell::ImportSummary runImport(shell::Importer::Listener listener = {})
    {
        store::Table table;
        table.setDatabase(db());
        shell::OldTable old;
        old.setDirectory(oldDir());
        shell::Importer importer(table, old, std::move(listener));
        return importer.run();
    }

    // The company as it was made in SetUp.
    void expectUntouched()
    {
        // One row and the earlier name together show that GLAccnt was neither emptied nor added
        // to.
        EXPECT_EQ(scalar("SELECT AccountName FROM GLAccnt").toString(), "旧科目");
        EXPECT_EQ(rowCount("GLAccnt"), 1);
        EXPECT_EQ(rowCount("JVDet"), 1);
        // Customer had no rows before, so even one would be left over from the refill.
        EXPECT_EQ(rowCount("Customer"), 0);
        EXPECT_EQ(rowCount("ARInvPOS"), 1);
    }

private:
    testsupport::TempDir program_;
};

TEST_F(ImportTest, OlderLayoutsAreConvertedIntoTheCompany)
{
    SKIP_ON_SERVER("its checks are SQLite's SQL; ImportOnServer compares the rows");
    {
        // The block ends the builder before the importer opens the same files.
        testsupport::OldCompanyBuilder old(oldDir());
        buildOlderCompany(old);
    }
    const shell::ImportSummary summary = runImport();

    // Stored forms: amounts in ten-thousandths, dates as text, keys as integers.
    const std::pair<const char *, QVariant> expected[] = {
        // Accounts numbered in the order read; the number lookups find those keys.
        { "SELECT group_concat(GLAccountID || '=' || GLAccount) FROM GLAccnt",
            "1=1000,2=4000,3=2100" },
        { "SELECT GLAccountID FROM JVDet WHERE Seq = 1", 2 },
        { "SELECT GLAccountID IS NULL FROM JVDet WHERE Seq = 2", 1 },
        { "SELECT group_concat(GLAmount) FROM JVDet", "-12345,12345" },
        // An old number kept as an integer finds its account too.
        { "SELECT GLAccountID || '/' || Amount3 FROM GLActual", "1/12345" },
        { "SELECT GLAccountID || '/' || TransDate || '/' || Amount FROM GLHist",
            "1/2004-03-05/12345" },
        { "SELECT GLHistID <> 77 AND JVID IS NULL FROM GLHist", 1 },
        { "SELECT APGLAccountID || ',' || APDiscGLAccountID || ',' || ARGLAccountID || ',' || "
          "ARDiscGLAccountID || ',' || GainLossExchangeGLAccntID FROM Currency",
            "3,2,1,2,2" },
        { "SELECT DfltWriteOffGLAccountID IS NULL FROM Currency", 1 },
        // Customers without a currency are left out; the others keep their fields.
        { "SELECT group_concat(CustomerNo) FROM Customer", "C1,C3" },
        { "SELECT CreditLimit FROM Customer WHERE CustomerNo = 'C3'", 50000 },
        // Receipts: the bill-to customer, reconciled.
        { "SELECT CustomerID || '/' || Reconciled || '/' || PaymentDate || '/' || ChequeAmount "
          "FROM ARPmt",
            "3/1/2004-03-05/1000000" },
        // Items renumbered; the invoice lines find them by number.
        { "SELECT group_concat(ItemID || '=' || ItemNo || '/' || SalesGLAccountID) FROM Item",
            "1=A-1/2,2=B-2/2" },
        { "SELECT WgtAvgCost IS NULL AND ItemTypeID IS NULL FROM Item WHERE ItemNo = 'A-1'", 1 },
        { "SELECT ItemID || '/' || Quantity || '/' || UnitPrice FROM ARInvDet WHERE Seq = 1",
            "2/2.5/15000" },
        { "SELECT ItemID IS NULL FROM ARInvDet WHERE Seq = 2", 1 },
        // Invoices of the bill-to customer; the old number dropped.
        { "SELECT CustomerID || '/' || InvoiceNo || '/' || InvoiceAmount FROM ARInv",
            "3/INV1/250000" },
        { "SELECT DfltSalesGLAccountID || '/' || ARInvoiceStyle || '/' || ARInvoiceAustralia || "
          "'/' || CompanyName || '/' || FiscalYear FROM Company",
            "2/0/0/旧公司/2004" },
        { "SELECT Phone IS NULL AND DfltCOGSGLAccountID IS NULL FROM Company", 1 },
        { "SELECT TaxGLAccountID || '/' || Rate FROM Tax", "3/17.0" },
        // The plain copy leaves auto-increment keys to the table.
        { "SELECT ContactID <> 40 AND LastName = '王' FROM CContact", 1 },
        { "SELECT UserName || '/' || Password || '/' || Security FROM Users", "张三/abc/1" },
        // Tables the import does not handle keep their rows.
        { "SELECT count(*) FROM ARInvPOS", 1 },
        { "SELECT count(*) FROM Department", 1 },
    };
    // Both sides are compared as text, so an integer 2 from the database equals the 2 in the list.
    // Conditions such as IS NULL give 1 when they hold.
    for (const auto &[sql, value] : expected)
        EXPECT_EQ(scalar(sql).toString(), value.toString()) << sql;

    // Only C2 was left out. The summary counts such rows by table and keeps the field that was
    // empty, and droppedRowsText builds its line from the two.
    EXPECT_EQ(summary.dropped, (QMap<QString, int> { { "Customer", 1 } }));
    EXPECT_EQ(summary.droppedBecause.value("Customer"), "CurrencyID");
    EXPECT_EQ(summary.missing, (QStringList { "Employee", "Warehse" }));
    EXPECT_TRUE(summary.usersHaveRows);
    EXPECT_EQ(shell::droppedRowsText(summary),
        QStringLiteral("下列旧数据没有导入:\rCustomer: 1 行 (CurrencyID 为空)"));
}

TEST_F(ImportTest, PhasesStepsAndWarningsComeInOrder)
{
    {
        testsupport::OldCompanyBuilder old(oldDir());
        buildOlderCompany(old);
    }
    QStringList log;
    int steps = 0;
    // Each heading logs the steps made since the heading before it and starts the count anew, so
    // "after 56" in the second entry belongs to the deleting phase. Of a warning only the part
    // before \r is kept.
    runImport({ [&](const QString &heading, int maximum) {
                   log << QStringLiteral("%1 %2 after %3").arg(heading).arg(maximum).arg(steps);
                   steps = 0;
               },
        [&] { ++steps; }, [&](const QString &text) { log << text.section('\r', 0, 0); } });
    // No heading follows the last phase, so its steps are logged here.
    log << QString::number(steps);

    // The warnings for the two missing tables come after the importing heading, in the order of
    // the refill. The second phase announces 57 and makes 56 steps.
    EXPECT_EQ(log,
        (QStringList { "Deleting data 56 after 0", "Importing data 57 after 56",
            "员工数据不能导入...", "Warehouse data could not be imported...", "56" }));
}

// spoil changes the finished older company just before the import, and code is the error that must
// stop it.
struct FailureCase
{
    const char *name;
    std::function<void(testsupport::OldCompanyBuilder &)> spoil;
    int code;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one of ImportTest.
class ImportFailure : public ImportTest, public ::testing::WithParamInterface<FailureCase>
{
};

// Failures part way through, past the check of the old tables: whatever was emptied or
// refilled before them is rolled back.
TEST_P(ImportFailure, LeavesTheCompanyAsItWas)
{
    {
        testsupport::OldCompanyBuilder old(oldDir());
        buildOlderCompany(old);
        GetParam().spoil(old);
    }
    try {
        runImport();
        // Records the failure without leaving the test, so the state of the company is still
        // checked below.
        ADD_FAILURE() << "the import went through";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), GetParam().code) << e.text().toStdString();
    }
    expectUntouched();
    // A transaction left open would take in whatever the connection does next, even though the
    // rows look right.
    EXPECT_EQ(db()->transactionDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportFailure,
    ::testing::Values(
        // Renumbered accounts are copied by the new layout, which needs every field.
        FailureCase { "OldFieldMissing",
            [](auto &old) {
                old.table("GLAccnt", { "GLAccountID", "GLA_parent" })
                    .row("GLAccnt",
                        { { "GLAccount", "1" }, { "AccountName", "x" }, { "AccountType", 1 } });
            },
            store::code::unknownName },
        FailureCase { "RequiredAccountUnknown",
            [](auto &old) {
                // An unknown account is not always an error: in JVDet 9999 becomes an empty key.
                // Item requires its sales account, so the empty result of 7777 stops the import.
                old.row("Item",
                    { { "ItemID", 70 }, { "ItemNo", "C-3" }, { "ItemDescription", "垫圈" },
                        { "SalesGLAccount", "7777" } });
            },
            store::code::requiredField },
        FailureCase { "DuplicateKey",
            [](auto &old) {
                // Vendor is copied with its own keys, so the second row with key 1 collides while
                // the table is being refilled.
                old.row("Vendor", { { "VendorID", 1 } }).row("Vendor", { { "VendorID", 1 } });
            },
            store::code::keyViolation },
        FailureCase {
            "DamagedTable", [](auto &old) { old.damage("IAdjDet"); }, store::code::damagedTable }));

TEST_F(ImportTest, CheckFindsDamageBeforeAnythingChanges)
{
    {
        testsupport::OldCompanyBuilder old(oldDir());
        buildOlderCompany(old);
        old.damage("JVDet");
    }
    shell::OldTable old;
    old.setDirectory(oldDir());
    try {
        // The check gets only the old tables and no company, so it can run before the import
        // begins.
        shell::checkOldData(old);
        ADD_FAILURE() << "the damage went unnoticed";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::damagedTable);
        EXPECT_TRUE(e.text().contains("JVDet")) << e.text().toStdString();
    }
    // The reader must be closed after the error too, or it would keep hold of the damaged table.
    EXPECT_FALSE(old.isOpen());
}

// A write into the company that fails while the old rows are read is the company's error, not
// a fault of the old data.
TEST_F(ImportTest, ErrorsOfTheRowReceiverPassOnUnchanged)
{
    {
        testsupport::OldCompanyBuilder old(oldDir());
        buildOlderCompany(old);
    }
    shell::OldTable old;
    old.setDirectory(oldDir());
    // The table is named before it is opened, and it has to have a row: the receiver is called for
    // the one Company row of the builder.
    old.setTableName("Company.DAT");
    old.open();
    try {
        // The error carries the same code that damaged old data gives. Only the unchanged text
        // below proves that the reader did not take it for its own and replace it.
        old.forEachRow([](const QVariantList &) {
            throw store::Error(store::code::damagedTable, QStringLiteral("帐套文件已损坏"));
        });
        ADD_FAILURE() << "the receiver's error was lost";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::damagedTable);
        EXPECT_EQ(e.text(), QStringLiteral("帐套文件已损坏"));
    }
}

TEST_F(ImportTest, MissingTablesAreNoFaultOfTheCheck)
{
    {
        testsupport::OldCompanyBuilder old(oldDir());
        buildOlderCompany(old);
        old.drop("IHist");
    }
    shell::OldTable old;
    old.setDirectory(oldDir());
    EXPECT_NO_THROW(shell::checkOldData(old));
    // Lets go of the old folder before the next builder changes it.
    old.disconnect();

    // The temporary builder ends with this statement, so the table is gone before the check runs
    // again.
    testsupport::OldCompanyBuilder(oldDir()).drop("Company");
    EXPECT_THROW(shell::checkOldData(old), store::Error) << "without Company nothing is imported";
}

// Every row of `table` in the order written, each field by the schema as text ("NULL" for
// none), so a company directory and a server company can be compared.
QStringList rowsOf(store::Database &db, const QString &table)
{
    // The fields are named from the schema and not selected with a star, so both databases give
    // them in the same order and the joined texts can be compared.
    QStringList fields;
    for (const store::FieldDef &f : store::Schema::company().tableOrThrow(table).fields)
        fields.append(store::sql::quote(f.name));
    store::Statement st
        = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                         .arg(fields.join(QLatin1Char(',')), store::sql::quote(table)));
    QStringList rows;
    while (st.step()) {
        QStringList values;
        for (int i = 0; i < fields.size(); ++i)
            values.append(st.columnIsNull(i) ? QStringLiteral("NULL") : st.column(i).toString());
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

TEST(ImportOnServer, GivesTheRowsOfACompanyDirectory)
{
    // Without a configured server there is nothing to compare, and the test is skipped, not
    // failed.
    if (testsupport::testServer().isEmpty())
        GTEST_SKIP() << testsupport::noServerMessage;
    const testsupport::TempDir program;
    const QString oldDir = program.file("DataOld");
    {
        testsupport::OldCompanyBuilder old(oldDir);
        buildOlderCompany(old);
    }
    const testsupport::TempDir folder;
    const testsupport::TempServerDatabase server;
    // The same steps serve both companies, since a folder path and a connection text are passed on
    // alike. The tables are created first because no fixture does it here; the reader and the
    // table are released on return.
    const auto import = [&oldDir](const QString &companyDir) {
        store::createCompanyTables(companyDir);
        store::Table table;
        table.setDatabase(store::Database::open(companyDir));
        shell::OldTable old;
        old.setDirectory(oldDir);
        return shell::Importer(table, old).run();
    };
    // Both runs read the same old folder, so any difference in the results comes from where the
    // company is stored.
    const shell::ImportSummary onFolder = import(folder.path());
    const shell::ImportSummary onServer = import(server.connectionText());

    EXPECT_EQ(onServer.dropped, onFolder.dropped);
    EXPECT_EQ(onServer.missing, onFolder.missing);
    EXPECT_EQ(onServer.usersHaveRows, onFolder.usersHaveRows);
    const store::DatabasePtr folderDb = store::Database::open(folder.path());
    const store::DatabasePtr serverDb = store::Database::open(server.connectionText());
    int rows = 0;
    for (const QString &table : shell::importRefillOrder()) {
        const QStringList expected = rowsOf(*folderDb, table);
        EXPECT_EQ(rowsOf(*serverDb, table), expected) << table.toStdString();
        rows += expected.size();
    }
    // Two empty companies would also compare equal. The builder writes 21 rows and one customer is
    // left out, which leaves 20.
    EXPECT_GE(rows, 20) << "the old company was imported";
    // Closes the connections by name before the temporary server database and folder go out of
    // scope.
    store::Database::closeAll(server.connectionText());
    store::Database::closeAll(folder.path());
}

} // namespace
