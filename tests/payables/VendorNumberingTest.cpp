// Two copies of the program creating vendors at once: every vendor gets a number and a key of
// its own, and the counter ends above both.
#include "PayablesFixture.h"

#include "core/PartyNumbers.h"
#include "payables/Vendor.h"
#include "store/Database.h"
#include "store/Table.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// The worker half: started by the test below with the company in its environment, it creates
// vendors one by one as the editor does (number and key first, then the row).
TEST(VendorNumberingWorker, CreatesVendorsForTheTwoProcessTest)
{
    const QString company = qEnvironmentVariable("VELMORA_VENDOR_WORKER_COMPANY");
    if (company.isEmpty())
        GTEST_SKIP() << "runs only as a second process of TwoCopiesCreatingVendors";
    const int count = qEnvironmentVariableIntValue("VELMORA_VENDOR_WORKER_COUNT");
    store::DatabasePtr db = store::Database::open(company);
    db->setBusyTimeout(20000);
    store::Table vendor(db, QStringLiteral("Vendor"));
    std::optional<core::PartyNo> taken;
    vendor.hooks.newRecord = [&](store::Dataset &row) {
        core::fillNewParty(*db, payables::vendorFamily(), *taken, row);
    };
    vendor.open();
    for (int i = 0; i < count; ++i) {
        taken = core::AllocatePartyNo(*db, payables::vendorFamily());
        vendor.append();
        vendor.fieldByName(QStringLiteral("VendorName"))
            ->setAsString(QStringLiteral("供应商%1").arg(i));
        vendor.fieldByName(QStringLiteral("CurrencyID"))->setAsInteger(1);
        vendor.post();
    }
}

class VendorNumbering : public payablestest::PayablesFixture
{
};

TEST_F(VendorNumbering, TwoCopiesCreatingVendorsNeverShareANumberOrAKey)
{
    constexpr int each = 2000;
    QList<QProcess *> workers;
    for (int w = 0; w < 2; ++w) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_VENDOR_WORKER_COMPANY"), dir());
        env.insert(QStringLiteral("VELMORA_VENDOR_WORKER_COUNT"), QString::number(each));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=VendorNumberingWorker.*"),
                QStringLiteral("--gtest_brief=1") });
        workers.append(p);
    }
    for (QProcess *p : workers) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0);
        delete p;
    }
    EXPECT_EQ(rowCount(QStringLiteral("Vendor")), 2 * each);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT VendorNo) FROM Vendor")), 2 * each);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT VendorID) FROM Vendor")), 2 * each);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(VendorID) FROM Vendor")), 10000);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT NextVendorNo FROM VendCtl")).toLongLong(), 1001 + 2 * each);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT NextVendorID FROM VendCtl")).toLongLong(), 10000 + 2 * each);
}

} // namespace
