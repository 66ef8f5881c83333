// Stock documents written together (a batch's receipts, returns and counts in set statements) and
// one by one leave the same rows: movements, balances, averages, posted flags and refusals; an
// amount that overflows in a batch written together is refused alone, and a write that fails names
// its document and keeps the ones before it.
#include "ReceiptFixture.h"

#include "core/PostingRun.h"
#include "inventory/StockCountPosting.h"
#include "inventory/StockPosting.h"
#include "store/AutoInc.h"
#include "store/BatchRun.h"
#include "store/Schema.h"
#include "store/Sql.h"

#include <QRandomGenerator>

namespace {

using inventory::ReceiptNote;
using ledger::PostingShape;

// Lets the same tests run with one long batch and with many short ones, because where a batch ends
// must not change the rows left behind.
struct ShapeCase
{
    const char *name;
    int batchMs; // the run's batch length: long for one batch, 1 for many
};

// Gives failure messages the name of the case in place of the struct's bytes.
void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Compares ways of posting by giving each the same company. populate() writes it from a fixed
// seed, postAs() posts it and records the outcome, and clear() empties it for the next round. The
// history counter is not part of clear(), so tests that compare movement ids put it back
// themselves.
class StockPostingShapes : public inventorytest::ReceiptFixture,
                           public ::testing::WithParamInterface<ShapeCase>
{
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        for (int w = 1; w <= 3; ++w)
            addWarehouse(w, QStringLiteral("仓库%1").arg(w));
        // V2 and V3 have rates of their own, so the costs on their documents are converted before
        // they reach stock.
        addVendor(1, QStringLiteral("V1"));
        addVendor(2, QStringLiteral("V2"), 7.1234);
        addVendor(3, QStringLiteral("V3"), 0.5);
    }

    // Items, balances and documents drawn from a fixed seed, so that a second call after
    // clear() writes the same company again. Returns the documents of each run in posting order,
    // refusals among them.
    struct Runs
    {
        std::vector<qint64> receipts, returns, counts;
        qint64 overflowing = 0; // a receipt whose home cost does not fit
    };
    Runs populate()
    {
        // Everything random comes from this one generator in sequence, so adding or removing a
        // draw changes all the data that follows it.
        QRandomGenerator random(4407);
        // Gives halves from 0 to `most` inclusive: for 20, a draw of 0 to 40 is divided by 2.
        // Halves are exact in a double, so a sum does not depend on the order in which its parts
        // are added.
        const auto quantity = [&](int most) { return random.bounded(most * 2 + 1) / 2.0; };
        for (int i = 1; i <= 25; ++i)
            addStockItem(i, QStringLiteral("I%1").arg(i), random.bounded(3) == 0 ? 0 : 10000 * i);
        for (int i = 1; i <= 25; ++i) {
            for (int w = 1; w <= 3; ++w) {
                // About a third of the item and warehouse pairs get a balance row, so posting has
                // to both update rows and insert missing ones. Item 7 in warehouse 1, if it is
                // drawn, has a null quantity.
                if (random.bounded(3) == 0)
                    addRow(QStringLiteral("IBalance"),
                        { { "ItemID", i }, { "WarehouseID", w },
                            { "QtyOnHand",
                                i == 7 && w == 1 ? QVariant() : QVariant(quantity(40)) } });
            }
        }
        // Item 30 is named by lines but does not exist: its stock moves, no average is kept.
        const auto lines = [&](int most) {
            std::vector<inventorytest::TestLine> l;
            // The number of lines runs from 0 to `most`, so documents without lines are among
            // those posted.
            const int n = int(random.bounded(most + 1));
            // About one line in twelve names item 30; the rest are spread over 25 items, so an
            // item recurs within a document and across a batch.
            for (int i = 0; i < n; ++i)
                l.push_back({ random.bounded(12) == 0 ? 30 : 1 + random.bounded(25), quantity(20),
                    qint64(random.bounded(2000000)) });
            return l;
        };
        const qint64 vendors[] = { 1, 2, 3, 9 }; // vendor 9 is gone: posted at the costs entered
        Runs runs;
        for (qint64 id = 1; id <= 90; ++id) {
            addDocument(inventory::purchaseReceipts(), id, QStringLiteral("R%1").arg(id),
                vendors[random.bounded(4)], 1 + random.bounded(3), lines(6),
                id % 5 == 0 ? QStringLiteral("PO-%1").arg(id) : QString());
            runs.receipts.push_back(id);
        }
        // The keys 1 to 50 are used by receipts, returns and counts alike, so writing under the
        // wrong kind of document would show in the tables.
        for (qint64 id = 1; id <= 50; ++id) {
            addDocument(inventory::purchaseReturns(), id, QStringLiteral("U%1").arg(id),
                vendors[random.bounded(4)], 1 + random.bounded(3), lines(4),
                QStringLiteral("R%1").arg(id));
            runs.returns.push_back(id);
        }
        // Every fourth count has an empty description, and count 17 has no warehouse, which makes
        // it one of the refusals expected later.
        for (qint64 id = 1; id <= 60; ++id) {
            addRow(QStringLiteral("IAdjust"),
                { { "AdjustmentID", id }, { "GLYear", 2024 }, { "GLPeriod", 4 },
                    { "AdjDate", QStringLiteral("2024-04-02") },
                    { "AdjDescription",
                        id % 4 == 0 ? QString() : QStringLiteral("盘点%1").arg(id) },
                    { "WarehouseID", id == 17 ? QVariant() : QVariant(1 + random.bounded(3)) },
                    { "Posted", 0 }, { "SalesmanID", 1 }, { "AdjustmentTypeID", 1 } });
            const int n = int(random.bounded(5));
            // Taking 5 from a quantity of 0 to 10 gives lines from -5 to 5, so counts lower stock
            // as well as raise it.
            for (int s = 1; s <= n; ++s)
                addRow(QStringLiteral("IAdjDet"),
                    { { "AdjustmentID", id }, { "Seq", s },
                        { "ItemID", random.bounded(12) == 0 ? 30 : 1 + random.bounded(25) },
                        { "Quantity", quantity(10) - 5 } });
            runs.counts.push_back(id);
        }
        // Refusals among them: a negative quantity, one posted already, one twice in the run,
        // one that does not exist, and a cost that overflows once converted.
        addDocument(
            inventory::purchaseReceipts(), 200, QStringLiteral("R200"), 1, 1, { { 3, -1, 100 } });
        addDocument(
            inventory::purchaseReceipts(), 201, QStringLiteral("R201"), 1, 1, { { 3, 1, 100 } });
        // Only the flag is set, so receipt 201 is refused as posted although it has no movements
        // of its own.
        db()->exec(QStringLiteral("UPDATE IReceipt SET Posted = 1 WHERE ReceiptID = 201"));
        runs.overflowing = 202;
        // The cost of 4000000000000000000 fits a qint64, which ends near 9.22e18, but at V2's rate
        // of 7.1234 it becomes about 2.85e19 and does not. The first line is sound and must be
        // left out with it.
        addDocument(inventory::purchaseReceipts(), 202, QStringLiteral("R202"), 2, 2,
            { { 4, 1, 100 }, { 5, 2, 4000000000000000000 } });
        // Inserted after the first 40 receipts, so the refusals fall among sound documents.
        // Receipt 12 has already come up by then, and its second mention must be refused.
        runs.receipts.insert(runs.receipts.begin() + 40, { 200, 201, 202, 12, 999 });
        runs.counts.insert(runs.counts.begin() + 30, { 5, 998 });
        return runs;
    }

    // Vendors and warehouses stay, since populate() does not add them again.
    void clear()
    {
        for (const char *table : { "Item", "IBalance", "IHist", "IReceipt", "IRecDet", "UnIReceipt",
                 "UnIRecDet", "IAdjust", "IAdjDet" })
            db()->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    std::vector<std::string> dump(const QString &table) const
    {
        QStringList columns;
        // The columns come from the schema, so a column added to the table later is compared
        // without a change here.
        for (const store::FieldDef &f : store::Schema::company().tableOrThrow(table).fields)
            columns.append(store::sql::quote(f.name));
        store::Statement st = db()->prepare(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY 1, 2, 3").arg(columns.join(u','), table));
        std::vector<std::string> rows;
        while (st.step()) {
            QStringList fields;
            // A null is written as a word of its own, so a null in one shape and an empty text in
            // the other count as a difference.
            for (int i = 0; i < st.columnCount(); ++i)
                fields.append(
                    st.columnIsNull(i) ? QStringLiteral("NULL") : st.column(i).toString());
            rows.push_back(fields.join(QLatin1Char('|')).toStdString());
        }
        return rows;
    }

    // The vectors have one entry per run, in the order receipts, returns, counts; the tests index
    // them by that position.
    struct Outcome
    {
        std::map<std::string, std::vector<std::string>> tables;
        qint64 lastHistoryId = 0;
        std::vector<int> posted, rows;
        std::vector<std::vector<std::pair<qint64, int>>> refused, warned;
    };

    Outcome postAs(PostingShape shape, const Runs &runs)
    {
        store::setBatchLength(*db(), GetParam().batchMs);
        Outcome o;
        // Notes are reduced to document and reason, so wording is not compared. Reading r.error in
        // the message is fine when there is no error, because GoogleTest evaluates streamed text
        // only if the check fails.
        const auto note = [&](const core::PostingResult &r) {
            EXPECT_FALSE(r.error.has_value()) << r.error->text().toStdString();
            o.posted.push_back(r.posted);
            o.rows.push_back(r.rows);
            o.refused.emplace_back();
            for (const core::PostingNote &n : r.refused)
                o.refused.back().emplace_back(n.document, n.reason);
            o.warned.emplace_back();
            for (const core::PostingNote &n : r.warnings)
                o.warned.back().emplace_back(n.document, n.reason);
        };
        // The three runs work on the same stock, so both shapes must post them in this order: the
        // balances and averages left by one run are where the next begins.
        note(core::runPosting(*db(),
            *inventory::receiptPostingAs(*db(), inventory::purchaseReceipts(), shape),
            runs.receipts));
        note(core::runPosting(*db(),
            *inventory::receiptPostingAs(*db(), inventory::purchaseReturns(), shape),
            runs.returns));
        note(core::runPosting(*db(), *inventory::stockCountPostingAs(*db(), shape), runs.counts));
        for (const char *table :
            { "Item", "IBalance", "IHist", "IReceipt", "UnIReceipt", "IAdjust" })
            o.tables[table] = dump(QLatin1String(table));
        // Equal rows do not prove equal counters: ids reserved and not used would show only here.
        o.lastHistoryId = store::lastAutoInc(*db(), QStringLiteral("IHist"));
        return o;
    }
};

TEST_P(StockPostingShapes, SetsLeaveTheRowsOfTheRowByRowWriting)
{
    // Uses up some history ids first, so both shapes have to continue from a counter that is
    // already in use.
    store::reserveAutoInc(*db(), QStringLiteral("IHist"), 11);
    const qint64 lastBefore = store::lastAutoInc(*db(), QStringLiteral("IHist"));
    const Runs runs = populate();
    const Outcome rowByRow = postAs(PostingShape::RowByRow, runs);
    ASSERT_EQ(rowByRow.refused.size(), 3u);
    // The overflow, among the receipts' refusals, is refused in both shapes.
    const std::vector<std::pair<qint64, int>> &receiptRefusals = rowByRow.refused[0];
    EXPECT_NE(std::find(receiptRefusals.begin(), receiptRefusals.end(),
                  std::pair<qint64, int>(runs.overflowing, int(ReceiptNote::AmountOverflow))),
        receiptRefusals.end());
    // The five are 200 for its negative quantity, 201 posted before, 202 overflowing, 12 for the
    // second time and 999 missing.
    EXPECT_EQ(receiptRefusals.size(), 5u);
    EXPECT_EQ(rowByRow.refused[2].size(), 3u); // no warehouse, twice, missing
    // Receipts of the missing vendor 9 are posted with a warning, so an empty list would mean that
    // this path was not exercised.
    EXPECT_FALSE(rowByRow.warned[0].empty());
    // Guards the comparison itself: with few rows written, two equal outcomes would prove little.
    EXPECT_GT(rowByRow.rows[0] + rowByRow.rows[1] + rowByRow.rows[2], 300);

    clear();
    // IHistID is among the columns compared, so the second shape must start from the same id as
    // the first.
    store::setLastAutoInc(*db(), QStringLiteral("IHist"), lastBefore);
    // The result is dropped because the fixed seed yields the same documents, and `runs` still
    // names them.
    populate();
    const Outcome sets = postAs(PostingShape::Sets, runs);
    for (const auto &[table, rows] : rowByRow.tables)
        EXPECT_EQ(sets.tables.at(table), rows) << table;
    EXPECT_EQ(sets.lastHistoryId, rowByRow.lastHistoryId);
    EXPECT_EQ(sets.posted, rowByRow.posted);
    EXPECT_EQ(sets.rows, rowByRow.rows);
    EXPECT_EQ(sets.refused, rowByRow.refused);
    EXPECT_EQ(sets.warned, rowByRow.warned);
    EXPECT_EQ(db()->transactionDepth(), 0);
}

// A run written row by row keeps what it read of an item's stock from one line to the next; each
// document posted on its own reads it afresh. Both leave the same rows and the same refusals.
TEST_P(StockPostingShapes, ARunLeavesTheRowsOfDocumentsPostedOneByOne)
{
    store::reserveAutoInc(*db(), QStringLiteral("IHist"), 5);
    const qint64 lastBefore = store::lastAutoInc(*db(), QStringLiteral("IHist"));
    const Runs runs = populate();
    const std::pair<const inventory::ReceiptFamily *, std::vector<qint64>> families[]
        = { { &inventory::purchaseReceipts(), runs.receipts },
              { &inventory::purchaseReturns(), runs.returns } };
    // Counts are not posted in this test, so IAdjust is left out.
    const auto tables = [&] {
        std::map<std::string, std::vector<std::string>> t;
        for (const char *table : { "Item", "IBalance", "IHist", "IReceipt", "UnIReceipt" })
            t[table] = dump(QLatin1String(table));
        return t;
    };
    std::vector<std::vector<std::pair<qint64, int>>> eachRefused;
    for (const auto &[family, ids] : families) {
        eachRefused.emplace_back();
        for (qint64 id : ids) {
            // A note returned here means a refusal. A posting that only warns, as for vendor 9,
            // must not return one, or this list would differ from the run's.
            if (const std::optional<ReceiptNote> refused
                = inventory::postDocument(*db(), *family, id))
                eachRefused.back().emplace_back(id, int(refused->kind));
        }
    }
    // Copied before clear() empties the tables; the same holds for the last history id.
    const auto eachTables = tables();
    const qint64 eachLast = store::lastAutoInc(*db(), QStringLiteral("IHist"));

    clear();
    store::setLastAutoInc(*db(), QStringLiteral("IHist"), lastBefore);
    populate();
    // Set only now because the batch length concerns the run; the documents above were posted by
    // separate calls.
    store::setBatchLength(*db(), GetParam().batchMs);
    std::vector<std::vector<std::pair<qint64, int>>> runRefused;
    for (const auto &[family, ids] : families) {
        const core::PostingResult r = core::runPosting(
            *db(), *inventory::receiptPostingAs(*db(), *family, PostingShape::RowByRow), ids);
        EXPECT_FALSE(r.error.has_value());
        runRefused.emplace_back();
        for (const core::PostingNote &n : r.refused)
            runRefused.back().emplace_back(n.document, n.reason);
    }
    const auto runTables = tables();
    for (const auto &[table, rows] : eachTables)
        EXPECT_EQ(runTables.at(table), rows) << table;
    EXPECT_EQ(store::lastAutoInc(*db(), QStringLiteral("IHist")), eachLast);
    EXPECT_EQ(runRefused, eachRefused);
    EXPECT_EQ(eachRefused[0].size(), 5u);
    EXPECT_EQ(db()->transactionDepth(), 0);
}

// A store error while a batch is written together: the batch is redone document by document, so
// the document at fault is named, the ones before it stay posted and nothing of it is written.
TEST_P(StockPostingShapes, AFailingWriteNamesItsDocumentAndKeepsTheOnesBefore)
{
    addStockItem(1, QStringLiteral("I1"), 10000);
    addStockItem(99, QStringLiteral("I99"), 10000);
    // Item 1 is on all three receipts with quantities 2, 1 and 3, so its balance tells which of
    // them were written.
    addDocument(inventory::purchaseReceipts(), 1, QStringLiteral("R1"), 1, 1, { { 1, 2, 100 } });
    addDocument(inventory::purchaseReceipts(), 2, QStringLiteral("R2"), 1, 1,
        { { 1, 1, 100 }, { 99, 1, 100 } });
    addDocument(inventory::purchaseReceipts(), 3, QStringLiteral("R3"), 1, 1, { { 1, 3, 100 } });
    addRow(QStringLiteral("IAdjust"),
        { { "AdjustmentID", 1 }, { "WarehouseID", 1 }, { "Posted", 0 }, { "GLYear", 2024 },
            { "GLPeriod", 3 } });
    addRow(QStringLiteral("IAdjDet"),
        { { "AdjustmentID", 1 }, { "Seq", 1 }, { "ItemID", 99 }, { "Quantity", 4.0 } });
    // PostgreSQL needs a function behind a trigger while SQLite takes the RAISE inline. Both fire
    // only when a balance row for item 99 is inserted, and both report the same text for the check
    // below.
    if (testsupport::companiesOnServer()) {
        db()->execScript(
            QStringLiteral("CREATE FUNCTION fail_item() RETURNS trigger LANGUAGE plpgsql AS"
                           " $$BEGIN RAISE EXCEPTION 'disk full'; END$$;"
                           "CREATE TRIGGER fail_item BEFORE INSERT ON ibalance FOR EACH ROW"
                           " WHEN (NEW.itemid = 99) EXECUTE FUNCTION fail_item();"));
    } else {
        db()->exec(QStringLiteral("CREATE TRIGGER fail_item AFTER INSERT ON IBalance WHEN"
                                  " NEW.ItemID = 99 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }
    store::setBatchLength(*db(), GetParam().batchMs);

    const core::PostingResult r = core::runPosting(*db(),
        *inventory::receiptPostingAs(*db(), inventory::purchaseReceipts(), PostingShape::Sets),
        { 1, 2, 3 });
    ASSERT_TRUE(r.error.has_value());
    EXPECT_TRUE(r.error->text().contains("disk full"));
    // The same document is named whether the three share a batch or not, and R3 is not posted
    // although nothing is wrong with it.
    EXPECT_EQ(r.failedDocument, 2);
    EXPECT_EQ(r.posted, 1);
    EXPECT_TRUE(posted(inventory::purchaseReceipts(), 1));
    EXPECT_FALSE(posted(inventory::purchaseReceipts(), 2));
    EXPECT_FALSE(posted(inventory::purchaseReceipts(), 3));
    // Only R1's 2 has arrived: R2's 1 was undone along with its failing line, and R3's 3 was not
    // added.
    EXPECT_EQ(onHand(1, 1), 2.0);
    EXPECT_EQ(rowCount(QStringLiteral("IHist")), 1);

    // The trigger is still in place, so the count's only line, on item 99, fails as well. With no
    // document before it nothing is posted, and the history keeps the single movement of R1.
    const core::PostingResult counts = core::runPosting(
        *db(), *inventory::stockCountPostingAs(*db(), PostingShape::Sets), { 1 });
    ASSERT_TRUE(counts.error.has_value());
    EXPECT_EQ(counts.failedDocument, 1);
    EXPECT_EQ(counts.posted, 0);
    EXPECT_EQ(rowCount(QStringLiteral("IHist")), 1);
    EXPECT_EQ(db()->transactionDepth(), 0);
    expectBalancesFollowMovements();
}

// 60000 milliseconds is meant to hold a whole run in one batch, while 1 splits it into many.
INSTANTIATE_TEST_SUITE_P(Batches, StockPostingShapes,
    ::testing::Values(ShapeCase { "OneBatch", 60000 }, ShapeCase { "ManyBatches", 1 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
