// What a dataset tells its controls about rows written by another dataset, and what counts as a
// change of a new row.
#include "store/Table.h"
#include "support/CompanyFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using store::Dataset;
using store::Table;
using testsupport::CompanyFixture;

void addBank(Table &banks, int id)
{
    banks.append();
    banks.fieldByName("BankID")->setAsInteger(id);
    banks.fieldByName("BankName")->setAsString(QStringLiteral("银行%1").arg(id));
    banks.post();
}

TEST_F(CompanyFixture, ARowWrittenElsewhereIsAnnouncedEvenAfterAReadCaughtUp)
{
    Table writer(db(), "Bank");
    writer.open();
    addBank(writer, 1);
    Table reader(db(), "Bank");
    reader.open();
    QCoreApplication::processEvents();
    QSignalSpy resets(&reader, &Dataset::dataReset);

    addBank(writer, 2);
    // The reader finds the new row before the change notice arrives: its grid or tree still
    // shows the old rows and must hear of the new one.
    EXPECT_TRUE(reader.locate("BankID", { 2 }));
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 1);

    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 1) << "announced once";
}

TEST_F(CompanyFixture, DefaultsOfANewRowAreWrittenButAreNoChange)
{
    Table banks(db(), "Bank");
    banks.hooks.newRecord
        = [](Dataset &bank) { bank.fieldByName("BankName")->setAsString(QStringLiteral("默认")); };
    banks.open();
    banks.append();
    EXPECT_FALSE(banks.modified());
    banks.fieldByName("BankID")->setAsInteger(7);
    EXPECT_TRUE(banks.modified());
    banks.post();
    EXPECT_EQ(
        scalar("SELECT BankName FROM Bank WHERE BankID = 7").toString(), QStringLiteral("默认"));
}

} // namespace
