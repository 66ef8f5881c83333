// The retail benchmarks: each retail family adds its cases as one file in bench/retail/; this
// file holds the shared main. The window cases need no screen.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Whatever Google Benchmark did not take stops the run before any company is made.
    if (argc > 1) {
        std::fprintf(stderr,
            "usage: retail_bench [--benchmark_filter=REGEX] [--benchmark_OPTION=VALUE ...]\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
