// The trial balance and the general ledger report on a generated company of 100,000 posted
// vouchers over 200 accounts, side by side with the plain-text accounting tool bookkeepers
// compare against: the same ledger is written out as a journal and `ledger -f FILE balance` is
// timed on it (Debian's package `ledger`, for this benchmark only:
// VELMORA_BENCH_TOOLS=1 scripts/install-deps.sh installs it; without it that benchmark is
// skipped). Before timing, the per-account totals of both are compared.
#include "generate/JVGenerator.h"
#include "ledger/GeneralLedgerReport.h"
#include "ledger/JVPosting.h"
#include "ledger/TrialBalance.h"
#include "ledger/TrialBalanceReport.h"
#include "store/Company.h"
#include "store/Database.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int voucherCount = 100000;
constexpr int accountCount = 200;
constexpr int year = 2024;

QString amountText(qint64 raw)
{
    return Money::fromRaw(raw).toString(4);
}

// The posted ledger as a plain-text journal: one transaction per voucher, dated with the
// voucher's date, one posting per history row, the account named by its number.
void writeLedgerJournal(store::Database &db, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the journal");
    QTextStream out(&file);
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT h.JVID, h.TransDate, h.JVNumber, g.GLAccount, h.Amount FROM GLHist h JOIN GLAccnt "
        "g ON g.GLAccountID = h.GLAccountID ORDER BY h.JVID, h.GLHistID"));
    qint64 current = -1;
    while (st.step()) {
        const qint64 jv = st.columnInt64(0);
        if (jv != current) {
            current = jv;
            out << '\n'
                << st.column(1).toString().replace(QLatin1Char('-'), QLatin1Char('/')) << " * 凭证 "
                << st.columnInt64(2) << '\n';
        }
        out << "    A" << st.column(3).toString() << "  " << amountText(st.columnInt64(4)) << '\n';
    }
}

// `ledger balance` per account: account number to its total, in ten-thousandths.
QMap<QString, qint64> ledgerBalances(const QString &journal)
{
    QProcess p;
    p.start(QStringLiteral("ledger"),
        { QStringLiteral("-f"), journal, QStringLiteral("--flat"), QStringLiteral("--no-total"),
            QStringLiteral("-F"), QStringLiteral("%(account) %(quantity(display_total))\n"),
            QStringLiteral("balance") });
    p.waitForFinished(-1);
    QMap<QString, qint64> totals;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() != 2)
            continue;
        const std::optional<Money> m = Money::parse(QString::fromUtf8(parts[1]));
        totals[QString::fromUtf8(parts[0]).mid(1)] = m ? m->raw() : 0;
    }
    return totals;
}

struct Book
{
    QTemporaryDir dir;
    store::DatabasePtr db;
    QString journal;
    bool haveLedger = false;
};

Book &book()
{
    static Book b = [] {
        Book k;
        store::createCompanyTables(k.dir.path());
        k.db = store::Database::open(k.dir.path());
        ledger::VoucherGeneration g;
        g.year = year;
        g.accounts = accountCount;
        QElapsedTimer timer;
        timer.start();
        ledger::generateVouchers(*k.db, voucherCount, g);
        const core::PostingResult posted = ledger::postUnpostedVouchers(*k.db);
        std::fprintf(stderr, "%d vouchers generated and posted in %.1f s\n", posted.posted,
            timer.elapsed() / 1000.0);
        k.journal = k.dir.filePath(QStringLiteral("book.ledger"));
        writeLedgerJournal(*k.db, k.journal);
        k.haveLedger = !QStandardPaths::findExecutable(QStringLiteral("ledger")).isEmpty();
        if (k.haveLedger) {
            // Same totals: every account's balance at the end of the year against ledger's.
            const QMap<QString, qint64> theirs = ledgerBalances(k.journal);
            const ledger::TrialBalance ours = ledger::computeTrialBalance(*k.db, year, 12);
            int same = 0;
            int differ = 0;
            for (const ledger::TrialBalanceRow &r : ours.rows)
                (theirs.value(r.GLAccount, 0) == r.ActualBalance.raw() ? same : differ) += 1;
            std::fprintf(stderr,
                "totals: %d accounts agree, %d differ (ledger lists %lld accounts); sum %s\n", same,
                differ, static_cast<long long>(theirs.size()),
                qPrintable(ours.sums[1].toString(4)));
        } else {
            std::fprintf(stderr, "ledger is not installed: apt-get install ledger\n");
        }
        return k;
    }();
    return b;
}

void BM_TrialBalanceData(benchmark::State &state)
{
    Book &b = book();
    for (auto _ : state)
        benchmark::DoNotOptimize(ledger::computeTrialBalance(*b.db, year, 12));
}
BENCHMARK(BM_TrialBalanceData)->Unit(benchmark::kMillisecond);

void BM_TrialBalanceReport(benchmark::State &state)
{
    Book &b = book();
    for (auto _ : state) {
        ledger::TrptTrialBalance rpt(b.db, 12, year);
        benchmark::DoNotOptimize(rpt.prepare().pageCount());
    }
}
BENCHMARK(BM_TrialBalanceReport)->Unit(benchmark::kMillisecond);

void BM_GeneralLedgerReportOnePeriod(benchmark::State &state)
{
    Book &b = book();
    int pages = 0;
    for (auto _ : state) {
        ledger::TrptGeneralLedger rpt(b.db, 6, year);
        pages = rpt.prepare().pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_GeneralLedgerReportOnePeriod)->Unit(benchmark::kMillisecond);

void BM_LedgerCliBalance(benchmark::State &state)
{
    Book &b = book();
    if (!b.haveLedger) {
        state.SkipWithError("ledger is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("ledger"),
            { QStringLiteral("-f"), b.journal, QStringLiteral("balance") });
        p.waitForFinished(-1);
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}
BENCHMARK(BM_LedgerCliBalance)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
