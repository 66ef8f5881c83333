// The cash-sale editor: its counter, the amount rules as the user types them, the entries and
// saves with their texts and focus in order, and how the rest of the program opens it.
#include "SalesFixture.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "sales/ARInvoicePAYForm.h"
#include "sales/SalesModule.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace cashsaleeditortest {

using sales::TfrmARInvoicePAY;

// The helpers under public are static and take the form, because the case tables further down call
// them from plain lambdas that are not members of the fixture.
class ARInvoicePAYEditor : public salestest::SalesFixture
{
protected:
    void SetUp() override
    {
        // The new sale's date default is compared with a constant, so today must be pinned before
        // a form exists.
        core::setTodayOverride(QDate(2024, 3, 15));
        db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
                   " EPeriodFromYYYY, EPeriodFromPP) VALUES (1, 2024, 2024, 3, 2024, 1)");
        db()->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, APGLAccountID,"
                   " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID) VALUES"
                   " (1, '人民币', 1, 0, 0, 0, 0), (2, '美元', 8, 0, 0, 0, 0)");
        // Each bank has its own currency. Customer C1 pays in currency 1, so bank 1 suits it and
        // bank 2 is the mismatch that a save must refuse.
        db()->exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID) VALUES"
                   " (1, '工商银行', 1010, 1), (2, '美元户', 1020, 2)");
        addCustomer(1, QStringLiteral("C1"));
        addCustomer(2, QStringLiteral("C2"));
        addCustomer(3, QStringLiteral("C3"));
        // The blanket update has to come before the one for C3; the other way round it would put
        // C3 back to currency 1.
        db()->exec("UPDATE Customer SET CurrencyID = 1");
        db()->exec("UPDATE Customer SET CurrencyID = 2 WHERE CustomerID = 3");
        // C2 exists but is suspended, which the editor reports with other words than for a number
        // it cannot find.
        db()->exec("UPDATE Customer SET Suspended = 1 WHERE CustomerID = 2");
        // Key 0 is a real warehouse here and the one a new sale starts with, so 0 cannot be read
        // as "no warehouse".
        db()->exec("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (4, '二号门市'),"
                   " (0, '主仓库')");
        addItem(10, "A", 400000); // 40.00
        addItem(11, "B", 455000); // 45.50
        addItem(12, "S", 50000, true);
    }

    // The override of today outlives the fixture object, so it is cleared here lest later tests
    // run on 2024-03-15.
    void TearDown() override
    {
        core::setTodayOverride({});
        SalesFixture::TearDown();
    }

    // The price is in ten-thousandths, so 455000 is 45.50. Description and ItemHuoHao are built
    // from the number: item "S" becomes "商品S" and "HS", and the expected message texts rely on
    // that description.
    void addItem(qint64 id, const char *number, qint64 price, bool suspended = false)
    {
        db()->exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, UnitPrice,"
                   " Suspended, ItemHuoHao) VALUES (?, ?, ?, 1, ?, ?, ?)",
            { id, QString::fromLatin1(number), QStringLiteral("商品") + QLatin1String(number),
                price, int(suspended), QStringLiteral("H") + QLatin1String(number) });
    }

public:
    // Starting the document already uses up an invoice number, even if the sale is never saved.
    // The caller owns the form and deletes it unless the form closes itself.
    TfrmARInvoicePAY *newSale()
    {
        auto *f = new TfrmARInvoicePAY(db());
        f->newDocument();
        f->show();
        return f;
    }

    // QLineEdit does not emit editingFinished for setText(), so the signal is emitted by hand to
    // make the editor look the number up as it would when the user leaves the box.
    static void setCustomer(TfrmARInvoicePAY &f, const QString &number)
    {
        f.editPartyNo->setText(number);
        emit f.editPartyNo->editingFinished();
    }
    // No price is given: the line takes it from the item, so item 10 with quantity 1 adds 40.00 to
    // the sale. The amounts are expected to be right once the line is posted.
    static void addLine(TfrmARInvoicePAY &f, qint64 item, double quantity = 1)
    {
        f.lines()->append();
        f.lines()->fieldByName("ItemID")->setAsInteger(item);
        f.lines()->fieldByName("Quantity")->setAsFloat(quantity);
        f.lines()->post();
    }
    // Null gives "-" and zero gives "0.0000", because a sale without lines must have no amount at
    // all while its due is zero.
    static QString money(const TfrmARInvoicePAY &f, const char *field)
    {
        const store::Field *v = f.header()->fieldByName(QLatin1String(field));
        return v->isNull() ? QStringLiteral("-") : v->asMoney().toString(4);
    }
};

TEST_F(ARInvoicePAYEditor, ANewSaleTakesItsOwnCounterAndTheDefaults)
{
    TfrmARInvoicePAY *f = newSale();
    EXPECT_EQ(f->objectName(), "frmARInvoicePAY");
    EXPECT_EQ(f->header()->fieldByName("ARInvoicePAYID")->asLargeInt(), 0);
    EXPECT_EQ(f->header()->fieldByName("InvoiceNo")->asString(), "10001");
    EXPECT_EQ(f->header()->fieldByName("InvoiceDate")->asDate(), QDate(2024, 3, 15));
    EXPECT_EQ(f->header()->fieldByName("WarehouseID")->asLargeInt(), 0);
    EXPECT_EQ(f->header()->fieldByName("GLPeriod")->asInteger(), 3);
    EXPECT_EQ(f->windowTitle(), "新现款销售单据");
    // The first sale took 10001 and left 10002 for the next one. Cash sales count in ARInvCtlPAY
    // only, so the counter table of the ordinary invoices must still be empty.
    EXPECT_EQ(scalar("SELECT NextInvoiceNo FROM ARInvCtlPAY").toLongLong(), 10002);
    EXPECT_EQ(rowCount("ARInvCtl"), 0);
    // The title names the sale by its number only once a customer is set; until then it reads as a
    // new document.
    setCustomer(*f, "C1");
    EXPECT_EQ(f->windowTitle(), "现款销售单据 10001");
    EXPECT_EQ(
        f->editDiscPCDaZhe->toolTip(), "如打8.5折，输入：8.5；打9折，输入：9；不打折则不必输入。");
    // The widget's object name differs from its member name. The focus checks below go by the
    // object name, editCustomerNo.
    EXPECT_EQ(f->findChild<QLineEdit *>("editCustomerNo"), f->editPartyNo);
    EXPECT_NE(f->findChild<QPushButton *>("btnBank"), nullptr);
    delete f;
}

// The amount rules as typed: lines 40.00 and 45.50, the discount 9 and 100 tendered.
struct AmountCase
{
    const char *name;
    // The edits in the order the user makes them; the order matters, since the same figures can
    // end in a different due.
    std::function<void(TfrmARInvoicePAY &)> type;
    // Expected texts of InvoiceAmount, DiscAmountDaZhe and ZhaoLing as money() writes them: four
    // decimals, or "-" for null.
    const char *amount;
    const char *due;
    const char *change;
};

class ARInvoicePAYAmounts : public ARInvoicePAYEditor,
                            public ::testing::WithParamInterface<AmountCase>
{
};

TEST_P(ARInvoicePAYAmounts, FollowTheTypingOrder)
{
    TfrmARInvoicePAY *f = newSale();
    setCustomer(*f, "C1");
    // guarded() returns false when an edit raises an error, so a refused edit ends the test here
    // and is not mistaken for a wrong amount.
    ASSERT_TRUE(ui::guarded([&] { GetParam().type(*f); }));
    EXPECT_EQ(money(*f, "InvoiceAmount"), QLatin1String(GetParam().amount));
    EXPECT_EQ(money(*f, "DiscAmountDaZhe"), QLatin1String(GetParam().due));
    EXPECT_EQ(money(*f, "ZhaoLing"), QLatin1String(GetParam().change));
    delete f;
}

// The discount is given in tenths of the price still to pay: 9 leaves 90 percent and 8.5 leaves 85
// percent.
void discount(TfrmARInvoicePAY &f, double tenths)
{
    f.header()->fieldByName("DiscPCDaZhe")->setAsFloat(tenths);
}
// Whole currency units, unlike the ten-thousandths of the SQL seeds: 100 is 100.00.
void tender(TfrmARInvoicePAY &f, qint64 units)
{
    f.header()->fieldByName("ShouKuan")->setAsMoney(Money::fromInt(units));
}

INSTANTIATE_TEST_SUITE_P(Orders, ARInvoicePAYAmounts,
    ::testing::Values(AmountCase { "DiscountTypedAfterTheLines",
                          [](TfrmARInvoicePAY &f) {
                              // The lines make 85.50, and 90 percent of that is 76.95. Typing the
                              // discount rounds the due to 77.00, and 100 less 77 leaves 23.00
                              // change.
                              ARInvoicePAYEditor::addLine(f, 10);
                              ARInvoicePAYEditor::addLine(f, 11);
                              discount(f, 9);
                              tender(f, 100);
                          },
                          "85.5000", "77.0000", "23.0000" },
        AmountCase { "LinesTypedAfterTheDiscount",
            [](TfrmARInvoicePAY &f) {
                // With the discount already there, each line recomputes the due without rounding,
                // so it stays 76.95. The change is still taken from the rounded 77.00 and is 23.00
                // again.
                discount(f, 9);
                ARInvoicePAYEditor::addLine(f, 10);
                ARInvoicePAYEditor::addLine(f, 11);
                tender(f, 100);
            },
            "85.5000", "76.9500", "23.0000" },
        AmountCase { "TenderedBelowTheDue",
            [](TfrmARInvoicePAY &f) {
                // Too little tendered is not refused: 30 less 40 gives a change of -10.00.
                ARInvoicePAYEditor::addLine(f, 10);
                tender(f, 30);
            },
            "40.0000", "40.0000", "-10.0000" },
        AmountCase { "TheLastLineDeleted",
            [](TfrmARInvoicePAY &f) {
                ARInvoicePAYEditor::addLine(f, 10);
                discount(f, 8);
                tender(f, 50);
                // deleteRecord() works on the current row, so the cursor is put on the only line
                // first. Without lines the amount goes back to null, the due to zero, and the
                // whole 50.00 is change.
                f.lines()->first();
                f.lines()->deleteRecord();
            },
            "-", "0.0000", "50.0000" },
        AmountCase { "TheCustomerChangedAfterTheDiscount",
            [](TfrmARInvoicePAY &f) {
                ARInvoicePAYEditor::addLine(f, 10);
                ARInvoicePAYEditor::addLine(f, 11);
                discount(f, 9);
                // A new customer recomputes the due without rounding, turning the 77.00 left by
                // the discount into 76.95. Nothing was tendered, so the change is 0 less the
                // rounded 77.00.
                ARInvoicePAYEditor::setCustomer(f, "C3");
            },
            "85.5000", "76.9500", "-77.0000" }),
    [](const auto &info) { return std::string(info.param.name); });

// Entries and saves ------------------------------------------------------------------------------

struct EntryCase
{
    const char *name;
    std::function<void(TfrmARInvoicePAY &)> act;
    const char *message; // "": none
    const char *focus; // the object name of the widget with the focus after it; "": not checked
};

class ARInvoicePAYEntries : public ARInvoicePAYEditor,
                            public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(ARInvoicePAYEntries, SayWhatTheyMustWithTheFocusWhereTheyPutIt)
{
    const EntryCase &c = GetParam();
    // A successful save may close and destroy the form. The QPointer then becomes null, which the
    // focus check tests for and which delete accepts.
    QPointer<TfrmARInvoicePAY> f = newSale();
    // A widget gets the keyboard focus only in the active window, so the form is activated before
    // the case moves it.
    QApplication::setActiveWindow(f);
    // The script must stand before the case acts, since it collects the messages that would
    // otherwise wait for a user.
    testsupport::MessageScript script;
    c.act(*f);
    if (*c.message) {
        ASSERT_FALSE(script.messages().empty());
        // Only the last message is compared; a case may raise others before it.
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    } else {
        // The streamed text is evaluated only when the check fails, and then there is at least one
        // message to show.
        EXPECT_TRUE(script.messages().empty()) << script.lastMessage().text.toStdString();
    }
    if (*c.focus && f) {
        ASSERT_NE(f->focusWidget(), nullptr);
        EXPECT_EQ(f->focusWidget()->objectName(), QLatin1String(c.focus));
    }
    delete f;
}

// The grid's current column decides which item rule applies, so it is set before the item. The
// line is appended first because an empty grid has no row 0 to make current. An error raised by
// the rule becomes a message through guarded().
void setItemIn(TfrmARInvoicePAY &f, int column, qint64 item)
{
    ui::guarded([&] {
        f.DBGrid1->setFocus();
        f.lines()->append();
        f.DBGrid1->setCurrentIndex(f.DBGrid1->model()->index(0, column));
        f.lines()->fieldByName("ItemID")->setAsInteger(item);
    });
}

// Customer C1, bank 1, one line of item 10.
void fullSale(TfrmARInvoicePAY &f, qint64 bank = 1)
{
    ui::guarded([&] {
        ARInvoicePAYEditor::setCustomer(f, "C1");
        f.header()->fieldByName("BankID")->setAsInteger(bank);
        ARInvoicePAYEditor::addLine(f, 10);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ARInvoicePAYEntries,
    ::testing::Values(EntryCase { "CustomerUnknown",
                          [](TfrmARInvoicePAY &f) {
                              // Emitting the signal does not move the focus, so the case puts it
                              // in the number box first and then expects to find it there.
                              f.editPartyNo->setFocus();
                              ARInvoicePAYEditor::setCustomer(f, "X9");
                          },
                          "客户编号 'X9' 未找到", "editCustomerNo" },
        EntryCase { "CustomerSuspended",
            [](TfrmARInvoicePAY &f) {
                f.editPartyNo->setFocus();
                ARInvoicePAYEditor::setCustomer(f, "C2");
            },
            "客户编号 'C2' 已经暂停", "editCustomerNo" },
        EntryCase { "CustomerSuspendedChosenByKey",
            [](TfrmARInvoicePAY &f) {
                // Setting the key bypasses the number box. The refusal comes from the field itself
                // and names the customer by number and name, "C2: 客户C2".
                ui::guarded([&] { f.header()->fieldByName("CustomerID")->setAsInteger(2); });
            },
            "客户 'C2: 客户C2' 已经暂停", "" },
        EntryCase { "ItemMissingInTheHuoHaoColumn",
            [](TfrmARInvoicePAY &f) { setItemIn(f, TfrmARInvoicePAY::colHuoHao, 99); },
            "商品未找到...\r按 Esc 键取消或者输入一个不同的商品编号", "" },
        EntryCase { "ItemSuspendedInTheHuoHaoColumn",
            [](TfrmARInvoicePAY &f) { setItemIn(f, TfrmARInvoicePAY::colHuoHao, 12); },
            "商品已经暂停", "" },
        EntryCase { "ItemSuspendedInTheDescriptionColumn",
            [](TfrmARInvoicePAY &f) { setItemIn(f, TfrmARInvoicePAY::colDescription, 12); },
            "商品 'S: 商品S' 该已经暂停", "" },
        EntryCase { "ItemInAnotherColumnIsNotTested",
            [](TfrmARInvoicePAY &f) { setItemIn(f, TfrmARInvoicePAY::colQuantity, 12); }, "", "" },
        EntryCase { "LineWithoutItem",
            [](TfrmARInvoicePAY &f) {
                ui::guarded([&] {
                    f.lines()->append();
                    f.lines()->fieldByName("Quantity")->setAsFloat(1);
                    f.lines()->post();
                });
            },
            "字段 '商品编号' 必须输入数值...\r保存变化或者按 Esc 键撤销", "" },
        EntryCase { "LineWithAnItemGone",
            [](TfrmARInvoicePAY &f) {
                ui::guarded([&] {
                    f.lines()->append();
                    // No item has key 77. The expected ending, save or undo, is the one of
                    // LineWithoutItem and not that of the HuoHao column.
                    f.lines()->fieldByName("ItemID")->setAsInteger(77);
                    f.lines()->post();
                });
            },
            "商品未找到...\r保存变化或者按 Esc 键撤销", "" },
        EntryCase { "YearOfThreeDigits",
            [](TfrmARInvoicePAY &f) {
                ui::guarded([&] { f.header()->fieldByName("GLYear")->setEditText("123"); });
            },
            "会计期间不合法...\r输入年度必须是2位数", "" },
        EntryCase { "SaveWithoutCustomer", [](TfrmARInvoicePAY &f) { f.btnOK->click(); },
            "字段 '客户' 必须输入数值", "editCustomerNo" },
        EntryCase { "SaveWithoutBank",
            [](TfrmARInvoicePAY &f) {
                // The sale lacks lines as well as a bank, so this also shows that the bank is
                // asked for before the lines.
                ARInvoicePAYEditor::setCustomer(f, "C1");
                f.btnOK->click();
            },
            "银行编号不存在", "cboBank" },
        EntryCase { "SaveWithABankGone",
            [](TfrmARInvoicePAY &f) {
                // No bank has key 9; a bank that is set but gone gets the same text as one never
                // chosen.
                fullSale(f, 9);
                f.btnOK->click();
            },
            "银行编号不存在", "cboBank" },
        EntryCase { "SaveWithABankOfAnotherCurrency",
            [](TfrmARInvoicePAY &f) {
                fullSale(f, 2);
                f.btnOK->click();
            },
            "对同一客户必须用统一货币银行！", "cboBank" },
        EntryCase { "SaveBeforeTheFiscalYear",
            [](TfrmARInvoicePAY &f) {
                fullSale(f);
                // The company's fiscal year is 2024, so 2023 lies before it. The rest of the sale
                // is complete and cannot be what stops the save.
                f.header()->fieldByName("GLYear")->setAsInteger(2023);
                f.btnOK->click();
            },
            "会计期间超前于当前会计年度 \r定义于 \"帐套信息\"", "editGLPeriod" },
        EntryCase { "SaveWithoutLines",
            [](TfrmARInvoicePAY &f) {
                ARInvoicePAYEditor::setCustomer(f, "C1");
                f.header()->fieldByName("BankID")->setAsInteger(1);
                f.btnOK->click();
            },
            "商品未输入", "DBGrid1" },
        EntryCase { "SaveWithTheCustomerGone",
            [](TfrmARInvoicePAY &f) {
                fullSale(f);
                // Its bank's currency is still the one the customer had.
                f.database()->exec("DELETE FROM Customer WHERE CustomerID = 1");
                // Only the currency is cleared and the bank's row stays, so the bank still exists
                // and the refusal is about the customer.
                f.database()->exec("UPDATE Bank SET CurrencyID = NULL WHERE BankID = 1");
                f.btnOK->click();
            },
            "客户不存在", "editCustomerNo" },
        EntryCase { "SaveWithTheWarehouseGone",
            [](TfrmARInvoicePAY &f) {
                fullSale(f);
                // This removes warehouse 0 too, the one the new sale took by default.
                f.database()->exec("DELETE FROM Warehse");
                f.btnOK->click();
            },
            "仓库门市不存在", "cboWarehouse" },
        EntryCase { "SaveOfAWholeSale",
            [](TfrmARInvoicePAY &f) {
                fullSale(f);
                ui::guarded([&] {
                    discount(f, 8.5);
                    tender(f, 40);
                });
                f.btnOK->click();
            },
            "", "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ARInvoicePAYEditor, OkStoresTheAmountsAndTheHeadersLines)
{
    TfrmARInvoicePAY *f = newSale();
    fullSale(*f);
    ASSERT_TRUE(ui::guarded([&] {
        discount(*f, 8.5);
        tender(*f, 40);
    }));
    f->btnOK->click();
    settle();
    // The columns hold ten-thousandths: 40.00 at 8.5 tenths is 34.00 due, and 40.00 tendered
    // leaves 6.00. There is no WHERE, so the text also proves that one sale was stored.
    EXPECT_EQ(rowsText("SELECT CustomerID || ':' || BankID || ':' || InvoiceAmount || ':'"
                       " || DiscAmountDaZhe || ':' || ShouKuan || ':' || ZhaoLing FROM ARInvPAY"),
        "1:1:400000:340000:400000:60000");
    EXPECT_EQ(rowsText("SELECT Seq || ':' || ItemID FROM ARInvDetPAY"), "1:10");
}

TEST_F(ARInvoicePAYEditor, ThePostingWordsOpenACashSaleByKey)
{
    core::ModuleContext context([this] { return db(); });
    sales::registerModule(context);
    // The stored sale has key 0, the value an unsaved sale also shows, so opening by key must take
    // 0 for a real document.
    db()->exec("INSERT INTO ARInvPAY (ARInvoicePAYID, InvoiceNo, CustomerID, WarehouseID, BankID,"
               " GLYear, GLPeriod, InvoiceDate, InvoiceAmount, Posted, Printed)"
               " VALUES (0, '30000', 1, 4, 1, 2024, 3, '2024-03-01', 0, 1, 1)");
    const std::pair<const char *, const char *> words[]
        = { { "现款", "单据" }, { "现款销售", "单据" }, { "现款销售", "" } };
    for (const auto &[source, type] : words) {
        ASSERT_TRUE(
            core::registry().openDocument(QString::fromUtf8(source), QString::fromUtf8(type), 0));
        // The window is found by its object name, so each turn deletes its form; a form left open
        // could be found in place of the one the next words open.
        QPointer<TfrmARInvoicePAY> f
            = dynamic_cast<TfrmARInvoicePAY *>(core::findWindow(QStringLiteral("frmARInvoicePAY")));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "现款销售单据 30000");
        EXPECT_EQ(f->context(), &context);
        // isVisibleTo() tells whether the label would show along with the form, whatever the state
        // of the form's own window.
        EXPECT_TRUE(f->lblPosted->isVisibleTo(f));
        delete f;
    }
    testsupport::MessageScript script;
    // No sale has key 77. The error must reach the caller of openDocument() as an exception.
    EXPECT_THROW(core::registry().openDocument(QStringLiteral("现款"), QStringLiteral("单据"), 77),
        ui::UserError);
}

} // namespace cashsaleeditortest
