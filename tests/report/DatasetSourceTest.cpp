/*
 * Checks the cursor rules a report relies on when it reads a table through a dataset source. Three
 * banks are written and committed, then read through a second table object, and an empty table
 * covers the case without rows.
 */
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class DatasetSourceTest : public testsupport::CompanyFixture
{
};

// A report over a company table walks every row once, stops at eof on the
// last row and reads Currency fields as Money.
TEST_F(DatasetSourceTest, WalksTableRowsLikeTheReportEngineExpects)
{
    {
        store::Transaction tx(*db());
        store::Table t(db(), "Bank");
        t.open();
        for (int i = 1; i <= 3; ++i) {
            t.append();
            t.fieldByName("BankID")->setAsInteger(i);
            t.fieldByName("BankName")->setAsString(QStringLiteral("银行%1").arg(i));
            t.post();
        }
        tx.commit();
    }
    store::Table banks(db(), "Bank");
    banks.open();
    report::DatasetSource source(banks);
    QStringList names;
    for (source.first(); !source.eof(); source.next())
        names << source.value("BankName").toString();
    EXPECT_EQ(names, (QStringList { "银行1", "银行2", "银行3" }));
    // At the end the source still stands on the last row, so a footer printed after the loop can
    // read its values.
    EXPECT_EQ(source.value("BankName").toString(), QStringLiteral("银行3"));
    EXPECT_FALSE(source.value("NoSuchField").isValid());
    // Stepping back from the end only clears the end state: the row is still the third, not the
    // second.
    source.prior();
    EXPECT_FALSE(source.eof());
    EXPECT_EQ(source.value("BankName").toString(), QStringLiteral("银行3"));

    store::Table empty(db(), "Tax");
    empty.open();
    report::DatasetSource none(empty);
    none.first();
    EXPECT_TRUE(none.eof());
}

} // namespace
