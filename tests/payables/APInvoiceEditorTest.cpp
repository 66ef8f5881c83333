// The payable invoice editor: its counter and defaults, the vendor's terms and the amounts, the
// distribution checked exactly against the amount as stored, the saves in order with their
// focus, Cancel, the caption and the close question.
#include "APInvoiceFixture.h"

#include "payables/APInvoiceForm.h"
#include "payables/APInvoiceTerms.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <optional>

namespace {

using namespace payablestest;
using payables::TfrmAPInvoice;

// The terms' rules ------------------------------------------------------------------------------

struct TermsCase
{
    const char *name;
    // Percent, discount days and delay days, in that order. { 1.5, 15, 45 } from 20 January 2023
    // gives a discount date 15 days on, 4 February, and a due date 45 days on, 6 March.
    payables::VendorTerms vendor;
    QDate invoiceDate;
    // In cents; the test multiplies by 100 for Money's ten-thousandths, so 250000 stands for
    // 2,500.00.
    qint64 amountCents;
    QDate due;
    std::optional<QDate> discountDate;
    std::optional<double> discPC;
    // Empty means that no discount is given at all; a result of 0 cents would not compare equal to
    // it.
    std::optional<qint64> discountCents;
};

// GoogleTest finds this by argument lookup in the type's own namespace and prints the name in a
// failure instead of the bytes of the struct.
void PrintTo(const TermsCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceTermsTable : public ::testing::TestWithParam<TermsCase>
{
};

TEST_P(InvoiceTermsTable, GiveDatesPercentAndDiscount)
{
    const TermsCase &c = GetParam();
    const payables::InvoiceTerms terms = payables::invoiceTerms(c.vendor, c.invoiceDate);
    EXPECT_EQ(terms.dueDate, c.due);
    EXPECT_EQ(terms.discountDate, c.discountDate);
    EXPECT_EQ(terms.discPC, c.discPC);
    // The percent that comes out of the terms, not the vendor's own, goes into the discount, so a
    // percent dropped by the terms drops the discount too.
    const std::optional<Money> discount
        = payables::invoiceDiscount(Money::fromRaw(c.amountCents * 100), terms.discPC);
    EXPECT_EQ(
        discount ? std::optional<qint64>(discount->raw() / 100) : std::nullopt, c.discountCents);
}

INSTANTIATE_TEST_SUITE_P(Table, InvoiceTermsTable,
    ::testing::Values(TermsCase { "AllTerms", { 1.5, 15, 45 }, QDate(2023, 1, 20), 250000,
                          QDate(2023, 3, 6), QDate(2023, 2, 4), 1.5, 3750 },
        TermsCase { "MarchFirst", { 2.0, 10, 30 }, QDate(2023, 3, 1), 100000, QDate(2023, 3, 31),
            QDate(2023, 3, 11), 2.0, 2000 },
        TermsCase { "NoTermsAtAll", {}, QDate(2023, 1, 20), 100000, QDate(2023, 1, 20),
            std::nullopt, std::nullopt, std::nullopt },
        TermsCase { "ZeroPercentAndDays", { 0.0, 0, 30 }, QDate(2023, 1, 20), 100000,
            QDate(2023, 2, 19), std::nullopt, std::nullopt, std::nullopt },
        TermsCase { "PercentOnZeroAmount", { 1.5, 15, 45 }, QDate(2023, 1, 20), 0,
            QDate(2023, 3, 6), QDate(2023, 2, 4), 1.5, std::nullopt },
        TermsCase { "DiscountRoundedToCents", { 1.5, 15, 45 }, QDate(2023, 1, 20), 3333,
            QDate(2023, 3, 6), QDate(2023, 2, 4), 1.5, 50 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InvoiceDistribution, IsExactToTheTenThousandth)
{
    // Takes text so that the amounts read like the messages; fromDouble must land on the exact
    // ten-thousandth, 9.999 on raw 99990.
    const auto money = [](const char *text) { return Money::fromDouble(QString(text).toDouble()); };
    // The amount comes first, the distributed sum second. The message gives the sum, a carriage
    // return and the amount less the sum: 250.00 - 249.99 = 0.01.
    EXPECT_EQ(payables::distributionRefusal(money("250.00"), money("249.99")),
        QStringLiteral("汇总是 249.99\r0.01 已经分配"));
    EXPECT_EQ(payables::distributionRefusal(money("10.00"), money("9.999")),
        QStringLiteral("汇总是 9.999\r0.001 已经分配"));
    // Too much distributed gives a negative remainder, 1,000.00 - 1,234.50 = -234.50.
    EXPECT_EQ(payables::distributionRefusal(money("1000.00"), money("1234.50")),
        QStringLiteral("汇总是 1,234.50\r-234.50 已经分配"));
    // An empty text stands for no refusal.
    EXPECT_EQ(payables::distributionRefusal(money("250.00"), money("250.00")), QString());
}

// The editor ------------------------------------------------------------------------------------

class APInvoiceEditor : public APInvoiceFixture
{
protected:
    // The editor lives on the heap and is not deleted here: TearDown deletes the windows still in
    // the form registry.
    TfrmAPInvoice *newInvoice()
    {
        auto *f = new TfrmAPInvoice(db());
        f->newDocument();
        f->show();
        return f;
    }
    TfrmAPInvoice *openInvoice(qint64 id)
    {
        auto *f = new TfrmAPInvoice(db());
        // An EXPECT, since GoogleTest's ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(f->openDocument(id));
        f->show();
        return f;
    }
    // setText does not emit editingFinished, so the signal is sent by hand; without it the number
    // would stand in the box and no vendor would be looked up.
    static void setVendor(TfrmAPInvoice &f, const QString &number)
    {
        f.editVendorNo->setText(number);
        emit f.editVendorNo->editingFinished();
    }
    static void setField(TfrmAPInvoice &f, const char *name, const QVariant &value)
    {
        // Calling edit just from Browse lets several setters in a row add to the same unsaved
        // change, and leaves a new document in the state it is in.
        if (f.header()->state() == store::DatasetState::Browse)
            f.header()->edit();
        f.header()->fieldByName(QLatin1String(name))->setValue(value);
    }
    static void setAmount(TfrmAPInvoice &f, qint64 cents)
    {
        if (f.header()->state() == store::DatasetState::Browse)
            f.header()->edit();
        f.header()->fieldByName("InvoiceAmount")->setAsMoney(Money::fromRaw(cents * 100));
    }
    // A line as the grid enters it; amount in ten-thousandths.
    static void addLine(TfrmAPInvoice &f, qint64 account, qint64 raw)
    {
        // Seq is not set here: the lines get 1, 2, 3 in an empty invoice, and 6 after a highest of
        // 5. post writes the line to the store at once, before OK or Cancel.
        f.lines()->append();
        f.lines()->fieldByName("GLAccountID")->setAsInteger(account);
        f.lines()->fieldByName("GLAmount")->setAsMoney(Money::fromRaw(raw));
        f.lines()->post();
    }
    static QVariant field(const TfrmAPInvoice &f, const char *name)
    {
        return f.header()->fieldByName(QLatin1String(name))->value();
    }
    // "Seq:account:cents" of the stored lines of invoice `id`.
    QString storedLines(qint64 id) const
    {
        // The integer division turns ten-thousandths into cents, raw 833300 into 8333, and drops
        // what is below a cent.
        return rowsText("SELECT CAST(Seq AS TEXT) || ':' || CAST(GLAccountID AS TEXT) || ':' ||"
                        " CAST(GLAmount / 100 AS TEXT) FROM APInvDet WHERE APInvoiceID = ?"
                        " ORDER BY Seq",
            { id });
    }
};

TEST_F(APInvoiceEditor, ANewInvoiceTakesIdentifierZeroTheDefaultsAndItsCaption)
{
    TfrmAPInvoice *f = newInvoice();
    EXPECT_EQ(field(*f, "APInvoiceID").toLongLong(), 0) << "the first of an empty counter";
    // The counter moves when the editor opens, not when the invoice is saved; that is how two
    // unsaved editors get different identifiers.
    EXPECT_EQ(scalar("SELECT NextInvoiceID FROM APInvCtl").toLongLong(), 1);
    EXPECT_EQ(field(*f, "InvoiceDate").toDate(), QDate(2023, 1, 20));
    EXPECT_FALSE(field(*f, "Posted").toBool());
    EXPECT_EQ(field(*f, "GLPeriod").toInt(), 1);
    EXPECT_EQ(field(*f, "GLYear").toInt(), 2023);
    EXPECT_EQ(f->windowTitle(), "新应付单据");
    setField(*f, "InvoiceNo", "INV-7");
    EXPECT_EQ(f->windowTitle(), "应付单据 INV-7") << "named by its number, vendor or not";
    EXPECT_EQ(f->lblPosted->text(), "已登帐");
    // isVisibleTo asks whether the label would show along with the form, so the answer does not
    // depend on the form being on screen.
    EXPECT_FALSE(f->lblPosted->isVisibleTo(f));
    EXPECT_FALSE(f->editDueDate->isVisibleTo(f));
    EXPECT_FALSE(f->editDiscPC->isVisibleTo(f));
    EXPECT_TRUE(f->editDescription->isVisibleTo(f));
    EXPECT_TRUE(f->editPurchaseOrderNo->isVisibleTo(f));

    TfrmAPInvoice *second = newInvoice();
    EXPECT_EQ(field(*second, "APInvoiceID").toLongLong(), 1);
}

TEST_F(APInvoiceEditor, CompanyOptionsHideOrderNumberAndDescriptionAndTheFormShrinks)
{
    TfrmAPInvoice *with = newInvoice();
    const int fullHeight = with->height();
    // The options go off between the two editors, so the first gives the full height and the
    // second opens without the boxes.
    db()->exec("UPDATE Company SET APInvPONumbers = 0, APInvDescriptions = 0");
    TfrmAPInvoice *without = newInvoice();
    EXPECT_FALSE(without->editPurchaseOrderNo->isVisibleTo(without));
    EXPECT_FALSE(without->lblPurchaseOrderNo->isVisibleTo(without));
    EXPECT_FALSE(without->editDescription->isVisibleTo(without));
    EXPECT_FALSE(without->lblDescription->isVisibleTo(without));
    EXPECT_EQ(without->height(), fullHeight - 24);
}

TEST_F(APInvoiceEditor, TheVendorBringsItsTermsTheDateMovesThemAndClearingTakesThemAway)
{
    TfrmAPInvoice *f = newInvoice();
    // V1 has 1.5 percent, 15 discount days and 45 delay days; counted from 20 January they give 4
    // February and 6 March.
    setVendor(*f, "V1");
    EXPECT_EQ(field(*f, "VendorID").toLongLong(), 10005);
    EXPECT_EQ(field(*f, "Description").toString(), "办公用品");
    EXPECT_DOUBLE_EQ(field(*f, "DiscPC").toDouble(), 1.5);
    EXPECT_EQ(field(*f, "DueDate").toDate(), QDate(2023, 3, 6));
    EXPECT_EQ(field(*f, "DiscountDate").toDate(), QDate(2023, 2, 4));
    setAmount(*f, 250000);
    // 2,500.00 at 1.5 percent is 37.50, written as 375 / 10 to keep the expected value away from
    // floating point.
    EXPECT_EQ(f->header()->fieldByName("DiscountAmount")->asMoney(), Money::fromInt(375) / 10);
    // Nothing has been paid, so Owing is the whole amount; the discount is not taken off.
    EXPECT_EQ(f->header()->fieldByName("Owing")->asMoney(), Money::fromInt(2500));

    // Moving the invoice date counts the vendor's days again: 1 February plus 45 days is 18 March,
    // plus 15 days is 16 February.
    setField(*f, "InvoiceDate", QDate(2023, 2, 1));
    EXPECT_EQ(field(*f, "DueDate").toDate(), QDate(2023, 3, 18));
    EXPECT_EQ(field(*f, "DiscountDate").toDate(), QDate(2023, 2, 16));

    // A key in the discount amount box: the amount is no longer the vendor's percent.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    // sendEvent delivers the key before it returns, so the next line can check the result without
    // running the event loop.
    QApplication::sendEvent(f->editDiscountAmount, &key);
    EXPECT_TRUE(field(*f, "DiscPC").isNull());

    // A vendor without discount days: the discount date stays as it was when the date moves.
    setVendor(*f, "V2");
    EXPECT_TRUE(field(*f, "DiscPC").isNull());
    EXPECT_TRUE(field(*f, "DiscountDate").isNull());
    EXPECT_EQ(field(*f, "DueDate").toDate(), QDate(2023, 2, 1)) << "empty DelayDays counts 0";
    EXPECT_TRUE(field(*f, "Description").isNull());
    EXPECT_FALSE(f->editDiscPC->isEnabled()) << "no percent and no discount days: greyed";

    // Clears the vendor through the field, not through the box; the values that came with the
    // vendor must go with it.
    setField(*f, "VendorID", QVariant());
    for (const char *name :
        { "Description", "DiscPC", "DiscountAmount", "DueDate", "DiscountDate" })
        EXPECT_TRUE(field(*f, name).isNull()) << name;
}

TEST_F(APInvoiceEditor, SuspendedOrUnknownVendorsAreRefusedInTheirWords)
{
    TfrmAPInvoice *f = newInvoice();
    testsupport::MessageScript script;
    // guarded turns an error thrown inside it into a message, which the script records in place of
    // a box that would wait for a user.
    ui::guarded([&] { setVendor(*f, "NOPE"); });
    EXPECT_EQ(script.lastMessage().text, "供应商编号 'NOPE' 未找到");
    ui::guarded([&] { setVendor(*f, "VS"); });
    EXPECT_EQ(script.lastMessage().text, "供应商编号 'VS' 已暂停");
    // An identifier set on the field takes another way than a number typed in the box, and its
    // refusal names the vendor by number and name.
    ui::guarded([&] { setField(*f, "VendorID", 10008); });
    EXPECT_EQ(script.lastMessage().text, "供应商 'VS: 供应商VS' 已经暂停");
    EXPECT_TRUE(field(*f, "VendorID").isNull());
}

TEST_F(APInvoiceEditor, TheDistributionMustMatchTheAmountExactly)
{
    TfrmAPInvoice *f = newInvoice();
    const qint64 id = field(*f, "APInvoiceID").toLongLong();
    setVendor(*f, "V1");
    setField(*f, "InvoiceNo", "D-1");
    setAmount(*f, 25000);
    testsupport::MessageScript script;
    ui::guarded([&] { f->btnOKClick(); });
    // With no line at all the message is a different one, without sums.
    EXPECT_EQ(script.lastMessage().text, "金额已经输入");
    // Three lines of 83.33 add up to 249.99, one cent short of 250.00; raising the last to 83.34
    // closes the gap further down.
    for (int i = 0; i < 3; ++i)
        addLine(*f, 5000 + i, 833300);
    EXPECT_EQ(f->distributedTotal(), Money::fromRaw(2499900));
    ui::guarded([&] { f->btnOKClick(); });
    EXPECT_EQ(script.lastMessage().text, "汇总是 249.99\r0.01 已经分配");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM APInv WHERE APInvoiceID = ?", { id }).toInt(), 0);
    f->lines()->last();
    f->lines()->edit();
    f->lines()->fieldByName("GLAmount")->setAsMoney(Money::fromRaw(833400));
    f->lines()->post();
    // The count is taken before the good save, so that a message it might still show is noticed.
    const int asked = int(script.messages().size());
    f->btnOKClick();
    EXPECT_EQ(int(script.messages().size()), asked);
    EXPECT_EQ(storedLines(id), "1:5000:8333 2:5001:8333 3:5002:8334");
    EXPECT_EQ(scalar("SELECT InvoiceAmount FROM APInv WHERE APInvoiceID = ?", { id }).toLongLong(),
        2500000);
}

TEST_F(APInvoiceEditor, ATenthOfACentOffIsRefused)
{
    TfrmAPInvoice *f = newInvoice();
    setVendor(*f, "V1");
    setField(*f, "InvoiceNo", "D-2");
    setAmount(*f, 1000);
    // Raw 99990 is 9.999. Rounded to cents it would equal the amount of 10.00, so this refusal
    // shows that the comparison is not made in cents.
    addLine(*f, 5000, 99990);
    testsupport::MessageScript script;
    ui::guarded([&] { f->btnOKClick(); });
    EXPECT_EQ(script.lastMessage().text, "汇总是 9.999\r0.001 已经分配");
}

TEST_F(APInvoiceEditor, OnlyTheAmountChangedOnAStoredInvoiceIsRefused)
{
    addInvoice(4, 10005, "S-4", 10000, { { 1, 5000, 10000 } });
    TfrmAPInvoice *f = openInvoice(4);
    // No line is touched, so the check has to run for a changed header alone: 120.00 - 100.00
    // leaves 20.00.
    setAmount(*f, 12000);
    testsupport::MessageScript script;
    ui::guarded([&] { f->btnOKClick(); });
    EXPECT_EQ(script.lastMessage().text, "汇总是 100.00\r20.00 已经分配");
    EXPECT_EQ(scalar("SELECT InvoiceAmount FROM APInv WHERE APInvoiceID = 4").toLongLong(),
        storedCents(10000));
}

TEST_F(APInvoiceEditor, ASecondEditorsLinesCountAtTheFirstEditorsSave)
{
    addInvoice(4, 10005, "S-4", 10000, { { 1, 5000, 10000 } });
    TfrmAPInvoice *first = openInvoice(4);
    // Puts the first header into edit before the second editor opens, so it holds an unsaved
    // change while the other one saves.
    setField(*first, "Description", "first");
    TfrmAPInvoice *second = openInvoice(4);
    setAmount(*second, 15000);
    addLine(*second, 5001, 500000);
    second->btnOKClick();
    EXPECT_EQ(storedLines(4), "1:5000:10000 2:5001:5000");

    // The first still holds 100.00 and took its lines to match it; the stored lines say 150.00.
    testsupport::MessageScript script;
    ui::guarded([&] { first->btnOKClick(); });
    // The sum comes from the lines stored at the time of saving, not from those read at opening:
    // 100.00 - 150.00 = -50.00.
    EXPECT_EQ(script.lastMessage().text, "汇总是 150.00\r-50.00 已经分配");
    EXPECT_EQ(scalar("SELECT InvoiceAmount FROM APInv WHERE APInvoiceID = 4").toLongLong(),
        storedCents(15000));
}

TEST_F(APInvoiceEditor, CancelPutsBackLinesAndSeqUnlessAnAccountWasDeleted)
{
    // The gaps in Seq would show it if Cancel numbered the lines afresh as 1 and 2.
    addInvoice(4, 10005, "S-4", 30000, { { 2, 5000, 10000 }, { 5, 5001, 20000 } });
    TfrmAPInvoice *f = openInvoice(4);
    f->lines()->first();
    f->lines()->deleteRecord();
    f->lines()->first();
    f->lines()->edit();
    f->lines()->fieldByName("GLAmount")->setAsMoney(Money::fromInt(1));
    f->lines()->post();
    addLine(*f, 5002, 10000);
    // The deletion, the change and the new line are stored already, so Cancel has to write the old
    // lines back rather than just forget the new ones.
    EXPECT_EQ(storedLines(4), "5:5001:100 6:5002:100");
    f->btnCancelClick();
    EXPECT_EQ(storedLines(4), "2:5000:10000 5:5001:20000");
    // Lets the closed editor be freed before the same invoice is opened again; f must not be used
    // until it is set anew.
    settle();

    TfrmAPInvoice *g = openInvoice(4);
    f = g;
    f->lines()->first();
    f->lines()->deleteRecord();
    // Takes away the account of Seq 5 behind the editor's back, so the lines can no longer be put
    // back as they were.
    db()->exec("DELETE FROM GLAccnt WHERE GLAccountID = 5001");
    testsupport::MessageScript script;
    ui::guarded([&] { f->btnCancelClick(); });
    EXPECT_EQ(script.lastMessage().text, "科目未找到...\r按 Esc 键撤销变化");
    // Seq 2 is still missing: a Cancel that fails leaves no part of its restoring behind.
    EXPECT_EQ(storedLines(4), "5:5001:20000") << "the lines as they were before Cancel";
    EXPECT_TRUE(f->isVisible()) << "the editor stays open";
}

TEST_F(APInvoiceEditor, ANewInvoiceCancelledSpendsItsIdentifierAndLeavesNoLine)
{
    TfrmAPInvoice *f = newInvoice();
    const qint64 id = field(*f, "APInvoiceID").toLongLong();
    setVendor(*f, "V1");
    // The line is stored as soon as it is posted, before the invoice has a row in APInv, so Cancel
    // has to remove it.
    addLine(*f, 5000, 10000);
    f->btnCancelClick();
    EXPECT_EQ(rowCount("APInv"), 0);
    EXPECT_EQ(rowCount("APInvDet"), 0);
    EXPECT_EQ(scalar("SELECT NextInvoiceID FROM APInvCtl").toLongLong(), id + 1);
}

TEST_F(APInvoiceEditor, LinesNeedAKnownAccountButNotAnAmount)
{
    TfrmAPInvoice *f = newInvoice();
    testsupport::MessageScript script;
    f->lines()->append();
    ui::guarded([&] { f->lines()->post(); });
    EXPECT_EQ(script.lastMessage().text, "字段 '科目' 必须输入数值...\r按 Esc 键撤销变化");
    // Drops the refused line, so that the next append starts with a fresh one.
    f->lines()->cancel();
    f->lines()->append();
    ui::guarded([&] {
        // Setting the value and posting stand in the same guard, so the test holds whichever of
        // them refuses the account.
        f->lines()->fieldByName("GLAccountID")->setAsInteger(4242);
        f->lines()->post();
    });
    EXPECT_EQ(script.lastMessage().text, "科目未找到...\r按 Esc 键撤销变化");
    f->lines()->cancel();
    f->lines()->append();
    f->lines()->fieldByName("GLAccountID")->setAsInteger(5000);
    f->lines()->post();
    EXPECT_EQ(rowCount("APInvDet"), 1) << "no amount is no refusal";
}

TEST_F(APInvoiceEditor, TwoInvoicesMayShareVendorAndNumber)
{
    for (int i = 0; i < 2; ++i) {
        TfrmAPInvoice *f = newInvoice();
        setVendor(*f, "V1");
        setField(*f, "InvoiceNo", "SAME");
        setAmount(*f, 100);
        addLine(*f, 5000, 10000);
        f->btnOKClick();
        settle();
    }
    EXPECT_EQ(rowsText("SELECT InvoiceNo FROM APInv ORDER BY APInvoiceID"), "SAME SAME");
}

TEST_F(APInvoiceEditor, ATwoDigitYearIsRequired)
{
    TfrmAPInvoice *f = newInvoice();
    testsupport::MessageScript script;
    // setEditText takes the way of typed text, and there a year has two digits; the field's value
    // itself is a full year such as 2023.
    ui::guarded([&] { f->header()->fieldByName("GLYear")->setEditText("2023"); });
    EXPECT_EQ(script.lastMessage().text, "月份不合法...\r输入年份必须是2位数");
}

TEST_F(APInvoiceEditor, ClosingWithChangesAsksTheFullWidthQuestion)
{
    TfrmAPInvoice *f = newInvoice();
    setVendor(*f, "V1");
    testsupport::MessageScript script;
    // The answer has to be queued before close, since the question is asked inside that call.
    script.answer(ui::Button::Cancel);
    f->close();
    ASSERT_FALSE(script.messages().empty());
    EXPECT_EQ(script.lastMessage().text, "要保存变化吗？");
    EXPECT_TRUE(f->isVisible());
}

struct InvoiceSaveCase
{
    const char *name;
    // Spoils a complete invoice in one way. It takes the base fixture as completeInvoice does; the
    // cases that need the database cast it to APInvoiceSaves.
    std::function<void(APInvoiceFixture &, TfrmAPInvoice &)> act;
    const char *message;
    const char *focus;
};

void PrintTo(const InvoiceSaveCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter alone, as the fixture already brings the Test base;
// TestWithParam would add a second one. The using lines make protected members public, so that the
// lambdas of the table, which are no members, can reach them.
class APInvoiceSaves : public APInvoiceEditor, public ::testing::WithParamInterface<InvoiceSaveCase>
{
public:
    using APInvoiceEditor::addLine;
    using APInvoiceEditor::db;
    using APInvoiceEditor::setAmount;
    using APInvoiceEditor::setField;
    using APInvoiceEditor::setVendor;
};

// A complete invoice of 100.00 with one line.
void completeInvoice(APInvoiceFixture &, TfrmAPInvoice &f)
{
    // The protected helpers are out of reach of a free function, so setVendor's two steps are
    // repeated. The header is not put into edit here: f must be a new invoice or one already under
    // change.
    f.editVendorNo->setText("V1");
    emit f.editVendorNo->editingFinished();
    f.header()->fieldByName("InvoiceNo")->setAsString("C-1");
    f.header()->fieldByName("InvoiceAmount")->setAsMoney(Money::fromInt(100));
    f.lines()->append();
    f.lines()->fieldByName("GLAccountID")->setAsInteger(5000);
    f.lines()->fieldByName("GLAmount")->setAsMoney(Money::fromInt(100));
    f.lines()->post();
}

TEST_P(APInvoiceSaves, RefuseInOrderWithTheFocusWhereTheyPutIt)
{
    const InvoiceSaveCase &c = GetParam();
    TfrmAPInvoice *f = newInvoice();
    // Qt gives the keyboard focus to widgets of the active window, and the test checks where the
    // focus goes.
    QApplication::setActiveWindow(f);
    const qint64 id = field(*f, "APInvoiceID").toLongLong();
    testsupport::MessageScript script;
    ui::guarded([&] {
        c.act(*this, *f);
        f->btnOKClick();
    });
    ASSERT_FALSE(script.messages().empty());
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    ASSERT_NE(f->focusWidget(), nullptr);
    EXPECT_EQ(f->focusWidget()->objectName(), QLatin1String(c.focus));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM APInv WHERE APInvoiceID = ?", { id }).toInt(), 0);
}

// Each case breaks one rule in an otherwise complete invoice of 100.00, so the message has one
// cause. Errors of the month put the focus on the period box, errors of the lines on the grid,
// errors of the vendor on the vendor number box.
INSTANTIATE_TEST_SUITE_P(Table, APInvoiceSaves,
    ::testing::Values(InvoiceSaveCase { "NoVendor",
                          [](APInvoiceFixture &t, TfrmAPInvoice &f) {
                              completeInvoice(t, f);
                              f.header()->fieldByName("VendorID")->clear();
                          },
                          "字段 '供应商' 必须输入一个数值", "editVendorNo" },
        InvoiceSaveCase { "FiscalYearUndefined",
            [](APInvoiceFixture &t, TfrmAPInvoice &f) {
                completeInvoice(t, f);
                // A fiscal year of 0 counts as not defined. It changes while the editor is open,
                // so the save has to look at the company row again.
                static_cast<APInvoiceSaves &>(t).db()->exec("UPDATE Company SET FiscalYear = 0");
            },
            "当前会计年度未定义...\r详情查看 \"帐套信息\"", "editGLPeriod" },
        InvoiceSaveCase { "BeforeTheFiscalYear",
            [](APInvoiceFixture &t, TfrmAPInvoice &f) {
                completeInvoice(t, f);
                f.header()->fieldByName("GLYear")->setAsInteger(2022);
            },
            "月份超前当前会计年度 \r定义于 \"帐套信息\"", "editGLPeriod" },
        InvoiceSaveCase { "OutsideTheAllowedRange",
            [](APInvoiceFixture &t, TfrmAPInvoice &f) {
                completeInvoice(t, f);
                // The range now ends at 6/2023, so period 7 is just outside it while still in the
                // fiscal year.
                static_cast<APInvoiceSaves &>(t).db()->exec("UPDATE Company SET EPeriodToPP = 6");
                f.header()->fieldByName("GLPeriod")->setAsInteger(7);
            },
            "月份不在允许范围之内 \r定义在 \"帐套信息\"", "editGLPeriod" },
        InvoiceSaveCase { "NoLine",
            [](APInvoiceFixture &t, TfrmAPInvoice &f) {
                completeInvoice(t, f);
                f.lines()->first();
                f.lines()->deleteRecord();
            },
            "金额已经输入", "DBGrid1" },
        InvoiceSaveCase { "LinesUnlikeTheAmount",
            [](APInvoiceFixture &t, TfrmAPInvoice &f) {
                completeInvoice(t, f);
                f.header()->fieldByName("InvoiceAmount")->setAsMoney(Money::fromInt(90));
            },
            "汇总是 100.00\r-10.00 已经分配", "DBGrid1" },
        InvoiceSaveCase { "VendorGone",
            [](APInvoiceFixture &t, TfrmAPInvoice &f) {
                completeInvoice(t, f);
                // The vendor vanishes after the editor has taken it over, so the header holds an
                // identifier that no row answers to.
                static_cast<APInvoiceSaves &>(t).db()->exec(
                    "DELETE FROM Vendor WHERE VendorID = 10005");
            },
            "供应商编号不存在", "editVendorNo" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(APInvoiceEditor, TheExpectedRangeWarnsCaptionedWarningAndCancelStopsSilently)
{
    // The expected range begins at 6/2023 and the invoice is in 1/2023, still inside the allowed
    // range of 1 to 12, so there is a warning to answer and no refusal.
    db()->exec("UPDATE Company SET WPeriodFromYYYY = 2023, WPeriodFromPP = 6");
    TfrmAPInvoice *f = newInvoice();
    completeInvoice(*this, *f);
    testsupport::MessageScript script;
    script.answer(ui::Button::Cancel);
    ui::guarded([&] { f->btnOKClick(); });
    // Exactly one message: after Cancel no error follows the warning.
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages().front().caption, "警告");
    EXPECT_EQ(script.messages().front().text, "月份不在指定的范围 \r定义于 \"帐套信息\".");
    EXPECT_EQ(rowCount("APInv"), 0);
    // The same editor can be saved afterwards, once the warning is accepted.
    script.answer(ui::Button::Ok);
    ui::guarded([&] { f->btnOKClick(); });
    EXPECT_EQ(rowCount("APInv"), 1);
}

TEST_F(APInvoiceEditor, APostedInvoiceIsShownReadOnly)
{
    addInvoice(4, 10005, "P-4", 10000, { { 1, 5000, 10000 } }, true);
    TfrmAPInvoice *f = openInvoice(4);
    EXPECT_EQ(f->windowTitle(), "应付单据 P-4");
    EXPECT_TRUE(f->lblPosted->isVisibleTo(f));
    EXPECT_TRUE(f->DBGrid1->isReadOnly());
    EXPECT_TRUE(f->editVendorNo->isReadOnly());
    EXPECT_EQ(f->editVendorNo->text(), "V1");
}

} // namespace
