// Stock posting throughput: 10,000 purchase receipts of 5 lines posted in one run (batched
// commits, every receipt whole), and the check that the stock on hand still equals the signed
// sum of the movements afterwards.
#include "core/PostingRun.h"
#include "inventory/StockPosting.h"
#include "store/AutoInc.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

// Measures how fast purchase receipts are posted to stock. A template company file is filled once,
// and each iteration copies it into a fresh temporary directory, so posting always starts from the
// same unposted documents. Only the receipt run is timed; copying, collecting the ids, posting the
// returns and checking balances happen with the timer paused. The balance check must come after
// both posting runs, because it compares stock on hand with everything in the movement journal.
constexpr int receiptCount = 10000;
constexpr int linesPerReceipt = 5;
constexpr int itemCount = 500;
constexpr int warehouseCount = 3;

// A company file with 10,000 unposted receipts of 5 lines on 500 items in 3 warehouses from 2
// vendors (one in a foreign currency), and 1,000 returns; made once, each run works on a copy.
const QString &unpostedTemplate()
{
    // Declared before the file path and static like it, so the directory outlives every copy made
    // from the template and is removed only at program exit.
    static QTemporaryDir dir;
    static const QString file = [] {
        store::createCompanyTables(dir.path());
        {
            // The inner block ends the transaction and then the connection before the path is
            // returned; Scratch copies just this one file, so the data must be in it by then.
            store::DatabasePtr db = store::Database::open(dir.path());
            store::Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                                    " APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
                                    " ARDiscGLAccountID) VALUES (2, 'USD', 7.1, 1, 1, 1, 1)"));
            db->exec(
                QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo, VendorName, CurrencyID)"
                               " VALUES (1, 'V1', 'A', NULL), (2, 'V2', 'B', 2)"));
            for (int w = 1; w <= warehouseCount; ++w)
                db->exec(QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName)"
                                        " VALUES (?, ?)"),
                    { w, QStringLiteral("W%1").arg(w) });
            // Starting average costs cycle from 0 to 60000, so every seventh item (7, 14, ...)
            // begins at zero cost.
            for (int i = 1; i <= itemCount; ++i)
                db->exec(QStringLiteral("INSERT INTO Item (ItemID, ItemNo, ItemDescription,"
                                        " SalesGLAccountID, WgtAvgCost) VALUES (?, ?, ?, 1, ?)"),
                    { i, QString::number(i), QStringLiteral("item"), qint64(i % 7) * 10000 });
            const struct
            {
                const char *header, *lines, *key;
                int count;
            } families[] = { { "IReceipt", "IRecDet", "ReceiptID", receiptCount },
                { "UnIReceipt", "UnIRecDet", "UnReceiptID", receiptCount / 10 } };
            // Runs on across both families: receipts take ids 0 to 9999 and returns 10000 to
            // 10999, so ids and document numbers never overlap.
            int id = 0;
            for (const auto &f : families) {
                for (int n = 0; n < f.count; ++n, ++id) {
                    db->exec(QStringLiteral("INSERT INTO %1 (%2, ReceiptNo, GLYear, GLPeriod,"
                                            " ReceiptDate, VendorID, WarehouseID, Posted)"
                                            " VALUES (?, ?, 2024, ?, '2024-03-15', ?, ?, 0)")
                                 .arg(QLatin1String(f.header), QLatin1String(f.key)),
                        { id, QString::number(1001 + id), n % 12 + 1, 1 + n % 2,
                            1 + n % warehouseCount });
                    for (int s = 1; s <= linesPerReceipt; ++s) {
                        // The five items of a document are always distinct, since their offsets
                        // differ by multiples of 13 below 500: document n = 0 gets items 14, 27,
                        // 40, 53 and 66. Quantities stay within 1 to 9.
                        db->exec(QStringLiteral("INSERT INTO %1 (%2, Seq, ItemID, QtyReceived,"
                                                " UnitCost) VALUES (?, ?, ?, ?, ?)")
                                     .arg(QLatin1String(f.lines), QLatin1String(f.key)),
                            { id, s, 1 + (n * 7 + s * 13) % itemCount, double(1 + (n + s) % 9),
                                qint64(10000 + (n * s) % 90000) });
                    }
                }
            }
            tx.commit();
        } // closing the connection puts everything into the file
        return store::Database::companyFile(dir.path());
    }();
    return file;
}

// One iteration's private company. Members are destroyed in reverse order, so db lets go of its
// connection before dir deletes the files; keep dir first.
struct Scratch
{
    QTemporaryDir dir;
    store::DatabasePtr db;

    explicit Scratch(const QString &templateFile)
    {
        if (!QFile::copy(templateFile, dir.filePath(QStringLiteral("company.DAT"))))
            throw std::runtime_error("cannot copy the template company");
        db = store::Database::open(dir.path());
    }
};

// Stock on hand rows that differ from the signed sum of their movements.
qint64 balanceMismatches(store::Database &db)
{
    // Only '进货' movements add, all other types subtract: 5 in and 2 out must leave 3 on hand. The
    // left join keeps groups without a balance row, which count as mismatches, and the tolerance
    // absorbs floating-point rounding.
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT count(*) FROM (SELECT ItemID, WarehouseID, sum(CASE TransType WHEN '进货'"
        " THEN Quantity ELSE -Quantity END) AS Moved FROM IHist GROUP BY ItemID, WarehouseID) M"
        " LEFT JOIN IBalance B ON B.ItemID = M.ItemID AND B.WarehouseID = M.WarehouseID"
        " WHERE B.ItemID IS NULL OR abs(B.QtyOnHand - M.Moved) > 0.000001"));
    // An aggregate without GROUP BY yields exactly one row, even when nothing differs.
    st.step();
    return st.columnInt64(0);
}

// The receipt posting dialog's run: every unposted receipt, batches of about 100 ms.
void BM_PostReceipts(benchmark::State &state)
{
    const QString &file = unpostedTemplate();
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<Scratch>(file);
        const std::vector<qint64> ids
            = inventory::unpostedDocuments(*scratch->db, inventory::purchaseReceipts());
        state.ResumeTiming();
        // The posting object is a temporary that lives until the full expression ends, so it
        // covers the whole run, and its creation is timed too.
        const core::PostingResult r = core::runPosting(*scratch->db,
            *inventory::receiptPosting(*scratch->db, inventory::purchaseReceipts()), ids);
        state.PauseTiming();
        if (r.posted != receiptCount || r.error)
            state.SkipWithError("not every receipt was posted");
        // A mixed run: the returns after the receipts; the balances must still follow the journal.
        core::runPosting(*scratch->db,
            *inventory::receiptPosting(*scratch->db, inventory::purchaseReturns()),
            inventory::unpostedDocuments(*scratch->db, inventory::purchaseReturns()));
        if (balanceMismatches(*scratch->db) != 0)
            state.SkipWithError("stock on hand differs from the movements");
        scratch.reset();
        // The timer must be running again here, because the next iteration starts by pausing it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * receiptCount);
    // The count is per iteration; the flag multiplies it by the iterations and divides by the
    // elapsed time.
    state.counters["receipts/s"]
        = benchmark::Counter(double(receiptCount), benchmark::Counter::kIsIterationInvariantRate);
}
// Wall-clock time is used so that waiting on the disk counts, not just processor time.
BENCHMARK(BM_PostReceipts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Removes the benchmark flags it recognises from argv; anything left over is reported below
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
