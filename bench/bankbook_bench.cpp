// The bank book of an account with 100,000 history rows: the running balance over all of them
// and the last 300 rows read back.
#include "ledger/BankBook.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

namespace {

void BM_BankBook100k(benchmark::State &state)
{
    QTemporaryDir dir;
    store::createCompanyTables(dir.path());
    store::DatabasePtr db = store::Database::open(dir.path());
    {
        store::Transaction tx(db);
        const QString insert = QStringLiteral(
            "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, JVNumber, TransDate,"
            " Amount, Source, TransDescription) VALUES (?, ?, 2024, 1, 1, ?, ?, '总账', '凭证')");
        for (int id = 1; id <= 200000; ++id) {
            // Every other row on the bank's account, the rest on others.
            db->exec(insert,
                { id, id % 2 ? 6 : 7 + id % 50,
                    QDate(2020, 1, 1).addDays(id % 1500).toString(Qt::ISODate),
                    qint64((id * 7919) % 2000000) - 1000000 });
        }
        tx.commit();
    }
    for (auto _ : state) {
        const QVector<ledger::BankBookRow> rows = ledger::readBankBook(*db, 6);
        benchmark::DoNotOptimize(rows.constData());
    }
}
BENCHMARK(BM_BankBook100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
