// The bank book of an account with 100,000 history rows (among 200,000): the running balance
// over all of them and the last 300 rows read back, and the window refreshed on that bank, as a
// user opening the book. Goal: under 200 ms for the window.
#include "core/LookUpsData.h"
#include "ledger/BankBook.h"
#include "ledger/BankBookForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <QApplication>
#include <QDate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int bankAccount = 6;

// A company whose bank 1 keeps account 6, with 100,000 of its 200,000 history rows there; made
// once.
const store::DatabasePtr &company()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr made = store::Database::open(dir.path());
        store::Transaction tx(made);
        made->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID,"
                                  " BankGLAccountID) VALUES (1, '工商银行', 1, ?)"),
            { bankAccount });
        const QString insert = QStringLiteral(
            "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, JVNumber, TransDate,"
            " Amount, Source, TransDescription) VALUES (?, ?, 2024, 1, 1, ?, ?, '总账', '凭证')");
        for (int id = 1; id <= 200000; ++id) {
            // Every other row on the bank's account, the rest on others.
            made->exec(insert,
                { id, id % 2 ? bankAccount : 7 + id % 50,
                    QDate(2020, 1, 1).addDays(id % 1500).toString(Qt::ISODate),
                    qint64((id * 7919) % 2000000) - 1000000 });
        }
        tx.commit();
        return made;
    }();
    return db;
}

void BM_BankBookRows100k(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    for (auto _ : state) {
        const QVector<ledger::BankBookRow> rows = ledger::readBankBook(*db, bankAccount);
        benchmark::DoNotOptimize(rows.constData());
    }
}
BENCHMARK(BM_BankBookRows100k)->Unit(benchmark::kMillisecond);

void BM_BankBookWindow100k(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    ledger::TfrmBankBook book(db);
    book.SetBankID(1);
    for (auto _ : state) {
        book.Refresh();
        benchmark::DoNotOptimize(book.StringGrid1->rowCount());
    }
    if (book.StringGrid1->rowCount() != ledger::bankBookRows)
        state.SkipWithError("the book does not show 300 rows");
}
BENCHMARK(BM_BankBookWindow100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Widgets paint without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    core::dmLookUps().closeAll();
    return 0;
}
