// Locks and transactions between copies of the program, run by hand:
// build/bench/store_locks_bench
//
// Rates are per second of wall time.
//
//   CounterTake/copies:1   takeCounter alone on the company.
//   CounterTake/copies:2   the same while a second process takes from the same
//                          counter without pause; other_per_second is what that
//                          copy got meanwhile, total_per_second both together.
//   PostingDocument        one posting-shaped transaction per document: the
//                          voucher number from JVCtl, a JV header, eight JVDet
//                          lines, three balance updates (customer, two stock
//                          rows), through store::Table, committed per document
//                          (docs_per_tx:1) or in a run of 100 documents with a
//                          savepoint each (docs_per_tx:100); copies:2 runs a
//                          second process posting the same way alongside.
#include "store/Company.h"
#include "store/Counter.h"
#include "store/Database.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A second copy of the program: a forked process running `work(keepGoing)`
// until told to stop, then handing back the count it returns. Forked while
// this process has the company closed, so it uses connections of its own.
class OtherCopy
{
public:
    explicit OtherCopy(const std::function<qint64(const std::function<bool()> &)> &work)
    {
        int up[2];
        int down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            const auto keepGoing = [fd = down[0]] {
                pollfd stop = { fd, POLLIN, 0 };
                return ::poll(&stop, 1, 0) == 0;
            };
            qint64 done = -1;
            try {
                done = work(keepGoing);
            } catch (...) { }
            (void)!::write(up[1], &done, sizeof done);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        from_ = up[0];
        to_ = down[1];
    }

    // Stops the copy and returns its count (-1 when it failed).
    qint64 stop()
    {
        if (pid_ <= 0)
            return -1;
        const char c = 'q';
        (void)!::write(to_, &c, 1);
        qint64 done = -1;
        if (::read(from_, &done, sizeof done) != sizeof done)
            done = -1;
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        ::close(from_);
        ::close(to_);
        return done;
    }

    ~OtherCopy()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    int from_ = -1;
    int to_ = -1;
};

// A new company in `dir`, closed in this process.
void makeCompany(const QTemporaryDir &dir)
{
    store::createCompanyTables(dir.path());
    store::Database::closeAll(dir.path());
}

void BM_CounterTake(benchmark::State &state)
{
    QTemporaryDir dir;
    makeCompany(dir);
    std::unique_ptr<OtherCopy> other;
    if (state.range(0) == 2) {
        other = std::make_unique<OtherCopy>([&dir](const std::function<bool()> &keepGoing) {
            const store::DatabasePtr db = store::Database::open(dir.path());
            db->setBusyTimeout(60000);
            qint64 n = 0;
            while (keepGoing()) {
                store::takeCounter(*db, "JVCtl", "NextJVID");
                ++n;
            }
            return n;
        });
    }
    const store::DatabasePtr db = store::Database::open(dir.path());
    db->setBusyTimeout(60000);
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(store::takeCounter(*db, "JVCtl", "NextJVID"));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    state.SetItemsProcessed(state.iterations());
    if (other) {
        const qint64 theirs = other->stop();
        state.counters["other_per_second"] = double(theirs) / seconds;
        state.counters["total_per_second"] = double(theirs + state.iterations()) / seconds;
        if (theirs < 0)
            state.SkipWithError("the other copy failed");
    }
}
BENCHMARK(BM_CounterTake)->ArgName("copies")->Arg(1)->Arg(2)->MinTime(2.0)->UseRealTime();

// Posts documents with tables of its own on `db`.
class Poster
{
public:
    explicit Poster(const store::DatabasePtr &db, int customer)
        : db_(db)
        , jv_(db, "JV")
        , lines_(db, "JVDet")
        , customers_(db, "CBalance")
        , stock_(db, "IBalance")
        , customer_(customer)
    {
        jv_.open();
        lines_.open();
        customers_.open();
        stock_.open();
    }

    void post(int n)
    {
        store::Transaction document(*db_);
        const qint64 id = store::takeCounter(*db_, "JVCtl", "NextJVID");
        jv_.append();
        jv_.fieldByName("JVID")->setAsInteger(id);
        jv_.fieldByName("GLYear")->setAsInteger(2024);
        jv_.fieldByName("GLPeriod")->setAsInteger(3);
        jv_.fieldByName("JVNumber")->setAsInteger(1001 + id);
        jv_.fieldByName("Source")->setAsString(QStringLiteral("销售"));
        jv_.fieldByName("TransType")->setAsString(QStringLiteral("单据"));
        jv_.fieldByName("TransDate")->setAsDate(QDate(2024, 3, 31));
        jv_.fieldByName("TransDescription")->setAsString(QStringLiteral("销售单据 %1").arg(n));
        jv_.fieldByName("CustomerID")->setAsInteger(customer_);
        jv_.fieldByName("JVAmount")->setAsMoney(Money::fromInt(400));
        jv_.fieldByName("Posted")->setAsBool(false);
        jv_.post();
        for (int seq = 1; seq <= 8; ++seq) {
            lines_.append();
            lines_.fieldByName("JVID")->setAsInteger(id);
            lines_.fieldByName("Seq")->setAsInteger(seq);
            lines_.fieldByName("GLAccountID")->setAsInteger(seq);
            lines_.fieldByName("GLAmount")->setAsMoney(Money::fromInt(seq % 2 ? 100 : -100));
            lines_.post();
        }
        add(customers_, { customer_ }, "Balance", QVariant::fromValue(Money::fromInt(400)));
        add(stock_, { n % 50, 1 }, "QtyOnHand", -1.0);
        add(stock_, { n % 50 + 50, 1 }, "QtyOnHand", -2.0);
        document.commit();
    }

private:
    static void add(
        store::Table &t, const QVariantList &key, const char *field, const QVariant &amount)
    {
        store::Field *f = t.fieldByName(field);
        if (t.findKey(key)) {
            t.edit();
            if (f->type() == store::FieldType::Currency)
                f->setAsMoney(f->asMoney() + amount.value<Money>());
            else
                f->setAsFloat(f->asFloat() + amount.toDouble());
        } else {
            t.append();
            for (int i = 0; i < key.size(); ++i)
                t.fields()[i]->setValue(key[i]);
            f->setValue(amount);
        }
        t.post();
    }

    store::DatabasePtr db_;
    store::Table jv_;
    store::Table lines_;
    store::Table customers_;
    store::Table stock_;
    int customer_;
};

void postRun(store::Database &db, Poster &poster, int &n, int documents)
{
    if (documents == 1) {
        poster.post(n++);
        return;
    }
    store::Transaction run(db);
    for (int i = 0; i < documents; ++i)
        poster.post(n++);
    run.commit();
}

void BM_PostingDocument(benchmark::State &state)
{
    const int perTransaction = int(state.range(0));
    QTemporaryDir dir;
    makeCompany(dir);
    std::unique_ptr<OtherCopy> other;
    if (state.range(1) == 2) {
        other = std::make_unique<OtherCopy>(
            [&dir, perTransaction](const std::function<bool()> &keepGoing) {
                const store::DatabasePtr db = store::Database::open(dir.path());
                db->setBusyTimeout(60000);
                Poster poster(db, 2);
                int n = 0;
                while (keepGoing())
                    postRun(*db, poster, n, perTransaction);
                return qint64(n);
            });
    }
    const store::DatabasePtr db = store::Database::open(dir.path());
    db->setBusyTimeout(60000);
    Poster poster(db, 1);
    int n = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state)
        postRun(*db, poster, n, perTransaction);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    state.SetItemsProcessed(n);
    if (other) {
        const qint64 theirs = other->stop();
        state.counters["other_per_second"] = double(theirs) / seconds;
        if (theirs < 0)
            state.SkipWithError("the other copy failed");
    }
}
BENCHMARK(BM_PostingDocument)
    ->ArgNames({ "docs_per_tx", "copies" })
    ->Args({ 1, 1 })
    ->Args({ 100, 1 })
    ->Args({ 1, 2 })
    ->Args({ 100, 2 })
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
