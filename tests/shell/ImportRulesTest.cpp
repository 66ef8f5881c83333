// The import's data: which conversion an old layout gets, the table orders, the texts, and the
// rights switch taken from the old settings.
#include "shell/ImportRules.h"
#include "shell/IniFile.h"
#include "store/Schema.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using shell::ImportSource;

namespace {

// One layout to be matched: table name and old field list go in, the number of the expected rule
// comes out. The cases vary the name as well, with ".DAT" at its end ("APInvDet.DAT") or in small
// letters ("arinv"), and both forms must find their rule.
struct RuleCase
{
    const char *name;
    const char *table;
    QStringList oldFields;
    int rule;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RuleCase. A failed case then shows its name instead of the bytes of the struct.
void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportRuleChoice : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(ImportRuleChoice, FirstFittingRuleApplies)
{
    const RuleCase &c = GetParam();
    EXPECT_EQ(shell::importRuleFor(QString::fromUtf8(c.table), c.oldFields).number, c.rule);
}

// Rule 20 is expected for two kinds of input: layouts that already hold the key fields, such as
// APInvDet with GLAccountID, and tables without a conversion, such as Vendor. Currency shows that
// one old field may not decide: APGLAccount with APExchangeGLAccount gives 9, with
// GainLossExchangeGLAccount it gives 10.
INSTANTIATE_TEST_SUITE_P(Layouts, ImportRuleChoice,
    ::testing::Values(
        RuleCase { "PayableLinesByNumber", "APInvDet.DAT", { "APInvoiceID", "GLAccount" }, 1 },
        RuleCase { "PayableLinesByKey", "APInvDet", { "APInvoiceID", "GLAccountID" }, 20 },
        // An invoice layout with both old fields takes the bill-to rule first.
        RuleCase { "InvoiceBillTo", "ARInv", { "CustomerID", "BillToID", "OriginalInvNo" }, 2 },
        RuleCase { "InvoiceOriginalNo", "arinv", { "CustomerID", "OriginalInvNo" }, 3 },
        RuleCase { "InvoiceLinesByNumber", "ARInvDet", { "ItemNo" }, 4 },
        RuleCase { "ReceiptLinesWriteOff", "ARInvPmt", { "WriteOffGLAccount" }, 5 },
        RuleCase { "ReceiptsBillTo", "ARPmt", { "BillToID" }, 6 },
        RuleCase { "ReceiptsPresent", "ARPmt", { "CustomerID" }, 20 },
        RuleCase { "Bank", "Bank", { "BankGLAccount" }, 7 },
        RuleCase { "Company", "Company", { "DfltSalesGLAccount" }, 8 },
        RuleCase { "CurrencyApExchange", "Currency", { "APGLAccount", "APExchangeGLAccount" }, 9 },
        RuleCase {
            "CurrencyGainLoss", "Currency", { "APGLAccount", "GainLossExchangeGLAccount" }, 10 },
        RuleCase { "CurrencyPresent", "Currency", { "APGLAccountID" }, 20 },
        RuleCase { "CustomerBillTo", "Customer", { "BillToNo", "CurrencyID" }, 11 },
        RuleCase { "CustomerPresent", "Customer", { "CurrencyID" }, 20 },
        RuleCase { "AccountsWithoutKeys", "GLAccnt", { "GLAccount" }, 12 },
        RuleCase { "Totals", "GLActual", { "GLAccount" }, 13 },
        RuleCase { "Budgets", "GLBudget", { "GLAccount" }, 14 },
        RuleCase { "History", "GLHist", { "GLAccount" }, 15 },
        RuleCase { "Items", "Item", { "SalesGLAccount" }, 16 },
        RuleCase { "VoucherLines", "JVDet", { "GLAccount" }, 17 },
        RuleCase { "TaskTypes", "TaskType", { "SalesGLAccount" }, 18 },
        RuleCase { "Taxes", "Tax", { "TaxGLAccount" }, 19 },
        RuleCase { "FieldNamesIgnoreCase", "Tax", { "TAXGLACCOUNTID" }, 20 },
        RuleCase { "AnyOtherTable", "Vendor", { "VendorID" }, 20 }));

// An unlisted table gives -1, which is greater than no other place, so the order checks below fail
// for a table left out of the refill.
int refillPlace(const QString &table)
{
    return int(shell::importRefillOrder().indexOf(table));
}

TEST(ImportTables, BothOrdersHoldTheSame55CompanyTables)
{
    const QStringList &clear = shell::importClearOrder();
    const QStringList &refill = shell::importRefillOrder();
    ASSERT_EQ(clear.size(), 55);
    ASSERT_EQ(refill.size(), 55);
    // Sets are compared because the two lists may differ in order. Their size also rules out
    // duplicates: with one name listed twice a list would still count 55, but its set only 54.
    const QSet<QString> cleared(clear.begin(), clear.end());
    EXPECT_EQ(cleared, QSet<QString>(refill.begin(), refill.end()));
    EXPECT_EQ(cleared.size(), 55);
    for (const QString &t : clear)
        EXPECT_NE(store::Schema::company().table(t), nullptr) << t.toStdString();
}

// The rules are data: a misspelt field would only show when an old company needs that rule.
TEST(ImportTables, RulesNameFieldsOfTheirTablesAndFollowWhatTheyLookUp)
{
    for (const shell::ImportRule &rule : shell::importRules()) {
        // A rule with an empty table name belongs to no single table, so there is no definition to
        // hold its fields against.
        if (!*rule.table)
            continue;
        SCOPED_TRACE(rule.number);
        const store::TableDef *def = store::Schema::company().table(QString::fromUtf8(rule.table));
        // Has to be an ASSERT, since def is dereferenced from here on.
        ASSERT_NE(def, nullptr);
        for (const shell::ImportAssignment &a : rule.set) {
            EXPECT_NE(def->field(QString::fromUtf8(a.field)), nullptr) << a.field;
            // The keys of accounts arise while GLAccnt is refilled, so a table that looks accounts
            // up by number must come later. The comparison is strict, which also forbids GLAccnt
            // to look itself up.
            if (a.source == ImportSource::AccountNumber) {
                EXPECT_GT(refillPlace(def->name), refillPlace("GLAccnt"));
            }
            if (a.source == ImportSource::ItemNumber) {
                EXPECT_GT(refillPlace(def->name), refillPlace("Item"));
            }
        }
        // The dropped fields are one text with semicolons between the names, and none may exist in
        // the present table, or its data would be lost. Skipping empty parts makes an empty text
        // mean no names, not one empty name.
        for (const QString &dropped :
            QString::fromUtf8(rule.dropped).split(';', Qt::SkipEmptyParts))
            EXPECT_EQ(def->field(dropped), nullptr) << dropped.toStdString();
        if (*rule.onlyWhereSet) {
            EXPECT_NE(def->field(QString::fromUtf8(rule.onlyWhereSet)), nullptr);
        }
    }
    // The first fitting rule is taken, so the plain copy that fits what is left over has to stand
    // last. A conversion added after it would not be reached.
    EXPECT_EQ(shell::importRules().back().copy, shell::ImportCopy::Plain);
}

// A start that ends in a blank is a prefix and the whole old path follows it; without the blank it
// is the complete heading.
struct HeadingCase
{
    int programDirLength; // trailing separator included
    const char *start;
};

class ImportHeading : public ::testing::TestWithParam<HeadingCase>
{
};

TEST_P(ImportHeading, DependsOnThePathLength)
{
    // Two separators and length - 2 letters give exactly the wanted length: 3 makes "/p/".
    const QString programDir
        = QLatin1Char('/') + QString(GetParam().programDirLength - 2, 'p') + QLatin1Char('/');
    const QString oldDir = shell::oldDataDirectory(programDir);
    // "DataOld" has 7 characters, and the separator is already there, so none may be added.
    EXPECT_EQ(oldDir.size(), GetParam().programDirLength + 7);
    const QString start = QString::fromUtf8(GetParam().start);
    EXPECT_EQ(shell::importHeading(oldDir), start.endsWith(' ') ? start + oldDir : start);
}

// The lengths stand on both sides of each switch. 13 and 14 give old paths of 20 and 21
// characters, where the long prefix yields to the short one; 19 and 20 give 26 and 27, where the
// path yields to the bare folder name.
INSTANTIATE_TEST_SUITE_P(Lengths, ImportHeading,
    ::testing::Values(HeadingCase { 3, "Import from " }, HeadingCase { 13, "Import from " },
        HeadingCase { 14, "From " }, HeadingCase { 19, "From " },
        HeadingCase { 20, "Import from DataOld" }, HeadingCase { 60, "Import from DataOld" }));

TEST(ImportTables, OldDataLiesBesideTheProgram)
{
    EXPECT_EQ(shell::oldDataDirectory("/opt/velmora"), "/opt/velmora/DataOld");
    EXPECT_EQ(shell::oldDataDirectory("/opt/velmora/"), "/opt/velmora/DataOld");
}

TEST(ImportTables, WarningsNameTheTableOrTheVersionThatLackedIt)
{
    // Names work with and without ".DAT": GLAccnt gets the ending in the fallback text, while
    // Customer.DAT does not get it twice. The \r parts the message from the advice, and ImportTest
    // cuts the texts there.
    const std::pair<const char *, const char *> cases[] = {
        { "Employee.DAT", "员工数据不能导入...\r忽略这个信息如果从 Travenor 导入数据." },
        { "JobCtl", "工作数据不能导入...\r忽略这个信息如果从 Travenor 导入数据." },
        { "Task", "任务类型数据不能导入...\r忽略这个信息如果从 Travenor 导入数据." },
        { "TimeSht", "时间表数据不能导入...\r忽略这个信息如果从 from Travenor 导入数据." },
        { "Users",
            "Security data could not be imported...\rIgnore this message if importing from a "
            "version prior to v1.6g" },
        { "ItemType",
            "Item Type data could not be imported...\rIgnore this message if importing from a "
            "version prior to v1.7" },
        { "IAdjDet.DAT",
            "Inventory Adjustment Detail data could not be imported...\rIgnore this message if "
            "importing from a version prior to v2.0" },
        { "Customer.DAT", "Customer.DAT data could not be imported." },
        { "GLAccnt", "GLAccnt.DAT data could not be imported." },
    };
    for (const auto &[table, warning] : cases)
        EXPECT_EQ(shell::importWarning(table), QString::fromUtf8(warning)) << table;
}

// The switch comes out on if the old file says 1 or if users were imported, so either input alone
// is enough.
struct SecurityCase
{
    const char *name;
    const char *oldIni; // nullptr: the old folder has none
    bool usersHaveRows;
    bool on;
};

void PrintTo(const SecurityCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportSecurity : public ::testing::TestWithParam<SecurityCase>
{
};

TEST_P(ImportSecurity, OldSwitchIsKeptOnWhenUsersExist)
{
    const SecurityCase &c = GetParam();
    testsupport::TempDir oldDir;
    testsupport::TempDir company;
    // A null text leaves the folder without the file, which is a different case from a file that
    // lacks the entry.
    if (c.oldIni) {
        QFile f(oldDir.file("Users.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file object ends with this block, which flushes and closes it before
        // importedSecurity reads the folder.
        f.write(c.oldIni);
    }
    // A value left from before is replaced.
    shell::IniFile(company.file("Users.ini")).writeBool("General", "Security", !c.on);

    const bool on = shell::importedSecurity(oldDir.path(), c.usersHaveRows);
    EXPECT_EQ(on, c.on);
    shell::writeSecurity(company.path(), on);
    // Read as a string to pin the stored form, "1" or "0", and not merely a value that counts as
    // true.
    EXPECT_EQ(shell::IniFile(company.file("Users.ini")).readString("General", "Security"),
        c.on ? "1" : "0");
}

// OffWithUsers is the case where the two inputs disagree: the old file says 0, the users have
// rows, and the result is on. It also shows that section and key are found in small letters.
// "true" is not a number and counts as off.
INSTANTIATE_TEST_SUITE_P(Cases, ImportSecurity,
    ::testing::Values(SecurityCase { "NoIniNoUsers", nullptr, false, false },
        SecurityCase { "NoIniButUsers", nullptr, true, true },
        SecurityCase { "OnWithoutUsers", "[General]\r\nSecurity=1\r\n", false, true },
        SecurityCase { "OffWithUsers", "[general]\nsecurity=0\n", true, true },
        SecurityCase { "OtherSection", "[Other]\nSecurity=1\n", false, false },
        SecurityCase { "NotANumber", "[General]\nSecurity=true\n", false, false }));

TEST(ImportFiles, LogoReplacesTheCompanysAndIsOptional)
{
    testsupport::TempDir oldDir;
    testsupport::TempDir company;
    // The two logos differ in the case of their names. Where file names are case-sensitive they
    // could lie side by side, so replacing means finding the present one whatever its spelling.
    QFile present(company.file("InvLogo.BMP"));
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.write("present");
    present.close();

    shell::importLogo(oldDir.path(), company.path());
    EXPECT_TRUE(QFile::exists(company.file("InvLogo.BMP"))) << "no old logo: nothing changes";

    QFile old(oldDir.file("invlogo.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old logo");
    old.close();
    shell::importLogo(oldDir.path(), company.path());
    // Exactly one file may remain, under the spelling of the old folder; a copy that left
    // InvLogo.BMP in place would list two.
    EXPECT_EQ(QDir(company.path()).entryList(QDir::Files), QStringList { "invlogo.bmp" });
    QFile copied(company.file("invlogo.bmp"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "old logo");
}

} // namespace
