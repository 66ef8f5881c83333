// The code column of a line grid: a typed code looked up (found, not found, suspended), the code
// shown for the key, and the picker opened from the column by Ctrl+Enter, a double click and
// entering the column, never while the lines cannot change.
#include "core/LookupColumn.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The \r is part of the message. The cases compare the refusal as a whole, so the text must match
// to the character.
const QString notFound = QStringLiteral("商品未找到...\r请按 Esc 键取消或者输入一个不同的商品编号");
const QString suspended = QStringLiteral("商品已经暂停");

// Refusing suspended items has no flag of its own: an empty suspendedText is what lets them
// through.
core::LookupWords words(bool refuseSuspended, bool pickOnEntering)
{
    core::LookupWords w;
    w.keyField = QStringLiteral("ItemID");
    w.codeField = QStringLiteral("ItemNo");
    w.notFoundText = notFound;
    w.suspendedText = refuseSuspended ? suspended : QString();
    w.pickAction = QStringLiteral("actPickItem");
    w.pickTip = QStringLiteral("选择商品");
    w.pickOnEntering = pickOnEntering;
    return w;
}

class LookupColumnTest : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        // Key 0 is a real item here, so a lookup that took 0 for "nothing found" would fail. S3 is
        // the suspended one.
        db()->exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, Suspended,"
                   " SalesGLAccountID) VALUES (0, 'I0', '零号', 0, 1), (2, 'I2', '二号', 0, 1),"
                   " (3, 'S3', '暂停', 1, 1)");
        db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo) VALUES (1, 'N1')");
        // The line starts on item 2, a key no accepted code in the cases leads to, so finding 2
        // afterwards means the old key was kept.
        db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity) VALUES (1, 1, 2, 1)");
    }
    // The tables, the data source and the grid are children of the window, so they go here, while
    // the fixture's database still exists.
    void TearDown() override { window.reset(); }

    // Called by each test instead of SetUp, because the words are fixed when the column is built.
    void make(bool refuseSuspended, bool pickOnEntering = true)
    {
        window = std::make_unique<QWidget>();
        items = new store::Table(db(), QStringLiteral("Item"), window.get());
        items->setReadOnly(true);
        items->open();
        lines = new store::Table(db(), QStringLiteral("ARInvDet"), window.get());
        lines->open();
        grid = new ui::DbGrid(new ui::DataSource(lines, window.get()), window.get());
        grid->setColumns({ ui::GridColumn(QStringLiteral("ItemID"), QStringLiteral("商品"), 80),
            ui::GridColumn(QStringLiteral("Quantity"), QStringLiteral("数量"), 60) });
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(grid);
        // Column 0 is the ItemID column set above. The first callback stands in for the picker and
        // counts its openings; the second is asked whether the lines may change, so a test can
        // flip mayPick later.
        column = new core::LookupColumn(
            grid, 0, items, words(refuseSuspended, pickOnEntering), [this] { ++picks; },
            [this] { return mayPick; });
        // Until the field is bound it knows nothing of codes; binding makes it show "I2" for key 2
        // and look up what is typed.
        column->bind(lines->fieldByName(QStringLiteral("ItemID")));
    }

    void show()
    {
        window->show();
        // A fatal failure here leaves only show(), not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        grid->setFocus();
    }

    // Hands the key straight to the column, with no event loop between. The result tells whether
    // the column took the key, not whether a picker opened.
    bool ctrlEnter()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        return column->handleKey(grid, &key);
    }

    std::unique_ptr<QWidget> window;
    store::Table *items = nullptr;
    store::Table *lines = nullptr;
    ui::DbGrid *grid = nullptr;
    core::LookupColumn *column = nullptr;
    int picks = 0;
    bool mayPick = true;
};

struct TypedCase
{
    const char *name;
    bool refuseSuspended;
    const char *typed;
    QVariant key; // the line's key afterwards (null: cleared)
    QString refusal; // empty: accepted
};

void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << c.name;
}

class TypedCode : public LookupColumnTest, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(TypedCode, IsLookedUpAndShownAsTheCode)
{
    const TypedCase &c = GetParam();
    make(c.refuseSuspended);
    store::Field *item = lines->fieldByName(QStringLiteral("ItemID"));
    // Shows the code, not the stored 2, before anything is typed.
    ASSERT_EQ(item->displayText(), "I2");
    // The line must be in edit mode before its field can take a text.
    lines->edit();
    QString refusal;
    try {
        // A refusal arrives as an exception. Its text is kept, so accepted and refused cases go
        // through the same checks below.
        item->setEditText(QString::fromUtf8(c.typed));
    } catch (const ui::UserError &e) {
        refusal = e.text();
    }
    EXPECT_EQ(refusal, c.refusal);
    // Checked on its own, since a cleared key and key 0 would both read as 0 in the number check.
    EXPECT_EQ(item->isNull(), c.key.isNull());
    if (!c.key.isNull()) {
        EXPECT_EQ(item->asLargeInt(), c.key.toLongLong());
        EXPECT_EQ(item->displayText(), column->codeOf(c.key));
    }
}

// Spaces around a code are ignored, but case is not: " I0 " finds key 0, while "i0" is refused and
// the line stays on 2. Empty text clears the key without a lookup error. S3 is refused or stored
// as 3 depending only on whether the words carry a suspended text.
INSTANTIATE_TEST_SUITE_P(Cases, TypedCode,
    ::testing::Values(TypedCase { "Found", true, "I0", 0, {} },
        TypedCase { "FoundWithSpaces", true, " I0 ", 0, {} },
        TypedCase { "EmptyClears", true, "", QVariant(), {} },
        TypedCase { "NotFoundKeepsTheKey", true, "ZZ", 2, notFound },
        TypedCase { "CodesCompareExactly", true, "i0", 2, notFound },
        TypedCase { "SuspendedRefused", true, "S3", 2, suspended },
        TypedCase { "SuspendedAcceptedWithoutItsText", false, "S3", 3, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LookupColumnTest, ThePickerOpensFromTheColumnOnlyWhileTheLinesMayChange)
{
    make(true);
    show();
    // Starts in the Quantity column, so that the later move to column 0 counts as entering it.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_FALSE(ctrlEnter()) << "another column keeps the key";
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, 0);

    // Entering the column by the user's move opens it once the move is over.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // The opening is posted, not done inside the move: the count changes only after the events are
    // processed.
    EXPECT_EQ(picks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(ctrlEnter());
    // Ctrl+Enter opens the picker at once, without waiting for the event loop.
    EXPECT_EQ(picks, 2);
    const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, 3) << "a double click opens it once, not again for the move it makes";

    mayPick = false;
    // The key is still taken while picking is barred, so it does not go on to the grid; only the
    // count shows that nothing opened.
    EXPECT_TRUE(ctrlEnter());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, 3);
}

TEST_F(LookupColumnTest, EnteringTheColumnOpensNothingWhenTheWordsSaySo)
{
    make(true, false);
    show();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    // Leaves the column and enters it again, the same move that opens the picker in the test
    // above.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, 0);
    // The setting stops only the opening on entry; asking for the picker by key still works.
    EXPECT_TRUE(ctrlEnter());
    EXPECT_EQ(picks, 1);
}

} // namespace
