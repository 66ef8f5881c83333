// What posting a cash sale writes (voucher lines in their order with the bank and discount
// lines, JVAmount, the words, the stock rows) and what it refuses with nothing written; a run of
// several in key order; the same posting described for point-of-sale tickets.
#include "CashSaleFixture.h"

#include "sales/CashSalePosting.h"
#include "store/Database.h"

using namespace salestest;

namespace cashsalepostingtest {

// The tests enter one sale through the shared fixture, post it on a fixed day and read the
// database back as joined text, so a voucher or a set of stock rows is compared as one string.
// Accepted cases check the amounts and accounts; refused ones check the reason, its wording and
// that the tables stay empty. The run tests then post several sales in one call, and a ticket
// through a second table description. A sale has to be entered before it can be posted. The
// posting day lies in May while the sales are dated in April, so the two dates cannot be confused.
const QDate postingDay(2026, 5, 2);

// One accepted sale with what its posting has to leave behind. Two scales meet here: the sale, its
// lines and the expected voucher are in cents, the due amount is in ten-thousandths. 68.00 is
// therefore 6800 in one field and 680000 in the other.
struct CashCase
{
    const char *name;
    qint64 customer;
    qint64 bankId;
    qint64 amountCents;
    qint64 dueRaw; // DiscAmountDaZhe, ten-thousandths
    std::vector<InvoiceLine> lines;
    // Debits are positive and credits negative, and the cents of one voucher add up to zero. The
    // sequence number is part of the text, so two swapped lines fail even when their amounts are
    // right.
    const char *voucher; // "Seq:account:cents"
    // The sum of the debit lines, which can exceed the sale: 68.00 in the bank plus a cost of 0.50
    // gives 68.50.
    qint64 jvAmountCents;
    // Empty when the sale has only service lines, because those move no stock.
    const char *movements; // "item:warehouse:quantity"
    double rate; // ARInvPAY.ExchangeRate after
};

// GoogleTest finds this overload through the namespace of the type and uses it to name a failing
// case. Without it the parameter would be printed as raw bytes.
void PrintTo(const CashCase &c, std::ostream *os)
{
    *os << c.name;
}

class CashSalePostings : public CashSaleFixture, public ::testing::WithParamInterface<CashCase>
{
};

TEST_P(CashSalePostings, WriteTheVoucherAndStockOfTheSale)
{
    const CashCase &c = GetParam();
    addCashSale(7, "10007", c.customer, c.bankId, c.amountCents, c.dueRaw, c.lines);

    // An empty optional means the sale was posted. ASSERT ends the test on a refusal, because the
    // checks below would then only report missing rows.
    ASSERT_EQ(sales::postCashSale(*db(), sales::cashSaleTables(), 7, postingDay), std::nullopt);

    EXPECT_TRUE(cashSalePosted(7));
    // The case does not hand a rate to the fixture, so posting itself has to leave the rate it
    // used on the sale.
    EXPECT_DOUBLE_EQ(
        scalar("SELECT ExchangeRate FROM ARInvPAY WHERE ARInvoicePAYID = 7").toDouble(), c.rate);
    EXPECT_EQ(cashVoucherLines(7), QString::fromUtf8(c.voucher));
    // A null in one of the joined columns turns the whole text null, so a missing value fails as
    // well. The voucher takes the posting day as its date but keeps the sale's period, 2026/4, and
    // is itself still unposted.
    EXPECT_EQ(scalar("SELECT Source || '|' || TransType || '|' || TransDate || '|'"
                     " || TransDescription || '|' || CustomerID || '|' || ARInvoicePAYID || '|'"
                     " || GLYear || '/' || GLPeriod || '|' || (JVAmount / 100) || '|' || Posted"
                     " FROM JV WHERE ARInvoicePAYID = 7"),
        QStringLiteral("现款|单据|2026-05-02|现款销售单据 10007|%1|7|2026/4|%2|0")
            .arg(c.customer)
            .arg(c.jvAmountCents));
    // The voucher names its sale through ARInvoicePAYID; a value in ARInvoiceID would tie it to a
    // document of another table.
    EXPECT_EQ(scalar("SELECT count(*) FROM JV WHERE ARInvoiceID IS NOT NULL").toInt(), 0);
    // No receivable arises: no customer balance is written.
    EXPECT_EQ(rowCount("CBalance"), 0);
    EXPECT_EQ(rowsText("SELECT ItemID || ':' || WarehouseID || ':' || CAST(Quantity AS BIGINT)"
                       " FROM IHist WHERE ARInvoicePAYID = 7 ORDER BY IHistID"),
        QString::fromUtf8(c.movements));
    // Without stock rows there are no words to compare. DISTINCT folds equal rows into one, so a
    // second wording or date would show up as extra text. The stock rows carry the sale's date, 15
    // April, and not the posting day.
    if (*c.movements) {
        EXPECT_EQ(rowsText("SELECT DISTINCT TransType || '|' || TransDescription || '|'"
                           " || TransDate FROM IHist"),
            "现款销售|现款销售单据: 10007|2026-04-15");
    }
    expectCashBooksAgree();
}

// In the last case 2 x 5.00 at rate 2.5 credits sales with 25.00, while the cost of 6.00 is not
// converted. The bank takes 9.00 and the discount 1.00, so 25.00 - 9.00 - 1.00 = 15.00 is left for
// the exchange difference. The debits 6.00 + 9.00 + 1.00 + 15.00 make the expected 31.00.
INSTANTIATE_TEST_SUITE_P(CashSales, CashSalePostings,
    ::testing::Values(
        // Home currency, no discount: a stocked line of 4 at 12.00 (cost 4 x 0.125) and a
        // service.
        CashCase { "HomeCurrencyStockAndService", 1, bank::home, 6800, 680000,
            { { item::average, 4, 1200 }, { item::service, 1, 2000 } },
            "1:4000:-4800 2:5000:50 3:1400:-50 4:4100:-2000 5:1010:6800", 6850, "10:1:4", 1 },
        // 60.00 and 15.50 at 8 tenths typed after the lines: due 60.00, the discount 15.50.
        CashCase { "DiscountTypedAfterTheLines", 1, bank::home, 7550, 600000,
            { { item::service, 1, 6000 }, { item::service, 1, 1550 } },
            "1:4100:-6000 2:4100:-1550 3:1010:6000 4:4900:1550", 7550, "", 1 },
        // 8.5 tenths typed before a line of 12.34: due 10.489, the bank 10.49, the rest 1.85.
        CashCase { "DueWithSubCentDigits", 1, bank::home, 1234, 104890,
            { { item::service, 1, 1234 } }, "1:4100:-1234 2:1010:1049 3:4900:185", 1234, "", 1 },
        // Discount 0 typed last rounds the due amount up to a whole unit: a negative rest.
        CashCase { "DueRoundedUpWithoutDiscount", 1, bank::home, 1250, 130000,
            { { item::service, 1, 1250 } }, "1:4100:-1250 2:1010:1300 3:4900:-50", 1300, "", 1 },
        // Rate 3: sales converted, the bank not, the exchange difference last.
        CashCase { "ForeignRateWithoutDiscount", 5, bank::rate3, 1250, 125000,
            { { item::service, 1, 500 }, { item::service, 1, 750 } },
            "1:4100:-1500 2:4100:-2250 3:1030:1250 4:7950:2500", 3750, "", 3 },
        // Rate 2.5 and 9 tenths: the discount line unconverted before the difference.
        CashCase { "ForeignRateWithDiscount", 2, bank::dollar, 1000, 90000,
            { { item::standard, 2, 500 } },
            "1:4000:-2500 2:5000:600 3:1400:-600 4:1020:900 5:4900:100 6:7950:1500", 3100, "11:1:2",
            2.5 }),
    [](const auto &info) { return std::string(info.param.name); });

// Refusals ----------------------------------------------------------------------------------

struct CashRefusal
{
    const char *name;
    qint64 customer;
    qint64 bankId;
    qint64 amountCents;
    qint64 dueRaw;
    std::vector<InvoiceLine> lines;
    sales::CashSaleRefusal reason;
    const char *text;
};

void PrintTo(const CashRefusal &c, std::ostream *os)
{
    *os << c.name;
}

class CashSaleRefusals : public CashSaleFixture, public ::testing::WithParamInterface<CashRefusal>
{
};

// Reason and text are both compared, since a caller may branch on the first and show the second.
// The table loop proves that a refusal leaves no partial voucher or stock row.
TEST_P(CashSaleRefusals, LeaveEverythingUnwritten)
{
    const CashRefusal &c = GetParam();
    addCashSale(7, "10007", c.customer, c.bankId, c.amountCents, c.dueRaw, c.lines);
    const std::optional<sales::RefusedCashSale> refused
        = sales::postCashSale(*db(), sales::cashSaleTables(), 7, postingDay);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, c.reason);
    EXPECT_EQ(refused->text(), QString::fromUtf8(c.text));
    EXPECT_FALSE(cashSalePosted(7));
    for (const char *table : { "JV", "JVDet", "IHist", "IBalance", "CBalance" })
        EXPECT_EQ(rowCount(QLatin1String(table)), 0) << table;
}

INSTANTIATE_TEST_SUITE_P(CashSales, CashSaleRefusals,
    ::testing::Values(
        CashRefusal { "BankGone", 1, bank::gone, 1000, 100000, { { item::service, 1, 1000 } },
            sales::CashSaleRefusal::NoBank, "现款销售单据 10007: 银行编号不存在" },
        CashRefusal { "BankWithoutAccount", 1, bank::noAccount, 1000, 100000,
            { { item::service, 1, 1000 } }, sales::CashSaleRefusal::NoBankAccount,
            "现款销售单据 10007: 银行的科目未输入" },
        CashRefusal { "LineWithoutSalesAccount", 1, bank::home, 1000, 100000,
            { { item::service, 1, 500 }, { item::gone, 1, 500 } },
            sales::CashSaleRefusal::NoSalesAccount, "现款销售单据 10007: 第 2 行: 销售科目未输入" },
        CashRefusal { "AmountNotItsLines", 1, bank::home, 1200, 120000,
            { { item::service, 1, 1000 } }, sales::CashSaleRefusal::Unbalanced,
            "现款销售单据 10007: 单据金额与明细的合计相差 2.00" },
        CashRefusal { "ExchangeWithoutAccount", 3, bank::home, 1000, 100000,
            { { item::service, 1, 1000 } }, sales::CashSaleRefusal::NoExchangeAccount,
            "现款销售单据 10007: 货币的汇兑损益科目未输入" },
        CashRefusal { "CurrencyGone", 4, bank::home, 1000, 100000, { { item::service, 1, 1000 } },
            sales::CashSaleRefusal::NoCurrency, "现款销售单据 10007: 货币不存在" }),
    [](const auto &info) { return std::string(info.param.name); });

class CashSalePostingRun : public CashSaleFixture
{
};

TEST_F(CashSalePostingRun, TakesPrintedSalesOfExistingCustomersInKeyOrder)
{
    // The keys are entered as 9, 3, 5, so the expected 3, 5, 9 cannot come from the order of
    // insertion.
    addCashSale(9, "10009", 1, bank::home, 1000, 100000, { { item::service, 1, 1000 } });
    addCashSale(3, "10003", 1, bank::gone, 1000, 100000, { { item::service, 1, 1000 } });
    addCashSale(5, "10005", 1, bank::home, 2000, 200000, { { item::average, 2, 1000 } });
    // The last argument leaves this sale unprinted, which alone keeps it out of the selection.
    addCashSale(6, "10006", 1, bank::home, 1000, 100000, { { item::service, 1, 1000 } }, false);
    addCashSale(8, "10008", 99, bank::home, 1000, 100000, { { item::service, 1, 1000 } });
    const sales::CashSaleTables &t = sales::cashSaleTables();
    // Sale 3 is selected although its bank is gone: the bank is judged when the sale is posted,
    // not when it is picked.
    EXPECT_EQ(sales::printedUnpostedCashSaleIds(*db(), t), (std::vector<qint64> { 3, 5, 9 }));
    // A customer gone: not selected, and refused when asked for by key.
    ASSERT_TRUE(sales::postCashSale(*db(), t, 8, postingDay).has_value());
    EXPECT_EQ(
        sales::postCashSale(*db(), t, 8, postingDay)->text(), "现款销售单据 10008: 客户不存在");

    // One refused sale does not stop the run, and it is reported in the refused list and not as an
    // error. Sale 3 comes first and is refused, yet sale 5 still gets number 1001, so a refusal
    // uses up no voucher number.
    const core::PostingResult result = sales::postPrintedCashSales(*db(), t, postingDay);
    EXPECT_EQ(result.posted, 2);
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].document, 3);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(rowsText("SELECT ARInvoicePAYID || ':' || JVNumber FROM JV ORDER BY JVID"),
        "5:1001 9:1002");
    EXPECT_FALSE(cashSalePosted(6));
    // Posted meanwhile: refused, nothing written twice.
    EXPECT_EQ(sales::postCashSale(*db(), t, 5, postingDay)->reason,
        sales::CashSaleRefusal::AlreadyPosted);
    // Two pieces were sold from empty stock, so the balance goes negative. A second posting of
    // sale 5 would have made it -4.
    EXPECT_DOUBLE_EQ(onHand(item::average), -2);
    expectCashBooksAgree();
}

// The point-of-sale tickets are the same posting on their own tables and words.
TEST_F(CashSalePostingRun, TheTicketDescriptionPostsTicketsWithTheirWords)
{
    db()->exec("INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, CurrencyID) VALUES (40, 'B40',"
               " '顾客', 1)");
    // Amounts are ten-thousandths here: 537500 is 53.75 and 376250 is 37.625, seven tenths of it.
    // The ticket is printed and unposted, as the run requires.
    db()->exec("INSERT INTO ARInvPOSPAY (ARInvoicePOSPAYID, InvoiceNo, BuyerID, WarehouseID,"
               " InvoiceDate, InvoiceAmount, DiscAmountDaZhe, GLYear, GLPeriod, Printed, Posted,"
               " BankID) VALUES (3, '20003', 40, 1, '2026-04-15', 537500, 376250, 2026, 4, 1, 0,"
               " 1)");
    db()->exec("INSERT INTO ARInvDetPOSPAY (ARInvoicePOSPAYID, Seq, ItemID, Quantity, UnitPrice)"
               " VALUES (3, 1, 12, 1, 300000), (3, 2, 10, 1, 237500)");
    const core::PostingResult result
        = sales::postPrintedCashSales(*db(), sales::cashTicketTables(), postingDay);
    EXPECT_EQ(result.posted, 1);
    // 53.75 discounted first to 37.625: the bank 37.63, the discount 16.12.
    EXPECT_EQ(rowsText("SELECT D.Seq || ':' || D.GLAccountID || ':' || (D.GLAmount / 100)"
                       " FROM JVDet D ORDER BY D.Seq"),
        "1:4100:-3000 2:4000:-2375 3:5000:13 4:1400:-13 5:1010:3763 6:4900:1612");
    // The customer column is null for a ticket, which names a buyer instead. Without coalesce that
    // null would swallow the whole joined text.
    EXPECT_EQ(scalar("SELECT Source || '|' || TransDescription || '|' || BuyerID || '|'"
                     " || ARInvoicePOSPAYID || '|' || coalesce(CustomerID, -1) FROM JV"),
        "POS|POS单据 20003|40|3|-1");
    EXPECT_EQ(scalar("SELECT TransType || '|' || TransDescription || '|' || ARInvoicePOSPAYID"
                     " FROM IHist"),
        "POS|POS单据: 20003|3");
    EXPECT_EQ(scalar("SELECT Posted FROM ARInvPOSPAY").toInt(), 1);
    expectCashBooksAgree();
}

} // namespace cashsalepostingtest
