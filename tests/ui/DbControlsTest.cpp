// Data-aware controls over a real company: what they write, what they refuse, what they show.
#include "DbFixture.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/CalendarForm.h"
#include "ui/DataSource.h"
#include "ui/DateButton.h"
#include "ui/DbCheck.h"
#include "ui/DbCombo.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbMemo.h"
#include "ui/DbText.h"
#include "ui/Errors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using store::DatasetState;

// One sales invoice header, bound through a data source.
class DbControls : public dbtest::DbFixture
{
protected:
    // The row goes in before the table opens, so the table stands on invoice 1 when the controls
    // bind to it. Derived fixtures that override this must call it first, since they use what it
    // sets up.
    void SetUp() override
    {
        sql("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, GLYear, GLPeriod, CustomerID, "
            "InvoiceDate) VALUES (1, 'A-1', 2024, 3, 2, '2024-03-05')");
        inv = std::make_unique<store::Table>(db(), QStringLiteral("ARInv"));
        inv->open();
        source = std::make_unique<ui::DataSource>(inv.get());
    }

    // Reads the dataset's current row, including edits not yet posted; compare stored(), which
    // asks the database.
    store::Field *field(const char *name) const
    {
        return inv->fieldByName(QString::fromLatin1(name));
    }
    // Queries the database by SQL and so bypasses the dataset's row buffer. The tests call it
    // after post() to see what was really written.
    QVariant stored(const char *name) const
    {
        return scalar(QStringLiteral("SELECT %1 FROM ARInv WHERE ARInvoiceID = 1")
                          .arg(QString::fromLatin1(name)));
    }

    // Declared before the data source that points at it, so on destruction the source goes first
    // and does not outlive its table.
    std::unique_ptr<store::Table> inv;
    std::unique_ptr<ui::DataSource> source;
};

// Widths in GBK bytes ------------------------------------------------------------------------

struct WidthCase
{
    const char *name;
    const char *field;
    // In GBK bytes; 0 leaves the field's own size as the only limit.
    int formWidth;
    QString typed;
    // Expected in the box, in the field and, after posting, in the database alike.
    QString kept;
};

void PrintTo(const WidthCase &c, std::ostream *os)
{
    *os << c.name;
}

// DbControls is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DbEditWidth : public DbControls, public ::testing::WithParamInterface<WidthCase>
{
};

TEST_P(DbEditWidth, RefusesTypingPastTheWidthAndWritesWhatItKept)
{
    const WidthCase &c = GetParam();
    ui::DbEdit edit(source.get(), QString::fromLatin1(c.field));
    edit.setMaxBytes(c.formWidth);
    // With the old text selected, the first key replaces it, so its bytes do not use up the width.
    edit.selectAll();
    dbtest::type(&edit, c.typed);

    EXPECT_EQ(edit.text(), c.kept);
    EXPECT_EQ(inv->state(), DatasetState::Edit);
    // No Enter and no focus change come before this: a text field receives each accepted key at
    // once, while a number field waits, as the year tests show.
    EXPECT_EQ(field(c.field)->asString(), c.kept);
    inv->post();
    EXPECT_EQ(stored(c.field).toString(), c.kept);
}

// InvoiceNo takes ten bytes: ten ASCII letters, or five Chinese characters at two bytes each.
// "A中文中文" uses nine, and the next character would need eleven, so it is refused whole. A form
// width of 8 cuts Description to four characters, while one of 20 cannot widen InvoiceNo; the
// smaller limit rules.
INSTANTIATE_TEST_SUITE_P(Widths, DbEditWidth,
    ::testing::Values(
        WidthCase { "AsciiStopsAtTheFieldSize", "InvoiceNo", 0, "ABCDEFGHIJKL", "ABCDEFGHIJ" },
        WidthCase { "ChineseCountsTwo", "InvoiceNo", 0, "中文中文中文", "中文中文中" },
        WidthCase {
            "AChineseCharacterDoesNotFitInOneByte", "InvoiceNo", 0, "A中文中文中", "A中文中文" },
        WidthCase {
            "AFormWidthNarrowerThanTheField", "Description", 8, "说明说明说明", "说明说明" },
        WidthCase { "AFormWidthWiderThanTheFieldKeepsTheFields", "InvoiceNo", 20, "ABCDEFGHIJKL",
            "ABCDEFGHIJ" }),
    [](const auto &info) { return std::string(info.param.name); });

// Edit boxes ---------------------------------------------------------------------------------

TEST_F(DbControls, AnEditBoxWritesItsFieldAndShowsChangesOfIt)
{
    ui::DbEdit edit(source.get(), QStringLiteral("Description"));
    EXPECT_EQ(edit.text(), QString());
    dbtest::type(&edit, QStringLiteral("新说明"));
    EXPECT_EQ(field("Description")->asString(), QStringLiteral("新说明"));

    // A value set by code reaches the box too, without the box having the focus.
    field("Description")->setAsString(QStringLiteral("代码写的"));
    EXPECT_EQ(edit.text(), QStringLiteral("代码写的"));
    // Cancelling drops both the typed and the coded text and returns to the null the row had,
    // which the box shows as empty.
    inv->cancel();
    EXPECT_EQ(edit.text(), QString());

    // Closing the dataset empties the box and makes it read-only.
    inv->close();
    EXPECT_TRUE(edit.isReadOnly());
    inv->open();
    EXPECT_FALSE(edit.isReadOnly());
    // A box built after the reopening shows the row at once, without waiting for a change of the
    // data.
    EXPECT_EQ(ui::DbEdit(source.get(), QStringLiteral("InvoiceNo")).text(), QStringLiteral("A-1"));
}

TEST_F(DbControls, NumbersShowInTheirDisplayFormatOutsideEditing)
{
    // The column holds the raw Money value, in ten-thousandths: 12345000 is 1234.50, and the raw
    // -75000 below is -7.5.
    sql("UPDATE ARInv SET InvoiceAmount = 12345000");
    inv->refresh();
    // Two sections parted by a semicolon: the first for positive amounts, the second puts negative
    // ones in parentheses.
    const QString format = QStringLiteral("#,###,##0.00;(#,###,##0.00)");
    ui::DbEdit amount(source.get(), QStringLiteral("InvoiceAmount"));
    amount.setDisplayFormat(format);
    ui::DbText total(source.get(), QStringLiteral("InvoiceAmount"));
    total.setDisplayFormat(format);
    EXPECT_EQ(amount.text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(total.text(), QStringLiteral("1,234.50"));
    EXPECT_TRUE(amount.alignment() & Qt::AlignRight);

    amount.selectAll();
    dbtest::type(&amount, QStringLiteral("-7.5"));
    // A number is written to the field when Enter is pressed, not key by key.
    QTest::keyClick(&amount, Qt::Key_Return);
    EXPECT_EQ(inv->fieldByName(QStringLiteral("InvoiceAmount"))->asMoney(), Money::fromRaw(-75000));
    // The label follows the field while the row is still being edited; nothing has been posted.
    EXPECT_EQ(total.text(), QStringLiteral("(7.50)"));
}

TEST_F(DbControls, EscapePutsTheFieldsTextBack)
{
    ui::DbEdit edit(source.get(), QStringLiteral("GLYear"));
    edit.selectAll();
    dbtest::type(&edit, QStringLiteral("1999"));
    // Checked before Escape to show that there was pending text to throw away.
    EXPECT_TRUE(edit.isDataModified());
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), QStringLiteral("2024"));
    // The field held 2024 all along, because typed digits wait in the box until it is left, Enter
    // is pressed or the record is updated.
    EXPECT_EQ(field("GLYear")->asInteger(), 2024);
}

// The two-digit year of the document editors, through the field's text hooks.
struct YearCase
{
    const char *name;
    QString typed;
    // What the field must hold after Enter; not looked at when an error is expected.
    QVariant year; // null: cleared
    // Empty means that the text is accepted and no box may appear.
    QString error; // refused with this error box
};

void PrintTo(const YearCase &c, std::ostream *os)
{
    *os << c.name;
}

class DbEditTextHooks : public DbControls, public ::testing::WithParamInterface<YearCase>
{
protected:
    void SetUp() override
    {
        // Must come first: field() looks the field up in the table that the base opens.
        DbControls::SetUp();
        store::Field *year = field("GLYear");
        // The display text is the whole year and the edit text its last two digits: "2024"
        // unfocused, "24" while being edited.
        year->hooks.getText = [](const store::Field &f, bool display) {
            const QString full = f.asString();
            return display ? full : full.mid(2, 2);
        };
        year->hooks.setText = [](store::Field &f, const QString &text) {
            // Empty text is handled before the conversion, because toInt() gives 0 for it and the
            // field would get 2000 instead of null.
            if (text.isEmpty()) {
                f.clear();
                return;
            }
            const int n = text.toInt();
            // Throwing leaves the field as it was; the box shows the message and keeps the typed
            // text.
            if (n < 0 || n >= 100)
                throw ui::UserError(QStringLiteral("月份不合法...\r输入年度必须是2位数"));
            // The pivot is 50: 49 becomes 2049, while 50 becomes 1950.
            f.setAsInteger(n >= 50 ? 1900 + n : 2000 + n);
        };
    }
};

TEST_P(DbEditTextHooks, ShowAndReadTheField)
{
    const YearCase &c = GetParam();
    testsupport::MessageScript script;
    ui::DbEdit edit(source.get(), QStringLiteral("GLYear"));
    EXPECT_EQ(edit.text(), QStringLiteral("2024"));
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    // The focus arrives only in an active window, and the switch from display text to edit text
    // depends on it, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    EXPECT_EQ(edit.text(), QStringLiteral("24")) << "the edit text while focused";

    edit.selectAll();
    // Typing an empty string sends no key at all, so the case that clears the year has to delete
    // the selected text itself.
    if (c.typed.isEmpty())
        QTest::keyClick(&edit, Qt::Key_Delete);
    dbtest::type(&edit, c.typed);
    QTest::keyClick(&edit, Qt::Key_Return);

    if (c.error.isEmpty()) {
        EXPECT_TRUE(script.messages().empty());
        // For the empty case both sides are null variants, which shows that the field was cleared
        // and not set to 0.
        EXPECT_EQ(field("GLYear")->value(), c.year);
    } else {
        EXPECT_EQ(script.lastMessage().text, c.error);
        EXPECT_EQ(field("GLYear")->asInteger(), 2024);
        EXPECT_EQ(edit.text(), c.typed) << "the refused text stays for correction";
    }
}

// The two years on either side of the pivot, the cleared field, and 100 as the first number past
// two digits.
INSTANTIATE_TEST_SUITE_P(TwoDigitYear, DbEditTextHooks,
    ::testing::Values(YearCase { "FortyNineIs2049", "49", 2049, {} },
        YearCase { "FiftyIs1950", "50", 1950, {} }, YearCase { "EmptyClears", "", QVariant(), {} },
        YearCase {
            "HundredIsRefused", "100", {}, QStringLiteral("月份不合法...\r输入年度必须是2位数") }),
    [](const auto &info) { return std::string(info.param.name); });

// Whether typing may change the row at all.
struct RefusalCase
{
    const char *name;
    // False stops typing at the data source, before the dataset is asked to edit.
    bool autoEdit;
    bool readOnlyTable;
    bool beforeEditThrowsUserError;
    bool beforeEditAborts;
    // Whether the refusal shows a message box: a UserError does, while an Abort and the two plain
    // settings stay silent.
    bool errorBox;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class DbEditRefusal : public DbControls, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(DbEditRefusal, KeepsTheTextAndTheRow)
{
    const RefusalCase &c = GetParam();
    testsupport::MessageScript script;
    source->setAutoEdit(c.autoEdit);
    // The read-only setting is changed while the table is closed and takes part in the next
    // opening.
    if (c.readOnlyTable) {
        inv->close();
        inv->setReadOnly(true);
        inv->open();
    }
    // Both hooks refuse by throwing before the row enters the Edit state, which is why the state
    // below must still be Browse.
    if (c.beforeEditAborts)
        inv->hooks.beforeEdit = [](store::Dataset &) { throw ui::Abort(); };
    if (c.beforeEditThrowsUserError)
        inv->hooks.beforeEdit
            = [](store::Dataset &) { throw ui::UserError(QStringLiteral("已登帐")); };

    ui::DbEdit edit(source.get(), QStringLiteral("InvoiceNo"));
    dbtest::type(&edit, QStringLiteral("X"));
    // Backspace is a second, separate attempt at editing, so deleting is tested along with
    // inserting, and the error case shows two boxes.
    QTest::keyClick(&edit, Qt::Key_Backspace);

    EXPECT_EQ(edit.text(), QStringLiteral("A-1"));
    EXPECT_EQ(inv->state(), DatasetState::Browse);
    EXPECT_EQ(field("InvoiceNo")->asString(), QStringLiteral("A-1"));
    EXPECT_EQ(script.messages().size(), c.errorBox ? 2u : 0u) << "one box per refused key";
}

INSTANTIATE_TEST_SUITE_P(Refusals, DbEditRefusal,
    ::testing::Values(RefusalCase { "AutoEditOff", false, false, false, false, false },
        RefusalCase { "ReadOnlyTable", true, true, false, false, false },
        RefusalCase { "PostedDocumentAbortsSilently", true, false, false, true, false },
        RefusalCase { "EditEventRefusesWithAnError", true, false, true, false, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DbControls, TypingIntoAnEmptyDatasetInsertsARowThatKeepsTheKey)
{
    sql("DELETE FROM ARInv");
    // The table still holds the deleted row until it is read again; after this it is empty, with
    // no row to edit.
    inv->refresh();
    ui::DbEdit edit(source.get(), QStringLiteral("InvoiceNo"));
    dbtest::type(&edit, QStringLiteral("N-9"));
    EXPECT_EQ(inv->state(), DatasetState::Insert);
    // The first key has two effects: it opens the inserted row and is itself typed. If the box
    // were reloaded from the new row afterwards, the "N" would be lost.
    EXPECT_EQ(edit.text(), QStringLiteral("N-9"));
    EXPECT_EQ(field("InvoiceNo")->asString(), QStringLiteral("N-9"));
}

TEST_F(DbControls, UpdateRecordWritesTextStillPendingInTheBoxes)
{
    ui::DbEdit year(source.get(), QStringLiteral("GLYear"));
    year.selectAll();
    dbtest::type(&year, QStringLiteral("2031"));
    EXPECT_EQ(field("GLYear")->asInteger(), 2024) << "numbers are written when the box is left";
    // Asks the bound boxes to hand over pending text. Without it, a post made while the focus
    // stays in the box would miss the typed year.
    source->updateRecord();
    EXPECT_EQ(field("GLYear")->asInteger(), 2031);
    inv->post();
    EXPECT_EQ(stored("GLYear").toInt(), 2031);
}

// Combo, lookup combo, check box, label, memo -------------------------------------------------

TEST_F(DbControls, AComboStoresTheItemTextOrItsIndex)
{
    ui::DbCombo text(source.get(), QStringLiteral("Description"),
        { QStringLiteral("现金"), QStringLiteral("支票") });
    // The field is null and matches no item.
    EXPECT_EQ(text.currentIndex(), -1);
    // From no choice, Down takes the first item.
    QTest::keyClick(&text, Qt::Key_Down);
    EXPECT_EQ(field("Description")->asString(), QStringLiteral("现金"));

    ui::DbCombo period(source.get(), QStringLiteral("GLPeriod"),
        { QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月") },
        ui::DbCombo::Stores::Index);
    // The second argument is the number stored for the first item: with base 1, period 3 is index
    // 2, the third month, and Up stores 2. A 9 would be index 8, which does not exist.
    period.setStores(ui::DbCombo::Stores::Index, 1);
    EXPECT_EQ(period.currentIndex(), 2);
    QTest::keyClick(&period, Qt::Key_Up);
    EXPECT_EQ(field("GLPeriod")->asInteger(), 2);
    field("GLPeriod")->setAsInteger(9);
    EXPECT_EQ(period.currentIndex(), -1) << "a value with no item shows no choice";
}

class DbLookup : public DbControls
{
protected:
    void SetUp() override
    {
        // The base fixture's invoice refers to customer 2, so a lookup bound to CustomerID shows
        // the second of these rows.
        DbControls::SetUp();
        sql("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) VALUES "
            "(1, 'C001', '甲公司'), (2, 'C002', '乙公司'), (3, 'C003', '丙公司')");
        customers = std::make_unique<store::Table>(db(), QStringLiteral("Customer"));
        customers->open();
        list = std::make_unique<ui::DataSource>(customers.get());
    }

    // The list source points at this table, so it is declared after it and destroyed before it.
    std::unique_ptr<store::Table> customers;
    std::unique_ptr<ui::DataSource> list;
};

TEST_F(DbLookup, ShowsTheListFieldAndStoresTheKey)
{
    ui::DbLookupCombo combo;
    combo.setListSource(list.get());
    combo.setKeyField(QStringLiteral("CustomerID"));
    // Names several fields parted by semicolons; the first one gives the text of the closed box,
    // and the others become further columns of the list.
    combo.setListFields(QStringLiteral("CustomerName;CustomerNo"));
    combo.setDataField(QStringLiteral("CustomerID"));
    combo.setDataSource(source.get());

    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.model()->columnCount(), 2) << "both list fields side by side";
    EXPECT_TRUE(qobject_cast<QAbstractItemView *>(combo.view()));
    EXPECT_EQ(combo.currentText(), QStringLiteral("乙公司"));

    // A step down chooses the next customer, puts the invoice into the Edit state and stores the
    // key, not the name.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(inv->state(), DatasetState::Edit);
    EXPECT_EQ(field("CustomerID")->asInteger(), 3);
    EXPECT_EQ(combo.currentText(), QStringLiteral("丙公司"));
    EXPECT_EQ(customers->recNo(), 1) << "reading the list leaves the list's row";

    // Delete sets the key to null, which is how a user takes a choice back.
    QTest::keyClick(&combo, Qt::Key_Delete);
    EXPECT_TRUE(field("CustomerID")->isNull());
    EXPECT_EQ(combo.currentIndex(), -1);

    // One cancel undoes both the step and the deletion, since neither was posted.
    inv->cancel();
    EXPECT_EQ(combo.currentText(), QStringLiteral("乙公司"));
    // A customer added meanwhile shows once the list is read again.
    sql("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) VALUES (4, 'C004', '丁公司')");
    customers->refresh();
    // The box takes in the new row because its list source tells it of the refresh; nothing is
    // called on the box itself.
    EXPECT_EQ(combo.count(), 4);
}

TEST_F(DbLookup, ShowsTheKeysRowWithoutReadingTheListUntilItIsNeeded)
{
    // A customer with key 0 checks that 0 counts as a key and is not treated like null.
    sql("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) VALUES (0, 'C000', '零公司')");
    customers->refresh();
    QWidget window;
    auto *combo = new ui::DbLookupCombo(&window);
    combo->setListSource(list.get());
    combo->setKeyField(QStringLiteral("CustomerID"));
    combo->setListFields(QStringLiteral("CustomerName;CustomerNo"));
    combo->setDataField(QStringLiteral("CustomerID"));
    combo->setDataSource(source.get());
    // Noted before any lookup, to show later that finding a key's row does not move the table that
    // others may share.
    const int listRow = customers->recNo();
    window.show();
    // Lets the pending show and paint events run, so that anything in them that read the whole
    // list would be noticed.
    QCoreApplication::processEvents();
    (void)window.grab();
    (void)combo->sizeHint();

    EXPECT_FALSE(combo->listRead()) << "opening, showing and painting read the key's row alone";
    EXPECT_EQ(combo->currentText(), QStringLiteral("乙公司"));
    struct Shown
    {
        QVariant key;
        const char *text; // nullptr: no choice
    };
    for (const Shown &c : { Shown { 3, "丙公司" }, Shown { 0, "零公司" }, Shown { 99, nullptr },
             Shown { QVariant(), nullptr }, Shown { 1, "甲公司" } }) {
        // Each pass edits and then cancels, so every case starts from the stored customer 2 and
        // nothing is written.
        inv->edit();
        if (c.key.isNull())
            field("CustomerID")->clear();
        else
            field("CustomerID")->setValue(c.key);
        if (c.text) {
            EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.text)) << c.key.toInt();
        } else {
            // Both a null key and the key 99, which no customer has, leave the box without a
            // choice.
            EXPECT_EQ(combo->currentIndex(), -1) << c.key.toInt();
        }
        EXPECT_FALSE(combo->listRead());
        inv->cancel();
    }
    EXPECT_EQ(combo->currentText(), QStringLiteral("乙公司"));
    EXPECT_EQ(customers->recNo(), listRow) << "reading the key's row leaves the list's row";

    // Dropped down, the whole list is there with the key's row chosen.
    combo->showPopup();
    EXPECT_TRUE(combo->listRead());
    combo->hidePopup();
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), QStringLiteral("乙公司"));
    // The neighbour is checked to show that the chosen row stands at its place in the full list,
    // not alone.
    EXPECT_EQ(combo->itemText(combo->currentIndex() + 1), QStringLiteral("丙公司"));

    // A changed list is read again only when needed; the box goes on showing its key's row.
    sql("UPDATE Customer SET CustomerName = '乙公司新' WHERE CustomerID = 2");
    customers->refresh();
    // A refresh makes the rows read earlier stale, so the box counts its list as unread and looks
    // up the key's row again, which brings the new name.
    EXPECT_FALSE(combo->listRead());
    EXPECT_EQ(combo->currentText(), QStringLiteral("乙公司新"));

    // Stepping or typing read the list first, so they move through all of it.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_FALSE(combo->listRead()) << "Enter is no step";
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_TRUE(combo->listRead());
    // Up from customer 2 gives customer 1, which can only be found with the whole list in place.
    EXPECT_EQ(field("CustomerID")->asInteger(), 1);
    inv->cancel();
    // Refreshing makes the list unread once more, so the typed character has to cause its reading
    // itself.
    customers->refresh();
    // The character travels only as the event's text, without a key code of its own; QComboBox
    // searches its items by that text.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("丙"));
    QCoreApplication::sendEvent(combo, &typed);
    EXPECT_EQ(combo->currentText(), QStringLiteral("丙公司"));
    EXPECT_EQ(field("CustomerID")->asInteger(), 3);
    inv->cancel();

    // Asked for its rows, the box reads its list first.
    customers->refresh();
    // Only the presence of the row matters here; the point is that a search finds rows the box had
    // not yet read.
    EXPECT_GE(combo->findText(QStringLiteral("零公司")), 0);
    EXPECT_TRUE(combo->listRead());
}

TEST_F(DbLookup, AListOpenedLaterShowsTheKeysRow)
{
    // The box is bound while its list is closed, as when a form builds its controls before opening
    // its tables.
    customers->close();
    ui::DbLookupCombo combo;
    combo.setListSource(list.get());
    combo.setKeyField(QStringLiteral("CustomerID"));
    combo.setListFields(QStringLiteral("CustomerName;CustomerNo"));
    combo.setDataField(QStringLiteral("CustomerID"));
    combo.setDataSource(source.get());
    EXPECT_EQ(combo.currentIndex(), -1);
    customers->open();
    // Opening the table is enough to show the row of the key already in the invoice; the box needs
    // no call.
    EXPECT_EQ(combo.currentText(), QStringLiteral("乙公司"));
    EXPECT_FALSE(combo.listRead());
    // Switching the list source off and on must bring back the same choice.
    list->setEnabled(false);
    list->setEnabled(true);
    EXPECT_EQ(combo.currentText(), QStringLiteral("乙公司"));
    // Asking for the count reads the list, so this stands after the check that it was unread.
    EXPECT_EQ(combo.count(), 3);
}

TEST_F(DbLookup, AnUnboundBoxKeepsItsOwnKeyAndReadsItsListWhenNeeded)
{
    QWidget window;
    auto *combo = new ui::DbLookupCombo(&window);
    // The box now holds its own key and needs neither a data field nor a data source.
    combo->setUnbound(true);
    combo->setListSource(list.get());
    combo->setKeyField(QStringLiteral("CustomerID"));
    combo->setListFields(QStringLiteral("CustomerName"));
    // Records the key as seen inside the handler, so the check below fails if the signal comes
    // before the key is updated.
    QList<QVariant> activated;
    QObject::connect(combo, &QComboBox::activated, combo,
        [&activated, combo] { activated.append(combo->key()); });
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(combo->isEnabled()) << "no data source, yet it takes choices";
    EXPECT_TRUE(combo->key().isNull());
    EXPECT_EQ(combo->currentIndex(), -1);

    // Keys set from outside show their row, read alone; a key no row has is no choice.
    struct Set
    {
        QVariant key;
        const char *text; // nullptr: no choice, and no key kept
    };
    // The last key is a qint64 to show that the integer type need not match the column's. It also
    // leaves customer 3 chosen, where the step up starts.
    for (const Set &c : { Set { 2, "乙公司" }, Set { 99, nullptr }, Set { QVariant(), nullptr },
             Set { qint64(3), "丙公司" } }) {
        combo->setKey(c.key);
        if (c.text) {
            EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.text)) << c.key.toInt();
            EXPECT_EQ(combo->key().toLongLong(), c.key.toLongLong());
            EXPECT_EQ(combo->currentData().toLongLong(), c.key.toLongLong());
        } else {
            EXPECT_EQ(combo->currentIndex(), -1) << c.key.toInt();
            // The key 99 is not kept in hiding: a box without a row to show reports a null key.
            EXPECT_TRUE(combo->key().isNull()) << c.key.toInt();
        }
        EXPECT_FALSE(combo->listRead());
    }

    // Stepping reads the list and chooses; the activated handlers see the new key.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_TRUE(combo->listRead());
    EXPECT_EQ(combo->key().toLongLong(), 2);
    // Exactly one entry: the keys set by code above raised no signal, and the step raised one.
    EXPECT_EQ(activated, QList<QVariant> { combo->key() });
    // The rows' data are their keys, as on a plain combo's items.
    EXPECT_EQ(combo->count(), 3);
    // Finding by data returns the row's position, so key 1 is at index 0 and key 3 at index 2.
    EXPECT_EQ(combo->findData(1), 0);
    EXPECT_EQ(combo->findData(qint64(3)), 2);
    // Making a row current by its text chooses its key too.
    combo->setCurrentIndex(combo->findText(QStringLiteral("甲公司")));
    EXPECT_EQ(combo->key().toLongLong(), 1);
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_TRUE(combo->key().isNull());
    EXPECT_EQ(combo->currentIndex(), -1);

    // A list changed or forgotten is read again only when needed; the key stays while its row is
    // there and goes with it.
    combo->setKey(2);
    // Forgetting drops the rows that were read but not the choice, so the key is still 2 without a
    // list.
    combo->forgetList();
    EXPECT_FALSE(combo->listRead());
    EXPECT_EQ(combo->key().toLongLong(), 2);
    sql("UPDATE Customer SET CustomerName = '乙公司新' WHERE CustomerID = 2");
    customers->refresh();
    EXPECT_FALSE(combo->listRead());
    EXPECT_EQ(combo->currentText(), QStringLiteral("乙公司新"));
    EXPECT_EQ(combo->key().toLongLong(), 2);
    // Opening the popup reads the list again, and the choice must survive the change from the
    // single row to the full list.
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(combo->currentText(), QStringLiteral("乙公司新"));
    // Once its row is gone the key goes too, so the box cannot hand out a customer that no longer
    // exists.
    sql("DELETE FROM Customer WHERE CustomerID = 2");
    customers->refresh();
    EXPECT_TRUE(combo->key().isNull());
    EXPECT_EQ(combo->currentIndex(), -1);
}

TEST_F(DbLookup, AnUnboundBoxWithoutADataSourceKeepsItsOwnChoice)
{
    ui::DbLookupCombo combo;
    combo.setListSource(list.get());
    combo.setKeyField(QStringLiteral("CustomerID"));
    combo.setListFields(QStringLiteral("CustomerName"));
    // Set after the list here and before it in the previous test; either order must work.
    combo.setUnbound(true);
    const int listRow = customers->recNo();
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(combo.key().isNull());

    // A key given shows its row alone, read by the key.
    struct Shown
    {
        QVariant key;
        const char *text; // nullptr: no choice
    };
    // The last case leaves customer 1 chosen, and the check after the refresh builds on that.
    for (const Shown &c : { Shown { 3, "丙公司" }, Shown { 99, nullptr },
             Shown { QVariant(), nullptr }, Shown { 1, "甲公司" } }) {
        combo.setKey(c.key);
        if (c.text)
            EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.text)) << c.key.toInt();
        else
            EXPECT_EQ(combo.currentIndex(), -1) << c.key.toInt();
        EXPECT_EQ(combo.key(), c.text ? c.key : QVariant()) << "a key without its row is none";
        EXPECT_FALSE(combo.listRead());
    }
    EXPECT_EQ(customers->recNo(), listRow);

    // A changed list keeps the choice.
    sql("UPDATE Customer SET CustomerName = '甲公司新' WHERE CustomerID = 1");
    // The choice is held by key, so a renamed customer stays chosen and shows its new name.
    customers->refresh();
    EXPECT_EQ(combo.currentText(), QStringLiteral("甲公司新"));
    EXPECT_EQ(combo.key().toInt(), 1);

    // Rows are found by their keys; a row made current by any means is the choice.
    const int row = combo.findData(2);
    EXPECT_TRUE(combo.listRead());
    // A missing row would give -1, and making that current would clear the choice and confuse the
    // checks after it.
    ASSERT_GE(row, 0);
    EXPECT_EQ(combo.itemText(row), QStringLiteral("乙公司"));
    combo.setCurrentIndex(row);
    EXPECT_EQ(combo.key().toInt(), 2);
    // Down and Up go through the same choice as setCurrentIndex, so key() follows from 2 to 3 and
    // back.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.key().toInt(), 3);
    EXPECT_EQ(combo.currentText(), QStringLiteral("丙公司"));
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.key().toInt(), 2);
    QTest::keyClick(&combo, Qt::Key_Delete);
    EXPECT_TRUE(combo.key().isNull());
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(customers->recNo(), listRow) << "reading the list leaves the list's row";
}

TEST_F(DbControls, CheckBoxTextAndMemo)
{
    ui::DbCheck posted(source.get(), QStringLiteral("Posted"), QStringLiteral("已登帐"));
    EXPECT_FALSE(posted.isChecked()) << "null shows unchecked";
    // A click puts the row into the Edit state and writes the field at once, with no need to leave
    // the box.
    posted.click();
    EXPECT_TRUE(posted.isChecked());
    EXPECT_TRUE(field("Posted")->asBool());
    EXPECT_EQ(inv->state(), DatasetState::Edit);
    inv->post();
    // The true value is stored as 1 in the database.
    EXPECT_EQ(stored("Posted").toInt(), 1);

    // The hook is set before the label exists, so the label's first text already passes through
    // it. It ignores the display flag, since a label is not edited.
    field("InvoiceNo")->hooks.getText
        = [](const store::Field &f, bool) { return QStringLiteral("单据 ") + f.asString(); };
    ui::DbText label(source.get(), QStringLiteral("InvoiceNo"));
    EXPECT_EQ(label.text(), QStringLiteral("单据 A-1"));

    sql("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
        "VALUES (1, '1001', '现金', 1)");
    store::Table accounts(db(), QStringLiteral("GLAccnt"));
    accounts.open();
    // Declared after its table, so at the end of the test it is destroyed first.
    ui::DataSource accountSource(&accounts);
    ui::DbMemo notes(&accountSource, QStringLiteral("Notes"));
    notes.show();
    dbtest::type(&notes, QStringLiteral("备注"));
    // In a memo, Enter is part of the text: it adds a line break, stored as "\n", and does not end
    // the input.
    QTest::keyClick(&notes, Qt::Key_Return);
    dbtest::type(&notes, QStringLiteral("第二行"));
    EXPECT_EQ(
        accounts.fieldByName(QStringLiteral("Notes"))->asString(), QStringLiteral("备注\n第二行"));
    accounts.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Notes FROM GLAccnt")).toString(),
        QStringLiteral("备注\n第二行"));
}

TEST_F(DbControls, ADisabledSourceShowsNothingAndTakesNothing)
{
    ui::DbEdit edit(source.get(), QStringLiteral("InvoiceNo"));
    // Disabling acts on the controls alone; the table stays open and on its row, so enabling
    // brings the text straight back.
    source->setEnabled(false);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_TRUE(edit.isReadOnly());
    source->setEnabled(true);
    EXPECT_EQ(edit.text(), QStringLiteral("A-1"));
}

// Date box -----------------------------------------------------------------------------------

TEST_F(DbControls, TheDateButtonOpensThePickerAndStoresItsDate)
{
    testsupport::MessageScript script;
    ui::DbDateEdit date(source.get(), QStringLiteral("InvoiceDate"));
    date.setCaption(QStringLiteral("单据日期"));
    EXPECT_EQ(date.text(), QStringLiteral("2024-03-05"));

    script.dialogOf<ui::TfrmCalendar>([](ui::TfrmCalendar &picker) {
        // The picker opens on the field's own date, not on today.
        EXPECT_EQ(picker.GetDate(), QDate(2024, 3, 5));
        picker.SetDate(QDate(2024, 4, 1));
        picker.btnOK->click();
    });
    date.button()->click();
    // Stops the test if no dialog came, since front() below needs an entry.
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked().front().dialogTitle, QStringLiteral("单据日期"));
    // OK writes the field directly; no Enter in the box is needed.
    EXPECT_EQ(field("InvoiceDate")->asDate(), QDate(2024, 4, 1));
    EXPECT_EQ(date.text(), QStringLiteral("2024-04-01"));

    // Cancel keeps the date.
    script.dialog(QDialog::Rejected);
    // Ctrl+Enter asks for the picker from the keyboard, and the scripted answer rejects it.
    QTest::keyClick(&date, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(field("InvoiceDate")->asDate(), QDate(2024, 4, 1));
}

// The picker selects the date box's text as it hands the focus back; the box gets its focus
// event only when its window is active again, and must not lose that selection then.
TEST_F(DbControls, TheDateBoxKeepsItsSelectionWhenItsWindowComesBack)
{
    ui::DbDateEdit date(source.get(), QStringLiteral("InvoiceDate"));
    date.selectAll();
    // The event is sent by hand with the reason Qt gives when a window becomes active again, so
    // the test does not depend on a window manager.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&date, &back);
    EXPECT_EQ(date.selectedText(), QStringLiteral("2024-03-05"));

    // A box without a selection gets none.
    date.deselect();
    QApplication::sendEvent(&date, &back);
    EXPECT_TRUE(date.selectedText().isEmpty());
}

// The date keys. "+" always steps a day on; "-" steps a day back only where it cannot be the
// separator of a date being typed: an empty box, the whole text selected, or the caret at the end
// of a text holding a whole date. Elsewhere it is typed.
enum class Caret { End, SelectAll, AfterYear };

struct DateKeysCase
{
    const char *name;
    QDate from; // null: an empty date
    // Where the caret stands before the keys are sent, as this decides what "-" means.
    Caret caret;
    const char *keys;
    const char *text; // what the box then shows
    // Differs from the text while typed characters are still pending; a step stores its date at
    // once.
    QDate date; // what the field then holds
};

void PrintTo(const DateKeysCase &c, std::ostream *os)
{
    *os << c.name;
}

class DbDateKeys : public DbControls, public ::testing::WithParamInterface<DateKeysCase>
{
};

TEST_P(DbDateKeys, StepOrTypeAsTheTextAllows)
{
    const DateKeysCase &c = GetParam();
    testsupport::MessageScript script;
    // Posting the starting date first leaves the row unedited, so what the field holds afterwards
    // comes from the keys alone.
    inv->edit();
    field("InvoiceDate")->setAsDate(c.from);
    inv->post();
    ui::DbDateEdit date(source.get(), QStringLiteral("InvoiceDate"));
    // Accepts months and days of one or two digits and refuses by throwing; the step keys use it
    // to read the text before they move.
    date.setParser([](const QString &text) {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-M-d"));
        if (!d.isValid())
            throw ui::UserError(QStringLiteral("'%1' is not a valid date").arg(text));
        return d;
    });
    date.setFormatter([](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); });
    // A fixed day makes the steps from an empty date predictable.
    date.setToday([] { return QDate(2024, 1, 10); });
    switch (c.caret) {
    case Caret::End:
        date.end(false);
        break;
    case Caret::SelectAll:
        date.selectAll();
        break;
    case Caret::AfterYear:
        // Position 4 is just behind the year in "2024-03-05", so a typed dash gives "2024--03-05".
        date.setCursorPosition(4);
        break;
    }
    dbtest::type(&date, QString::fromLatin1(c.keys));
    EXPECT_EQ(date.text(), QString::fromLatin1(c.text));
    EXPECT_EQ(field("InvoiceDate")->asDate(), c.date);
    EXPECT_TRUE(script.messages().empty()) << script.lastMessage().text.toStdString();
}

// In "2026-2-28-" the first two dashes follow incomplete dates and are typed; the third follows a
// whole one, so 28 February steps back to the 27th and the box is rewritten in the formatter's
// form. In "2026-2-2+" the plus reads 2 February and gives the 3rd. From an empty box the steps
// start at 10 January, giving the 11th or the 9th. Dates only typed leave the field at 5 March.
INSTANTIATE_TEST_SUITE_P(Keys, DbDateKeys,
    ::testing::Values(DateKeysCase { "PlusAcrossTheMonth", { 2024, 2, 29 }, Caret::End, "+",
                          "2024-03-01", { 2024, 3, 1 } },
        DateKeysCase {
            "MinusAcrossTheYear", { 2024, 1, 1 }, Caret::End, "-", "2023-12-31", { 2023, 12, 31 } },
        DateKeysCase { "PlusOnAnEmptyDateStartsFromToday", {}, Caret::End, "+", "2024-01-11",
            { 2024, 1, 11 } },
        DateKeysCase { "MinusOnAnEmptyDateStartsFromToday", {}, Caret::End, "-", "2024-01-09",
            { 2024, 1, 9 } },
        DateKeysCase { "MinusOnTheWholeTextSelected", { 2024, 3, 5 }, Caret::SelectAll, "-",
            "2024-03-04", { 2024, 3, 4 } },
        DateKeysCase { "PlusOnTheWholeTextSelected", { 2024, 3, 5 }, Caret::SelectAll, "+",
            "2024-03-06", { 2024, 3, 6 } },
        DateKeysCase { "ADashedDateIsTyped", { 2024, 3, 5 }, Caret::SelectAll, "2026-02-28",
            "2026-02-28", { 2024, 3, 5 } },
        DateKeysCase { "MinusAfterATypedYearIsTyped", { 2024, 3, 5 }, Caret::SelectAll, "2026-",
            "2026-", { 2024, 3, 5 } },
        DateKeysCase { "MinusAfterYearAndMonthIsTyped", { 2024, 3, 5 }, Caret::SelectAll, "2026-2-",
            "2026-2-", { 2024, 3, 5 } },
        DateKeysCase { "MinusInsideADateIsTyped", { 2024, 3, 5 }, Caret::AfterYear, "-",
            "2024--03-05", { 2024, 3, 5 } },
        DateKeysCase { "MinusAfterATypedWholeDateSteps", { 2024, 3, 5 }, Caret::SelectAll,
            "2026-2-28-", "2026-02-27", { 2026, 2, 27 } },
        DateKeysCase { "PlusAfterPartOfADateStepsFromIt", { 2024, 3, 5 }, Caret::SelectAll,
            "2026-2-2+", "2026-02-03", { 2026, 2, 3 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DbControls, ATypedDateIsStoredByEnterAndAWrongOneRefusedOnce)
{
    testsupport::MessageScript script;
    ui::DbDateEdit date(source.get(), QStringLiteral("InvoiceDate"));
    date.setParser([](const QString &text) {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-M-d"));
        if (!d.isValid())
            throw ui::UserError(QStringLiteral("'%1' is not a valid date").arg(text));
        return d;
    });
    date.show();
    date.setFocus();
    date.selectAll();
    dbtest::type(&date, QStringLiteral("2026-02-28"));
    QTest::keyClick(&date, Qt::Key_Return);
    // The dashes typed over the selected text were taken as separators; a step would have changed
    // the date before Enter.
    EXPECT_EQ(field("InvoiceDate")->asDate(), QDate(2026, 2, 28));
    EXPECT_TRUE(script.messages().empty());

    // A whole date that is no date: "-" at its end steps, which first reads the text.
    date.selectAll();
    // The text before the last dash has the form of a whole date, so the dash is taken as a step;
    // the parser then refuses 30 February, and the user sees one box for the one key.
    dbtest::type(&date, QStringLiteral("2026-02-30-"));
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("'2026-02-30' is not a valid date"));
    // The refused step leaves the date stored by the first half of the test.
    EXPECT_EQ(field("InvoiceDate")->asDate(), QDate(2026, 2, 28));
}

TEST_F(DbControls, TypedDatesGoThroughTheParser)
{
    testsupport::MessageScript script;
    ui::DbDateEdit date(source.get(), QStringLiteral("InvoiceDate"));
    // Takes month and day only and puts them in 2024, so "3/9" becomes 9 March 2024. Any other
    // number of parts gives a null date, refused like "13/40", whose month and day are out of
    // range.
    date.setParser([](const QString &text) {
        const QStringList parts = text.split(QLatin1Char('/'));
        const QDate d
            = parts.size() == 2 ? QDate(2024, parts[0].toInt(), parts[1].toInt()) : QDate();
        if (!d.isValid())
            throw ui::UserError(QStringLiteral("'%1' is not a valid date").arg(text));
        return d;
    });
    // Setting the formatter redraws the box at once: the field's date now reads "3/5/2024".
    date.setFormatter([](const QDate &d) { return d.toString(QStringLiteral("M/d/yyyy")); });
    EXPECT_EQ(date.text(), QStringLiteral("3/5/2024"));

    date.selectAll();
    // Shorter than what the formatter writes, which shows that the parser need not accept only the
    // displayed form.
    dbtest::type(&date, QStringLiteral("3/9"));
    QTest::keyClick(&date, Qt::Key_Return);
    EXPECT_EQ(field("InvoiceDate")->asDate(), QDate(2024, 3, 9));

    date.selectAll();
    dbtest::type(&date, QStringLiteral("13/40"));
    QTest::keyClick(&date, Qt::Key_Return);
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("'13/40' is not a valid date"));
    // The date accepted before stays, since the parser threw before anything was written.
    EXPECT_EQ(field("InvoiceDate")->asDate(), QDate(2024, 3, 9));
}

} // namespace
