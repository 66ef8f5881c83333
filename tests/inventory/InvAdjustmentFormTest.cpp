// The stock count editor: numbering from ItemCtl, the caption, the checks of OK in their order and
// wording, the item of a line (typed, searched, suspended), Cancel putting the lines back, a
// posted count that changes nowhere, and the posting refused while the editor is open.
#include "InventoryFixture.h"

#include "core/DateText.h"
#include "inventory/InvAdjustmentForm.h"
#include "inventory/InvAdjustmentsPostForm.h"
#include "inventory/ItemSearchForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using inventory::TfrmInvAdjustment;

// Seeds a company in which a count can be stored: one warehouse, one salesman, one count type, the
// usable item 1 and the suspended item 2. Tests create their forms with new and hold them in
// QPointer, so a form that deletes itself leaves a null pointer and not a dangling one.
class InvAdjustmentForm : public inventorytest::InventoryFixture
{
protected:
    void SetUp() override
    {
        // The day is pinned so that the date a new count proposes can be compared with a literal.
        // The override lives outside the fixture object and would reach later tests if TearDown
        // did not take it back.
        core::setTodayOverride(QDate(2024, 3, 15));
        // Default period 3 of 2024 is what new counts are expected to carry as GLYear and
        // GLPeriod. The WPeriod columns are left out here, and the test of the period warning
        // fills them itself.
        db()->exec(QStringLiteral(
            "INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP, "
            "EPeriodFromYYYY, EPeriodFromPP) VALUES (1, 2024, 2024, 3, 2024, 1)"));
        addRow(QStringLiteral("Warehse"),
            { { "WarehouseID", 1 }, { "WarehouseName", QStringLiteral("总库") } });
        addRow(QStringLiteral("Salesman"),
            { { "SalesmanID", 1 }, { "FirstName", QStringLiteral("王") },
                { "LastName", QStringLiteral("五") } });
        addRow(QStringLiteral("IAdjustType"),
            { { "AdjustmentTypeID", 1 }, { "AdjTypeDescription", QStringLiteral("报损") } });
        addItem(1, QStringLiteral("A1"), QStringLiteral("螺丝"));
        addItem(2, QStringLiteral("B2"), QStringLiteral("旧件"));
        // addItem has no argument for the flag, so the item is written first and suspended
        // afterwards.
        db()->exec(QStringLiteral("UPDATE Item SET Suspended = 1 WHERE ItemID = 2"));
    }

    void TearDown() override
    {
        core::setTodayOverride({});
        inventorytest::InventoryFixture::TearDown();
    }

    // A new count with every header field a save needs.
    TfrmInvAdjustment *newCount()
    {
        // The form gets no parent. newCount() has to run before the values are set: it takes the
        // number and leaves the header in insert state, where it stays until OK stores it.
        auto *form = new TfrmInvAdjustment(db());
        form->newCount();
        set(*form, "WarehouseID", 1);
        set(*form, "SalesmanID", 1);
        set(*form, "AdjustmentTypeID", 1);
        set(*form, "AdjDescription", QStringLiteral("月末"));
        return form;
    }

    static void set(TfrmInvAdjustment &form, const char *field, const QVariant &value)
    {
        // Writes through the form's own dataset and not by SQL, so the form reacts as it does to
        // input; the caption, for one, follows type and description.
        form.tblIAdjust->fieldByName(QLatin1String(field))->setValue(value);
    }

    static qint64 countId(TfrmInvAdjustment &form)
    {
        // Already valid on an unsaved count, since the number is assigned by newCount() and not by
        // OK. Tests keep it in a variable before they close or delete the form.
        return form.tblIAdjust->fieldByName("AdjustmentID")->asLargeInt();
    }

    // A line entered the way the grid enters it.
    static void addLine(TfrmInvAdjustment &form, qint64 item, double quantity)
    {
        // Quantity comes before the item because that is the column order of the grid. A refused
        // item or post is not caught here, so callers pass item 1, which passes the checks.
        form.tblIAdjDet->append();
        form.tblIAdjDet->fieldByName("Quantity")->setAsFloat(quantity);
        form.tblIAdjDet->fieldByName("ItemID")->setAsInteger(item);
        form.tblIAdjDet->post();
    }

    // The lines of a count as stored: (Seq, ItemID, Quantity).
    QList<QVariantList> linesOf(qint64 id) const
    {
        // Reads the table itself and not the form's dataset, so it shows what has really been
        // written. The order by Seq makes two results comparable with ==, as the Cancel test does.
        store::Statement st = db()->prepare(QStringLiteral(
            "SELECT Seq, ItemID, Quantity FROM IAdjDet WHERE AdjustmentID = ? ORDER BY Seq"));
        st.bind(1, id);
        QList<QVariantList> rows;
        while (st.step())
            rows.append({ st.column(0), st.column(1), st.column(2) });
        return rows;
    }

    bool stored(qint64 id) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM IAdjust WHERE AdjustmentID = ?"), { id })
                   .toInt()
            == 1;
    }
};

// Two editors are open at once and neither is saved. That the second still gets 1 after the first
// got 0 shows that a number is used up when the count is begun, not when it is stored.
TEST_F(InvAdjustmentForm, NewCountsAreNumberedFromZeroWithTodayAndTheDefaultPeriod)
{
    QPointer<TfrmInvAdjustment> first = new TfrmInvAdjustment(db());
    first->newCount();
    EXPECT_EQ(first->objectName(), "frmInvAdjustment");
    EXPECT_EQ(countId(*first), 0);
    EXPECT_EQ(first->windowTitle(), "新库存调整");
    EXPECT_EQ(first->tblIAdjust->fieldByName("AdjDate")->value(), QDate(2024, 3, 15));
    EXPECT_EQ(first->tblIAdjust->fieldByName("GLYear")->asInteger(), 2024);
    EXPECT_EQ(first->tblIAdjust->fieldByName("GLPeriod")->asInteger(), 3);
    EXPECT_FALSE(first->tblIAdjust->fieldByName("Posted")->asBool());
    set(*first, "AdjustmentTypeID", 1);
    set(*first, "AdjDescription", QStringLiteral("月末"));
    // With type 1 and a description set, the caption changes from the text for a new count to the
    // type's name, a full-width dash and the description.
    EXPECT_EQ(first->windowTitle(), "报损－月末");

    QPointer<TfrmInvAdjustment> second = new TfrmInvAdjustment(db());
    second->newCount();
    EXPECT_EQ(countId(*second), 1);
    // The counter holds the next free number: 0 and 1 are handed out, so it stands at 2.
    EXPECT_EQ(scalar("SELECT NextInvAdjustmentID FROM ItemCtl").toInt(), 2);
}

// One way of pressing OK on an otherwise complete count. A row that both clears a field and leaves
// out the line, such as NoWarehouseBeforeNoLine, has two faults and so fixes which of the checks
// comes first.
struct SaveCase
{
    const char *name;
    const char *field; // cleared before OK (nullptr: none)
    bool withLine;
    const char *error; // nullptr: stored
};

// googletest finds this overload by argument-dependent lookup and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvAdjustmentSave : public InvAdjustmentForm, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(InvAdjustmentSave, OkChecksInTheCountsOrderAndWording)
{
    const SaveCase &c = GetParam();
    QPointer<TfrmInvAdjustment> form = newCount();
    const qint64 id = countId(*form);
    // The line is posted while the header is still complete and the field is cleared only
    // afterwards, so it is OK that meets the gap and not the entry of the line. The quantity -2
    // also shows that a count may lower the stock.
    if (c.withLine)
        addLine(*form, 1, -2);
    if (c.field)
        form->tblIAdjust->fieldByName(QLatin1String(c.field))->clear();
    // Must exist before the click, because the message is raised inside click() and the script is
    // what records it.
    testsupport::MessageScript script;
    form->btnOK->click();
    if (!c.error) {
        EXPECT_TRUE(script.messages().empty());
        EXPECT_TRUE(stored(id));
        return;
    }
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
    EXPECT_FALSE(stored(id));
    // A refused OK keeps the new header in insert state, so the entries are still there to be
    // corrected and OK can be pressed again.
    EXPECT_EQ(form->tblIAdjust->state(), store::DatasetState::Insert);
}

// The warehouse is checked before the lines, the lines before salesman and type.
INSTANTIATE_TEST_SUITE_P(Checks, InvAdjustmentSave,
    ::testing::Values(SaveCase { "Stored", nullptr, true, nullptr },
        SaveCase { "NoWarehouseBeforeNoLine", "WarehouseID", false, "仓库门市不存在" },
        SaveCase { "NoLine", nullptr, false, "库存盘点量还未输入" },
        SaveCase { "NoSalesman", "SalesmanID", true, "Field 'SalesmanID' must have a value" },
        SaveCase {
            "NoType", "AdjustmentTypeID", true, "Field 'AdjustmentTypeID' must have a value" },
        SaveCase { "NoDate", "AdjDate", true, "Field 'Date' must have a value" },
        SaveCase { "NoFiscalYearWording", "GLYear", true,
            "会计期间超前于当前会计年度 \r定义于 \"帐套信息\"" }),
    [](const auto &info) { return std::string(info.param.name); });

// A period outside this range is a question and not a refusal: the user may answer it, and Cancel
// leaves the count unsaved.
TEST_F(InvAdjustmentForm, PeriodOutsideTheExpectedRangeWarnsInTheCountsWords)
{
    // The range now starts at 6/2024, while the count carries the default period 3/2024 and so
    // lies before it.
    db()->exec(QStringLiteral("UPDATE Company SET WPeriodFromYYYY = 2024, WPeriodFromPP = 6"));
    QPointer<TfrmInvAdjustment> form = newCount();
    addLine(*form, 1, 1);
    testsupport::MessageScript script;
    // Queued before the click, since the question is asked and answered while click() is still
    // running.
    script.answer(ui::Button::Cancel);
    form->btnOK->click();
    const ui::MessageRequest asked = script.lastMessage();
    EXPECT_EQ(asked.text, "会计期间不在期望的范围 \r定义于 \"帐套信息\".");
    EXPECT_EQ(asked.caption, "警告");
    EXPECT_FALSE(stored(countId(*form)));
}

// The cursor column belongs to the case because the wording depends on it. For the same item 2 the
// item number column gives the short text, while the description column gives one that names the
// item as 'B2: 旧件'.
struct ItemCase
{
    const char *name;
    int column; // where the cursor is when the item is set
    qint64 item;
    const char *error; // nullptr: taken
};

void PrintTo(const ItemCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvAdjustmentItem : public InvAdjustmentForm, public ::testing::WithParamInterface<ItemCase>
{
};

TEST_P(InvAdjustmentItem, LineItemIsCheckedWhereItIsChosen)
{
    const ItemCase &c = GetParam();
    QPointer<TfrmInvAdjustment> form = newCount();
    form->show();
    // The line has to be appended before the cursor is placed, as the model needs a row 0 for the
    // index to be valid.
    form->tblIAdjDet->append();
    form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(0, c.column));
    testsupport::MessageScript script;
    // guarded shows a raised error as a message and returns false, so its result tells whether the
    // item was taken.
    const bool taken
        = ui::guarded([&] { form->tblIAdjDet->fieldByName("ItemID")->setAsInteger(c.item); });
    EXPECT_EQ(taken, c.error == nullptr);
    if (c.error) {
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
        // Holds for the case that starts in the description column too: a refusal moves the cursor
        // to the item number, where another item can be entered.
        EXPECT_EQ(form->DBGrid1->currentIndex().column(), TfrmInvAdjustment::colItemNo);
    }
}

// Items 1 and 2 come from SetUp, and 9 exists nowhere, which gives the not-found text.
INSTANTIATE_TEST_SUITE_P(Items, InvAdjustmentItem,
    ::testing::Values(ItemCase { "Known", TfrmInvAdjustment::colItemNo, 1, nullptr },
        ItemCase { "Unknown", TfrmInvAdjustment::colItemNo, 9,
            "商品未找到...\r请按 Esc 键取消或者输入一个不同的商品编号" },
        ItemCase { "Suspended", TfrmInvAdjustment::colItemNo, 2, "商品已经暂停" },
        ItemCase { "SuspendedSeenFromTheName", TfrmInvAdjustment::colItemDescription, 2,
            "商品 'B2: 旧件' 已经暂停" }),
    [](const auto &info) { return std::string(info.param.name); });

// The check made when ItemID is set never runs here, because the field is never touched. The
// refusal must therefore come from post() itself, and it must come before anything is written to
// IAdjDet.
TEST_F(InvAdjustmentForm, LineWithoutItemIsRefusedWhenStored)
{
    QPointer<TfrmInvAdjustment> form = newCount();
    form->tblIAdjDet->append();
    form->tblIAdjDet->fieldByName("Quantity")->setAsFloat(3);
    testsupport::MessageScript script;
    EXPECT_FALSE(ui::guarded([&] { form->tblIAdjDet->post(); }));
    EXPECT_EQ(script.lastMessage().text,
        "字段 '商品编号' 必须输入数值...\r保存变化或者按 Esc 键取消操作");
    EXPECT_TRUE(linesOf(countId(*form)).isEmpty());
}

TEST_F(InvAdjustmentForm, ItemSearchChoosesTheLinesItemByDoubleClickAndCtrlEnter)
{
    QPointer<TfrmInvAdjustment> form = newCount();
    form->show();
    // Keyboard focus needs an active window, and show() alone does not promise one during a test
    // run.
    QApplication::setActiveWindow(form);
    testsupport::MessageScript script;
    // The handler plays the user in the next search dialog. It is queued ahead of the double click
    // because the dialog opens and closes within that event.
    script.dialogOf<inventory::TfrmItemSearch>([](auto &p) {
        EXPECT_EQ(p.GetItemID(), 1); // no item yet: the first row
        p.SetItemID(1);
        p.accept();
    });
    form->tblIAdjDet->append();
    const QModelIndex cell = form->DBGrid1->model()->index(0, TfrmInvAdjustment::colItemNo);
    // Computed after append(), when the new line has a visible rectangle. The double click goes to
    // the viewport, which is the widget that receives mouse events in a Qt item view.
    const QPoint at = form->DBGrid1->visualRect(cell).center();
    QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form->tblIAdjDet->fieldByName("ItemID")->asLargeInt(), 1);
    // Only ItemID was chosen; the description has followed it.
    EXPECT_EQ(form->tblIAdjDet->fieldByName("ItemDescription")->asString(), "螺丝");

    // A suspended item found by the search is refused by the line's own check.
    script.dialogOf<inventory::TfrmItemSearch>([](auto &p) {
        // The line now has an item, so the search opens on that item and not on the first row.
        EXPECT_EQ(p.GetItemID(), 1);
        p.SetItemID(2);
        p.accept();
    });
    form->DBGrid1->setFocus();
    // Puts the cursor on the cell that was double-clicked before, so that the key combination acts
    // on the same item.
    form->DBGrid1->setCurrentIndex(cell);
    QTest::keyClick(form->DBGrid1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(script.lastMessage().text, "商品已经暂停");
    // The refused choice does not empty the field: the line keeps item 1 from the first search.
    EXPECT_EQ(form->tblIAdjDet->fieldByName("ItemID")->asLargeInt(), 1);
}

// Typing a quantity and Enter moves on to the item column, which opens the search at once.
TEST_F(InvAdjustmentForm, EnteringTheItemColumnOpensTheSearch)
{
    QPointer<TfrmInvAdjustment> form = newCount();
    form->show();
    QApplication::setActiveWindow(form);
    testsupport::MessageScript script;
    script.dialogOf<inventory::TfrmItemSearch>([](auto &p) {
        p.SetItemID(1);
        p.accept();
    });
    form->editAdjDescription->setFocus();
    // Page Down leaves the header for the grid, and a second one inside the grid starts a new
    // line. The two assertions stop the test if either step fails, since the keys that follow
    // would go to the wrong widget.
    QTest::keyClick(form->editAdjDescription, Qt::Key_PageDown);
    ASSERT_TRUE(form->DBGrid1->hasFocus());
    QTest::keyClick(form->DBGrid1, Qt::Key_PageDown);
    ASSERT_EQ(form->tblIAdjDet->state(), store::DatasetState::Insert);
    // Keys are sent to whichever widget has the focus, because a cell editor may have taken it
    // from the grid.
    QTest::keyClick(QApplication::focusWidget(), '3');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), TfrmInvAdjustment::colItemNo);
    // The search does not open inside the key event, so the event loop has to run. The wait ends
    // with the first dialog and gives up after 20 rounds of 10 ms, about 200 ms.
    for (int i = 0; i < 20 && script.asked().empty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(form->tblIAdjDet->fieldByName("ItemID")->asLargeInt(), 1);
    // The typed quantity is still in the line after the search has set the item, so opening the
    // dialog does not discard a half-finished line.
    EXPECT_DOUBLE_EQ(form->tblIAdjDet->fieldByName("Quantity")->asFloat(), 3);
}

// Coming back from the search is no fresh entry into the grid: the cursor stays in the item
// column, and Enter goes on instead of opening the search again and again.
TEST_F(InvAdjustmentForm, TheCursorStaysOnTheItemAfterTheSearch)
{
    QPointer<TfrmInvAdjustment> form = newCount();
    form->show();
    QApplication::setActiveWindow(form);
    // The test is about losing and regaining activation, so it starts only once the form is known
    // to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    testsupport::MessageScript script;
    script.dialogOf<inventory::TfrmItemSearch>([](auto &p) {
        // The search takes the focus, as on screen.
        p.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&p));
        p.SetItemID(1);
        p.accept();
    });
    form->editAdjDescription->setFocus();
    QTest::keyClick(form->editAdjDescription, Qt::Key_PageDown);
    QTest::keyClick(form->DBGrid1, Qt::Key_PageDown);
    QTest::keyClick(QApplication::focusWidget(), '3');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    for (int i = 0; i < 20 && script.asked().empty(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(script.asked().size(), 1u);
    // Activating the form again gives the grid the focus a second time, which is the moment that
    // must not be treated as a new entry.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The focus may be on the grid itself or on a cell editor inside it; either counts as being
    // back in the grid.
    EXPECT_TRUE(form->DBGrid1->isAncestorOf(QApplication::focusWidget())
        || QApplication::focusWidget() == form->DBGrid1);
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), TfrmInvAdjustment::colItemNo);
    // Enter goes on past the item to a new line's quantity.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Leaves time for a search still waiting in the event queue to open. Without the pause the
    // count of one dialog below could pass too early.
    QTest::qWait(20);
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), 1);
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), 0);
    EXPECT_EQ(script.asked().size(), 1u);
}

TEST_F(InvAdjustmentForm, CancelPutsBackTheLinesWithTheirOldSeq)
{
    QPointer<TfrmInvAdjustment> form = newCount();
    const qint64 id = countId(*form);
    // These two lines get Seq 1 and 2, the numbers that must return after Cancel.
    addLine(*form, 1, 5);
    addLine(*form, 1, -2);
    testsupport::MessageScript script;
    form->btnOK->click();
    ASSERT_TRUE(stored(id));
    const auto before = linesOf(id);
    ASSERT_EQ(before.size(), 2);

    // The stored count is opened in a second editor, because Cancel on a count that was never
    // saved has no old lines to restore.
    QPointer<TfrmInvAdjustment> editor = new TfrmInvAdjustment(db());
    ASSERT_TRUE(editor->openCount(id));
    editor->tblIAdjDet->first();
    // Deleting Seq 1 leaves 2, and the next line gets 3, so the freed number is not used again.
    // These changes are in the table before OK, which is why Cancel has to put the old rows back
    // and cannot just drop its edits.
    editor->mnuDeleteLineClick();
    addLine(*editor, 1, 9);
    EXPECT_EQ(linesOf(id).size(), 2);
    EXPECT_EQ(linesOf(id).last().at(0).toInt(), 3) << "a new line continues after the highest";
    editor->btnCancelClick();
    EXPECT_EQ(linesOf(id), before);
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(InvAdjustmentForm, CancelledNewCountLeavesNoLineBehind)
{
    QPointer<TfrmInvAdjustment> form = newCount();
    const qint64 id = countId(*form);
    // The line is posted while its header is not yet stored, so Cancel has to leave neither of the
    // two in the tables.
    addLine(*form, 1, 5);
    form->btnCancelClick();
    EXPECT_FALSE(stored(id));
    EXPECT_TRUE(linesOf(id).isEmpty());
}

TEST_F(InvAdjustmentForm, PostedCountChangesNowhereAndBlocksNothingButThePosting)
{
    QPointer<TfrmInvAdjustment> form = newCount();
    const qint64 id = countId(*form);
    addLine(*form, 1, 5);
    testsupport::MessageScript script;
    form->btnOK->click();
    ASSERT_TRUE(stored(id));

    // While an editor is open the posting refuses.
    QPointer<TfrmInvAdjustment> editor = new TfrmInvAdjustment(db());
    ASSERT_TRUE(editor->openCount(id));
    // Each handler serves one dialog, so it is queued again for the second attempt below. Here OK
    // is pressed while the editor exists, and run() returns false.
    script.dialogOf<inventory::TfrmInvAdjustmentsPost>([](auto &d) { d.btnOK->click(); });
    EXPECT_FALSE(inventory::TfrmInvAdjustmentsPost::run(db()));
    EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 '库存盘点' 窗体");
    delete editor;
    // Works off waiting notices and deferred deletions, so that no closed editor is left to block
    // the second attempt.
    settle();
    script.dialogOf<inventory::TfrmInvAdjustmentsPost>([](auto &d) { d.btnOK->click(); });
    EXPECT_TRUE(inventory::TfrmInvAdjustmentsPost::run(db()));

    editor = new TfrmInvAdjustment(db());
    ASSERT_TRUE(editor->openCount(id));
    // isVisible() is true only when the parent window is shown as well, so the label cannot be
    // checked on a hidden form.
    editor->show();
    EXPECT_TRUE(editor->lblPosted->isVisible());
    EXPECT_TRUE(editor->DBGrid1->isReadOnly());
    const auto lines = linesOf(id);
    // The return value is ignored on purpose: the test asks only that the header stays in browse
    // state, not whether a message appears.
    ui::guarded([&] { editor->tblIAdjust->edit(); });
    EXPECT_EQ(editor->tblIAdjust->state(), store::DatasetState::Browse);
    ui::guarded([&] { editor->tblIAdjDet->append(); });
    EXPECT_EQ(linesOf(id), lines);
}

} // namespace
