// What posting a retail invoice writes (voucher lines in their order, JVAmount, the rate, the
// buyer's balance, the stock history and stock on hand), what it refuses with nothing written,
// and a failure part way through a run.
#include "RetailPostingFixture.h"

#include "retail/RetailPosting.h"
#include "sales/ARInvoicePosting.h"
#include "store/Database.h"

using namespace retailtest;

namespace {

// Posts retail invoices singly through sales::postInvoice and in runs through
// retail::postPrintedRetailInvoices, then reads the tables back to compare what was written. Two
// case tables drive the single postings: one of invoices that post, one of invoices that are
// refused, both building invoice 7 before posting it. The other tests cover runs over several
// invoices, including one broken off in the middle. Expected amounts are in cents, while the money
// columns hold ten-thousandths. The posting day is in May and the invoices are dated in April, so
// the results show which of the two dates a table receives.
const QDate postingDay(2026, 5, 2);

// In the voucher text positive cents are debits and negative cents are credits, so the entries of
// one case sum to zero. jvAmountCents is the sum of the debits alone: in StockedLine 5000 + 562 =
// 5562, although the buyer owes only 5000.
struct RetailCase
{
    const char *name;
    qint64 buyer;
    qint64 amountCents;
    std::vector<RetailLine> lines;
    RetailTaxes taxes;
    const char *voucher; // "Seq:account:cents"
    qint64 jvAmountCents;
    qint64 balanceCents; // the buyer's after
    const char *movements; // "item:warehouse:quantity"
    double rate; // ARInvPOS.ExchangeRate after
};

// GoogleTest calls this overload to print a parameter in its messages, so a failing case appears
// by name.
void PrintTo(const RetailCase &c, std::ostream *os)
{
    *os << c.name;
}

// Clears the id, the code and the rate of tax 1 together, which leaves tax 2 as it was. The lines
// keep their tax codes, so a line coded for tax 1 is still there but finds no tax to apply.
RetailTaxes tax2Only()
{
    RetailTaxes t = twoTaxes();
    t.tax1Id = t.tax1Code = t.tax1Rate = QVariant();
    return t;
}

class RetailPostings : public RetailPostingFixture, public ::testing::WithParamInterface<RetailCase>
{
};

// Runs once for each RetailCase. Stock is put in first and the invoice is added after it;
// movements(7) then reports only what the invoice itself moved, not the opening 20.
TEST_P(RetailPostings, WriteTheVoucherBalanceAndStockOfTheInvoice)
{
    const RetailCase &c = GetParam();
    addStock(item::average, 1, 20);
    addInvoice(7, "R0007", c.buyer, c.amountCents, c.lines, c.taxes);

    // An empty result means the invoice was posted; a refusal would come back as a value. The
    // assertion is fatal because the checks below read rows that exist only after a posting.
    ASSERT_EQ(
        sales::postInvoice(*db(), retail::retailInvoiceFamily(), 7, postingDay), std::nullopt);

    EXPECT_TRUE(posted(7));
    EXPECT_EQ(voucherLines(7), c.voucher);
    // JVAmount is stored in ten-thousandths, so dividing by 100 gives cents: 316800 stored as the
    // raw value of 31.68 would read as 3168.
    EXPECT_EQ(scalar("SELECT JVAmount FROM JV WHERE ARInvoicePOSID = 7").toLongLong() / 100,
        c.jvAmountCents);
    // The dashes stand for NULL: a retail voucher names its buyer and retail invoice and leaves
    // the customer and sales invoice columns empty. Its date is the posting day, not the invoice's
    // date.
    EXPECT_EQ(rowsText("SELECT Source || '/' || TransType || '/' || TransDescription || '/' ||"
                       " BuyerID || '/' || TransDate || '/' || coalesce(CustomerID, '-') || '/' ||"
                       " coalesce(ARInvoiceID, '-') FROM JV WHERE ARInvoicePOSID = 7"),
        QStringLiteral("零售/单据/零售单据 R0007/%1/2026-05-02/-/-").arg(c.buyer));
    EXPECT_DOUBLE_EQ(
        scalar("SELECT ExchangeRate FROM ARInvPOS WHERE ARInvoicePOSID = 7").toDouble(), c.rate);
    EXPECT_EQ(balanceCents(c.buyer), c.balanceCents);
    EXPECT_EQ(movements(7), c.movements);
    expectBooksAgree();
}

// In the first case the lines are 200.00 with codes GP and 80.00 with code G. Tax 1 is 6% of
// 280.00 = 16.80, tax 2 is 10% of 200.00 = 20.00, and the receivable is 316.80. At rate 3 the
// credits come to 950.40 while the receivable stays at 316.80, and the difference of 633.60 goes
// to account 7950 so that the voucher balances.
INSTANTIATE_TEST_SUITE_P(Invoices, RetailPostings,
    ::testing::Values(RetailCase { "TwoTaxesAtRate1", 1, 31680, twoTaxLines(), twoTaxes(),
                          "1:4100:-20000 2:4100:-8000 3:2300:-1680 4:2310:-2000 5:1100:31680",
                          31680, 31680, "", 1 },
        // A buyer in a currency of rate 3: sales and tax lines converted, the receivable not.
        RetailCase { "TwoTaxesAtRate3", 2, 31680, twoTaxLines(), twoTaxes(),
            "1:4100:-60000 2:4100:-24000 3:2300:-5040 4:2310:-6000 5:1200:31680 6:7950:63360",
            95040, 31680, "", 3 },
        // A buyer exempt from tax 1: no tax 1 line.
        RetailCase { "Tax1Exempt", 1, 30000, twoTaxLines(), tax2Only(),
            "1:4100:-20000 2:4100:-8000 3:2310:-2000 4:1100:30000", 30000, 30000, "", 1 },
        // 5 at an average cost of 1.123: a cost of 5.62.
        RetailCase { "StockedLine", 1, 5000, { { item::average, 5, 1000 } }, {},
            "1:4000:-5000 2:5000:562 3:1400:-562 4:1100:5000", 5562, 5000, "10:1:5", 1 },
        // A task line takes its task type's sales account; task 0 is a task.
        RetailCase { "TaskLine", 3, 4500, { { QVariant(), 3, 1500, QString(), 0, 1 } }, {},
            "1:4200:-4500 2:1100:4500", 4500, 4500, "", 1 }),
    [](const auto &info) { return std::string(info.param.name); });

// Two equal sales of 5 are posted in one run, from different warehouses. Warehouse 1 goes from 20
// to 15; warehouse 2 had no stock put in, so its quantity becomes -5 instead of the sale being
// refused.
TEST_F(RetailPostingFixture, StockLeavesTheInvoicesWarehouseAndAMissingBalanceRowIsMade)
{
    addStock(item::average, 1, 20);
    addInvoice(1, "R1", 1, 5000, { { item::average, 5, 1000 } });
    addInvoice(2, "R2", 1, 5000, { { item::average, 5, 1000 } });
    db()->exec("UPDATE ARInvPOS SET WarehouseID = 2 WHERE ARInvoicePOSID = 2");

    const core::PostingResult r = retail::postPrintedRetailInvoices(*db(), postingDay);

    EXPECT_EQ(r.posted, 2);
    EXPECT_EQ(onHand(item::average, 1).toDouble(), 15);
    EXPECT_EQ(onHand(item::average, 2).toDouble(), -5);
    // The history row takes its date and period from the invoice, 15 April and period 4, even
    // though the posting day lies in May.
    EXPECT_EQ(rowsText("SELECT TransType || '/' || TransDescription || '/' || TransDate || '/' ||"
                       " GLYear || '/' || GLPeriod || '/' || coalesce(ARInvoiceID, '-')"
                       " FROM IHist WHERE ARInvoicePOSID = 2"),
        "零售/零售单据: R2/2026-04-15/2026/4/-");
    expectBooksAgree();
}

// Invoices are added in the order 3, 1, 2, 0 and wait in the order 0, 3. Invoice 1 is unprinted
// and invoice 2 names buyer 99, who does not exist. Key 0 is an ordinary key, so it must not be
// taken for "no invoice".
TEST_F(RetailPostingFixture, OnlyPrintedInvoicesOfExistingBuyersWaitAndABuyerGetsABalanceRow)
{
    addInvoice(3, "R3", 3, 1000, { { item::service, 1, 1000 } });
    addInvoice(1, "R1", 1, 1000, { { item::service, 1, 1000 } }, {}, false);
    addInvoice(2, "R2", 99, 1000, { { item::service, 1, 1000 } });
    addInvoice(0, "R0", 1, 1000, { { item::service, 1, 1000 } });
    EXPECT_EQ(retail::printedUnpostedRetailInvoiceIds(*db()), (std::vector<qint64> { 0, 3 }));
    // Here -1 means that the buyer has no balance row yet, which differs from a balance of 0. The
    // posting has to create the row before it can hold 1000.
    ASSERT_EQ(balanceCents(3), -1);

    const core::PostingResult r = retail::postPrintedRetailInvoices(*db(), postingDay);

    EXPECT_EQ(r.posted, 2);
    EXPECT_EQ(balanceCents(3), 1000);
    EXPECT_FALSE(posted(1));
    EXPECT_EQ(voucherLines(1), "");
    // The 1000 comes from invoice 0 alone; the unprinted invoice 1 of the same buyer adds nothing.
    EXPECT_EQ(balanceCents(1), 1000);
    expectBooksAgree();
}

// A case describes an invoice, an optional change made to the database once the invoice is stored,
// and the exact refusal text. The change comes last so that it can damage data the invoice already
// refers to.
struct RefusalCase
{
    const char *name;
    qint64 buyer;
    qint64 amountCents;
    std::vector<RetailLine> lines;
    RetailTaxes taxes;
    const char *setUp; // SQL run before the posting, or empty
    const char *text;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class RetailRefusals : public RetailPostingFixture,
                       public ::testing::WithParamInterface<RefusalCase>
{
};

// A refusal is a returned value, not an exception. The checks afterwards cover every table a
// posting writes to here: vouchers and their lines, stock history, stock on hand and the buyer's
// balance.
TEST_P(RetailRefusals, LeaveTheInvoiceUnpostedWithNothingWritten)
{
    const RefusalCase &c = GetParam();
    addStock(item::average, 1, 20);
    addInvoice(7, "R0007", c.buyer, c.amountCents, c.lines, c.taxes);
    if (*c.setUp)
        db()->exec(QString::fromUtf8(c.setUp));

    const std::optional<sales::RefusedInvoice> refused
        = sales::postInvoice(*db(), retail::retailInvoiceFamily(), 7, postingDay);

    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text(), QString::fromUtf8(c.text));
    EXPECT_FALSE(posted(7));
    EXPECT_EQ(rowCount("JV"), 0);
    EXPECT_EQ(rowCount("JVDet"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM IHist WHERE ARInvoicePOSID IS NOT NULL").toInt(), 0);
    EXPECT_EQ(onHand(item::average).toDouble(), 20);
    EXPECT_EQ(balanceCents(c.buyer), 0);
}

INSTANTIATE_TEST_SUITE_P(Invoices, RetailRefusals,
    // Tax 2 names a tax that is gone: its 20.00 has no account.
    ::testing::Values(RefusalCase { "TaxWithoutAccount", 1, 31680, twoTaxLines(), twoTaxes(),
                          "UPDATE ARInvPOS SET Tax2ID = 9", "零售单据 R0007: 税的科目未输入" },
        RefusalCase { "AmountUnlikeLinesAndTaxes", 1, 31600, twoTaxLines(), twoTaxes(), "",
            "零售单据 R0007: 单据金额与明细和税的合计相差 -0.80" },
        RefusalCase { "LineWithoutSalesAccount", 1, 5000,
            { { item::service, 1, 1000 }, { 99, 4, 1000 } }, {}, "",
            "零售单据 R0007: 第 2 行: 销售科目未输入" },
        RefusalCase { "NoExchangeAccount", 2, 1000, { { item::service, 1, 1000 } }, {},
            "UPDATE Currency SET GainLossExchangeGLAccntID = NULL WHERE CurrencyID = 2",
            "零售单据 R0007: 货币的汇兑损益科目未输入" },
        RefusalCase { "BuyerGone", 2, 1000, { { item::service, 1, 1000 } }, {},
            "DELETE FROM Buyer WHERE BuyerID = 2", "零售单据 R0007: 顾客不存在" }),
    [](const auto &info) { return std::string(info.param.name); });

// Every invoice comes to 316.80 + 10.00 = 326.80. The run works through the keys in order, so the
// failure at 4 leaves 1 to 3 posted, 4 undone as a whole, and 5 and 6 untouched.
TEST_F(RetailPostingFixture, AFailureAtTheNthInvoiceLeavesWholeInvoicesOnly)
{
    SKIP_ON_SERVER("the failure is injected by a SQLite trigger");
    for (int id = 1; id <= 6; ++id) {
        addInvoice(id, QStringLiteral("N%1").arg(id), 1, 31680 + 1000,
            { { item::average, 1, 1000 }, { item::service, 2, 10000, "GP" },
                { item::service, 1, 8000, "G" } },
            twoTaxes());
    }
    // The trigger fires on a stock history row, which is why the invoices carry a stocked item
    // beside the service lines: service lines alone write no movement and would never reach it.
    db()->exec("CREATE TRIGGER FailFour BEFORE INSERT ON IHist WHEN NEW.ARInvoicePOSID = 4"
               " BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");

    const core::PostingResult r = retail::postPrintedRetailInvoices(*db(), postingDay);

    EXPECT_EQ(r.posted, 3);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.failedDocument, 4);
    for (int id = 1; id <= 6; ++id) {
        EXPECT_EQ(posted(id), id <= 3) << id;
        EXPECT_EQ(movements(id), id <= 3 ? "10:1:1" : "") << id;
        EXPECT_EQ(voucherLines(id).isEmpty(), id > 3) << id;
    }
    EXPECT_EQ(balanceCents(1), 3 * 32680);
    expectBooksAgree();

    db()->exec("DROP TRIGGER FailFour");
    // With the trigger gone, a second run picks up exactly the three invoices left over. A balance
    // of six times 32680 shows that the first three were not counted twice.
    EXPECT_EQ(retail::postPrintedRetailInvoices(*db(), postingDay).posted, 3);
    EXPECT_EQ(balanceCents(1), 6 * 32680);
    expectBooksAgree();
}

} // namespace
