// The payables benchmarks: the cases of each payables family are in bench/payables/ (one file
// each); this file holds the shared main.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char **argv)
{
    // The list cases make windows; they need no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Whatever Google Benchmark did not take (another word, a flag without its "=value") stops
    // the run before any company is made.
    if (argc > 1) {
        std::fprintf(stderr,
            "usage: payables_bench [--benchmark_filter=REGEX] [--benchmark_OPTION=VALUE ...]\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
