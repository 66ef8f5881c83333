// The sales invoice editor: its counter, its lines and totals, Cancel, the entries and saves
// with their texts and focus, printing its panel, and how the rest of the program opens it.
#include "SalesFixture.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "report/Page.h"
#include "report/PanelPrinter.h"
#include "report/PreviewWindow.h"
#include "sales/ARInvoiceForm.h"
#include "sales/CustomersForm.h"
#include "sales/SalesModule.h"
#include "store/Error.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "support/TempDir.h"
#include "ui/DbCheck.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <functional>
#include <optional>

namespace {

using sales::TfrmARInvoice;
using ui::Button;

// Fixture for the editor tests. It fixes the date and fills in company, customers, warehouses and
// items, then offers helpers that drive the form through its widgets and datasets, and others that
// read the tables directly. Comparing the two sides shows what the form holds and what is really
// stored.
class ARInvoiceEditor : public salestest::SalesFixture
{
protected:
    void SetUp() override
    {
        // A fixed date makes the default invoice date predictable. It lies in period 3 of 2024,
        // the default period of the company row below.
        core::setTodayOverride(QDate(2024, 3, 15));
        db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
                   " EPeriodFromYYYY, EPeriodFromPP) VALUES (1, 2024, 2024, 3, 2024, 1)");
        addCustomer(1, QStringLiteral("C1"));
        addCustomer(2, QStringLiteral("C2"));
        addCustomer(3, QStringLiteral("C3"));
        // Each customer plays one part: C1 is ordinary, C2 is suspended, C3 has COD set. COD is
        // first written as 0 for all three, so that a plain customer gives false and not null.
        db()->exec("UPDATE Customer SET Suspended = 1 WHERE CustomerID = 2");
        db()->exec("UPDATE Customer SET COD = 0");
        db()->exec("UPDATE Customer SET COD = 1 WHERE CustomerID = 3");
        // Key 0 is a real warehouse here, so a check that takes 0 for "none chosen" would fail the
        // tests.
        db()->exec("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (4, '二号门市'),"
                   " (0, '主仓库')");
        // Prices are stored in ten-thousandths: 125000 is 12.50.
        addItem(10, "A", 125000); // 12.50
        addItem(11, "B", 100000); // 10.00
        // Item 12 is suspended; the grid cases use it to see where such an item is refused.
        addItem(12, "S", 50000, true);
    }

    void TearDown() override
    {
        // The override outlives the fixture object, so it is cleared here; otherwise the fixed
        // date would reach later tests in the same process.
        core::setTodayOverride({});
        SalesFixture::TearDown();
    }

    void addItem(qint64 id, const char *number, qint64 price, bool suspended = false)
    {
        // The texts derive from the number: item "B" gets the description 商品B and the ItemHuoHao
        // HB, which the printing test looks for.
        db()->exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, UnitPrice,"
                   " Suspended, ItemHuoHao) VALUES (?, ?, ?, 1, ?, ?, ?)",
            { id, QString::fromLatin1(number), QStringLiteral("商品") + QLatin1String(number),
                price, int(suspended), QStringLiteral("H") + QLatin1String(number) });
    }

    // A stored invoice with lines of the given Seq, each item 11 at 10.00 × 1.
    void addInvoice(qint64 id, const std::vector<int> &seqs, bool posted = false)
    {
        // The number is 20000 plus the key, well apart from the counter's 10001. Amount and Owing
        // are 100000 for each line, so two lines give 200000, which is 20.00 with nothing paid.
        db()->exec(
            "INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, WarehouseID, GLYear, GLPeriod,"
            " InvoiceDate, InvoiceAmount, PaidAmount, Owing, Posted, Printed)"
            " VALUES (?, ?, 1, 4, 2024, 3, '2024-03-01', ?, 0, ?, ?, 0)",
            { id, QStringLiteral("%1").arg(20000 + id), qint64(seqs.size()) * 100000,
                qint64(seqs.size()) * 100000, int(posted) });
        for (int seq : seqs) {
            db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity, ItemID, UnitPrice)"
                       " VALUES (?, ?, 1, 11, 100000)",
                { id, seq });
        }
    }

    TfrmARInvoice *newInvoice()
    {
        auto *f = new TfrmARInvoice(db());
        f->newInvoice();
        f->show();
        return f;
    }
    TfrmARInvoice *openInvoice(qint64 id)
    {
        auto *f = new TfrmARInvoice(db());
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(f->openInvoice(id));
        f->show();
        return f;
    }

    static void setCustomer(TfrmARInvoice &f, const QString &number)
    {
        f.editCustomerNo->setText(number);
        // setText doesn't emit editingFinished, so the signal is sent by hand; it stands for the
        // user leaving the field.
        emit f.editCustomerNo->editingFinished();
    }
    // A line as the grid enters it: the item sets the price, then quantity (and price) follow.
    static void addLine(
        TfrmARInvoice &f, qint64 item, double quantity, std::optional<qint64> price = {})
    {
        f.lines()->append();
        // The item must come before the price: setting it fills in the item's own price, which
        // would overwrite one entered earlier.
        f.lines()->fieldByName("ItemID")->setAsInteger(item);
        if (price)
            f.lines()->fieldByName("UnitPrice")->setAsMoney(Money::fromRaw(*price));
        f.lines()->fieldByName("Quantity")->setAsFloat(quantity);
        // Posting writes the line to ARInvDet at once, before OK is pressed. The Cancel tests
        // depend on this.
        f.lines()->post();
    }
    static qint64 key(const TfrmARInvoice &f)
    {
        return f.header()->fieldByName("ARInvoiceID")->asLargeInt();
    }
    // Returns the raw value, since a cleared total is null and a Money result couldn't show the
    // difference from zero.
    static QVariant amount(const TfrmARInvoice &f, const char *field = "InvoiceAmount")
    {
        return f.header()->fieldByName(QLatin1String(field))->value();
    }

    // The lines of `id` as "Seq:ItemID:Quantity:UnitPrice" in Seq order.
    QString storedLines(qint64 id) const
    {
        // Reads the table and not the form's dataset, so it shows what is really stored. One line
        // of item 11 gives "1:11:1:100000", and an invoice without lines gives an empty string.
        QStringList lines;
        store::Statement st = db()->prepare("SELECT Seq, ItemID, Quantity, UnitPrice FROM ARInvDet"
                                            " WHERE ARInvoiceID = ? ORDER BY Seq");
        st.bind(1, id);
        while (st.step()) {
            lines << QStringLiteral("%1:%2:%3:%4")
                         .arg(st.columnInt64(0))
                         .arg(st.columnInt64(1))
                         .arg(st.column(2).toDouble())
                         .arg(st.columnInt64(3));
        }
        return lines.join(u' ');
    }
};

// The counter
// --------------------------------------------------------------------------------------

TEST_F(ARInvoiceEditor, ANewInvoiceTakesTheCounterAndTheDefaults)
{
    TfrmARInvoice *f = newInvoice();
    // The counter has no row yet, so numbering starts at key 0 and number 10001.
    EXPECT_EQ(key(*f), 0) << "the first invoice of an empty counter gets key 0";
    EXPECT_EQ(f->header()->fieldByName("InvoiceNo")->asString(), "10001");
    EXPECT_EQ(f->header()->fieldByName("InvoiceDate")->asDate(), QDate(2024, 3, 15));
    EXPECT_FALSE(f->header()->fieldByName("Printed")->asBool());
    EXPECT_FALSE(f->header()->fieldByName("Posted")->asBool());
    // The null check is needed beside the comparison below: a null that reads as 0 would pass for
    // warehouse 0.
    EXPECT_FALSE(f->header()->fieldByName("WarehouseID")->isNull());
    EXPECT_EQ(f->header()->fieldByName("WarehouseID")->asLargeInt(), 0) << "the first warehouse";
    EXPECT_EQ(f->header()->fieldByName("GLPeriod")->asInteger(), 3);
    EXPECT_EQ(f->windowTitle(), "新销售单据");
    // Both counters have already moved on although nothing was saved: the key and number are taken
    // when the invoice is started, not at OK.
    EXPECT_EQ(scalar("SELECT NextInvoiceID FROM ARInvCtl").toLongLong(), 1);
    EXPECT_EQ(scalar("SELECT NextInvoiceNo FROM ARInvCtl").toLongLong(), 10002);
    // Until a customer is entered the title calls the invoice new; from then on it shows the
    // number.
    setCustomer(*f, "C1");
    EXPECT_EQ(f->windowTitle(), "销售单据 10001");
}

TEST_F(ARInvoiceEditor, ACounterAnotherCopyHoldsAbandonsTheNewInvoice)
{
    // A short wait for the lock, so that the expected failure comes after a fraction of a second.
    db()->setBusyTimeout(200);
    testsupport::OtherCopyLocks other(dir());
    // The other connection must really hold the counter table, or the rest of the test would prove
    // nothing; hence ASSERT.
    ASSERT_TRUE(other.tryLockTable(QStringLiteral("ARInvCtl"), store::LockMode::Exclusive));
    try {
        TfrmARInvoice::showNew(db());
        ADD_FAILURE() << "an invoice was started";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::lockFailed);
    }
    // The failed start may leave neither an open window nor a header row behind.
    EXPECT_FALSE(core::isFormOpen(QStringLiteral("frmARInvoice")));
    EXPECT_EQ(rowCount("ARInv"), 0);
}

// Lines and totals
// ---------------------------------------------------------------------------------

TEST_F(ARInvoiceEditor, PriceFromTheItemAmountsRoundedAndTheTotalTheSumOfTheLines)
{
    TfrmARInvoice *f = newInvoice();
    setCustomer(*f, "C1");
    f->lines()->append();
    f->lines()->fieldByName("ItemID")->setAsInteger(10);
    EXPECT_EQ(f->lines()->fieldByName("UnitPrice")->asMoney(), Money::fromRaw(125000));
    // The item's price is a suggestion: 12.50 is replaced by 11.00, and the amount uses the new
    // one, 11.00 × 3 = 33.00.
    f->lines()->fieldByName("UnitPrice")->setAsMoney(Money::fromInt(11));
    f->lines()->fieldByName("Quantity")->setAsFloat(3);
    f->lines()->post();
    EXPECT_EQ(f->lines()->fieldByName("ExtAmount")->asMoney(), Money::fromInt(33));
    EXPECT_EQ(amount(*f).value<Money>(), Money::fromInt(33));
    // 10.00 × 0.333 is 3.33. The factor has no exact binary form, yet the amount must be exactly
    // 33300 raw.
    addLine(*f, 11, 0.333);
    EXPECT_EQ(f->lines()->fieldByName("ExtAmount")->asMoney(), Money::fromRaw(33300));
    addLine(*f, 11, 2);
    EXPECT_EQ(amount(*f).value<Money>(), Money::fromRaw(330000 + 33300 + 200000));
    // Nothing has been paid, so Owing follows the total: 33.00 + 3.33 + 20.00 = 56.33.
    EXPECT_EQ(amount(*f, "Owing").value<Money>(), Money::fromRaw(563300));

    // Changed, then deleted: the total follows, and clears with the last line.
    ASSERT_TRUE(f->lines()->locate("Seq", { 3 }));
    f->lines()->edit();
    f->lines()->fieldByName("Quantity")->setAsFloat(5);
    f->lines()->post();
    EXPECT_EQ(amount(*f).value<Money>(), Money::fromRaw(330000 + 33300 + 500000));
    ASSERT_TRUE(f->lines()->locate("Seq", { 1 }));
    // Takes out the 33.00 of the first line, leaving 3.33 + 50.00 = 53.33.
    f->lines()->deleteRecord();
    EXPECT_EQ(amount(*f).value<Money>(), Money::fromRaw(533300));
    while (!f->lines()->isEmpty())
        f->lines()->deleteRecord();
    // Without lines the total is null, not 0.00.
    EXPECT_TRUE(amount(*f).isNull());
}

TEST_F(ARInvoiceEditor, NewLinesNumberOnAfterTheHighestSeqAndOkStoresTheSumOfTheStoredLines)
{
    // The gaps in Seq matter: the next line must get 7 + 1 = 8. Counting the lines would give 4,
    // and filling a gap would give 2.
    addInvoice(5, { 1, 3, 7 });
    TfrmARInvoice *f = openInvoice(5);
    addLine(*f, 10, 2);
    EXPECT_EQ(f->lines()->fieldByName("Seq")->asInteger(), 8);
    // A line another copy stored meanwhile counts in the total OK stores.
    db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity, ItemID, UnitPrice)"
               " VALUES (5, 20, 1, 11, 70000)");
    // OK adds up the table, not the lines the form has loaded: 3 × 10.00, plus 2 × 12.50 for the
    // new line, plus the 7.00 of Seq 20, is 62.00.
    f->btnOK->click();
    EXPECT_EQ(scalar("SELECT InvoiceAmount FROM ARInv WHERE ARInvoiceID = 5").toLongLong(),
        300000 + 250000 + 70000);
    EXPECT_EQ(scalar("SELECT Owing FROM ARInv WHERE ARInvoiceID = 5").toLongLong(), 620000);
}

struct CancelCase
{
    const char *name;
    // Whether the item used by both old lines disappears from Item before Cancel.
    bool deleteItemMeanwhile;
};

// Runs the same edits and the same Cancel with the item present and with it deleted.
class ARInvoiceCancel : public ARInvoiceEditor, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(ARInvoiceCancel, BringsBackTheOldLinesAndTotal)
{
    addInvoice(5, { 1, 3 });
    // Taken before the form opens, as the text the table must match again after Cancel.
    const QString before = storedLines(5);
    TfrmARInvoice *f = openInvoice(5);
    ASSERT_TRUE(f->lines()->locate("Seq", { 1 }));
    // One line is deleted, one added and one changed, so that Cancel has to undo each kind of
    // edit.
    f->lines()->deleteRecord();
    addLine(*f, 10, 4);
    ASSERT_TRUE(f->lines()->locate("Seq", { 3 }));
    f->lines()->edit();
    f->lines()->fieldByName("Quantity")->setAsFloat(9);
    f->lines()->post();
    // The edits are already in the table, so Cancel can't simply drop them: it has to write the
    // old lines back.
    EXPECT_NE(storedLines(5), before);
    // Both old lines name item 11. Restoring them must work without it, and with its stored price
    // of 10.00.
    if (GetParam().deleteItemMeanwhile)
        db()->exec("DELETE FROM Item WHERE ItemID = 11");
    testsupport::MessageScript script;
    // QPointer turns null by itself when the form is deleted, which makes it possible to see that
    // Cancel closed the editor; f itself must not be used after that.
    QPointer<TfrmARInvoice> guard(f);
    f->btnCancel->click();
    settle();
    EXPECT_TRUE(script.messages().empty());
    EXPECT_TRUE(guard.isNull()) << "the editor closed";
    EXPECT_EQ(storedLines(5), before);
    EXPECT_EQ(scalar("SELECT InvoiceAmount FROM ARInv WHERE ARInvoiceID = 5").toLongLong(), 200000);
}

INSTANTIATE_TEST_SUITE_P(Lines, ARInvoiceCancel,
    ::testing::Values(
        CancelCase { "AsTheyWere", false }, CancelCase { "ItemDeletedMeanwhile", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ARInvoiceEditor, CancelOfANewInvoiceLeavesNoLineButTheNumberStaysUsed)
{
    TfrmARInvoice *f = newInvoice();
    setCustomer(*f, "C1");
    addLine(*f, 10, 1);
    addLine(*f, 11, 2);
    // Read the key now, while the form still exists.
    const qint64 id = key(*f);
    // The lines are in ARInvDet before any header is in ARInv, so Cancel has to delete them or
    // they would be left without an invoice.
    EXPECT_EQ(rowCount("ARInvDet"), 2);
    f->btnCancel->click();
    settle();
    EXPECT_EQ(storedLines(id), "");
    EXPECT_EQ(rowCount("ARInv"), 0);
    // The number is not given back: the next invoice gets 10002, and 10001 remains a gap.
    EXPECT_EQ(scalar("SELECT NextInvoiceNo FROM ARInvCtl").toLongLong(), 10002);
}

// Entries and saves
// --------------------------------------------------------------------------------

struct EntryCase
{
    const char *name;
    // Does the entry on a new, empty invoice.
    std::function<void(TfrmARInvoice &)> act;
    const char *message; // "": none
    const char *focus; // the object name of the widget with the focus after it; "": not checked
    // Further checks after the message and the focus; left empty when a case has none, which the
    // test asks about before calling it.
    std::function<void(TfrmARInvoice &)> expect = {};
};

// Runs each entry of the table on a fresh invoice and compares the message, the focus and the
// resulting state.
class ARInvoiceEntries : public ARInvoiceEditor, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(ARInvoiceEntries, SayWhatTheyMustWithTheFocusWhereTheyPutIt)
{
    const EntryCase &c = GetParam();
    TfrmARInvoice *f = newInvoice();
    // The window has to be active for the focus changes of the form to work as they do for a user.
    QApplication::setActiveWindow(f);
    // Set up after the form has opened, so that it holds the messages of the entry alone.
    testsupport::MessageScript script;
    c.act(*f);
    // Looks at the first character: an empty text means that no message may appear.
    if (*c.message) {
        ASSERT_FALSE(script.messages().empty());
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    } else {
        // The text after << is evaluated only when the check fails, so lastMessage() isn't asked
        // of an empty list.
        EXPECT_TRUE(script.messages().empty()) << script.lastMessage().text.toStdString();
    }
    if (*c.focus) {
        ASSERT_NE(f->focusWidget(), nullptr);
        EXPECT_EQ(f->focusWidget()->objectName(), QLatin1String(c.focus));
    }
    if (c.expect)
        c.expect(*f);
}

// The grid's current line with `column` current, then its item set as the grid sets it.
void setItemIn(TfrmARInvoice &f, int column, qint64 item)
{
    // The dataset calls run inside ui::guarded, and the cases read a refusal as a message of the
    // script.
    ui::guarded([&] {
        f.DBGrid1->setFocus();
        f.lines()->append();
        // The column must be current before the item is set, because the answer depends on it:
        // suspended item 12 gives a short text in colHuoHao, a text with number and name in
        // colDescription, and is accepted in colQuantity.
        f.DBGrid1->setCurrentIndex(f.DBGrid1->model()->index(0, column));
        f.lines()->fieldByName("ItemID")->setAsInteger(item);
    });
}

// Fills in an invoice that can be saved: customer C1 and one piece of item 10, 12.50 in all. The
// save cases start from it and spoil one thing, so the message they expect can have no other
// cause.
void fullInvoice(TfrmARInvoice &f)
{
    ui::guarded([&] {
        f.editCustomerNo->setText("C1");
        emit f.editCustomerNo->editingFinished();
        f.lines()->append();
        f.lines()->fieldByName("ItemID")->setAsInteger(10);
        f.lines()->fieldByName("Quantity")->setAsFloat(1);
        f.lines()->post();
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ARInvoiceEntries,
    ::testing::Values(EntryCase { "CustomerUnknown",
                          [](TfrmARInvoice &f) {
                              // The field has the focus before the entry, as when a user types;
                              // after the refusal it must still be there.
                              f.editCustomerNo->setFocus();
                              f.editCustomerNo->setText("X9");
                              emit f.editCustomerNo->editingFinished();
                          },
                          "客户编号 'X9' 未找到", "editCustomerNo",
                          [](TfrmARInvoice &f) {
                              // The unknown number sets no customer in the header.
                              EXPECT_TRUE(f.header()->fieldByName("CustomerID")->isNull());
                          } },
        EntryCase { "CustomerSuspended",
            [](TfrmARInvoice &f) {
                f.editCustomerNo->setFocus();
                f.editCustomerNo->setText("C2");
                emit f.editCustomerNo->editingFinished();
            },
            "客户编号 'C2' 已经暂停", "editCustomerNo" },
        EntryCase { "CustomerSuspendedChosenByKey",
            [](TfrmARInvoice &f) {
                // Sets the key directly, past the number field. The suspension is still noticed,
                // and here the text has the name as well as the number.
                ui::guarded([&] { f.header()->fieldByName("CustomerID")->setAsInteger(2); });
            },
            "客户 'C2: 客户C2' 已经暂停", "" },
        EntryCase { "CodFollowsTheCustomerAndClears",
            [](TfrmARInvoice &f) {
                f.editCustomerNo->setText("C3");
                emit f.editCustomerNo->editingFinished();
                // COD is copied from the customer on each change: true from C3, then false from
                // C1.
                EXPECT_TRUE(f.header()->fieldByName("COD")->asBool());
                f.editCustomerNo->setText("C1");
                emit f.editCustomerNo->editingFinished();
                EXPECT_FALSE(f.header()->fieldByName("COD")->asBool());
                // C1 stores 0, so the field must hold a real false; null is kept for an invoice
                // without a customer.
                EXPECT_FALSE(f.header()->fieldByName("COD")->isNull());
                // Emptying the number is allowed: it removes the customer, and COD with it,
                // without a message.
                f.editCustomerNo->setText("");
                emit f.editCustomerNo->editingFinished();
            },
            "", "",
            [](TfrmARInvoice &f) {
                EXPECT_TRUE(f.header()->fieldByName("CustomerID")->isNull());
                EXPECT_TRUE(f.header()->fieldByName("COD")->isNull());
            } },
        EntryCase { "ItemMissingInTheHuoHaoColumn",
            [](TfrmARInvoice &f) { setItemIn(f, TfrmARInvoice::colHuoHao, 99); },
            "该商品未找到...\r按 Esc 键取消或者输入一个不同的商品编号", "" },
        EntryCase { "ItemSuspendedInTheHuoHaoColumn",
            [](TfrmARInvoice &f) { setItemIn(f, TfrmARInvoice::colHuoHao, 12); }, "该商品已经暂停",
            "" },
        EntryCase { "ItemSuspendedInTheDescriptionColumn",
            [](TfrmARInvoice &f) { setItemIn(f, TfrmARInvoice::colDescription, 12); },
            "该商品 'S: 商品S' 已经暂停", "",
            [](TfrmARInvoice &f) {
                // The entry began in the description column; the refusal moves the cell to
                // colHuoHao.
                EXPECT_EQ(f.DBGrid1->currentIndex().column(), TfrmARInvoice::colHuoHao);
            } },
        EntryCase { "ItemChosenInTheFirstColumnIsTaken",
            [](TfrmARInvoice &f) { setItemIn(f, TfrmARInvoice::colQuantity, 12); }, "", "",
            [](TfrmARInvoice &f) {
                // The suspended item stays in the line, with no message.
                EXPECT_EQ(f.lines()->fieldByName("ItemID")->asInteger(), 12);
            } },
        EntryCase { "LineWithoutItemIsRefusedWhenStored",
            [](TfrmARInvoice &f) {
                ui::guarded([&] {
                    f.DBGrid1->setFocus();
                    // The dataset may already be inserting once the grid has the focus; a second
                    // append would then leave that line and start another.
                    if (f.lines()->state() != store::DatasetState::Insert)
                        f.lines()->append();
                    f.DBGrid1->setCurrentIndex(
                        f.DBGrid1->model()->index(0, TfrmARInvoice::colQuantity));
                    f.lines()->fieldByName("Quantity")->setAsFloat(1);
                    // The missing item is found when the line is posted, not while the quantity is
                    // entered.
                    f.lines()->post();
                });
            },
            "字段 '商品编号' 必须输入数值...\r保存变化或者按 Esc 键撤销", "",
            [](TfrmARInvoice &f) {
                EXPECT_EQ(f.DBGrid1->currentIndex().column(), TfrmARInvoice::colHuoHao);
                // The refused line stays open for correction, and nothing of it reaches the table.
                EXPECT_EQ(f.lines()->state(), store::DatasetState::Insert);
                EXPECT_EQ(f.database()->prepare("SELECT 1 FROM ARInvDet").step(), false);
            } },
        EntryCase { "SaveWithoutCustomer", [](TfrmARInvoice &f) { f.btnOK->click(); },
            "字段 '客户' 必须输入数值", "editCustomerNo" },
        EntryCase { "SaveOutsideThePeriods",
            [](TfrmARInvoice &f) {
                fullInvoice(f);
                // The company's periods begin with 2024/1, so 2023 lies outside them.
                f.header()->fieldByName("GLYear")->setAsInteger(2023);
                f.btnOK->click();
            },
            "会计期间超前于当前会计年度 \r定义于 \"帐套信息\"", "editGLPeriod" },
        EntryCase { "SaveWithoutLines",
            [](TfrmARInvoice &f) {
                // A customer is entered so that the save gets past that check and reaches the one
                // for lines.
                f.editCustomerNo->setText("C1");
                emit f.editCustomerNo->editingFinished();
                f.btnOK->click();
            },
            "商品未输入", "DBGrid1" },
        EntryCase { "SaveWithTheCustomerGone",
            [](TfrmARInvoice &f) {
                fullInvoice(f);
                // The customer was accepted on entry and disappears afterwards: OK has to look it
                // up again, not rely on the earlier check.
                f.database()->exec("DELETE FROM Customer WHERE CustomerID = 1");
                f.btnOK->click();
            },
            "客户不存在", "editCustomerNo" },
        EntryCase { "SaveWithTheWarehouseCleared",
            [](TfrmARInvoice &f) {
                fullInvoice(f);
                f.cboWarehouse->setFocus();
                // The Delete key, sent straight to the combo, empties the warehouse.
                QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                QApplication::sendEvent(f.cboWarehouse, &del);
                // Checked before saving, so that a key without effect isn't mistaken for a fault
                // of the save.
                EXPECT_TRUE(f.header()->fieldByName("WarehouseID")->isNull());
                f.btnOK->click();
            },
            "仓库门市不存在", "cboWarehouse" },
        EntryCase { "SaveWithoutANumber",
            [](TfrmARInvoice &f) {
                fullInvoice(f);
                // Clears the number the counter had filled in; the save then names the field in an
                // English text.
                f.header()->fieldByName("InvoiceNo")->clear();
                f.btnOK->click();
            },
            "Field 'InvoiceNo' must have a value", "editInvoiceNo" },
        EntryCase { "SaveOfAWholeInvoice",
            [](TfrmARInvoice &f) {
                // Nothing is spoiled here, so the save must go through without a message.
                fullInvoice(f);
                f.btnOK->click();
            },
            "", "",
            [](TfrmARInvoice &f) {
                (void)f;
                // Key 0 is the first of the empty counter. The row holds customer 1, 12.50 as both
                // amount and Owing, and COD 0 from C1.
                store::Statement st
                    = f.database()->prepare("SELECT CustomerID, InvoiceAmount, Owing, COD FROM "
                                            "ARInv WHERE ARInvoiceID = 0");
                // Stops the checks here if the row wasn't stored, since there would be no columns
                // to read.
                ASSERT_TRUE(st.step());
                EXPECT_EQ(st.columnInt64(0), 1);
                EXPECT_EQ(st.columnInt64(1), 125000);
                EXPECT_EQ(st.columnInt64(2), 125000);
                EXPECT_EQ(st.columnInt64(3), 0);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

struct CloseCase
{
    const char *name;
    // Opens a posted invoice; the test looks at this flag before change.
    bool posted;
    bool change;
    // Whether closing asks about saving.
    bool asked;
};

// Closes a window in three states: new and untouched, changed, and posted.
class ARInvoiceClose : public ARInvoiceEditor, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(ARInvoiceClose, AsksOnlyWhenSomethingChanged)
{
    const CloseCase &c = GetParam();
    testsupport::MessageScript script;
    TfrmARInvoice *f = nullptr;
    if (c.posted) {
        addInvoice(5, { 1 }, true);
        f = openInvoice(5);
        // A posted invoice refuses the change silently.
        ui::guarded([&] { f->lines()->edit(); });
    } else if (c.change) {
        addInvoice(5, { 1 });
        f = openInvoice(5);
        addLine(*f, 10, 1);
        // The answer is prepared before close(), because the question comes up inside that call.
        script.answer(Button::No);
    } else {
        // A new invoice has already used a number, but with no entry made it closes without a
        // question.
        f = newInvoice();
    }
    // close() is accepted in each case: No gives up the changes, not the closing.
    EXPECT_TRUE(f->close());
    settle();
    const std::vector<ui::MessageRequest> asked = script.messages();
    // ASSERT, because the text of the first message is read next.
    ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(asked[0].text, "需要保存变化吗?");
    }
    // The two stored invoices keep their row, and the untouched new one never gets one.
    EXPECT_EQ(rowCount("ARInv"), c.posted || c.change ? 1 : 0);
    if (c.change) {
        // The added line was already in the table, so this shows that No removes it again, as
        // Cancel does.
        EXPECT_EQ(storedLines(5), "1:11:1:100000") << "No put the lines back";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ARInvoiceClose,
    ::testing::Values(CloseCase { "UntouchedNew", false, false, false },
        CloseCase { "Changed", false, true, true }, CloseCase { "Posted", true, false, false }),
    [](const auto &info) { return std::string(info.param.name); });

// Printing ---------------------------------------------------------------------------------------

TEST_F(ARInvoiceEditor, ThePanelPrintsOnA4WithTheGridsRowNumbersAndBlankRowsToThePageEnd)
{
    addInvoice(5, { 1, 2 });
    TfrmARInvoice *f = openInvoice(5);
    const report::PanelPrintSettings &s = f->panelPrinter().settings();
    EXPECT_EQ(s.paper, QPageSize::A4);
    EXPECT_EQ(s.orientation, QPageLayout::Portrait);
    EXPECT_EQ(s.marginMm, 18);
    EXPECT_EQ(s.gridFontName, "宋体");
    EXPECT_EQ(s.gridFontHeight, -12);
    EXPECT_EQ(s.rowNumberTitle, "No");
    EXPECT_EQ(s.printerName, "默认打印机");
    const std::shared_ptr<report::PreparedReport> pages = f->panelPrinter().prepare();
    // The number of pages has to be right before page 0 is fetched.
    ASSERT_EQ(pages->pageCount(), 1);
    const report::Page &page = pages->page(0);
    // The width of A4 in report units; a difference of one unit is allowed for rounding.
    EXPECT_NEAR(page.size.width(), report::unitsFromMm(210), 1);
    // A sample of each part: grid titles, the customer caption and number, invoice number 20000 +
    // 5, and the cells of item 11.
    for (const char *text : { "No", "商品编号", "货号", "单位售价", "金额", "客户：", "C1", "20005",
             "HB", "商品B", "10.00" })
        EXPECT_TRUE(page.hasText(QString::fromUtf8(text))) << text;
    // Counts the texts named "row" that are empty; these are the rows that carry no invoice line.
    int blank = 0;
    for (const report::TextItem &t : page.texts) {
        if (t.name == "row" && t.text.isEmpty())
            ++blank;
        // Each text must lie within the 18 mm margins on both sides, again with one unit of
        // tolerance.
        EXPECT_GE(t.rect.left(), report::unitsFromMm(18) - 1) << t.text.toStdString();
        EXPECT_LE(t.rect.right(), page.size.width() - report::unitsFromMm(18) + 1)
            << t.text.toStdString();
    }
    // The invoice has just two lines, so this many empty rows can only be filling.
    EXPECT_GT(blank, 10) << "blank rows down to the page end";
}

struct PrintCase
{
    const char *name;
    bool printed; // the print dialog accepted
    bool posted;
};

// Covers printing an open invoice, cancelling the print dialog, and printing a posted one.
class ARInvoicePrint : public ARInvoiceEditor, public ::testing::WithParamInterface<PrintCase>
{
};

TEST_P(ARInvoicePrint, MarksAnUnchangedInvoicePrintedOnlyWhenItWasPrinted)
{
    const PrintCase &c = GetParam();
    addInvoice(5, { 1 }, c.posted);
    TfrmARInvoice *f = openInvoice(5);
    testsupport::TempDir out;
    const QString pdf = out.file(QStringLiteral("invoice.pdf"));
    testsupport::MessageScript script;
    // The handler is set before the click, since the print dialog comes up during it.
    script.dialogOf<QPrintDialog>([&](QPrintDialog &d) {
        // With a file name set, the printer writes to that file, so its existence tells whether
        // printing took place.
        d.printer()->setOutputFileName(pdf);
        if (c.printed)
            d.done(QDialog::Accepted);
    });
    f->BitBtn1->click();
    EXPECT_EQ(QFile::exists(pdf), c.printed);
    // A posted invoice is printed too, but its flag stays false.
    EXPECT_EQ(f->header()->fieldByName("Printed")->asBool(), c.printed && !c.posted);
    // Marking puts the header into Edit without storing it; the flag reaches the table with the OK
    // below. In the other cases the header stays in Browse.
    EXPECT_EQ(f->header()->state(),
        c.printed && !c.posted ? store::DatasetState::Edit : store::DatasetState::Browse);
    f->btnOK->click();
    EXPECT_EQ(scalar("SELECT Printed FROM ARInv WHERE ARInvoiceID = 5").toLongLong(),
        c.printed && !c.posted ? 1 : 0);
    // None of the cases may bring up a message; each one that did is reported with its text.
    for (const ui::MessageRequest &m : script.messages())
        ADD_FAILURE() << m.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Buttons, ARInvoicePrint,
    ::testing::Values(PrintCase { "Printed", true, false }, PrintCase { "Cancelled", false, false },
        PrintCase { "PostedStaysAsItIs", true, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ARInvoiceEditor, PreviewAndPrinterSetupGoThroughTheStandardWindows)
{
    addInvoice(5, { 1 });
    TfrmARInvoice *f = openInvoice(5);
    f->BitBtn2->click();
    report::PreviewWindow *found = nullptr;
    // The button hands back no window, so the visible preview is looked for among the top-level
    // windows; qobject_cast gives null for other types.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<report::PreviewWindow *>(w); p && p->isVisible())
            found = p;
    }
    ASSERT_NE(found, nullptr);
    // The preview holds the invoice's own lines: 商品B is the description of item 11.
    EXPECT_TRUE(found->view()->pages()->page(0).hasText("商品B"));
    delete found;
    testsupport::MessageScript script;
    // The setup dialog is refused in advance; the test is about which dialog opens, not its
    // result.
    script.dialog(QDialog::Rejected);
    f->BitBtn3->click();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].dialogName, "dlgPageSetup");
}

// How others open it
// -------------------------------------------------------------------------------

TEST_F(ARInvoiceEditor, HistoriesOpenAnInvoiceByKeyIncludingKeyZeroAndTheListMakesNewOnes)
{
    // Key 0 is a valid invoice, since the counter starts there; the opener must not take it for
    // "no document".
    addInvoice(0, { 1 });
    core::ModuleContext context([this] { return db(); });
    // Registers the openers and windows with the registry; the lookups below go through it by
    // name.
    sales::registerModule(context);
    ASSERT_TRUE(core::registry().openDocument(QStringLiteral("销售"), QStringLiteral("单据"), 0));
    auto *shown = dynamic_cast<TfrmARInvoice *>(core::findWindow(QStringLiteral("frmARInvoice")));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), "销售单据 20000");
    // The opened form must carry the context, which its buttons need for opening other windows.
    EXPECT_EQ(shown->context(), &context);
    EXPECT_TRUE(core::registry().hasDocumentOpener(QStringLiteral("销售"), QString()));

    testsupport::MessageScript script;
    // No invoice has key 77, so the opener throws instead of showing an empty form. The call also
    // uses the opener registered with an empty kind.
    EXPECT_THROW(
        core::registry().openDocument(QStringLiteral("销售"), QString(), 77), ui::UserError);

    // Creating the window by name starts a new invoice. It gets 10001 from the counter; the stored
    // 20000 has no influence.
    QWidget *made = core::createWindow(QStringLiteral("frmARInvoice"));
    auto *fresh = dynamic_cast<TfrmARInvoice *>(made);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->header()->state(), store::DatasetState::Insert);
    EXPECT_EQ(fresh->header()->fieldByName("InvoiceNo")->asString(), "10001");
    delete made;
}

TEST_F(ARInvoiceEditor, CustomerAndSalesmanButtonsCheckTheRightAndSayWhenTheListIsMissing)
{
    QStringList checked;
    bool allow = false;
    // The second function decides on rights. It captures allow by reference, so changing the
    // variable later changes its answer.
    core::ModuleContext context([this] { return db(); },
        [&](const QString &right, const QString &description) {
            checked << right + QLatin1Char('/') + description;
            return allow;
        });
    TfrmARInvoice *f = newInvoice();
    f->setContext(&context);
    testsupport::MessageScript script;
    f->btnCustomer->click();
    f->btnSalesman->click();
    // Each button asks for its own right, and does so before it tries to open a list.
    EXPECT_EQ(checked, (QStringList { "Customers/客户", "Salesmen/员工" }));
    EXPECT_TRUE(script.messages().empty()) << "a refused right shows nothing more";
    // With the right granted the button goes on to the list. This test registers no module, so the
    // user is told that it isn't available.
    allow = true;
    f->btnCustomer->click();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, core::notAvailableText());
}

TEST_F(ARInvoiceEditor, CustomerButtonOpensTheCustomerListOnTheInvoicesCustomer)
{
    core::ModuleContext context([this] { return db(); });
    sales::registerModule(context);
    TfrmARInvoice *f = newInvoice();
    f->setContext(&context);
    // C3 has key 3 and isn't the first customer, so a list that merely opened at its start would
    // fail the check below.
    setCustomer(*f, "C3");
    testsupport::MessageScript script;
    f->btnCustomer->click();
    auto *list = dynamic_cast<sales::TfrmCustomers *>(core::findWindow(u"frmCustomers"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // The list stands on the customer of the invoice, found by the key in its header.
    EXPECT_EQ(list->tblCustomer->fieldByName(QStringLiteral("CustomerID"))->asLargeInt(), 3);
    EXPECT_TRUE(script.messages().empty());
    delete list;
}

} // namespace
