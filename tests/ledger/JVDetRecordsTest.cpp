/*
 * Checks that the lines of a voucher can be saved before an edit and put back unchanged when the
 * edit is cancelled. Each test changes JVDet directly through SQL between saveDetailLines and
 * restoreDetailLines, then compares a dump of the whole table, so damage to another voucher's
 * lines would show as well.
 */
#include "LedgerFixture.h"

#include "ledger/JVDetRecords.h"
#include "store/Database.h"

using namespace ledgertest;

namespace {

using Lines = LedgerFixture;

TEST_F(Lines, CancelPutsBackTheOldLinesWithTheirOldSeq)
{
    // Lines 1, 3 and 7 of a voucher being edited.
    VoucherSpec v;
    v.lines = { { 11, 10000 }, { 12, 20000 }, { 13, -30000 } };
    const qint64 id = addVoucher(v);
    const qint64 other = addVoucher(v);
    db()->exec("UPDATE JVDet SET Seq = 7 WHERE JVID = ? AND Seq = 3", { id });
    db()->exec("UPDATE JVDet SET Seq = 3 WHERE JVID = ? AND Seq = 2", { id });
    const auto before = dump("JVDet");

    const ledger::TJVDetRecords saved = ledger::saveDetailLines(*db(), id);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2], (ledger::JVDetRecord { id, 7, qint64(13), Money::fromRaw(-30000) }));
    EXPECT_EQ(ledger::nextLineNumber(*db(), id), 8);

    // The user deletes two lines and adds one, then cancels.
    db()->exec("DELETE FROM JVDet WHERE JVID = ? AND Seq IN (1, 7)", { id });
    db()->exec(
        "INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (?, 8, 14, 500)", { id });
    ledger::restoreDetailLines(*db(), id, saved);
    EXPECT_EQ(dump("JVDet"), before);

    // A new voucher cancelled: its snapshot is empty and nothing of it stays.
    const qint64 fresh = other + 1;
    // No voucher has this identifier yet, so numbering starts at 1; above, the highest Seq of 7
    // gave 8.
    EXPECT_EQ(ledger::nextLineNumber(*db(), fresh), 1);
    const ledger::TJVDetRecords none = ledger::saveDetailLines(*db(), fresh);
    db()->exec(
        "INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (?, 1, 14, 500)", { fresh });
    ledger::restoreDetailLines(*db(), fresh, none);
    EXPECT_EQ(dump("JVDet"), before);
}

// A Seq of 0 marks a line that was never numbered. Of the two records passed in, only the one with
// Seq 2 reaches the table.
TEST_F(Lines, SavedLinesWithoutSeqAreNotPutBack)
{
    const qint64 id = addVoucher(VoucherSpec {});
    ledger::restoreDetailLines(*db(), id,
        { { id, 0, qint64(11), Money::fromRaw(100) },
            { id, 2, qint64(12), Money::fromRaw(-100) } });
    EXPECT_EQ(
        dump("JVDet"), std::vector<std::string> { QString("%1|2|12|-100").arg(id).toStdString() });
}

// An absent account and account 0 are different values. The record keeps them apart with an
// optional, and the closing count proves that the null came back as null and not as 0.
TEST_F(Lines, CancelKeepsALineWithoutAccountEmptyAndAccountZeroAsZero)
{
    VoucherSpec v;
    v.lines = { { QVariant(), 10000 }, { 0, -10000 } };
    const qint64 id = addVoucher(v);
    const auto before = dump("JVDet");
    const ledger::TJVDetRecords saved = ledger::saveDetailLines(*db(), id);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].glAccountId, std::nullopt);
    EXPECT_EQ(saved[1].glAccountId, std::optional<qint64>(0));

    db()->exec("DELETE FROM JVDet WHERE JVID = ?", { id });
    ledger::restoreDetailLines(*db(), id, saved);
    EXPECT_EQ(dump("JVDet"), before);
    EXPECT_EQ(scalar("SELECT count(*) FROM JVDet WHERE GLAccountID IS NULL"), QVariant(qint64(1)));
}

} // namespace
