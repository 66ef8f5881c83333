// Shared helpers that every list, report and posting calls per row: number
// display, rounding, date reading, GBK widths. Later work adds its cases here.
#include "base/Gbk.h"
#include "base/Money.h"
#include "base/NumberFormat.h"
#include "core/DateText.h"
#include "core/RoundOff.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Times small helpers that format, round, multiply, parse and measure single values. The amount
// cases share one generated list, built on first use and only read after that, while the parsing,
// date and GBK cases work on a few short texts. Results go to DoNotOptimize so that the compiler
// cannot drop the calls, and the item count set after the loop turns the time into a rate per
// value.
constexpr int rowCount = 100000;
const QString amountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

// Amounts as a ledger holds them: mostly small, some large, a few negative.
const std::vector<Money> &amounts()
{
    static const std::vector<Money> rows = [] {
        // The fixed seed gives the same amounts on each run, so timings stay comparable.
        std::mt19937_64 random(42);
        std::vector<Money> v;
        v.reserve(rowCount);
        for (int i = 0; i < rowCount; ++i) {
            // Picks a length of 3 to 12 digits and cuts a number below 10^12 down to it: for 3
            // digits the loop divides nine times and 987654321098 becomes 987. A plain draw would
            // leave nearly all amounts at 11 or 12 digits.
            const int digits = 3 + int(random() % 10);
            std::int64_t raw = std::int64_t(random() % 1000000000000ULL);
            for (int d = 12; d > digits; --d)
                raw /= 10;
            v.push_back(Money::fromRaw(random() % 5 == 0 ? -raw : raw));
        }
        return v;
    }();
    return rows;
}

void BM_FormatAmountsPrepared(benchmark::State &state)
{
    // Built once outside the loop; BM_FormatAmountsOneOff passes the format text with each value
    // instead, so the two show what preparing it saves.
    const base::NumberFormat format(amountFormat);
    for (auto _ : state) {
        for (const Money m : amounts())
            benchmark::DoNotOptimize(format.format(m));
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_FormatAmountsPrepared)->Unit(benchmark::kMillisecond);

void BM_FormatAmountsOneOff(benchmark::State &state)
{
    for (auto _ : state) {
        for (const Money m : amounts())
            benchmark::DoNotOptimize(base::formatNumber(amountFormat, m));
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_FormatAmountsOneOff)->Unit(benchmark::kMillisecond);

void BM_FormatFloating(benchmark::State &state)
{
    const base::NumberFormat format(QStringLiteral("0.00#"));
    for (auto _ : state) {
        for (const Money m : amounts())
            benchmark::DoNotOptimize(format.format(m.toLongDouble()));
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_FormatFloating)->Unit(benchmark::kMillisecond);

void BM_RoundCents(benchmark::State &state)
{
    // The products are computed ahead of the loop, so that only the rounding is timed.
    std::vector<long double> products;
    products.reserve(rowCount);
    for (const Money m : amounts())
        products.push_back(m.toLongDouble() * 1.17L);
    for (auto _ : state) {
        for (const long double x : products)
            benchmark::DoNotOptimize(core::roundCents(x));
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_RoundCents)->Unit(benchmark::kMillisecond);

void BM_MoneyTimesRate(benchmark::State &state)
{
    for (auto _ : state) {
        for (const Money m : amounts())
            benchmark::DoNotOptimize(m * 0.17L);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_MoneyTimesRate)->Unit(benchmark::kMillisecond);

void BM_MoneyParse(benchmark::State &state)
{
    QStringList texts;
    // Indexing is unchecked, so this count must not exceed rowCount.
    for (int i = 0; i < 1000; ++i)
        texts << amounts()[i].toString(2);
    for (auto _ : state) {
        for (const QString &t : texts)
            benchmark::DoNotOptimize(Money::parse(t));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_MoneyParse);

void BM_TextToDate(benchmark::State &state)
{
    const core::DateLocale locale { QStringLiteral("yyyy-MM-dd"), u'-' };
    // A fixed day instead of the clock's keeps the work the same whenever the benchmark runs.
    const QDate today(2026, 3, 15);
    const QStringList texts { QStringLiteral("2026-3-15"), QStringLiteral("1920-1-2"),
        QStringLiteral("60-1-2"), QStringLiteral("3-4") };
    for (auto _ : state) {
        for (const QString &t : texts)
            benchmark::DoNotOptimize(core::TextToDate(t, locale, today));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_TextToDate);

void BM_GbkByteLength(benchmark::State &state)
{
    const QString text = QStringLiteral("北京市海淀区中关村大街 27 号，演示帐套（Velmora）€");
    for (auto _ : state)
        benchmark::DoNotOptimize(gbk::byteLength(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GbkByteLength);

void BM_GbkCut(benchmark::State &state)
{
    const QString text = QStringLiteral("北京市海淀区中关村大街 27 号，演示帐套（Velmora）€");
    // Ten Chinese characters take 20 bytes in GBK, so a limit of 21 bytes falls in the middle of
    // the eleventh, 街.
    for (auto _ : state)
        benchmark::DoNotOptimize(gbk::cut(text, 21));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GbkCut);

} // namespace

BENCHMARK_MAIN();
