// Opening every window the modules register, offscreen, on a company made by the tools'
// generators: each window from its factory to its first paint (made, shown, painted into an
// image), then closed and freed. The figure is processor time (the program's, every thread),
// since the machine the benchmarks run on is shared; after the run the ten slowest windows are
// listed. Goal: every window under 150 ms of processor time on a 100,000-record company.
//
// VELMORA_UI_BENCH_SIZE sets the company's size (default 20,000: items, customers, receipts,
// vouchers; 100,000 takes long to make on a loaded machine). Message boxes a window asks while it
// opens are answered with their escape button and counted; modal dialogs are rejected.
#include "core/ModuleContext.h"
#include "core/PostingRun.h"
#include "core/Registry.h"
#include "generate/Generator.h"
#include "inventory/StockPosting.h"
#include "ledger/JVPosting.h"
#include "shell/Modules.h"
#include "shell/ShellWiring.h"
#include "store/BatchRun.h"
#include "store/Company.h"
#include "store/Database.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <time.h>
#include <vector>

namespace {

int companySize()
{
    bool ok = false;
    const int size = qEnvironmentVariableIntValue("VELMORA_UI_BENCH_SIZE", &ok);
    return ok && size > 0 ? size : 20000;
}

const store::DatabasePtr &company()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        const int size = companySize();
        std::fprintf(stderr, "making a company of %d records of each kind...\n", size);
        store::createCompanyTables(dir.path());
        store::DatabasePtr made = store::Database::open(dir.path());
        store::setBatchLength(*made, 30000);
        generate::Context context;
        context.db = made;
        context.size = size;
        for (const generate::Generator &g : generate::generators())
            g.run(context);
        if (const auto e = ledger::postUnpostedVouchers(*made).error)
            throw *e;
        const inventory::ReceiptFamily &receipts = inventory::purchaseReceipts();
        if (const auto e = core::runPosting(*made, *inventory::receiptPosting(*made, receipts),
                inventory::unpostedDocuments(*made, receipts))
                               .error)
            throw *e;
        return made;
    }();
    return db;
}

// Answers every box with its escape button and rejects every modal dialog, counting both.
class Answers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        ++asked;
        const ui::Buttons b = ui::Messages::completed(request).buttons;
        for (ui::Button escape : { ui::Button::Cancel, ui::Button::No, ui::Button::Ok })
            if (b.testFlag(escape))
                return escape;
        return ui::Button::None;
    }
    int exec(QDialog &) override
    {
        ++asked;
        return QDialog::Rejected;
    }
    int asked = 0;
};

Answers &answers()
{
    static Answers a;
    return a;
}

double processCpuMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The median processor time of each window's openings, for the list after the run.
std::map<QString, double> &medians()
{
    static std::map<QString, double> m;
    return m;
}

void openWindow(benchmark::State &state, const QString &name)
{
    (void)company();
    std::vector<double> cpu;
    int asked = 0;
    for (auto _ : state) {
        const int before = answers().asked;
        const double started = processCpuMs();
        QWidget *window = nullptr;
        try {
            window = core::registry().createWindow(name);
            if (window) {
                window->resize(std::max(window->width(), 640), std::max(window->height(), 480));
                window->show();
                QCoreApplication::processEvents();
                benchmark::DoNotOptimize(window->grab());
            }
        } catch (const std::exception &e) {
            delete window;
            state.SkipWithError(e.what());
            break;
        }
        cpu.push_back(processCpuMs() - started);
        asked += answers().asked - before;
        state.PauseTiming();
        if (window) {
            window->close();
            delete window;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    std::sort(cpu.begin(), cpu.end());
    const double median = cpu.empty() ? 0 : cpu[cpu.size() / 2];
    medians()[name] = median;
    state.counters["cpu_ms"] = median;
    state.counters["boxes"] = double(asked) / double(std::max<qint64>(1, state.iterations()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ui::setPrompter(&answers());
    shell::installShellHooks();
    core::ModuleContext context([] { return company(); });
    shell::registerModules(context);
    for (const QString &name : core::registry().windowNames()) {
        benchmark::RegisterBenchmark(("BM_Open/" + name).toUtf8().constData(),
            [name](benchmark::State &state) { openWindow(state, name); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();

    std::vector<std::pair<double, QString>> slowest;
    for (const auto &[name, ms] : medians())
        slowest.emplace_back(ms, name);
    std::sort(slowest.rbegin(), slowest.rend());
    std::fprintf(stderr, "\nslowest windows by processor time (median of 5 openings):\n");
    for (size_t i = 0; i < slowest.size() && i < 10; ++i)
        std::fprintf(
            stderr, "  %8.1f ms  %s\n", slowest[i].first, slowest[i].second.toUtf8().constData());
    context.withdrawRegistrations();
    shell::releaseShellObjects();
    benchmark::Shutdown();
    return 0;
}
