#pragma once
#include "support/OtherCopyLocks.h"
// A company for the voucher window tests: a small chart, the company's
// period settings, a fixed today, and the windows of each test freed at
// its end (an open voucher editor would block the posting of the next).
#include "LedgerFixture.h"

#include "core/DateText.h"
#include "ledger/JVForm.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

namespace ledgertest {

// The accounts every test has: 1 现金 (1001), 2 应付帐款 (2001), 3 a
// suspended 6001.
inline constexpr qint64 cash = 1;
inline constexpr qint64 payable = 2;
inline constexpr qint64 suspended = 3;

struct CompanyPeriods
{
    int fiscalYear = 2024;
    int defaultYear = 2024, defaultPeriod = 3;
    int allowedFromYear = 2024, allowedFromPeriod = 1;
    int allowedToYear = 0, allowedToPeriod = 0;
    int expectedFromYear = 0, expectedFromPeriod = 0;
    int expectedToYear = 0, expectedToPeriod = 0;
};

// A table lock held by "another copy of the program": a lock of its own on
// the table (in the lock file, or the server's advisory locks), released when
// it goes.
class OtherCopyLock
{
public:
    OtherCopyLock(const QString &companyDir, const QString &table)
        : lock_(companyDir)
    {
        EXPECT_TRUE(lock_.tryLockTable(table, store::LockMode::Exclusive))
            << "could not hold " << qPrintable(table);
    }

private:
    testsupport::OtherCopyLocks lock_;
};

class JVFormsFixture : public LedgerFixture
{
protected:
    void SetUp() override
    {
        core::setTodayOverride(QDate(2024, 3, 15));
        const struct
        {
            qint64 id;
            const char *number, *name;
            bool suspended;
        } accounts[] = {
            { cash, "1001", "现金", false },
            { payable, "2001", "应付帐款", false },
            { suspended, "6001", "暂停科目", true },
        };
        for (const auto &a : accounts) {
            db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType,"
                       " Suspended) VALUES (?, ?, ?, 1, ?)",
                { a.id, QString::fromUtf8(a.number), QString::fromUtf8(a.name), int(a.suspended) });
        }
        setPeriods(CompanyPeriods {});
    }

    void TearDown() override
    {
        core::setTodayOverride({});
        freeWindows();
    }

    void setPeriods(const CompanyPeriods &p)
    {
        db()->exec("DELETE FROM Company");
        db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
                   " EPeriodFromYYYY, EPeriodFromPP, EPeriodToYYYY, EPeriodToPP, WPeriodFromYYYY,"
                   " WPeriodFromPP, WPeriodToYYYY, WPeriodToPP)"
                   " VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { p.fiscalYear, p.defaultYear, p.defaultPeriod, p.allowedFromYear, p.allowedFromPeriod,
                p.allowedToYear, p.allowedToPeriod, p.expectedFromYear, p.expectedFromPeriod,
                p.expectedToYear, p.expectedToPeriod });
    }

    // Every window this test left, closed or not, is gone afterwards.
    static void freeWindows()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : ui::formRegistry().windows())
            delete w;
    }

    // A line entered the way the grid enters it: start, account, amount, store.
    static void addLine(ledger::TfrmJV &form, qint64 account, qint64 amount)
    {
        form.tblJVDet->append();
        form.tblJVDet->fieldByName("GLAccountID")->setAsInteger(account);
        form.tblJVDet->fieldByName("GLAmount")->setAsMoney(Money::fromRaw(amount));
        form.tblJVDet->post();
    }
};

} // namespace ledgertest
