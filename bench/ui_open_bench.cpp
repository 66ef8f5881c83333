// Opening every window the modules register, offscreen, on a company made by
// the tools' generators: each window from its factory to its first paint (made,
// shown, painted into an image), then closed and freed. The figure is processor
// time (the program's, every thread), since the machine the benchmarks run on
// is shared; after the run the ten slowest windows are listed. Goal: every
// window under 150 ms of processor time on a 100,000-record company.
//
// BM_Start: the program's start to its main window against a minimal Qt
// program's start to its window, each a fresh process (this program started
// again with --start-child): processor time from the process's start (loading
// and linking, fonts, settings, the company's opening, the main window's making
// and first paint) to the window painted, as the system counts it for the
// child. Goal: the program within 1.5 times the minimal window. Run it alone
// with
// --benchmark_filter=BM_Start (a small VELMORA_UI_BENCH_SIZE will do: opening a
// company does not read its rows). VELMORA_START_PICTURE=FILE has the program's
// start child save the window it painted (the format by FILE's ending, e.g. .ppm).
//
// VELMORA_UI_BENCH_SIZE sets the company's size (default 20,000: items,
// customers, receipts, vouchers; 100,000 takes long to make on a loaded
// machine). VELMORA_UI_BENCH_DIR names a folder to keep the company in: a run
// finding there a company made for the same size opens it instead of making it
// again (the folder is made when missing). Message boxes a window asks while it
// opens are answered with their escape button and counted; modal dialogs are
// rejected.
#include "core/ModuleContext.h"
#include "core/PostingRun.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "generate/Generator.h"
#include "inventory/StockPosting.h"
#include "ledger/JVPosting.h"
#include "shell/KorvantaForm.h"
#include "shell/KorvantaSettings.h"
#include "shell/Modules.h"
#include "shell/Session.h"
#include "shell/ShellHooks.h"
#include "shell/ShellWiring.h"
#include "shell/SplashForm.h"
#include "store/BatchRun.h"
#include "store/Company.h"
#include "store/Database.h"
#include "ui/Application.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

int companySize()
{
    bool ok = false;
    const int size = qEnvironmentVariableIntValue("VELMORA_UI_BENCH_SIZE", &ok);
    return ok && size > 0 ? size : 20000;
}

// The company's folder: VELMORA_UI_BENCH_DIR when set, else a scratch folder
// removed after the run.
QString companyDir()
{
    static const QString path = [] {
        const QString kept = qEnvironmentVariable("VELMORA_UI_BENCH_DIR");
        if (!kept.isEmpty()) {
            QDir().mkpath(kept);
            return QDir(kept).absolutePath();
        }
        static QTemporaryDir scratch;
        return scratch.path();
    }();
    return path;
}

// The file beside a kept company that says for which size it was made; written
// once the company is complete.
QString sizeMarkPath()
{
    return companyDir() + QStringLiteral("/ui_bench_size");
}

bool keptCompanyFits(int size)
{
    QFile mark(sizeMarkPath());
    return store::isCompanyDirectory(companyDir()) && mark.open(QIODevice::ReadOnly)
        && mark.readAll().trimmed().toInt() == size;
}

const store::DatabasePtr &company()
{
    static const store::DatabasePtr db = [] {
        const QString dir = companyDir();
        const int size = companySize();
        // Windows that open the company's own files (the users list) find them
        // where the program keeps the open company's folder.
        core::session().CompanyDir = dir;
        if (keptCompanyFits(size)) {
            std::fprintf(stderr, "opening the company of %d records kept in %s\n", size,
                dir.toLocal8Bit().constData());
            return store::Database::open(dir);
        }
        std::fprintf(stderr, "making a company of %d records of each kind...\n", size);
        // A company of another size, or one whose making did not finish, is
        // left for whoever made it: the run asks for another folder.
        if (store::isCompanyDirectory(dir)) {
            std::fprintf(stderr,
                "%s holds a company not made for %d records: name an empty folder\n",
                dir.toLocal8Bit().constData(), size);
            std::exit(1);
        }
        store::createCompanyTables(dir);
        store::DatabasePtr made = store::Database::open(dir);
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
        QFile mark(sizeMarkPath());
        if (mark.open(QIODevice::WriteOnly))
            mark.write(QByteArray::number(size));
        return made;
    }();
    return db;
}

// Answers every box with its escape button and rejects every modal dialog,
// counting both.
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

// The median processor time of each window's openings, for the list after the
// run.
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

// The start measured in a child process. "minimal": a plain window shown and
// painted. "program": the program's own steps from its main() up to its main
// window shown on `companyDir` and painted; the login is taken as given and the
// settings file lives in a scratch program folder.
int runStartChild(int argc, char **argv, const QString &mode, const QString &dir)
{
    if (mode == u"minimal") {
        QApplication app(argc, argv);
        QWidget window;
        window.resize(1024, 768);
        window.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.grab());
        return 0;
    }
    ui::Application app(argc, argv);
    auto *splash = new shell::TfrmSplash;
    splash->showNow();
    const QString title = QStringLiteral("Velmora v5.1");
    QApplication::setApplicationName(title);
    ui::setAppTitle(title);
    QTemporaryDir program;
    shell::session().setProgramDir(program.path());
    shell::KorvantaSettings(shell::session().settingsPath())
        .setCompanyDirectory(QStringLiteral("bench"), dir);
    shell::installShellHooks();
    shell::hooks().logIn = [](shell::TfrmKorvanta &) { return true; };
    const std::unique_ptr<core::ModuleContext> modules = shell::makeModuleContext();
    shell::registerModules(*modules);
    auto *window = new shell::TfrmKorvanta({ dir });
    window->setSplash(splash);
    // The date picker is made on first use, as the program makes it.
    shell::hooks().createDialer();
    shell::hooks().createLookUps();
    window->showMaximized();
    QCoreApplication::processEvents();
    const QPixmap picture = window->grab();
    benchmark::DoNotOptimize(picture);
    // The window as it was painted, to compare the start before and after a change.
    if (const QString file = qEnvironmentVariable("VELMORA_START_PICTURE"); !file.isEmpty())
        picture.save(file);
    const int code = window->isVisible() && !window->isClosed() ? 0 : 2;
    shell::releaseShellObjects();
    delete window;
    return code;
}

// Runs this program again as a start child and gives the child's processor time
// in ms.
double childStartCpuMs(const char *mode, const QString &dir)
{
    const QByteArray dirBytes = QFile::encodeName(dir);
    char *args[] = { const_cast<char *>("ui_open_bench"), const_cast<char *>("--start-child"),
        const_cast<char *>(mode), const_cast<char *>(dirBytes.constData()), nullptr };
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0)
        throw std::runtime_error("the start child could not be started");
    int status = 0;
    rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string("the start child failed: ") + mode);
    const auto ms
        = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::map<std::string, double> &startMedians()
{
    static std::map<std::string, double> m;
    return m;
}

void startWindow(benchmark::State &state, const char *mode)
{
    (void)company();
    std::vector<double> cpu;
    try {
        for (auto _ : state)
            cpu.push_back(childStartCpuMs(mode, companyDir()));
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    std::sort(cpu.begin(), cpu.end());
    const double median = cpu.empty() ? 0 : cpu[cpu.size() / 2];
    startMedians()[mode] = median;
    state.counters["cpu_ms"] = median;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--start-child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return runStartChild(argc, argv, QString::fromLatin1(argv[2]), QFile::decodeName(argv[3]));
    }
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
    for (const char *mode : { "minimal", "program" }) {
        benchmark::RegisterBenchmark((std::string("BM_Start/") + mode).c_str(),
            [mode](benchmark::State &state) { startWindow(state, mode); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->UseRealTime();
    }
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
    if (startMedians().count("minimal") && startMedians().count("program")
        && startMedians()["minimal"] > 0) {
        std::fprintf(stderr,
            "\nstart to the main window: %.1f ms, a minimal window %.1f "
            "ms: %.2fx\n",
            startMedians()["program"], startMedians()["minimal"],
            startMedians()["program"] / startMedians()["minimal"]);
    }
    context.withdrawRegistrations();
    shell::releaseShellObjects();
    benchmark::Shutdown();
    return 0;
}
