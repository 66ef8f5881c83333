// Preparing a 2,000-row grouped list (the demo sales list: customer groups
// of 25 lines with sums, grand total, continuation headings) and writing it
// as a PDF. The goal for preparing is well under a second.
#include "support/DemoReport.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_PrepareGroupedList(benchmark::State &state)
{
    const auto rows = testsupport::demoSalesRows(static_cast<int>(state.range(0)));
    testsupport::DemoSalesList list(rows.get());
    int pages = 0;
    for (auto _ : state)
        pages = list.prepare().pageCount();
    state.counters["pages"] = pages;
    state.counters["rows/s"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareGroupedList)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SaveGroupedListAsPdf(benchmark::State &state)
{
    const auto rows = testsupport::demoSalesRows(static_cast<int>(state.range(0)));
    testsupport::DemoSalesList list(rows.get());
    const report::PreparedReport &pages = list.prepare();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state) {
        if (!report::savePdf(pages, file))
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["pages"] = pages.pageCount();
    state.counters["KiB"] = static_cast<double>(QFileInfo(file).size()) / 1024.0;
}
BENCHMARK(BM_SaveGroupedListAsPdf)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PrepareAndSaveAsPdf(benchmark::State &state)
{
    const auto rows = testsupport::demoSalesRows(static_cast<int>(state.range(0)));
    testsupport::DemoSalesList list(rows.get());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state)
        report::savePdf(list.prepare(), file);
}
BENCHMARK(BM_PrepareAndSaveAsPdf)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Fonts and the PDF writer need a GUI application, not a screen.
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
