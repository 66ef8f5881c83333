// What the progress bar costs a voucher posting run: the run with the bar set for every voucher
// against the run with the bar throttled to a few dozen updates a second, on a shown bar.
#include "core/ProgressThrottle.h"
#include "generate/JVGenerator.h"
#include "ledger/JVPosting.h"
#include "store/Company.h"
#include "store/Database.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int voucherCount = 20000;

const QString &unpostedTemplate()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        store::createCompanyTables(dir.path());
        {
            // The inner block lets go of the database before the path is handed out, so that
            // copies are taken from a file this function no longer holds open.
            store::DatabasePtr db = store::Database::open(dir.path());
            ledger::VoucherGeneration g;
            g.year = 2024;
            g.accounts = 200;
            ledger::generateVouchers(*db, voucherCount, g);
        }
        return store::Database::companyFile(dir.path());
    }();
    return file;
}

struct Scratch
{
    QTemporaryDir dir;
    store::DatabasePtr db;

    explicit Scratch(const QString &templateFile)
    {
        // The copy must be in place under this name before the folder is opened, so db is set in
        // the body and not by an initializer.
        if (!QFile::copy(templateFile, dir.filePath(QStringLiteral("company.DAT"))))
            throw std::runtime_error("cannot copy the template company");
        db = store::Database::open(dir.path());
    }
};

// Arg 0: setValue for every voucher; arg 1: through core::ProgressThrottle.
void BM_PostingWithProgressBar(benchmark::State &state)
{
    const QString &file = unpostedTemplate();
    QProgressBar bar;
    bar.show();
    for (auto _ : state) {
        state.PauseTiming();
        // Posting changes the company, so each iteration needs a fresh unposted copy; making it
        // stays out of the timing.
        auto scratch = std::make_unique<Scratch>(file);
        bar.setRange(0, voucherCount);
        bar.setValue(0);
        core::ProgressThrottle throttle(&bar);
        state.ResumeTiming();
        const core::PostingResult r = ledger::postUnpostedVouchers(*scratch->db, [&](int done) {
            if (state.range(0) == 0)
                bar.setValue(done);
            else
                throttle.step(done);
        });
        // Passes on a last step that the throttle may still hold back, inside the timing as part
        // of the bar's cost.
        throttle.flush();
        // A run that stopped early would look fast, so it is reported as an error.
        if (r.posted != voucherCount || r.error)
            state.SkipWithError("not every voucher was posted");
        state.PauseTiming();
        // Released by hand so that removing the copy is not timed, as it would be at the end of
        // the loop body.
        scratch.reset();
        state.ResumeTiming();
    }
    // Google Benchmark multiplies by the iterations and divides by wall time (UseRealTime below):
    // 3 runs of 20,000 in 6 s show as 10,000.
    state.counters["vouchers/s"]
        = benchmark::Counter(double(voucherCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PostingWithProgressBar)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The bar alone: 100,000 steps set one by one or throttled.
void BM_ProgressSteps(benchmark::State &state)
{
    QProgressBar bar;
    bar.show();
    bar.setRange(0, 100000);
    for (auto _ : state) {
        // QProgressBar ignores a value it already has, so each iteration starts again from 0.
        bar.setValue(0);
        core::ProgressThrottle throttle(&bar);
        for (int done = 1; done <= 100000; ++done) {
            if (state.range(0) == 0)
                bar.setValue(done);
            else
                throttle.step(done);
        }
    }
}
BENCHMARK(BM_ProgressSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
