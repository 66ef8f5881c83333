// Point-of-sale cash tickets: the cash sale's rules on the tickets' tables with the buyer. The
// amounts typed into the ticket editor, the buyer and bank refusals, the posting as a table of
// voucher lines, and the posting dialog's texts and choice of tickets.
#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "report/Page.h"
#include "retail/ARInvoicePOSPAYForm.h"
#include "retail/ARInvoicesPOSPAYForm.h"
#include "retail/RetailModule.h"
#include "sales/CashSalePosting.h"
#include "store/Database.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/Form.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace cashtickettest {

using retail::TfrmARInvoicePOSPAY;

// Differs from both the ticket date and the fixed today, so a voucher dated 2026-05-02 can have
// its date from the posting alone.
const QDate postingDay(2026, 5, 2);

class CashTickets : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        // Fixes today inside period 4/2026, so the tickets' defaults do not depend on the day the
        // tests run.
        core::setTodayOverride(QDate(2026, 4, 15));
        auto &d = *db();
        d.exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
               " EPeriodFromYYYY, EPeriodFromPP) VALUES (1, 2026, 2026, 4, 2026, 1)");
        // The home currency 1 has rate 1, currency 3 has rate 3. Their exchange accounts differ,
        // 7900 and 7950, so a voucher shows which currency's account was used.
        d.exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
               " GainLossExchangeGLAccntID, APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
               " ARDiscGLAccountID) VALUES (1, '人民币', 1, 7900, 2100, 2110, 1100, 4900),"
               " (3, '英镑', 3, 7950, 2100, 2110, 1200, 4900)");
        // Bank 1 is in currency 1 and bank 3 in currency 3; the case of a bank in another currency
        // depends on this pairing.
        d.exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID) VALUES"
               " (1, '工商银行', 1010, 1), (3, '英镑户', 1030, 3)");
        d.exec("INSERT INTO ItemType (ItemTypeID, TypeName, Inventory, CostingMethod)"
               " VALUES (1, '平均', 1, 1), (3, '服务', 0, 1)");
        // Money is stored with four decimals: 120000 is 12.00 and the average cost 11250 is 1.125.
        // The two services belong to a type without inventory and have no cost or stock account.
        d.exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID,"
               " COGSGLAccountID, InventoryGLAccountID, WgtAvgCost, UnitPrice, ItemTypeID)"
               " VALUES (10, 'A', '平均商品', 4000, 5000, 1400, 11250, 120000, 1),"
               " (12, 'S', '服务', 4100, NULL, NULL, 0, 300000, 3),"
               " (13, 'T', '服务二', 4100, NULL, NULL, 0, 237500, 3)");
        d.exec("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '门市')");
        d.exec("INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, CurrencyID, Suspended) VALUES"
               " (40, 'B40', '顾客甲', 1, 0), (41, 'B41', '顾客乙', 3, 0)");
    }

    // Windows the tests left open are deleted here. The pointers are copied into a list of
    // QPointers first, because a deletion can change the registry or take another window with it;
    // such an entry is then null, and deleting null does nothing.
    void TearDown() override
    {
        core::setTodayOverride({});
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : ui::formRegistry().windows())
            windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
    }

    // A ticket of period 4/2026 in warehouse 1: lines "item:quantity:price in cents".
    void addTicket(qint64 id, qint64 buyer, qint64 bank, qint64 amountCents, qint64 dueRaw,
        const std::vector<std::tuple<qint64, double, qint64>> &lines, bool printed = true)
    {
        // amountCents is multiplied by 100 to reach four decimals, while dueRaw is stored as
        // given, so 37.6250 can be passed as 376250. The invoice number is 20000 plus the key.
        db()->exec("INSERT INTO ARInvPOSPAY (ARInvoicePOSPAYID, InvoiceNo, BuyerID, WarehouseID,"
                   " InvoiceDate, InvoiceAmount, DiscAmountDaZhe, GLYear, GLPeriod, Printed,"
                   " Posted, BankID) VALUES (?, ?, ?, 1, '2026-04-15', ?, ?, 2026, 4, ?, 0, ?)",
            { id, QString::number(20000 + id), buyer, amountCents * 100, dueRaw, printed ? 1 : 0,
                bank });
        int seq = 0;
        for (const auto &[item, quantity, cents] : lines) {
            db()->exec("INSERT INTO ARInvDetPOSPAY (ARInvoicePOSPAYID, Seq, ItemID, Quantity,"
                       " UnitPrice) VALUES (?, ?, ?, ?, ?)",
                { id, ++seq, item, quantity, cents * 100 });
        }
    }
    // Gives the voucher as "Seq:account:amount" in cents, debits positive and credits negative, in
    // the order of the lines, so a whole posting can be compared as one text.
    QString voucher(qint64 id) const
    {
        return rowsText("SELECT D.Seq || ':' || D.GLAccountID || ':' || (D.GLAmount / 100)"
                        " FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
                        " WHERE J.ARInvoicePOSPAYID = ? ORDER BY D.Seq",
            { id });
    }

public:
    // The caller gets a plain pointer. A test may delete the form itself; otherwise TearDown does
    // so through the registry.
    TfrmARInvoicePOSPAY *newTicket()
    {
        auto *f = new TfrmARInvoicePOSPAY(db());
        f->newDocument();
        f->show();
        return f;
    }
    // setText does not emit editingFinished, and that signal is what makes the editor look up the
    // buyer. Public and static, like addLine, because the case tables call it from outside the
    // class.
    static void setBuyer(TfrmARInvoicePOSPAY &f, const QString &number)
    {
        f.editPartyNo->setText(number);
        emit f.editPartyNo->editingFinished();
    }
    // The price is not set here. It comes from the item, so items 12 and 13 add 30.00 and 23.75.
    static void addLine(TfrmARInvoicePOSPAY &f, qint64 item)
    {
        f.lines()->append();
        f.lines()->fieldByName("ItemID")->setAsInteger(item);
        f.lines()->fieldByName("Quantity")->setAsFloat(1);
        f.lines()->post();
    }
    static QString money(const TfrmARInvoicePOSPAY &f, const char *field)
    {
        return f.header()->fieldByName(QLatin1String(field))->asMoney().toString(4);
    }
};

// The editor -------------------------------------------------------------------------------------

TEST_F(CashTickets, AmountsFollowTheCashSaleRulesAndANegativeChangeIsSaved)
{
    TfrmARInvoicePOSPAY *f = newTicket();
    EXPECT_EQ(f->windowTitle(), "新POS单据");
    // Opening the editor has taken 10001, so the counter stands at 10002 before anything is saved.
    EXPECT_EQ(scalar("SELECT NextInvoiceNo FROM ARInvCtlPOSPAY").toLongLong(), 10002);
    setBuyer(*f, "B40");
    EXPECT_EQ(f->windowTitle(), "POS单据 10001");
    // guarded() returns false if a field write throws, which would end the test here.
    ASSERT_TRUE(ui::guarded([&] {
        addLine(*f, 12);
        addLine(*f, 13);
        f->header()->fieldByName("DiscPCDaZhe")->setAsFloat(7);
        f->header()->fieldByName("ShouKuan")->setAsMoney(Money::fromInt(50));
    }));
    // 53.75 at 70 percent is 37.625. With the discount entered after the lines, the amount due is
    // brought to the whole 38, and 50 paid leaves 12 in change.
    EXPECT_EQ(money(*f, "DiscAmountDaZhe"), "38.0000");
    EXPECT_EQ(money(*f, "ZhaoLing"), "12.0000");
    // The number 10001 is not given back, so the next ticket becomes 10002, which the last query
    // looks for.
    delete f;

    f = newTicket();
    setBuyer(*f, "B40");
    ASSERT_TRUE(ui::guarded([&] {
        f->header()->fieldByName("BankID")->setAsInteger(1);
        f->header()->fieldByName("DiscPCDaZhe")->setAsFloat(7);
        addLine(*f, 12);
        addLine(*f, 13);
        f->header()->fieldByName("ShouKuan")->setAsMoney(Money::fromInt(50));
    }));
    // With the discount entered before the lines, the amount due keeps its fraction, 37.6250. The
    // change is still a whole number: 12.375 becomes 12.
    EXPECT_EQ(money(*f, "DiscAmountDaZhe"), "37.6250");
    EXPECT_EQ(money(*f, "ZhaoLing"), "12.0000");
    ASSERT_TRUE(
        ui::guarded([&] { f->header()->fieldByName("ShouKuan")->setAsMoney(Money::fromInt(30)); }));
    // 30 paid against 37.625 leaves -7.625, shown as -8. Paying too little is not refused, and the
    // ticket is saved with the negative change.
    EXPECT_EQ(money(*f, "ZhaoLing"), "-8.0000");
    testsupport::MessageScript script;
    f->btnOK->click();
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(rowsText("SELECT BuyerID || ':' || DiscAmountDaZhe || ':' || ZhaoLing FROM"
                       " ARInvPOSPAY WHERE InvoiceNo = '10002'"),
        "40:376250:-80000");
}

// A step that must end in a refusal and the UTF-8 text of the last message it brings up.
struct BuyerCase
{
    const char *name;
    std::function<void(TfrmARInvoicePOSPAY &)> act;
    const char *message;
};

class CashTicketBuyers : public CashTickets, public ::testing::WithParamInterface<BuyerCase>
{
};

TEST_P(CashTicketBuyers, AreRefusedWithTheBuyersWords)
{
    // A QPointer turns null if the step closes and destroys the form, so the delete at the end
    // cannot hit it twice.
    QPointer<TfrmARInvoicePOSPAY> f = newTicket();
    QApplication::setActiveWindow(f);
    testsupport::MessageScript script;
    GetParam().act(*f);
    ASSERT_FALSE(script.messages().empty());
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(GetParam().message));
    delete f;
}

INSTANTIATE_TEST_SUITE_P(Cases, CashTicketBuyers,
    ::testing::Values(
        BuyerCase { "UnknownNumber", [](TfrmARInvoicePOSPAY &f) { CashTickets::setBuyer(f, "X9"); },
            "顾客编号 'X9' 未找到" },
        BuyerCase { "UnknownKeyThroughTheCombo",
            [](TfrmARInvoicePOSPAY &f) {
                // The field write throws, so it runs inside guarded() to become a message. An
                // unknown key is refused in other words than an unknown number typed into the
                // edit.
                ui::guarded([&] { f.header()->fieldByName("BuyerID")->setAsInteger(77); });
            },
            "客户未找到" },
        BuyerCase { "NoBuyer", [](TfrmARInvoicePOSPAY &f) { f.btnOK->click(); },
            "字段 '顾客' 必须输入数值" },
        BuyerCase { "BankOfAnotherCurrency",
            [](TfrmARInvoicePOSPAY &f) {
                // Buyer B40 is in currency 1 and bank 3 in currency 3. Buyer and line are
                // otherwise in order, so the mismatch is what remains to be refused.
                CashTickets::setBuyer(f, "B40");
                ui::guarded([&] {
                    f.header()->fieldByName("BankID")->setAsInteger(3);
                    CashTickets::addLine(f, 12);
                });
                f.btnOK->click();
            },
            "对同一顾客必须用统一货币银行！" },
        BuyerCase { "YearOfThreeDigits",
            [](TfrmARInvoicePOSPAY &f) {
                // Set as text, the way a user types it, so that the field's own check of the year
                // sees the three digits.
                ui::guarded([&] { f.header()->fieldByName("GLYear")->setEditText("123"); });
            },
            "月份不合法...\r输入年度必须是2位数" }),
    [](const auto &info) { return std::string(info.param.name); });

// The posting ------------------------------------------------------------------------------------

struct TicketCase
{
    // amountCents is the total before the discount and dueRaw the amount to pay with four
    // decimals. jvAmountCents is the sum of the voucher's debits in home currency, which for a
    // stocked item includes its cost.
    const char *name;
    qint64 buyer;
    qint64 bank;
    qint64 amountCents;
    qint64 dueRaw;
    std::vector<std::tuple<qint64, double, qint64>> lines;
    const char *voucher;
    qint64 jvAmountCents;
};

void PrintTo(const TicketCase &c, std::ostream *os)
{
    *os << c.name;
}

class CashTicketPostings : public CashTickets, public ::testing::WithParamInterface<TicketCase>
{
};

TEST_P(CashTicketPostings, WriteBalancedVouchers)
{
    const TicketCase &c = GetParam();
    addTicket(7, c.buyer, c.bank, c.amountCents, c.dueRaw, c.lines);
    // An empty optional means that the posting had no objection.
    ASSERT_EQ(sales::postCashSale(*db(), sales::cashTicketTables(), 7, postingDay), std::nullopt);
    EXPECT_EQ(voucher(7), QString::fromUtf8(c.voucher));
    // The query has no condition, so it also relies on the posting having written a single
    // voucher. The date must be the posting day, not the ticket's.
    EXPECT_EQ(scalar("SELECT Source || '|' || TransType || '|' || TransDescription || '|'"
                     " || BuyerID || '|' || ARInvoicePOSPAYID || '|' || (JVAmount / 100)"
                     " || '|' || TransDate FROM JV"),
        QStringLiteral("POS|单据|POS单据 20007|%1|7|%2|2026-05-02")
            .arg(c.buyer)
            .arg(c.jvAmountCents));
    // Lists the vouchers whose lines do not add up to zero, so an empty text means balanced.
    EXPECT_EQ(rowsText("SELECT JVID FROM JVDet GROUP BY JVID HAVING sum(GLAmount) <> 0"), "");
    // A cash ticket is paid on the spot, so no balance is kept for the buyer.
    EXPECT_EQ(rowCount("BBalance"), 0);
}

// Four pieces at 1.125 cost 4.50, and 48.00 plus 4.50 gives 52.50. A due amount of 37.625 reaches
// the bank as 37.63, and the discount takes the rest, 16.12, so the voucher still balances. At
// rate 3, sales of 20.00 are booked as 60.00; the bank keeps 20.00 in its own currency and 7950
// carries the other 40.00.
INSTANTIATE_TEST_SUITE_P(Tickets, CashTicketPostings,
    ::testing::Values(
        TicketCase { "StockedLineWithoutDiscount", 40, 1, 4800, 480000, { { 10, 4, 1200 } },
            "1:4000:-4800 2:5000:450 3:1400:-450 4:1010:4800", 5250 },
        TicketCase { "DiscountedLast", 40, 1, 5375, 380000, { { 12, 1, 3000 }, { 13, 1, 2375 } },
            "1:4100:-3000 2:4100:-2375 3:1010:3800 4:4900:1575", 5375 },
        TicketCase { "DiscountedFirst", 40, 1, 5375, 376250, { { 12, 1, 3000 }, { 13, 1, 2375 } },
            "1:4100:-3000 2:4100:-2375 3:1010:3763 4:4900:1612", 5375 },
        TicketCase { "ForeignRate", 41, 3, 2000, 200000, { { 12, 1, 2000 } },
            "1:4100:-6000 2:1030:2000 3:7950:4000", 6000 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CashTickets, StockLeavesWithThePosWordAndOnlyPrintedTicketsOfExistingBuyersArePosted)
{
    // Ticket 1 can be posted, ticket 2 is not printed and ticket 3 names buyer 99, who does not
    // exist. The dialog must therefore count one.
    addTicket(1, 40, 1, 4800, 480000, { { 10, 4, 1200 } });
    addTicket(2, 40, 1, 1000, 100000, { { 12, 1, 1000 } }, false);
    addTicket(3, 99, 1, 1000, 100000, { { 12, 1, 1000 } });
    retail::TfrmARInvoicesPOSPAYPost dialog(db());
    EXPECT_EQ(dialog.windowTitle(), "POS单据 登帐");
    EXPECT_EQ(dialog.lblRecordCount->text(), "1 张已打印POS单据登帐");
    testsupport::MessageScript script;
    // Queued before execute(), which blocks in its own event loop; the script presses OK once the
    // dialog is up.
    script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(rowsText("SELECT ARInvoicePOSPAYID FROM ARInvPOSPAY WHERE Posted = 1"), "1");
    // The stock history gets the word POS and the ticket's number and key, so a movement can be
    // traced back to its ticket.
    EXPECT_EQ(rowsText("SELECT TransType || '|' || TransDescription || '|' || ARInvoicePOSPAYID"
                       " || '|' || CAST(Quantity AS BIGINT) FROM IHist"),
        "POS|POS单据: 20001|1|4");
    // No stock was entered beforehand, so selling four leaves -4: a ticket is posted even when the
    // goods are not on hand.
    EXPECT_DOUBLE_EQ(scalar("SELECT QtyOnHand FROM IBalance WHERE ItemID = 10").toDouble(), -4);

    // An editor open refuses the posting.
    addTicket(4, 40, 1, 1000, 100000, { { 12, 1, 1000 } });
    // An empty form with the editor's object name is enough, since the posting looks for an open
    // window by that name. It has to stay alive until execute() returns.
    ui::Form editor { QStringLiteral("frmARInvoicePOSPAY") };
    retail::TfrmARInvoicesPOSPAYPost again(db());
    script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
    EXPECT_EQ(again.execute(), QDialog::Rejected);
    EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 'POS单据' 窗体");
}

TEST_F(CashTickets, TheModuleOffersTheTicketWindowsAndOpenersAndTheListItsWords)
{
    core::ModuleContext context([this] { return db(); });
    retail::registerModule(context);
    for (const char *name :
        { "frmARInvoicesPOSPAY", "frmARInvoicePOSPAY", "frmARInvoicesPOSPAYPost" })
        EXPECT_TRUE(core::registry().hasWindow(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(core::registry().hasDocumentOpener(QStringLiteral("POS"), QStringLiteral("单据")));
    // Key 0 is a valid document key and must not be taken for "no document"; its number is 20000.
    addTicket(0, 40, 1, 1000, 100000, { { 12, 1, 1000 } });
    ASSERT_TRUE(core::registry().openDocument(QStringLiteral("POS"), QString(), 0));
    // The opener reports success but not the window, so the editor is found by its form name and
    // checked by its title.
    auto *f = dynamic_cast<TfrmARInvoicePOSPAY *>(
        core::findWindow(QStringLiteral("frmARInvoicePOSPAY")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "POS单据 20000");

    retail::TfrmARInvoicesPOSPAY list(db());
    list.FormShow();
    QStringList heads;
    for (int c = 0; c < list.DBGrid1->model()->columnCount(); ++c)
        heads << list.DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    // The third and fourth columns are the buyer's number and name, worded for the buyer here.
    EXPECT_EQ(heads.mid(2, 2).join(u','), "顾客编号,顾客名称");
    EXPECT_EQ(list.windowTitle(), "POS单据");
    // The filter and find dialogs and the report are titled 零售单据, while the list and the editor
    // say POS单据. The checks hold on to this difference.
    retail::TfrmARInvoicesPOSPAYFilter filter(db(), &list);
    EXPECT_EQ(filter.windowTitle(), "零售单据 筛选");
    retail::TfrmARInvoicesPOSPAYFind find(db(), &list);
    EXPECT_EQ(find.windowTitle(), "零售单据 查询");
    sales::InvoiceListView view;
    retail::TrptARInvoicesPOSPAY report(db(), view, QDate(2026, 4, 30));
    // The page belongs to the prepared report, so the reference is good only as long as the report
    // exists.
    const report::Page &page = report.prepare().page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, "零售单据");
}

} // namespace cashtickettest
