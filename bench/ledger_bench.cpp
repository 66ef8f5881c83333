// Voucher posting throughput and a trial-balance-shaped read of the account
// totals, on generated companies.
#include "base/Money.h"
#include "generate/JVGenerator.h"
#include "ledger/JVPosting.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int voucherCount = 10000;
constexpr int accountCount = 200;
constexpr int fiscalYear = 2024;

// A company file with 10,000 unposted vouchers of 4 lines on 200 accounts,
// made once; each run works on a fresh copy of it.
const QString &unpostedTemplate()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        store::createCompanyTables(dir.path());
        {
            store::DatabasePtr db = store::Database::open(dir.path());
            ledger::VoucherGeneration g;
            g.year = fiscalYear;
            g.accounts = accountCount;
            ledger::generateVouchers(*db, voucherCount, g);
        } // closing the connection puts everything into the file
        return store::Database::companyFile(dir.path());
    }();
    return file;
}

// A scratch company copied from `templateFile`.
struct Scratch
{
    QTemporaryDir dir;
    store::DatabasePtr db;

    explicit Scratch(const QString &templateFile)
    {
        if (!QFile::copy(templateFile, dir.filePath(QStringLiteral("company.DAT"))))
            throw std::runtime_error("cannot copy the template company");
        db = store::Database::open(dir.path());
    }
};

// The posting run of the dialog: one write transaction for the batch, a
// savepoint per voucher.
void BM_PostVouchersBatch(benchmark::State &state)
{
    const QString &file = unpostedTemplate();
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<Scratch>(file);
        state.ResumeTiming();
        const ledger::PostingResult r = ledger::postUnpostedVouchers(*scratch->db);
        if (r.posted != voucherCount || r.error)
            state.SkipWithError("not every voucher was posted");
        state.PauseTiming();
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * voucherCount);
    state.counters["vouchers/s"]
        = benchmark::Counter(double(voucherCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PostVouchersBatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Each voucher committed on its own (postVoucher outside any transaction),
// what a caller gets that posts one voucher at a time.
void BM_PostVouchersEachCommitted(benchmark::State &state)
{
    const QString &file = unpostedTemplate();
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<Scratch>(file);
        const std::vector<qint64> ids = ledger::unpostedVoucherIds(*scratch->db);
        state.ResumeTiming();
        for (qint64 id : ids)
            ledger::postVoucher(*scratch->db, id);
        state.PauseTiming();
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * voucherCount);
    state.counters["vouchers/s"]
        = benchmark::Counter(double(voucherCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PostVouchersEachCommitted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The trial balance's read: every account with its balance at the end of a
// period (opening balance plus the period amounts up to it) for the year.
void BM_TrialBalanceRead(benchmark::State &state)
{
    Scratch scratch(unpostedTemplate());
    ledger::postUnpostedVouchers(*scratch.db);
    const QString sql = QStringLiteral(
        "SELECT a.GLAccountID, a.GLAccount, a.AccountName, a.AccountType,"
        " coalesce(t.OpeningBal, 0), coalesce(t.Amount1, 0), coalesce(t.Amount2, 0),"
        " coalesce(t.Amount3, 0), coalesce(t.Amount4, 0), coalesce(t.Amount5, 0),"
        " coalesce(t.Amount6, 0), coalesce(t.Amount7, 0), coalesce(t.Amount8, 0),"
        " coalesce(t.Amount9, 0), coalesce(t.Amount10, 0), coalesce(t.Amount11, 0),"
        " coalesce(t.Amount12, 0)"
        " FROM GLAccnt a LEFT JOIN GLActual t ON t.GLAccountID = a.GLAccountID AND t.GLYear = ?"
        " ORDER BY a.GLAccount");
    const int throughPeriod = 12;
    int rows = 0;
    for (auto _ : state) {
        store::Statement st = scratch.db->prepare(sql);
        st.bind(1, fiscalYear);
        Money debit, credit;
        rows = 0;
        while (st.step()) {
            Money balance;
            for (int p = 0; p <= throughPeriod; ++p)
                balance += Money::fromRaw(st.columnInt64(4 + p));
            benchmark::DoNotOptimize(st.column(1));
            benchmark::DoNotOptimize(st.column(2));
            (balance.isNegative() ? credit : debit) += balance;
            ++rows;
        }
        if (debit + credit != Money())
            state.SkipWithError("the trial balance does not balance");
        benchmark::DoNotOptimize(debit);
    }
    state.counters["accounts"] = rows;
}
BENCHMARK(BM_TrialBalanceRead)->Unit(benchmark::kMillisecond);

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
