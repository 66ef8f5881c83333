// Posting stock counts: signed movements and balances (a missing balance row inserted), counts
// left out with nothing written, a failure part way that leaves whole counts, and the posting
// dialog's count, refusal while the editor is open, locks and openers.
#include "InventoryFixture.h"

#include "core/PostingRun.h"
#include "inventory/InvAdjustmentsPostForm.h"
#include "inventory/StockCountPosting.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/FormRegistry.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <limits>

namespace {

using inventory::CountRefusal;
using inventory::TfrmInvAdjustmentsPost;
using ui::Button;

// The item is a QVariant so that a line can be stored with a null item, which the refusal tests
// need.
struct CountLine
{
    QVariant item;
    double quantity;
};

// Counts and balances are inserted straight into the tables, which lets a test store states that
// posting has to refuse. Results are read back from the posted flag, the movements in IHist and
// the balances, so the three can be checked against one another.
class StockCountPosting : public inventorytest::InventoryFixture
{
protected:
    // A count of 2024/03 dated 2024-03-20 in `warehouse`, with its lines numbered from 1.
    void addCount(qint64 id, QVariant warehouse, const std::vector<CountLine> &lines,
        const QString &description = QStringLiteral("月末盘点"), bool posted = false)
    {
        addRow(QStringLiteral("IAdjust"),
            { { "AdjustmentID", id }, { "GLYear", 2024 }, { "GLPeriod", 3 },
                { "AdjDate", QStringLiteral("2024-03-20") }, { "AdjDescription", description },
                { "WarehouseID", warehouse }, { "Posted", posted ? 1 : 0 }, { "SalesmanID", 1 },
                { "AdjustmentTypeID", 1 } });
        int seq = 1;
        for (const CountLine &l : lines) {
            addRow(QStringLiteral("IAdjDet"),
                { { "AdjustmentID", id }, { "Seq", seq++ }, { "ItemID", l.item },
                    { "Quantity", l.quantity } });
        }
    }

    void setBalance(qint64 item, qint64 warehouse, double quantity)
    {
        addRow(QStringLiteral("IBalance"),
            { { "ItemID", item }, { "WarehouseID", warehouse }, { "QtyOnHand", quantity } });
    }

    // QtyOnHand of (item, warehouse); null when there is no row.
    QVariant onHand(qint64 item, qint64 warehouse) const
    {
        return scalar(
            QStringLiteral("SELECT QtyOnHand FROM IBalance WHERE ItemID = ? AND WarehouseID = ?"),
            { item, warehouse });
    }

    bool posted(qint64 id) const
    {
        // A count that does not exist gives a null, which reads as not posted; the refusal test
        // uses this for its missing count.
        return scalar(QStringLiteral("SELECT Posted FROM IAdjust WHERE AdjustmentID = ?"), { id })
            .toBool();
    }

    int movementsOf(qint64 id) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM IHist WHERE AdjustmentID = ?"), { id })
            .toInt();
    }

    // Every balance row equals what it held before plus the signed sum of its movements.
    void expectBalancesFollowTheMovements(const std::map<std::pair<int, int>, double> &before)
    {
        // The sum is null for a balance without movements, and coalesce makes it 0 so that an
        // untouched balance must equal its starting value.
        store::Statement st = db()->prepare(QStringLiteral(
            "SELECT b.ItemID, b.WarehouseID, b.QtyOnHand, coalesce((SELECT sum(h.Quantity) "
            "FROM IHist h WHERE h.ItemID = b.ItemID AND h.WarehouseID = b.WarehouseID), 0) "
            "FROM IBalance b"));
        while (st.step()) {
            const std::pair<int, int> key { st.column(0).toInt(), st.column(1).toInt() };
            const auto it = before.find(key);
            // A key absent from `before` is taken to have started at 0, which fits a row that the
            // posting inserted itself. Tests that set a balance beforehand have to pass it in.
            const double start = it == before.end() ? 0.0 : it->second;
            EXPECT_DOUBLE_EQ(st.column(2).toDouble(), start + st.column(3).toDouble())
                << "item " << key.first << " warehouse " << key.second;
        }
    }
};

TEST_F(StockCountPosting, CountsRaiseAndLowerStockWithSignedMovements)
{
    setBalance(1, 1, 10);
    // A description of 60 bytes: the history keeps 50.
    const QString longText = QString(30, QChar(u'盘'));
    addCount(5, 1, { { 1, 5 }, { 2, -3 }, { 3, 0 } }, longText);
    addCount(6, 1, { { 1, 2.5 } }, QStringLiteral("第二次"));
    addCount(7, 2, { { 1, -1 } });

    // The ids come from the same query that finds waiting counts, so this covers both the
    // selection and the posting of 5, 6 and 7.
    const core::PostingResult r = core::runPosting(
        *db(), *inventory::stockCountPosting(*db()), inventory::unpostedStockCountIds(*db()));
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(r.posted, 3);
    // Rows are counted by line, not by document: three lines in count 5 and one each in 6 and 7.
    EXPECT_EQ(r.rows, 5);
    EXPECT_TRUE(r.refused.empty());
    for (qint64 id : { 5, 6, 7 })
        EXPECT_TRUE(posted(id)) << id;

    // 10 to start with, plus 5 from count 5 and 2.5 from count 6, gives 17.5.
    EXPECT_DOUBLE_EQ(onHand(1, 1).toDouble(), 17.5); // both counts of the same item add up
    EXPECT_DOUBLE_EQ(onHand(2, 1).toDouble(), -3); // a missing row starts at the line
    EXPECT_EQ(onHand(3, 1), QVariant(0.0)); // a zero line still makes its row
    EXPECT_DOUBLE_EQ(onHand(1, 2).toDouble(), -1);
    // Only item 1 in warehouse 1 had stock before; the other balances must equal their movements
    // alone.
    expectBalancesFollowTheMovements({ { { 1, 1 }, 10.0 } });

    // IHistID follows the order of writing, so the first two rows are the first two lines of count
    // 5.
    store::Statement st = db()->prepare(QStringLiteral(
        "SELECT ItemID, WarehouseID, GLYear, GLPeriod, TransType, TransDate, Quantity, "
        "TransDescription, AdjustmentID, UnitCost, ReceiptID FROM IHist ORDER BY IHistID"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0).toInt(), 1);
    EXPECT_EQ(st.column(1).toInt(), 1);
    EXPECT_EQ(st.column(2).toInt(), 2024);
    EXPECT_EQ(st.column(3).toInt(), 3);
    EXPECT_EQ(st.column(4).toString(), "盘点");
    EXPECT_EQ(st.column(5).toString(), "2024-03-20");
    EXPECT_DOUBLE_EQ(st.column(6).toDouble(), 5);
    // The limit is in bytes, not characters: at two bytes each, 30 characters take 60 bytes, and
    // 25 of them fill the 50 that are kept.
    EXPECT_EQ(st.column(7).toString(), QString(25, QChar(u'盘')));
    EXPECT_EQ(st.column(8).toInt(), 5);
    // A count's movement has neither a cost nor a receipt, and both columns must be null rather
    // than 0.
    EXPECT_TRUE(st.columnIsNull(9));
    EXPECT_TRUE(st.columnIsNull(10));
    ASSERT_TRUE(st.step());
    EXPECT_DOUBLE_EQ(st.column(6).toDouble(), -3);
    // The zero line of item 3 leaves a movement as well, so three lines make three movements.
    EXPECT_EQ(movementsOf(5), 3);
    EXPECT_EQ(movementsOf(6), 1);
}

// The reason both selects how the bad count is built and states what the posting must answer, so a
// new reason needs a branch in the switch as well as a case.
struct RefusalCase
{
    const char *name;
    CountRefusal reason;
    const char *text;
};

class StockCountRefusal : public StockCountPosting,
                          public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(StockCountRefusal, CountIsListedAndNothingOfItWritten)
{
    const RefusalCase &c = GetParam();
    // Count 1 is sound and shares the run with count 9, to show that a refusal does not hold back
    // its neighbours.
    addCount(1, 1, { { 1, 4 } });
    switch (c.reason) {
    case CountRefusal::AlreadyPosted:
        addCount(9, 1, { { 1, 7 } }, QStringLiteral("x"), true);
        break;
    // Nothing is added, so id 9 in the run points at no count at all.
    case CountRefusal::NotFound:
        break;
    case CountRefusal::NoWarehouse:
        addCount(9, QVariant(), { { 1, 7 } });
        break;
    case CountRefusal::LineWithoutItem:
        // The sound line comes first, so the test would notice if it were written before the line
        // without an item was found.
        addCount(9, 1, { { 1, 7 }, { QVariant(), 2 } });
        break;
    case CountRefusal::QuantityOutOfRange:
        addCount(9, 1, { { 1, 7 }, { 1, std::numeric_limits<double>::infinity() } });
        break;
    }
    const bool wasPosted = c.reason == CountRefusal::AlreadyPosted;
    // Count 9 goes ahead of count 1, so the run has to carry on after a refusal to reach the one
    // it can post.
    const core::PostingResult r
        = core::runPosting(*db(), *inventory::stockCountPosting(*db()), { 9, 1 });
    EXPECT_EQ(r.posted, 1);
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(inventory::CountRefusal(r.refused[0].reason), c.reason);
    EXPECT_EQ(r.refused[0].text, QString::fromUtf8(c.text));
    // Refusal leaves the flag as it was: still set for the count posted earlier, and false for the
    // rest, the missing count included.
    EXPECT_EQ(posted(9), wasPosted);
    EXPECT_EQ(movementsOf(9), 0);
    // Only the 4 of count 1 arrives; if the 7 on count 9 had been added the balance would be 11.
    EXPECT_DOUBLE_EQ(onHand(1, 1).toDouble(), 4);
    // Posting the count on its own must give the same reason as the run. This works after the run
    // because the refusal changed nothing.
    EXPECT_EQ(inventory::postStockCount(*db(), 9)->reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Reasons, StockCountRefusal,
    ::testing::Values(
        RefusalCase { "AlreadyPosted", CountRefusal::AlreadyPosted, "盘点 9: 已经登帐" },
        RefusalCase { "Deleted", CountRefusal::NotFound, "盘点 9: 已经被删除" },
        RefusalCase { "NoWarehouse", CountRefusal::NoWarehouse, "盘点 9: 仓库门市不存在" },
        RefusalCase { "LineWithoutItem", CountRefusal::LineWithoutItem, "盘点 9: 商品编号未输入" },
        RefusalCase {
            "QuantityOutOfRange", CountRefusal::QuantityOutOfRange, "盘点 9: 数量超出范围" }),
    [](const auto &info) { return std::string(info.param.name); });

// A write that fails on the second line of a count once left the count marked posted with its
// first movement written (the counts were posted without a transaction).
TEST_F(StockCountPosting, FailurePartWayLeavesWholeCountsAndStopsTheRun)
{
    SKIP_ON_SERVER("the failing write is an SQLite trigger");
    addCount(1, 1, { { 1, 4 } });
    // The failing item is on the second line, so item 2 shows whether the part of the count before
    // the failure is undone.
    addCount(2, 1, { { 2, 3 }, { 99, 1 } });
    addCount(3, 1, { { 1, 1 } });
    // The trigger fires on INSERT only. Item 99 has no balance row yet, so posting has to insert
    // one and runs into it.
    db()->exec(QStringLiteral("CREATE TRIGGER fail_item AFTER INSERT ON IBalance WHEN NEW.ItemID "
                              "= 99 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    // A store error ends the run and comes back in the result instead of being thrown: count 1
    // stays posted, count 2 is undone and count 3 is not posted, though it is sound.
    const core::PostingResult r
        = core::runPosting(*db(), *inventory::stockCountPosting(*db()), { 1, 2, 3 });
    ASSERT_TRUE(r.error.has_value());
    EXPECT_TRUE(r.error->text().contains("disk full"));
    EXPECT_EQ(r.failedDocument, 2);
    EXPECT_EQ(r.posted, 1);
    // A depth of 0 shows that the failed count left no transaction open, which would otherwise
    // swallow later writes.
    EXPECT_EQ(db()->transactionDepth(), 0);
    EXPECT_TRUE(posted(1));
    EXPECT_FALSE(posted(2));
    EXPECT_EQ(movementsOf(2), 0);
    // Null means no row: the balance inserted for the first line went away with the rest of the
    // count.
    EXPECT_TRUE(onHand(2, 1).isNull());
    EXPECT_FALSE(posted(3));
    expectBalancesFollowTheMovements({});

    // Without a run around it the same error is thrown to the caller, and again nothing of the
    // count remains.
    EXPECT_THROW(inventory::postStockCount(*db(), 2), store::Error);
    EXPECT_FALSE(posted(2));
    EXPECT_EQ(movementsOf(2), 0);
}

// The dialog ----------------------------------------------------------------------------

TEST_F(StockCountPosting, DialogPostsEveryWaitingCount)
{
    addCount(1, 1, { { 1, 4 } });
    addCount(2, 1, { { 1, -1 } });
    // Already posted, so it is missing from the 2 on the label, and its 9 must not be added to the
    // balance.
    addCount(3, 1, { { 1, 9 } }, QStringLiteral("x"), true);
    TfrmInvAdjustmentsPost dialog(db());
    EXPECT_EQ(dialog.objectName(), "frmInvAdjustmentsPost");
    EXPECT_EQ(dialog.windowTitle(), "库存盘点登帐");
    EXPECT_EQ(dialog.lblRecordCount->text(), "2 个库存盘点过帐");
    testsupport::MessageScript script;
    script.dialogOf<TfrmInvAdjustmentsPost>([](auto &d) { d.btnOK->click(); });
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_TRUE(posted(1));
    EXPECT_TRUE(posted(2));
    // 4 from the first count and -1 from the second make 3.
    EXPECT_DOUBLE_EQ(onHand(1, 1).toDouble(), 3);
    // The bar ends at 2, the number of counts posted.
    EXPECT_EQ(dialog.ProgressBar1->value(), 2);
    EXPECT_EQ(script.messages().size(), 0u);
    EXPECT_FALSE(db()->isTableLocked("IAdjust"));
    EXPECT_FALSE(db()->isTableLocked("IBalance"));
}

TEST_F(StockCountPosting, NothingWaitingClosesWithCancel)
{
    TfrmInvAdjustmentsPost dialog(db());
    EXPECT_EQ(dialog.lblRecordCount->text(), "0 个库存盘点过帐");
    testsupport::MessageScript script;
    script.dialogOf<TfrmInvAdjustmentsPost>([](auto &d) { d.btnOK->click(); });
    // OK with nothing to post ends as Rejected and without a message, so a caller cannot take it
    // for a posting that happened.
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(StockCountPosting, OpenCountEditorRefusesBeforeAnythingIsLocked)
{
    addCount(1, 1, { { 1, 4 } });
    // A bare widget is enough, because the conflict is recognised by the name registered for the
    // form and not by its class.
    QWidget editor;
    editor.setObjectName(QStringLiteral("frmInvAdjustment_1"));
    ui::formRegistry().add(&editor);
    TfrmInvAdjustmentsPost dialog(db());
    testsupport::MessageScript script;
    script.dialogOf<TfrmInvAdjustmentsPost>([](auto &d) { d.btnOK->click(); });
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 '库存盘点' 窗体");
    EXPECT_FALSE(posted(1));
}

// The tables the dialog must lock are tried one at a time, each with the question that is put when
// another copy holds it.
struct LockCase
{
    const char *name;
    const char *table;
    const char *question;
};

// GoogleTest uses this overload to print the parameter; without it the struct would be shown as
// raw bytes.
void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class StockCountPostingLocks : public StockCountPosting,
                               public ::testing::WithParamInterface<LockCase>
{
};

TEST_P(StockCountPostingLocks, GivingUpALockPostsNothingAndReleasesTheOther)
{
    const LockCase &c = GetParam();
    addCount(1, 1, { { 1, 4 } });
    // Stands for a second copy of the program on the same company directory, holding the lock for
    // the whole test so that a retry cannot succeed.
    testsupport::OtherCopyLocks other(dir());
    ASSERT_TRUE(other.tryLockTable(QString::fromUtf8(c.table), store::LockMode::Exclusive));
    TfrmInvAdjustmentsPost dialog(db());
    testsupport::MessageScript script;
    script.dialogOf<TfrmInvAdjustmentsPost>([](auto &d) { d.btnOK->click(); });
    // Retry must ask again and Cancel must give up, which makes two questions; the lock error that
    // follows is the third message.
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 3u) << "the question twice, then the lock error";
    EXPECT_EQ(asked[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_FALSE(posted(1));
    // Whichever table was refused, neither may stay locked by this copy, so a lock obtained before
    // giving up has to be released.
    EXPECT_FALSE(db()->isTableLocked("IAdjust"));
    EXPECT_FALSE(db()->isTableLocked("IBalance"));
}

INSTANTIATE_TEST_SUITE_P(Tables, StockCountPostingLocks,
    ::testing::Values(
        LockCase { "Counts", "IAdjust", "无法锁定库存盘点表... 该表正在被另一任务更新." },
        LockCase { "Balances", "IBalance", "无法锁定商品结算表... 该表正在被另一任务更新." }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StockCountPosting, OfferedOnlyWhenCountsWaitUnlessAskedFor)
{
    testsupport::MessageScript script;
    // With no counts waiting, offer() returns false without opening the dialog; run() opens it
    // even so, which is why a Rejected answer is queued only for the second call.
    EXPECT_FALSE(TfrmInvAdjustmentsPost::offer(db()));
    EXPECT_TRUE(script.asked().empty());
    script.dialog(QDialog::Rejected);
    EXPECT_FALSE(TfrmInvAdjustmentsPost::run(db()));
    addCount(1, 1, { { 1, 4 } });
    script.dialogOf<TfrmInvAdjustmentsPost>([](auto &d) { d.btnOK->click(); });
    // Now that a count waits, offer() opens the dialog, and its true result means that the posting
    // was accepted.
    EXPECT_TRUE(TfrmInvAdjustmentsPost::offer(db()));
    EXPECT_TRUE(posted(1));
}

} // namespace
