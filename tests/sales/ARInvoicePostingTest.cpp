// What posting a sales invoice writes (voucher lines and their order, JVAmount, the customer's
// balance, the stock history and stock on hand), what it refuses with nothing written, and runs
// of several invoices: key order, voucher numbers, an invoice posted meanwhile, a failure part
// way.
#include "ARInvoicePostingFixture.h"

#include "sales/ARInvoicePosting.h"
#include "store/AutoInc.h"
#include "store/Database.h"

using namespace salestest;

namespace {

// The posting day lies in May while the expected period is 2026/4 and the stock rows are dated
// 2026-04-15. The voucher's TransDate takes this day, the period and the stock dates do not, so a
// mix-up between them shows.
const QDate postingDay(2026, 5, 2);

// One invoice to post and everything expected in the database afterwards. A new case needs all
// expectations worked out by hand from the amounts and the items' costs.
struct InvoiceCase
{
    const char *name;
    qint64 customer;
    qint64 amountCents;
    std::vector<InvoiceLine> lines;
    InvoiceTaxes taxes;
    // Lines stand in Seq order with a space between them. Debits are positive, credits negative,
    // and the cents add up to zero.
    const char *voucher; // "Seq:account:cents"
    // Sum of the positive voucher lines, cost lines included: 63 + 1000 = 1063 in the first case.
    qint64 jvAmountCents;
    const char *movements; // "item:warehouse:quantity"
    // Also fixes how many IBalance rows may exist, so an item missing here fails the case if
    // posting gives it a row.
    std::vector<std::pair<qint64, double>> onHand; // item: quantity on hand in warehouse 1
    double rate; // ARInv.ExchangeRate after
};

void PrintTo(const InvoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

InvoiceTaxes foreignTax()
{
    // Tax1Code G matches the third taxable code only: 80.00 at 5 % is 4.00.
    InvoiceTaxes t;
    t.tax1Id = 1;
    t.tax1Code = "G";
    t.tax1Rate = 5.0;
    t.codes[0] = "P";
    t.codes[1] = "S";
    t.codes[2] = "G";
    // The first two amounts are large so that a wrong match is obvious: at 5 % code P would give
    // 49.95 and code S 27.75 instead of 4.00.
    t.amountCents[0] = 99900;
    t.amountCents[1] = 55500;
    t.amountCents[2] = 8000;
    return t;
}

InvoiceTaxes matchingTaxes()
{
    // Tax 1 has no code and matches the first taxable code, also empty: 100.00 at 10 %. Tax 2's
    // code A is the second and the third taxable code: the second wins, 50.00 at 17 %.
    InvoiceTaxes t;
    // The two ids lead to different tax accounts, 2300 and 2310 in the expected voucher, so
    // swapped taxes would show even if the total stayed right.
    t.tax1Id = 1;
    t.tax2Id = 2;
    t.tax1Rate = 10.0;
    t.tax2Code = "A";
    t.tax2Rate = 17.0;
    t.codes[1] = "A";
    t.codes[2] = "A";
    t.amountCents[0] = 10000;
    t.amountCents[1] = 5000;
    // Taking the last match for code A instead of the first would give 169.83 here, not 8.50.
    t.amountCents[2] = 99900;
    return t;
}

class InvoicePostings : public InvoicePostingFixture,
                        public ::testing::WithParamInterface<InvoiceCase>
{
};

// Posts a single invoice directly, without a run, then reads back each table that posting touches.
// The case supplies both the invoice and the expected rows.
TEST_P(InvoicePostings, WritesTheVoucherBalanceAndStockOfTheInvoice)
{
    const InvoiceCase &c = GetParam();
    addInvoice(7, "INV0007", c.customer, c.amountCents, c.lines, c.taxes);

    // An empty optional means the invoice was not refused. The test stops here otherwise, since
    // the checks below would only repeat the same failure.
    ASSERT_EQ(sales::postInvoice(*db(), 7, postingDay), std::nullopt);

    EXPECT_TRUE(posted(7));
    EXPECT_DOUBLE_EQ(
        scalar("SELECT ExchangeRate FROM ARInv WHERE ARInvoiceID = 7").toDouble(), c.rate);
    EXPECT_EQ(voucherLines(7), QString::fromUtf8(c.voucher));
    // The voucher header is compared as one string. In SQL a NULL operand makes the whole
    // concatenation NULL, so a column left unset fails the check too. JVAmount is stored in
    // ten-thousandths, so 106300 divided by 100 gives 1063 cents. Posted is 0 because the new
    // voucher itself still waits to be posted.
    EXPECT_EQ(scalar("SELECT Source || '|' || TransType || '|' || TransDate || '|'"
                     " || TransDescription || '|' || CustomerID || '|' || ARInvoiceID || '|'"
                     " || GLYear || '/' || GLPeriod || '|' || (JVAmount / 100) || '|' || Posted"
                     " || '|' || JVNumber FROM JV WHERE ARInvoiceID = 7"),
        QStringLiteral("销售|单据|2026-05-02|销售单据 INV0007|%1|7|2026/4|%2|0|1001")
            .arg(c.customer)
            .arg(c.jvAmountCents));
    // A customer without a balance row gets one with the invoice amount, unconverted.
    EXPECT_EQ(balanceCents(c.customer), c.amountCents);
    EXPECT_EQ(movements(7), QString::fromUtf8(c.movements));
    // Invoices with services or tasks only write no stock history, and the query below would then
    // have no row to compare.
    if (!QString::fromUtf8(c.movements).isEmpty()) {
        // DISTINCT folds the rows of all items into one, so a single expected text proves that
        // they share type, description, period and date. UnitCost stays NULL and is shown as a
        // dash.
        EXPECT_EQ(rowsText("SELECT DISTINCT TransType || '|' || TransDescription || '|' || GLYear"
                           " || '/' || GLPeriod || '|' || TransDate || '|'"
                           " || coalesce(CAST(UnitCost AS TEXT), '-') FROM IHist"),
            "销售|销售单据: INV0007|2026/4|2026-04-15|-");
    }
    // No stock exists beforehand, so a sale of 5 leaves -5: posting does not refuse an invoice for
    // lack of stock.
    for (const auto &[itemId, quantity] : c.onHand)
        EXPECT_DOUBLE_EQ(onHand(itemId), quantity) << "item " << itemId;
    // Catches surplus rows, for instance one written for a service.
    EXPECT_EQ(rowCount("IBalance"), int(c.onHand.size()));
    expectBooksAgree();
}

// The expected vouchers show the line order: for each invoice line its sale, then cost and stock
// if there is a cost; after them tax 1, tax 2, the receivable and last the exchange difference.
// Movements follow the invoice lines, not the item ids, as 14 before 13 shows. Their quantity is
// positive for a sale although stock falls.
INSTANTIATE_TEST_SUITE_P(Invoices, InvoicePostings,
    ::testing::Values(
        // 5 x 0.125 is 0.625: the cost lines take 0.63, half away from zero.
        InvoiceCase { "MovingAverageCostOnAHalfCent", 1, 1000, { { item::average, 5, 200 } }, {},
            "1:4000:-1000 2:5000:63 3:1400:-63 4:1100:1000", 1063, "10:1:5",
            { { item::average, -5 } }, 1 },
        InvoiceCase { "StandardCostAndAService", 1, 2900,
            { { item::standard, 2, 450 }, { item::service, 1, 2000 } }, {},
            "1:4000:-900 2:5000:600 3:1400:-600 4:4100:-2000 5:1100:2900", 3500, "11:1:2",
            { { item::standard, -2 } }, 1 },
        // Neither writes cost lines; both still leave the warehouse.
        InvoiceCase { "ZeroCostAndNoCostAccounts", 1, 1100,
            { { item::zeroCost, 3, 100 }, { item::noCostAccounts, 4, 200 } }, {},
            "1:4000:-300 2:4000:-800 3:1100:1100", 1100, "14:1:3 13:1:4",
            { { item::noCostAccounts, -4 }, { item::zeroCost, -3 } }, 1 },
        // At 2.5 the sale is 200.00 and the tax 10.00; the receivable stays 84.00 and the
        // difference 126.00 follows it.
        InvoiceCase { "ForeignRateWithATax", 2, 8400, { { item::service, 1, 8000 } }, foreignTax(),
            "1:4100:-20000 2:2300:-1000 3:1200:8400 4:7950:12600", 21000, "", {}, 2.5 },
        InvoiceCase { "TaxCodesFirstMatchAndEmptyEqualsEmpty", 1, 11850,
            { { item::service, 1, 10000 } }, matchingTaxes(),
            "1:4100:-10000 2:2300:-1000 3:2310:-850 4:1100:11850", 11850, "", {}, 1 },
        // The task's type gives the sales account (task 0 is a task).
        InvoiceCase { "TaskLine", 1, 6000, { { item::service, 2, 3000, 0 } }, {},
            "1:4200:-6000 2:1100:6000", 6000, "", {}, 1 },
        // A credit: the signs turn, JVAmount is still the sum of the positive lines, and the
        // goods come back.
        InvoiceCase { "NegativeInvoice", 1, -400, { { item::average, -2, 200 } }, {},
            "1:4000:400 2:5000:-25 3:1400:25 4:1100:-400", 425, "10:1:-2", { { item::average, 2 } },
            1 }),
    [](const auto &info) { return std::string(info.param.name); });

// Covers the update path, where the customer and the item already have balance rows. The rows
// written first form a consistent history, so that the comparison of the books at the end can
// hold.
TEST_F(InvoicePostingFixture, ExistingBalancesAreRaisedAndLowered)
{
    // 5000000 ten-thousandths are 500.00. The invoice adds 3.00, which gives the 50300 cents
    // expected below.
    db()->exec("INSERT INTO CBalance (CustomerID, Balance) VALUES (1, 5000000)");
    db()->exec("INSERT INTO IBalance (ItemID, WarehouseID, QtyOnHand) VALUES (10, 1, 7)");
    // A receipt of 7 that accounts for the 7 on hand inserted above.
    db()->exec("INSERT INTO IHist (IHistID, ItemID, WarehouseID, TransType, Quantity)"
               " VALUES (1, 10, 1, '进货', 7)");
    // The row above was given key 1 by hand, so the counter has to be moved up to it. Otherwise
    // the stock row that posting writes could be given the same key.
    store::setLastAutoInc(*db(), QStringLiteral("IHist"), 1);
    // A posted invoice of 500.00 that accounts for the customer's opening balance.
    db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceAmount, Posted)"
               " VALUES (1, 'OLD', 1, 5000000, 1)");
    // The old invoice's voucher has number 1001 too, but in period 2025/12, not in the period of
    // the new invoice.
    db()->exec("INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, ARInvoiceID, Posted)"
               " VALUES (100, 2025, 12, 1001, 1, 1)");
    addInvoice(7, "INV0007", 1, 300, { { item::average, 1, 300 } });
    ASSERT_EQ(sales::postInvoice(*db(), 7, postingDay), std::nullopt);
    EXPECT_EQ(balanceCents(1), 50300);
    EXPECT_DOUBLE_EQ(onHand(item::average), 6);
    // round2(0.125) is 0.13.
    EXPECT_EQ(voucherLines(7), "1:4000:-300 2:5000:13 3:1400:-13 4:1100:300");
    expectBooksAgree();
}

// Calls the tax calculation alone, without a database. The rate is a percentage, and the result is
// rounded to whole cents although Money keeps ten-thousandths.
TEST(InvoiceTax, TakesTheFirstMatchingCodeAndRoundsToCents)
{
    sales::TaxableAmounts t;
    t.codes = { QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("G") };
    t.amounts = { Money::fromInt(999), Money::fromInt(200), Money::fromInt(80) };
    // 80.00 at 5 % is 4.00; the next line takes the second amount, 200.00 at 17 %, which is 34.00.
    EXPECT_EQ(sales::invoiceTax(QStringLiteral("G"), 5, t), Money::fromInt(4));
    EXPECT_EQ(sales::invoiceTax(QStringLiteral("S"), 17, t), Money::fromInt(34));
    // A code that matches none of the three gives zero, not an error. The empty code below gives
    // zero as well, because no taxable code is empty here; in matchingTaxes it does match.
    EXPECT_EQ(sales::invoiceTax(QStringLiteral("X"), 17, t), Money());
    EXPECT_EQ(sales::invoiceTax(QString(), 17, t), Money());
    // 0.33 at 12.5 % is 0.04125: 0.04.
    t.amounts[0] = Money::fromRaw(3300);
    // In raw units 3300 x 0.125 is 412.5, which rounds to 400, a whole number of cents.
    EXPECT_EQ(sales::invoiceTax(QStringLiteral("P"), 12.5, t), Money::fromRaw(400));
    // 0.06 at 12.5 % is 0.0075: half away from zero, 0.01.
    t.amounts[0] = Money::fromRaw(600);
    EXPECT_EQ(sales::invoiceTax(QStringLiteral("P"), 12.5, t), Money::fromRaw(100));
}

// Refusals -------------------------------------------------------------------------------------

struct RefusalCase
{
    const char *name;
    qint64 customer;
    qint64 amountCents;
    std::vector<InvoiceLine> lines;
    InvoiceTaxes taxes;
    // The refusal expected from the run. It is compared apart from the text, so rewording a
    // message does not hide a change of reason.
    sales::InvoiceRefusal reason;
    // The complete message as the user reads it, with the invoice number and, where a line is at
    // fault, its position counted from 1.
    const char *text;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

// The tax is 1 % of 100.00, so 1.00. Together with the 10.00 line it makes the 11.00 of the case
// that uses it: the amount agrees and only the account is missing.
InvoiceTaxes taxWithoutAccount()
{
    InvoiceTaxes t;
    t.tax2Id = 9; // deleted since
    t.tax2Code = "O";
    t.tax2Rate = 1.0;
    t.codes[0] = "O";
    t.amountCents[0] = 10000;
    return t;
}

class InvoiceRefusals : public InvoicePostingFixture,
                        public ::testing::WithParamInterface<RefusalCase>
{
};

// Goes through a whole run, because the run is what collects refusals with their texts. The
// invoice is printed by default, so the run picks it up.
TEST_P(InvoiceRefusals, LeaveTheInvoiceUnpostedWithNothingWritten)
{
    const RefusalCase &c = GetParam();
    addInvoice(7, "INV0007", c.customer, c.amountCents, c.lines, c.taxes);
    // Sets the voucher counters to known values, so that the last check can tell whether a refused
    // invoice used up a key or a number.
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (10, 1001)");

    const core::PostingResult r = sales::postPrintedInvoices(*db(), postingDay);

    EXPECT_EQ(r.posted, 0);
    // Must hold before element 0 is read below.
    ASSERT_EQ(r.refused.size(), 1u);
    // The run's result keeps the reason as a plain int, hence the cast.
    EXPECT_EQ(r.refused[0].reason, int(c.reason));
    EXPECT_EQ(r.refused[0].text, QString::fromUtf8(c.text));
    EXPECT_FALSE(posted(7));
    // These tables are empty before the run, so a single row left behind by a half-built posting
    // is enough to fail.
    for (const char *table : { "JV", "JVDet", "CBalance", "IHist", "IBalance" })
        EXPECT_EQ(rowCount(table), 0) << table;
    EXPECT_EQ(scalar("SELECT NextJVID || '/' || NextJVNumber FROM JVCtl"), "10/1001");
}

INSTANTIATE_TEST_SUITE_P(Invoices, InvoiceRefusals,
    ::testing::Values(
        RefusalCase { "NoSalesAccount", 1, 1500,
            { { item::average, 1, 500 }, { item::gone, 1, 1000 } }, {},
            sales::InvoiceRefusal::NoSalesAccount, "销售单据 INV0007: 第 2 行: 销售科目未输入" },
        RefusalCase { "NoTaxAccount", 1, 1100, { { item::service, 1, 1000 } }, taxWithoutAccount(),
            sales::InvoiceRefusal::NoTaxAccount, "销售单据 INV0007: 税的科目未输入" },
        RefusalCase { "NoCurrency", 4, 1000, { { item::service, 1, 1000 } }, {},
            sales::InvoiceRefusal::NoReceivableAccount,
            "销售单据 INV0007: 货币的应收帐款科目未输入" },
        RefusalCase { "NoExchangeAccount", 3, 1000, { { item::service, 1, 1000 } }, {},
            sales::InvoiceRefusal::NoExchangeAccount,
            "销售单据 INV0007: 货币的汇兑损益科目未输入" },
        // Its lines come to 10.00.
        RefusalCase { "AmountNotItsLines", 1, 1001, { { item::service, 1, 1000 } }, {},
            sales::InvoiceRefusal::Unbalanced,
            "销售单据 INV0007: 单据金额与明细和税的合计相差 0.01" },
        RefusalCase { "TaxLeftOutOfTheAmount", 1, 10000, { { item::service, 1, 10000 } },
            matchingTaxes(), sales::InvoiceRefusal::Unbalanced,
            "销售单据 INV0007: 单据金额与明细和税的合计相差 -18.50" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InvoicePostingFixture, ARunTakesPrintedInvoicesInKeyOrderAndSkipsWhatChangedMeanwhile)
{
    // Inserted out of key order, with numbers and amounts that differ, so the order of posting can
    // be told from the order of insertion.
    addInvoice(9, "C", 1, 100, { { item::service, 1, 100 } });
    addInvoice(3, "A", 1, 200, { { item::service, 1, 200 } });
    addInvoice(5, "B", 1, 300, { { item::service, 1, 300 } });
    // The last argument leaves this invoice unprinted. It must neither be listed nor posted.
    addInvoice(4, "U", 1, 400, { { item::service, 1, 400 } }, {}, false);
    addInvoice(6, "M", 1, 500, { { item::service, 1, 500 } });
    addInvoice(8, "N", 1, 600, { { item::service, 1, 600 } });
    // Another copy's voucher already holds 1002 in the period.
    db()->exec(
        "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Posted) VALUES (1, 2026, 4, 1002, 0)");
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (2, 1001)");

    // The list of keys is fixed at this moment. The changes below do not alter it, so the posting
    // itself has to look at each invoice again.
    const std::vector<qint64> waiting = sales::printedUnpostedInvoiceIds(*db());
    EXPECT_EQ(waiting, (std::vector<qint64> { 3, 5, 6, 8, 9 }));
    // Between the count and the run another copy posts 6 and takes 8's print mark away.
    db()->exec("UPDATE ARInv SET Posted = 1 WHERE ARInvoiceID = 6");
    db()->exec("UPDATE ARInv SET Printed = 0 WHERE ARInvoiceID = 8");
    const std::unique_ptr<core::DocumentPosting> posting = sales::invoicePosting(*db(), postingDay);
    const core::PostingResult r = core::runPosting(*db(), *posting, waiting);

    // 3, 5 and 9 are posted; a refusal in the middle does not stop the run.
    EXPECT_EQ(r.posted, 3);
    ASSERT_EQ(r.refused.size(), 2u);
    EXPECT_EQ(r.refused[0].text, "销售单据 M: 已经登帐");
    EXPECT_EQ(r.refused[1].text, "销售单据 N: 尚未打印");
    EXPECT_EQ(rowsText("SELECT InvoiceNo FROM ARInv I INNER JOIN JV J ON J.ARInvoiceID ="
                       " I.ARInvoiceID ORDER BY J.JVNumber"),
        "A B C");
    // The counter starts at 1001, 1002 is taken in the period, and so the second invoice moves on
    // to 1003. The refused invoices use no number. The other copy's voucher has no invoice and is
    // filtered out.
    EXPECT_EQ(rowsText("SELECT JVNumber FROM JV WHERE ARInvoiceID IS NOT NULL ORDER BY JVID"),
        "1001 1003 1004");
    EXPECT_FALSE(posted(4));
    // 2.00 + 3.00 + 1.00 for invoices 3, 5 and 9.
    EXPECT_EQ(balanceCents(1), 600);
}

// Shows that each invoice is written completely or not at all, that an error ends the run, and
// that a later run can simply carry on with the rest.
TEST_F(InvoicePostingFixture, AFailureAtTheNthInvoiceLeavesWholeInvoicesOnly)
{
    SKIP_ON_SERVER("the failure is injected by a SQLite trigger");
    for (int id = 1; id <= 8; ++id) {
        // Two stock items per invoice, 10.00 + 1.00, so that the failure can strike between the
        // first and the second stock row.
        addInvoice(id, QStringLiteral("N%1").arg(id), 1, 1000 + 100,
            { { item::average, 1, 1000 }, { item::standard, 1, 100 } });
    }
    // Invoice 5's second stock row cannot be written: its voucher and first row are in by then.
    db()->exec("CREATE TRIGGER FailFive BEFORE INSERT ON IHist WHEN NEW.ARInvoiceID = 5"
               " AND NEW.ItemID = 11 BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");

    const core::PostingResult r = sales::postPrintedInvoices(*db(), postingDay);

    EXPECT_EQ(r.posted, 4);
    ASSERT_TRUE(r.error.has_value());
    // Names the key of the invoice that failed. An error is reported separately from refusals,
    // after which the run does not go on.
    EXPECT_EQ(r.failedDocument, 5);
    for (int id = 1; id <= 8; ++id) {
        // Invoices 1 to 4 keep all their rows. Number 5 loses the voucher and the stock row
        // already written, and 6 to 8 are untouched.
        EXPECT_EQ(posted(id), id <= 4) << id;
        EXPECT_EQ(movements(id), id <= 4 ? "10:1:1 11:1:1" : "") << id;
        EXPECT_EQ(voucherLines(id).isEmpty(), id > 4) << id;
    }
    EXPECT_EQ(balanceCents(1), 4 * 1100);
    expectBooksAgree();

    db()->exec("DROP TRIGGER FailFive");
    // With the trigger gone the second run finds 5 to 8 still printed and unposted.
    const core::PostingResult rest = sales::postPrintedInvoices(*db(), postingDay);
    EXPECT_EQ(rest.posted, 4);
    EXPECT_FALSE(rest.error.has_value());
    EXPECT_EQ(balanceCents(1), 8 * 1100);
    // There is no gap: the number that invoice 5 had taken was given back when its posting failed.
    EXPECT_EQ(rowsText("SELECT JVNumber FROM JV ORDER BY JVNumber"),
        "1001 1002 1003 1004 1005 1006 1007 1008");
    expectBooksAgree();
}

} // namespace
