// The year end of a company with 100,000 posted vouchers of its fiscal year over 200 accounts:
// the checks for unposted documents and the carry-forward into the next year, repeated (a
// second run rewrites the same balances). Goal: under 1 s. The vouchers are written posted with
// the account totals their posting leaves in GLActual; the year end reads nothing else of them.
#include "ledger/YearEnd.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/LockGuard.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int fiscalYear = 2024;
constexpr int accountCount = 200;
constexpr int voucherCount = 100000;

const store::DatabasePtr &company()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr made = store::Database::open(dir.path());
        store::Transaction tx(made);
        made->exec(QStringLiteral("INSERT INTO Company (CompanyNo, CompanyName, FiscalYear)"
                                  " VALUES (1, '测试', ?)"),
            { fiscalYear });
        for (int a = 1; a <= accountCount; ++a) {
            // Types 1 to 4 in turn, and account 200 the one retained-earnings account.
            const int type = a == accountCount ? 5 : 1 + a % 4;
            made->exec(QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName,"
                                      " AccountType) VALUES (?, ?, ?, ?)"),
                { a, QString::number(1000 + a), QStringLiteral("科目 %1").arg(a), type });
            // Pairs of accounts with opposite amounts, so the ledger balances.
            const qint64 sign = a % 2 ? 1 : -1;
            made->exec(QStringLiteral("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget,"
                                      " OpeningBal, Amount1, Amount6, Amount12) VALUES"
                                      " (?, ?, 'A', ?, ?, ?, ?)"),
                { a, fiscalYear, sign * (a / 2 + 1) * 1000000, sign * 123400, sign * -56700,
                    sign * 8900 });
        }
        made->exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate,"
                " JVAmount, Posted, AutoReverse) SELECT i, ?, 1 + i % 12, i, '总账', '凭证',"
                " printf('%d-%02d-15', ?, 1 + i % 12), 10000, 1, 0 FROM n"),
            { voucherCount, fiscalYear, fiscalYear });
        tx.commit();
        return made;
    }();
    return db;
}

void BM_YearEnd100kVouchers(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    for (auto _ : state) {
        store::TableLockGuard lock(*db, { QStringLiteral("GLActual") });
        const ledger::YearEndSummary summary = ledger::runYearEnd(*db, fiscalYear);
        benchmark::DoNotOptimize(summary.written);
    }
}
BENCHMARK(BM_YearEnd100kVouchers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
